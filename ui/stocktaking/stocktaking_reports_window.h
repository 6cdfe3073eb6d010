#pragma once

// The stocktaking and differences reports shown in the report window.

#include <wx/string.h>

class wxWindow;

namespace tavelon::ui {

// The items found during the stocktaking, optionally only those the commission (as the data
// source) found, from the template under programDir (the program's folder). Nothing is shown
// when the report cannot be made; the reason is logged.
void showInventoryReport(wxWindow* parent, const wxString& stocktaking, const wxString& filter,
                         const wxString& commission, bool showSysPrintDialog,
                         const wxString& programDir);
// The shortages and surpluses of the stocktaking.
void showDifferencesReport(wxWindow* parent, const wxString& stocktaking, const wxString& filter,
                           bool showSysPrintDialog, const wxString& programDir);

} // namespace tavelon::ui
