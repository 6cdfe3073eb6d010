// A picture button's key, typed through the X server as a user types it: it names itself in
// the button's tool tip and presses the button from anywhere in the part the button serves,
// never a hidden or disabled one, nor from outside that part.
#include "platform/wx/dialog_base.h"
#include "platform/wx/picture_key.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

using tavelon::platform::DialogBase;
using tavelon::platform::givePictureKey;
using tavelon::platform::PictureKey;
using tavelon::platform::pictureKeyName;
using namespace tavelon::test;

namespace {

TEST(PictureKey, NamesTheKeyAsTheManualWritesIt) {
    EXPECT_EQ(pictureKeyName({WXK_F5, wxMOD_NONE}), "F5");
    EXPECT_EQ(pictureKeyName({'S', wxMOD_CONTROL}), "Ctrl+S");
    EXPECT_EQ(pictureKeyName({'O', wxMOD_CONTROL}), "Ctrl+O");
}

TEST(PictureKey, TheKeyPressesTheButtonWithinItsPart) {
    DialogBase dialog(nullptr, wxID_ANY, wxString::FromUTF8("Przyciski"));
    auto* part = new wxPanel(&dialog);
    auto* inside = new wxTextCtrl(part, wxID_ANY);
    wxBitmap picture(16, 16);
    auto* chooser = new wxBitmapButton(part, wxID_ANY, picture);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(inside, 1);
    row->Add(chooser);
    part->SetSizer(row);
    auto* outside = new wxTextCtrl(&dialog, wxID_ANY);
    auto* refresh = new wxBitmapButton(&dialog, wxID_ANY, picture);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(part, 0, wxEXPAND);
    column->Add(outside, 0, wxEXPAND);
    column->Add(refresh);
    dialog.SetSizer(column);
    givePictureKey(*chooser, wxString::FromUTF8("Wybierz plik"), {'O', wxMOD_CONTROL}, part);
    givePictureKey(*refresh, wxString::FromUTF8("Odśwież widok"), {WXK_F5, wxMOD_NONE});
    ASSERT_NE(refresh->GetToolTip(), nullptr);
    EXPECT_EQ(refresh->GetToolTip()->GetTip(), wxString::FromUTF8("Odśwież widok (F5)"));
    EXPECT_EQ(chooser->GetToolTip()->GetTip(), wxString::FromUTF8("Wybierz plik (Ctrl+O)"));

    int chosen = 0;
    int refreshed = 0;
    chooser->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++chosen; });
    refresh->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++refreshed; });
    std::string fault = "never ran";
    std::vector<int> counts;
    runModal(dialog, [&] {
        KeyReleases keys;
        const auto type = [&](wxWindow& focus, int key, int modifiers) {
            focus.SetFocus();
            const int before = keys.of(key);
            fault += typeKey(dialog, key, 10000, modifiers);
            waitFor([&] { return keys.of(key) > before; });
            counts.push_back(chosen * 10 + refreshed);
        };
        fault.clear();
        // F5 from any field; Ctrl+O from the chooser's own field only.
        type(*outside, WXK_F5, wxMOD_NONE);
        type(*inside, WXK_F5, wxMOD_NONE);
        type(*outside, 'O', wxMOD_CONTROL);
        type(*inside, 'O', wxMOD_CONTROL);
        // Disabled or hidden, the button is not pressed.
        refresh->Disable();
        type(*outside, WXK_F5, wxMOD_NONE);
        refresh->Enable();
        refresh->Hide();
        type(*outside, WXK_F5, wxMOD_NONE);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(fault, "");
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 12, 12, 12}));
}

} // namespace
