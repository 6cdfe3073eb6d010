#include "tavelon/test/toolkit_asserts.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/string.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tavelon::test {

namespace {

std::atomic<bool> assertedOutsideTests{false};

// The tool that reads an address's function and line: llvm-symbolizer reads the debugging data
// the build keeps beside its objects (.dwo), addr2line only what is in the binary itself.
const char* symbolizerCommand() {
    static const char* const command =
        std::system("command -v llvm-symbolizer >/dev/null 2>&1") == 0
            ? "llvm-symbolizer --obj='%s' 0x%jx 2>/dev/null"
            : "addr2line -f -C -e '%s' 0x%jx 2>/dev/null";
    return command;
}

// The stack as "function at file:line" lines: the toolkit's own walker names only exported
// functions, so each address is looked up in its binary's debugging data.
std::string stackText(int skip) {
    void* frames[48];
    const int count = ::backtrace(frames, 48);
    std::string text;
    for (int i = skip; i < count; ++i) {
        Dl_info info{};
        std::string where;
        if (::dladdr(frames[i], &info) && info.dli_fname) {
            // Return addresses point after the call: one byte back lands inside it.
            const auto offset = reinterpret_cast<std::uintptr_t>(frames[i]) -
                                reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
            char command[1024];
            std::snprintf(command, sizeof command, symbolizerCommand(), info.dli_fname,
                          static_cast<std::uintmax_t>(offset));
            if (FILE* pipe = ::popen(command, "r")) {
                char function[4096] = {};
                char place[4096] = {};
                if (std::fgets(function, sizeof function, pipe) &&
                    std::fgets(place, sizeof place, pipe)) {
                    function[std::strcspn(function, "\n")] = 0;
                    place[std::strcspn(place, "\n")] = 0;
                    where = std::string(function) + " at " + place;
                }
                ::pclose(pipe);
            }
            if (where.empty() || where.rfind("?? ", 0) == 0)
                where =
                    std::string(info.dli_sname ? info.dli_sname : "?") + " in " + info.dli_fname;
        }
        text += "    #" + std::to_string(i - skip) + " " + where + "\n";
    }
    return text;
}

void failTest(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg) {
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
