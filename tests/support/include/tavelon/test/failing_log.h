#pragma once

#include <wx/log.h>

namespace tavelon::test {

// The log target of the window test programs in place of the toolkit's, which shows what is
// logged in a modal box at the next flush: in a test nobody closes it, and the program waits
// behind it until its time is up. A message, warning or error logged instead fails the running
// test at once with its text and place; outside a test it goes to the standard error, and the
// program ends with a failure. Tests of what is logged set targets of their own over it.
class FailingLog : public wxLog {
public:
    // True when something was logged while no test was running.
    static bool loggedOutsideTests();

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;
};

} // namespace tavelon::test
