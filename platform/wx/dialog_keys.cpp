#include "platform/wx/dialog_keys.h"

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

namespace tavelon::platform {

void itemPressesOk(wxDialog& dialog, wxListCtrl& list) {
    list.Bind(wxEVT_LIST_ITEM_ACTIVATED, [&dialog](wxListEvent& event) {
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        if (!ok || !ok->IsEnabled()) {
            event.Skip();
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->ProcessWindowEvent(click);
    });
}

bool closeOpenDropDown(wxWindow& window) {
    // The toolkit's own combo control (the date entry's calendar, drawn lists) keeps its pop-up
    // in a window of its own, whose keys reach the dialog's hook first.
    if (auto* combo = dynamic_cast<wxComboCtrl*>(&window); combo && combo->IsPopupShown()) {
        combo->HidePopup(true);
        return true;
    }
    for (wxWindow* child : window.GetChildren())
        if (!child->IsTopLevel() && closeOpenDropDown(*child))
            return true;
    return false;
}

} // namespace tavelon::platform
