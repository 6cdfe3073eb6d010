#pragma once

// An entry that shows the name of the last key pressed in it and keeps that key's code; no
// character is ever typed into it.

#include <wx/textctrl.h>

namespace tavelon::ui {

class HotKeyCtrl : public wxTextCtrl {
public:
    // keyCode is a Windows virtual-key code, as the setting stores it.
    HotKeyCtrl(wxWindow* parent, wxWindowID id, int keyCode);

    // Keeps the code and shows its name (ui/widgets/key_names.h), "???" for a key without one.
    void setKey(int code);

    // The virtual-key code last shown; 0 after a key that has none. The owner reads it.
    int keyCode = 0;

private:
    void onKeyDown(wxKeyEvent& event);
};

} // namespace tavelon::ui
