// Tool tips under a modal window: put away while it is up, back when it closes; the modal
// window keeps its own, and a message box over a dialog takes the dialog's away too.

#include "platform/wx/modal_tool_tips.h"
#include "platform/wx/wx_prompter.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/tooltip.h>
// The generic box needs the base declared first.
#include <wx/msgdlg.h>

#include <wx/generic/msgdlgg.h>

using namespace tavelon::platform;
using tavelon::test::WhenShown;

namespace {

wxString tipOf(wxWindow& window) {
    const wxToolTip* tip = window.GetToolTip();
    return tip ? tip->GetTip() : wxString();
}

TEST(ModalToolTips, NoTipUnderAModalWindowWhileItIsUp) {
    const ModalToolTips tips;
    wxFrame frame(nullptr, wxID_ANY, "Rejestr");
    auto* grid = new wxPanel(&frame);
    grid->SetToolTip(wxString::FromUTF8("Lewy Przycisk Myszy - Zaznaczanie"));
    auto* refresh = new wxButton(grid, wxID_ANY, wxString::FromUTF8("Odśwież"));
    refresh->SetToolTip(wxString::FromUTF8("Odśwież widok"));
    frame.Show();
    wxTheApp->SetTopWindow(&frame);
    wxDialog dialog(&frame, wxID_ANY, "Ustawienia");
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    ok->SetToolTip("Zapisz ustawienia");

    struct Seen {
        wxString grid, refresh, ok;
    };
    const auto look = [&] { return Seen{tipOf(*grid), tipOf(*refresh), tipOf(*ok)}; };
    Seen overDialog;
    Seen overBox;
    Seen backOnDialog;
    tavelon::test::runModal(dialog, [&] {
        overDialog = look();
        WhenShown<wxGenericMessageDialog> box({[&](wxGenericMessageDialog& shown) {
            overBox = look();
            shown.EndModal(wxID_OK);
        }});
        WxPrompter().message(MessageKind::Error, "Tavelon",
                             "Dane przedmiotu zmienił w tym czasie inny użytkownik.");
        backOnDialog = look();
        dialog.EndModal(wxID_OK);
    });
    const Seen after = look();
    wxTheApp->SetTopWindow(nullptr);

    struct Case {
        const char* when;
        Seen seen;
        bool frameTips;
        bool dialogTip;
    };
    const Case cases[] = {
        {"the dialog is up", overDialog, false, true},
        {"a box is over the dialog", overBox, false, false},
        {"the box has closed", backOnDialog, false, true},
        {"the dialog has closed", after, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(c.seen.grid,
                  c.frameTips ? wxString::FromUTF8("Lewy Przycisk Myszy - Zaznaczanie") : "");
        EXPECT_EQ(c.seen.refresh, c.frameTips ? wxString::FromUTF8("Odśwież widok") : "");
        EXPECT_EQ(c.seen.ok, c.dialogTip ? wxString("Zapisz ustawienia") : "");
    }
}

} // namespace
