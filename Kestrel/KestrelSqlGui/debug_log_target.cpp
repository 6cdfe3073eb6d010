/*
 * Stands in the toolkit's log chain: it copies the records it receives to the debug log and passes
 * those meant for the user to the target active before it.
 */
#include "debug_log_target.h"

#include "Kestrel/KestrelBase/idebug.h"

#include <string>

namespace tavelon::kestrel {

namespace {

const char* levelName(wxLogLevel level) {
    switch (level) {
    case wxLOG_FatalError:
    case wxLOG_Error:
        return "Error";
    case wxLOG_Warning:
        return "Warning";
    case wxLOG_Message:
    case wxLOG_Info:
    case wxLOG_Status:
        return "Message";
    default:
        return "Library";
    }
}

} // namespace

DebugLogTarget::DebugLogTarget()
    : previous_(wxLog::GetActiveTarget()) {
    wxLog::SetActiveTarget(this);
}

DebugLogTarget::~DebugLogTarget() {
    // The previous target isn't owned but must outlive this one. Nested targets must end in
    // reverse order.
    wxLog::SetActiveTarget(previous_);
}

void DebugLogTarget::Flush() {
    wxLog::Flush();
    if (previous_)
        previous_->Flush();
}

void DebugLogTarget::DoLogRecord(wxLogLevel level, const wxString& message,
                                 const wxLogRecordInfo& info) {
    // The record's file name may be null, so an empty string replaces it.
    debugLog(info.filename ? info.filename : "", info.line,
             std::string(levelName(level)) + ": " + std::string(message.utf8_str()));
    // Debug and trace lines belong to the debug log alone.
    if (previous_ && level <= wxLOG_Info)
        previous_->LogRecord(level, message, info);
}

} // namespace tavelon::kestrel
