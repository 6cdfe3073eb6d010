#pragma once

// How a server names the moment now in SQL, as a change's stamp and a "today" use it.

#include <string>

namespace tavelon::platform {

enum class NowForm {
    // The standard's CURRENT_DATE and CURRENT_TIME (Firebird, Oracle).
    Standard,
    // The start of the statement that asks: PostgreSQL's CURRENT_DATE and CURRENT_TIME stand
    // still at the start of the transaction, which an operation opens before its dialog, so
    // that a change committed a minute later would seem older than the reads between.
    PostgreSql,
    // GETDATE(), the date and the time in one.
    MsSqlServer,
};

enum class NowPart { Date, Time, Timestamp };

std::string serverNow(NowForm form, NowPart part);

} // namespace tavelon::platform
