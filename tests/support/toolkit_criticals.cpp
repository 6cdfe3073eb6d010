/*
 * Puts a writer into GLib's structured logging that turns critical and error messages into
 * failures of the running test. With no test running, the message goes to stderr and a flag is set
 * for a later query. Each message then passes on to GLib's default writer, reported or not.
 */
#include "tavelon/test/toolkit_criticals.h"

#include "stack_text.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace tavelon::test {

namespace {

std::atomic<bool> criticalOutsideTests{false};

// A thread reporting one must not report what its reporting logs in turn.
thread_local bool reporting = false;

std::string fieldText(const GLogField& field) {
    const auto* text = static_cast<const char*>(field.value);
    if (!text)
        return {};
    // A negative length marks a null-terminated string; otherwise the value is exactly that many
    // bytes and may have no terminator.
    return field.length < 0 ? std::string(text)
                            : std::string(text, static_cast<std::size_t>(field.length));
}

void report(GLogLevelFlags level, const GLogField* fields, gsize count) {
    std::string domain = "?";
    std::string message;
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
            domain = fieldText(fields[i]);
        else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
            message = fieldText(fields[i]);
    }
    // The 3 leaves out the frames of stackText, report and failOnCritical; another call level
    // between them needs a higher number.
    const std::string what = domain + ((level & G_LOG_LEVEL_ERROR) ? "-ERROR: " : "-CRITICAL: ") +
                             message + "\n  stack:\n" + stackText(3);
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        // Recorded from whatever thread logged it: googletest's results are thread-safe.
        ADD_FAILURE() << "toolkit " << what;
        return;
    }
    criticalOutsideTests = true;
    std::fprintf(stderr, "toolkit %s\n", what.c_str());
}

GLogWriterOutput failOnCritical(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer data) {
    // The level is a set of bits and may carry flags besides the severity, hence the mask and no
    // comparison.
    if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) && !reporting) {
        reporting = true;
        report(level, fields, count);
        reporting = false;
    }
    return g_log_writer_default(level, fields, count, data);
}

} // namespace

void failTestsOnToolkitCriticals() {
    g_log_set_writer_func(failOnCritical, nullptr, nullptr);
}

bool toolkitCriticalOutsideTests() {
    return criticalOutsideTests;
}

} // namespace tavelon::test
