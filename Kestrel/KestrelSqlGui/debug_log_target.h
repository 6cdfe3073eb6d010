#pragma once

// The toolkit's log written into the program's debug log: the dialog library reports its runs
// and its refusals through the toolkit's log, so support finds them beside the program's own
// lines. Messages meant for the user still reach the target that was active before, which shows
// them when this one is flushed (whenever the toolkit is idle).

#include <wx/log.h>

namespace tavelon::kestrel {

class DebugLogTarget : public wxLog {
public:
    // Becomes the active target for its life and puts the previous one back afterwards.
    DebugLogTarget();
    ~DebugLogTarget() override;

    DebugLogTarget(const DebugLogTarget&) = delete;
    DebugLogTarget& operator=(const DebugLogTarget&) = delete;

    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;

private:
    wxLog* previous_;
};

} // namespace tavelon::kestrel
