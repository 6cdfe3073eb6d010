#pragma once

// The window side of the dialog components on wxWidgets: a toolbar that lines up buttons which
// close their dialog with a modal result, and a fixed-size dialog form with such a toolbar down
// its left side. Both give the dialog components what they ask of a toolbar and a form.

#include "Kestrel/KestrelBase/ASDialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>

#include <string>

namespace tavelon::kestrel {

// A picture made from a toolkit bitmap; an invalid bitmap makes an empty picture.
TBitmap bitmapFromWx(const wxBitmap& bitmap);

class TASWxToolbarButton : public wxButton, public IToolbarButton {
public:
    TASWxToolbarButton(wxWindow* parent, const std::string& caption, bool enabled,
                       const TBitmap& glyph, int modalResult, const std::string& hint,
                       TNotifyEvent onClick);

    void setButtonEnabled(bool enabled) override { Enable(enabled); }
    int modalResult() const { return modalResult_; }

private:
    void clicked(wxCommandEvent& event);

    int modalResult_;
    TNotifyEvent onClick_;
};

class TASWxToolbar : public wxPanel, public IToolbar {
public:
    // A vertical toolbar lines its buttons up top to bottom, a horizontal one left to right.
    TASWxToolbar(wxWindow* parent, bool vertical);

    IToolbarButton* AddButton(const std::string& caption, bool enabled, const TBitmap& glyph,
                              int modalResult, const std::string& hint,
                              const TNotifyEvent& onClick) override;
};

// A fixed-size dialog (no system menu, no resizing) with a vertical toolbar at its left and a
// panel for the dialog's own controls.
class TASWxDialogForm : public wxDialog, public IDialogForm {
public:
    TASWxDialogForm(wxWindow* parent, const std::string& title);

    IToolbar& toolbar() override { return *toolbar_; }
    TASWxToolbar& buttonBar() { return *toolbar_; }
    wxPanel& client() { return *client_; }

private:
    TASWxToolbar* toolbar_;
    wxPanel* client_;
};

} // namespace tavelon::kestrel
