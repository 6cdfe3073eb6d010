/*
 * Installs the log targets for the object's life and removes them in reverse order, after
 * flushing.
 */
#include "main/register/program_log.h"

namespace tavelon::assets {

ProgramLog::ProgramLog()
    : shown_("Tavelon")
    , toolkitDefault_(wxLog::SetActiveTarget(&shown_)) {
    written_.emplace();
}

ProgramLog::~ProgramLog() {
    wxLog::FlushActive();
    written_.reset();
    wxLog::SetActiveTarget(toolkitDefault_);
}

} // namespace tavelon::assets
