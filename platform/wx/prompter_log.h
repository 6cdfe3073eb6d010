#pragma once

// The toolkit's log shown to the user: the errors, warnings and messages logged since the last
// flush, shown through the prompter in one box when the log is flushed (the toolkit flushes its
// active log whenever it is idle, so a box follows its error at once). A flood of errors shows
// its first ones and their count (listedItems); the debug log has them all. Debug and trace
// records are not the user's and are dropped here.

#include <wx/log.h>

#include <string>
#include <vector>

namespace tavelon::platform {

class PrompterLog : public wxLog {
public:
    explicit PrompterLog(std::string caption);

    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;

private:
    std::string caption_;
    std::vector<wxString> messages_;
    wxLogLevel worst_ = wxLOG_Message;
};

} // namespace tavelon::platform
