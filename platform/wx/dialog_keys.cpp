#include "platform/wx/dialog_keys.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

namespace tavelon::platform {

void closeOnEscapeWhileModal(wxDialog& dialog) {
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        if (dialog.IsModal() && event.GetKeyCode() == WXK_ESCAPE &&
            event.GetModifiers() == wxMOD_NONE)
            dialog.Close();
        else
            event.Skip();
    });
}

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
