#pragma once

// The main program's message box component: a text and up to three buttons (OK, Yes, No) in a
// box that sizes itself to the text (messageBoxLayout). Each Execute builds and frees its own
// window.

#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdialogs.h"

#include <wx/font.h>

#include <string>

namespace tavelon::kestrel {

class TASMessageBox : public TComponent {
public:
    explicit TASMessageBox(TComponent* owner = nullptr);

    // The title on the box's title bar; "" gives the program's name.
    std::string Caption;
    // Line feeds break the text into lines.
    std::string Message = "Message";
    // Only OK, Yes and No have a button.
    TMsgDlgButtons Buttons = {mbOK};

    const wxFont& Font() const { return font_; }
    // Copies the font into the box's own.
    void SetFont(const wxFont& font);

    // Shows the box modally over the active window; the modal result of the button pressed
    // (mrOk, mrYes, mrNo), mrCancel when the box was closed otherwise.
    int Execute();

private:
    wxFont font_;
};

} // namespace tavelon::kestrel
