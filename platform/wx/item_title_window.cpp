#include "platform/wx/item_title_window.h"

#include "platform/item_title.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace tavelon::platform {

namespace {

// The buttons and the icon beside a title, and the margins of the bar.
constexpr int kTitleButtons = 5;
// How much of the screen's width a window may grow to for a long name.
constexpr int kWidestShare = 60;

// Titles are written bold by the window managers' usual themes: measured so, they are measured
// no narrower than they are shown.
wxFont titleFont() {
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
}

int textWidth(const wxTopLevelWindow& window, const std::string& text) {
    wxClientDC dc(const_cast<wxTopLevelWindow*>(&window));
    dc.SetFont(titleFont());
    return dc.GetTextExtent(wxString::FromUTF8(text)).x;
}

int barHeight(const wxTopLevelWindow& window) {
    const int frame = window.GetSize().y - window.GetClientSize().y;
    wxClientDC dc(const_cast<wxTopLevelWindow*>(&window));
    dc.SetFont(titleFont());
    // Before the window manager has given the frame, the toolkit may know no frame at all.
    return std::max(frame, 2 * dc.GetCharHeight());
}

// The width the window manager leaves a title in a frame of that outer width: the frame's
// buttons (iconify, maximise, close and the window's icon) take about a title bar's height each.
int titleRoom(const wxTopLevelWindow& window, int frameWidth) {
    return frameWidth - kTitleButtons * barHeight(window);
}

} // namespace

void showItemTitle(wxTopLevelWindow& window, const std::string& caption,
                   const std::string& inventoryNumber, const std::string& name) {
    const TitleWidth measure = [&window](const std::string& text) {
        return textWidth(window, text);
    };
    // Wide enough for the whole title, unless that would take most of the screen; for the
    // caption and the number at least, as far as the screen allows.
    const int widest = wxDisplay(&window).GetClientArea().width;
    const int kept = measure(itemTitle(caption, inventoryNumber, std::string()));
    const int whole = measure(itemTitle(caption, inventoryNumber, name));
    const int wanted = std::max(kept, std::min(whole, widest * kWidestShare / 100));
    const int missing = wanted - titleRoom(window, window.GetSize().x);
    if (missing > 0)
        window.SetSize(std::min(window.GetSize().x + missing, widest), window.GetSize().y);
    const auto fit = [&window, caption, inventoryNumber, name, measure] {
        const std::string title = fittedItemTitle(caption, inventoryNumber, name,
                                                  titleRoom(window, window.GetSize().x), measure);
        if (window.GetTitle().utf8_string() != title)
            window.SetTitle(wxString::FromUTF8(title));
    };
    fit();
    window.Bind(wxEVT_SIZE, [fit](wxSizeEvent& event) {
        fit();
        event.Skip();
    });
}

} // namespace tavelon::platform
