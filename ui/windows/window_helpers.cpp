/*
 * Adjusts the font and placement of existing windows, and wraps a window in a getter that notices
 * its destruction. Except in followWindow(), the window must not be null.
 */
#include "ui/windows/window_helpers.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace tavelon::ui {

void setFontSize(wxWindow* window, int pointSize) {
    wxFont font = window->GetFont();
    font.SetPointSize(pointSize);
    window->SetFont(font);
}

void setFontWeight(wxWindow* window, int weight) {
    wxFont font = window->GetFont();
    font.SetWeight(static_cast<wxFontWeight>(weight));
    window->SetFont(font);
}

void centreOnDisplay(wxDialog* dialog) {
    // On a display 800 wide, a dialog 802 wide gets x = -1, which the flag makes a real position.
    const wxSize size = dialog->GetSize();
    const wxSize display = wxGetDisplaySize();
    // -1 is a coordinate here, not "keep the current one".
    dialog->SetSize((display.GetWidth() - size.GetWidth()) / 2,
                    (display.GetHeight() - size.GetHeight()) / 2, size.GetWidth(), size.GetHeight(),
                    wxSIZE_ALLOW_MINUS_ONE);
}

std::function<wxWindow*()> followWindow(wxWindow* window) {
    // The closure holds a weak reference rather than the raw pointer, so destroying the window
    // clears it.
    return [followed = wxWeakRef<wxWindow>(window)] { return followed.get(); };
}

} // namespace tavelon::ui
