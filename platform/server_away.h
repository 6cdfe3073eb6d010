#pragma once

// What the user reads when the database server cannot be reached or ended the session: a
// Polish headline naming the data source and what was not saved, the driver's own text only
// below it, after a blank line, as a detail.

#include <string>

namespace tavelon::platform {

// The connection was lost during work; notSaved says what did not reach the database ("" when
// nothing was being saved). The next action connects again.
std::string lostConnectionMessage(const std::string& dataSource, const std::string& notSaved,
                                  const std::string& driverText);

// The server could not be reached; notSaved says what was not done ("" for nothing).
std::string serverUnreachableMessage(const std::string& dataSource, const std::string& notSaved,
                                     const std::string& driverText);

} // namespace tavelon::platform
