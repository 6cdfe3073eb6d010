#pragma once

// The message box's window: a title bar to move it by, on top of all windows, a label over a row of
// up to three buttons ("&OK", "&Tak", "&Nie"); a text too large for the screen in a scrolled area.
// Enter presses the focused button, else OK or Yes; Escape presses No. A button ends the box with
// its modal result.

#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"
#include "platform/wx/dialog_base.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tavelon::kestrel {

class TASMessageBoxForm : public platform::DialogBase {
public:
    explicit TASMessageBoxForm(wxWindow* parent);

    wxPanel* Panel1;
    wxStaticText* Label;
    // In place of the label for a text too large for the screen: read-only, wraps, scrolls.
    wxTextCtrl* Details;
    wxPanel* ButtonPanel;
    wxButton* OKButton;
    wxButton* YesButton;
    wxButton* NoButton;

    // The modal result a button ends the box with.
    static int modalResultOf(const wxButton* button);
    // The buttons shown, in their order.
    std::vector<wxButton*> visibleButtons() const;

    bool Layout() override;

private:
    wxButton* addButton(const char* caption, int left, const char* picture);
    void press(wxButton* button);
    void onCharHook(wxKeyEvent& event);

    TAlignedChildren formAligned_;
    TAlignedChildren panelAligned_;
};

} // namespace tavelon::kestrel
