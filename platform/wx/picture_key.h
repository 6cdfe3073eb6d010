#pragma once

// A button that shows only a picture has no letter to underline: its key is named in its tool
// tip ("Odśwież widok (F5)") and presses it while the keyboard is anywhere in the part of the
// window it serves (the whole window, or the field it fills).

#include <string>

class wxAnyButton;
class wxString;
class wxWindow;

namespace tavelon::platform {

struct PictureKey {
    int code;      // a WXK_ code, or an upper-case letter
    int modifiers; // wxMOD_ flags
};

// The key as the tool tips and the manual write it: "F5", "Ctrl+S", "Ctrl+O".
std::string pictureKeyName(PictureKey key);

// Sets the button's tool tip to the text with its key after it, and has the key press the
// button while it is shown and enabled and the focus lies within scope (null: anywhere in the
// button's window).
void givePictureKey(wxAnyButton& button, const wxString& tip, PictureKey key,
                    wxWindow* scope = nullptr);

} // namespace tavelon::platform
