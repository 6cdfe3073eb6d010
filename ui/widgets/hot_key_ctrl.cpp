#include "ui/widgets/hot_key_ctrl.h"

#include "ui/widgets/key_names.h"

namespace tavelon::ui {

HotKeyCtrl::HotKeyCtrl(wxWindow* parent, wxWindowID id, int code)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0) {
    setKey(code);
    Bind(wxEVT_KEY_DOWN, &HotKeyCtrl::onKeyDown, this);
}

void HotKeyCtrl::setKey(int code) {
    keyCode = code;
    SetValue(virtualKeyName(code));
}

void HotKeyCtrl::onKeyDown(wxKeyEvent& event) {
    // Not skipped: the key names itself and is never typed.
    setKey(virtualKeyOfToolkitKey(event.GetKeyCode()));
}

} // namespace tavelon::ui
