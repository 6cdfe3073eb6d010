#include "toolkit_asserts.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/stackwalk.h>
#include <wx/string.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace tavelon::test {

namespace {

std::atomic<bool> assertedOutsideTests{false};

class StackText : public wxStackWalker {
public:
    std::string text;

protected:
    void OnStackFrame(const wxStackFrame& frame) override {
        text += "    #" + std::to_string(frame.GetLevel()) + " " + frame.GetName().utf8_string();
        if (frame.HasSourceLocation())
            text +=
                " at " + frame.GetFileName().utf8_string() + ":" + std::to_string(frame.GetLine());
        text += "\n";
    }
};

void failTest(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg) {
    // Skips this handler and the toolkit's own frames that called it.
    StackText stack;
    stack.Walk(2, 40);
    const std::string what = "toolkit assertion in " + func.utf8_string() + ": " +
                             cond.utf8_string() + (msg.empty() ? "" : " - " + msg.utf8_string()) +
                             "\n  stack:\n" + stack.text;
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
