#pragma once

// The small window in which the user picks one table: the lookup tables of a table's columns
// that may be edited, or every ordinary table of the database; shown by their descriptions,
// answered by name. What it lists is table_picker.h's.

#include "platform/wx/dialog_base.h"
#include "ui/core/hidden_implementation.h"

namespace tavelon::ui {

class Database;
class TableDefinition;

class TablePickerDialog : public platform::DialogBase {
public:
    // Built filled; table null lists every table of the database.
    TablePickerDialog(wxWindow* parent, Database* database, TableDefinition* table,
                      const wxPoint& position = wxDefaultPosition);
    ~TablePickerDialog() override;

    // The name of the selected table; "" when none is selected.
    wxString selectedTable() const;

    struct Implementation;

private:
    HiddenImplementation<TablePickerDialog, Implementation> d_;
};

} // namespace tavelon::ui
