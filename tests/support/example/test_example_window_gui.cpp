// A first window test to copy: a dialog built as the program builds one, shown modally, driven
// through its controls as a user drives it, and checked for what the user gets. Each wait is for
// the event meant (the window placed by the window manager), never for a time.

#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_look.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace tavelon::test;

namespace {

// A dialog asking for a name, with OK and Cancel.
class NameDialog : public wxDialog {
public:
    NameDialog()
        : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8("Nazwa środka")) {
        name = new wxTextCtrl(this, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(name, 0, wxEXPAND | wxALL, 8);
        // Texts in Polish, as every window the user sees.
        auto* buttons = new wxStdDialogButtonSizer;
        buttons->AddButton(new wxButton(this, wxID_OK, "OK"));
        buttons->AddButton(new wxButton(this, wxID_CANCEL, "Anuluj"));
        buttons->Realize();
        sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
        SetSizerAndFit(sizer);
        Centre();
    }
    wxTextCtrl* name = nullptr;
};

TEST(ExampleWindow, ShowsWholeAndKeepsTheNameTypedWhenOkIsPressed) {
    NameDialog dialog;
    Strings faults;
    const int ended = runModal(dialog, [&] {
        // Read nothing before the window manager has placed the window.
        ASSERT_TRUE(waitUntilPlaced(dialog));
        faults = faultsOf(dialog, false);
        dialog.name->SetValue(wxString::FromUTF8("Stół żółty"));
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(ended, wxID_OK);
    EXPECT_EQ(faults, Strings{});
    EXPECT_EQ(dialog.name->GetValue(), wxString::FromUTF8("Stół żółty"));
}

TEST(ExampleWindow, CancelEndsWithCancel) {
    NameDialog dialog;
    const int ended = runModal(dialog, [&] {
        ASSERT_TRUE(waitUntilPlaced(dialog));
        clickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(ended, wxID_CANCEL);
}

} // namespace
