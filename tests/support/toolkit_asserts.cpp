/*
 * Turns a failed wxWidgets assertion into a failure of the test that is running, with the stack
 * that led to it. An assertion raised while no test runs goes to stderr instead and sets a flag,
 * which the test program's main reads after the run to return 1.
 */
#include "tavelon/test/toolkit_asserts.h"

#include "stack_text.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/string.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace tavelon::test {

namespace {

std::atomic<bool> assertedOutsideTests{false};

void failTest(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg) {
    // The 1 leaves out stackText's own frame, so the list starts at this handler.
    const std::string what = "toolkit assertion in " + func.utf8_string() + ": " +
                             cond.utf8_string() + (msg.empty() ? "" : " - " + msg.utf8_string()) +
                             "\n  stack:\n" + stackText(1);
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        // Recorded from whatever thread asserted: googletest's results are thread-safe.
        ADD_FAILURE_AT(file.utf8_string().c_str(), line) << what;
        return;
    }
    assertedOutsideTests = true;
    std::fprintf(stderr, "%s:%d: %s\n", file.utf8_string().c_str(), line, what.c_str());
}

} // namespace

void failTestsOnToolkitAsserts() {
    wxSetAssertHandler(failTest);
}

bool toolkitAssertedOutsideTests() {
    return assertedOutsideTests;
}

} // namespace tavelon::test
