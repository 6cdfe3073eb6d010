#include "platform/wx/toolkit_assertions.h"

#include <wx/debug.h>
#include <wx/log.h>

namespace tavelon::platform {

namespace {

void logAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    // The record's own place is the assertion's, so the debug log names where it fired.
    const wxScopedCharBuffer fileName = file.utf8_str();
    const wxScopedCharBuffer function = func.utf8_str();
    wxLog::OnLog(wxLOG_Debug,
                 "Assertion failed in " + func + ": " + cond + (msg.empty() ? "" : " - " + msg),
                 wxLogRecordInfo(fileName.data(), line, function.data(), nullptr));
}

} // namespace

void logToolkitAssertions() {
    wxSetAssertHandler(logAssertion);
}

} // namespace tavelon::platform
