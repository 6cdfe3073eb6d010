#pragma once

// A row of an import the server refused, told as one sentence naming its file line, column and
// what is wrong (import_refusal), the server's words under it: the row's values read again from
// the file, and what the server's catalogue tells of the broken constraint.

#include "platform/odbc/odbc_error.h"
#include "platform/odbc/server_columns.h"
#include "platform/text_encoding.h"
#include "ui/transfer/export_import.h"
#include "ui/transfer/import_refusal.h"

#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

class Database;

// Asks the server after the import's transaction has ended, so that a question it refuses
// cannot harm the import.
wxString explainRefusal(Database& database, const ImportSettings& settings, long row,
                        const platform::TextDecoder& decoder,
                        const std::vector<RefusalColumn>& columns,
                        const std::vector<odbc::ServerColumn>& server,
                        const odbc::BatchError& refusal);

} // namespace tavelon::ui
