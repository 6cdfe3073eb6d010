/*
 * Picks the SQL expression for the present moment from the server's form and the part wanted.
 */
#include "platform/server_now.h"

namespace tavelon::platform {

std::string serverNow(NowForm form, NowPart part) {
    switch (form) {
    case NowForm::MsSqlServer:
        return "GETDATE()";
    case NowForm::PostgreSql:
        return part == NowPart::Date   ? "CAST (statement_timestamp() AS DATE)"
               : part == NowPart::Time ? "CAST (statement_timestamp() AS TIME)"
                                       : "CAST (statement_timestamp() AS TIMESTAMP)";
    // Goes on to the return below, which also answers for a form that matches no case.
    case NowForm::Standard:
        break;
    }
    return part == NowPart::Date   ? "CURRENT_DATE"
           : part == NowPart::Time ? "CAST (CURRENT_TIME AS TIME)"
                                   : "CURRENT_TIMESTAMP";
}

} // namespace tavelon::platform
