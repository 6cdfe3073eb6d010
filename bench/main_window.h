#pragma once

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/string.h>

#include <chrono>

namespace tavelon::bench {

// The program's main window, shown and drawn before a run's clock as the user's is: the window
// the progress goes over, and the toolkit's first window, first font and widget styles paid for
// outside the clock, as the user's program has long paid for them. With a button's text, the
// dialog whose button starts the run is drawn too. The toolkit owns the window.
inline wxFrame* showMainWindow(const wxString& buttonText = wxString()) {
    auto* host = new wxFrame(nullptr, wxID_ANY, "Tavelon", wxDefaultPosition, wxSize(800, 600));
    auto* panel = new wxPanel(host);
    new wxStaticText(panel, wxID_ANY, wxString::FromUTF8("Ewidencja środków trwałych"),
                     wxPoint(10, 10));
    if (!buttonText.empty())
        new wxButton(panel, wxID_ANY, buttonText, wxPoint(10, 40));
    host->CreateStatusBar()->SetStatusText("Wierszy: 0");
    host->Show();
    wxTheApp->SetTopWindow(host);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!host->IsShownOnScreen() && std::chrono::steady_clock::now() < until)
        wxTheApp->Yield(true);
    host->Update();
    wxTheApp->Yield(true);
    return host;
}

} // namespace tavelon::bench
