/*
 * Names a key in a button's tool tip and lets that key press the button. Each givePictureKey call
 * binds one more wxEVT_CHAR_HOOK handler on the button's top-level window, and the handler's
 * KeyBinding decides whether the key is its own.
 */
#include "platform/wx/picture_key.h"

#include <wx/anybutton.h>
#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>

namespace tavelon::platform {

namespace {

// The references are weak because the handler lives on the top-level window and may outlast both
// button and scope.
struct KeyBinding {
    wxWeakRef<wxAnyButton> button;
    wxWeakRef<wxWindow> scope;
    PictureKey key;

    bool focusInScope() const {
        wxWindow* within = scope.get();
        // A scope never given and one since destroyed both read as null, and then any focus will
        // do.
        if (!within)
            return true;
        for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
            if (focus == within)
                return true;
        return false;
    }

    void onKey(wxKeyEvent& event) const {
        wxAnyButton* pressed = button.get();
        // Modifiers are compared exactly, so a binding for plain F5 ignores Ctrl+F5.
        if (event.GetKeyCode() != key.code || event.GetModifiers() != key.modifiers || !pressed ||
            !pressed->IsShownOnScreen() || !pressed->IsEnabled() || !focusInScope()) {
            // Without Skip the char hook would swallow the key before the focused control got it.
            event.Skip();
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, pressed->GetId());
        click.SetEventObject(pressed);
        pressed->ProcessWindowEvent(click);
    }
};

} // namespace

std::string pictureKeyName(PictureKey key) {
    std::string name;
    if (key.modifiers & wxMOD_CONTROL)
        name += "Ctrl+";
    if (key.modifiers & wxMOD_ALT)
        name += "Alt+";
    if (key.modifiers & wxMOD_SHIFT)
        name += "Shift+";
    // WXK_F1 + 4 gives "F5".
    if (key.code >= WXK_F1 && key.code <= WXK_F24)
        return name + "F" + std::to_string(key.code - WXK_F1 + 1);
    if (key.code == WXK_DELETE)
        return name + "Delete";
    if (key.code > ' ' && key.code < 127)
        return name + static_cast<char>(key.code);
    return name + "?";
}

void givePictureKey(wxAnyButton& button, const wxString& tip, PictureKey key, wxWindow* scope) {
    button.SetToolTip(tip + " (" + wxString::FromUTF8(pictureKeyName(key)) + ")");
    // The window sees every key before its focused control; a binding outlived by its button
    // lets the keys pass.
    wxWindow* top = wxGetTopLevelParent(&button);
    if (!top)
        return;
    auto binding = std::make_shared<KeyBinding>(KeyBinding{&button, scope, key});
    top->Bind(wxEVT_CHAR_HOOK, [binding](wxKeyEvent& event) { binding->onKey(event); });
}

} // namespace tavelon::platform
