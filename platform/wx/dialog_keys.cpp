#include "platform/wx/dialog_keys.h"

#include <wx/button.h>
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

} // namespace tavelon::platform
