#pragma once

// The one box a start shows when its connection to the database could not be made, in both
// editions: the data source and the server's address, the reason in one sentence, what to
// check in another, and the driver's own text below, after a blank line, as a detail. The
// texts come from the shipped catalogues. Never the connection string: only the address is
// read from the data source.

#include "platform/odbc/odbc_error.h"

#include <string>
#include <vector>

namespace tavelon::platform {

// connectionString: the data source name ("TAVELON") or the connection string the start used;
// records: the diagnostics of the failed connect. UTF-8.
std::string connectFailureText(const std::string& connectionString,
                               const std::vector<odbc::Diagnostic>& records);

} // namespace tavelon::platform
