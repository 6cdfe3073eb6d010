#pragma once

// A row or column of command buttons that scrolls when it is longer than its room, with a
// scroll button at each end. "&" in a label makes Alt and that letter press the button anywhere
// in the parent window; a right click chooses between text and icons or icons only.

#include "ui/core/hidden_implementation.h"

#include <wx/panel.h>

class wxToolBar;
class wxToolBarToolBase;

namespace tavelon::ui {

class ToolBar : public wxPanel {
public:
    // Window ids of the bar's own parts and of its settings menu.
    enum {
        backButtonId = 2000,
        forwardButtonId = 2001,
        toolBarId = 2003,
        textAndIconsId = 2004,
        iconsOnlyId = 2005,
    };

    // wxVERTICAL makes a column; any other orientation a row.
    ToolBar(wxWindow* parent, int orientation);
    ~ToolBar() override;

    // The distance of one scroll click.
    void setStepSize(unsigned int step);
    // The buttons proper, for settings such as the picture size before buttons are added.
    wxToolBar* toolBar();
    // Clicks come to the parent as wxEVT_TOOL with the id, like the Alt key of the label.
    wxToolBarToolBase* addButton(int id, const wxString& label, const wxBitmap& bitmap,
                                 const wxString& help);
    // A disabled button's Alt key does nothing.
    void EnableButton(int id, bool enable);
    // Lays the bar out after buttons were added or the style changed.
    void realize();

    class ImplementationWIP;

private:
    HiddenImplementationWithInterfacePointer<ToolBar> d_;
};

} // namespace tavelon::ui
