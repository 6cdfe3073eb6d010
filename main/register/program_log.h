#pragma once

// The toolkit's log as the program runs it: what it holds for the user is shown in the program's
// own box when it happens (when the toolkit is idle), never in the toolkit's English log window at
// the end, and every record, the dialog library's included, goes into the debug log.

#include "Kestrel/KestrelSqlGui/debug_log_target.h"
#include "platform/wx/prompter_log.h"

#include <optional>

namespace tavelon::assets {

class ProgramLog {
public:
    ProgramLog();
    // Shows what is still to be shown, through the prompter installed now, and puts the
    // toolkit's own target back.
    ~ProgramLog();

    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

private:
    platform::PrompterLog shown_;
    wxLog* toolkitDefault_;
    std::optional<kestrel::DebugLogTarget> written_;
};

} // namespace tavelon::assets
