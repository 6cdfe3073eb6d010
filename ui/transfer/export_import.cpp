/*
 * Builds the sentences that close a finished transfer; the count is cast to int because the %i in
 * the text takes an int and wxString::Format checks the argument's type against it.
 */
#include "ui/transfer/export_import.h"

#include <wx/intl.h>

namespace tavelon::ui {

wxString exportedMessage(long rows) {
    return wxString::Format(wxPLURAL("Data exported successfully - %i record",
                                     "Data exported successfully - %i records", rows),
                            static_cast<int>(rows));
}

wxString importedMessage(long rows) {
    return wxString::Format(wxPLURAL("Data imported successfully - %i record",
                                     "Data imported successfully - %i records", rows),
                            static_cast<int>(rows));
}

} // namespace tavelon::ui
