#include "tavelon/test/failing_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace tavelon::test {

namespace {

std::atomic<bool> loggedOutside{false};

} // namespace

bool FailingLog::loggedOutsideTests() {
    return loggedOutside;
}

void FailingLog::DoLogRecord(wxLogLevel level, const wxString& message,
                             const wxLogRecordInfo& info) {
    // Below a message the toolkit shows no box either: the debug output takes debug and trace,
    // the standard error a status or a detail.
    if (level == wxLOG_Debug || level == wxLOG_Trace) {
        wxLog::DoLogRecord(level, message, info);
        return;
    }
    if (level > wxLOG_Message) {
        std::fprintf(stderr, "%s\n", message.utf8_string().c_str());
        return;
    }
    const std::string what = std::string(level <= wxLOG_Error     ? "error"
                                         : level == wxLOG_Warning ? "warning"
                                                                  : "message") +
                             " logged: " + message.utf8_string();
    const char* file = info.filename ? info.filename : "unknown file";
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE_AT(file, info.line) << what;
        return;
    }
    loggedOutside = true;
    std::fprintf(stderr, "%s:%d: %s\n", file, info.line, what.c_str());
}

} // namespace tavelon::test
