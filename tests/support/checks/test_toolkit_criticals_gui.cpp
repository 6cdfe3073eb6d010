// A critical the toolkit or a library under it logs fails the running test at once: GLib only
// writes it to the standard error and carries on, so a refused call would pass unseen.

#include "tavelon/test/window_controls.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <pango/pango.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ScopedFakeTestPartResultReporter;
using ::testing::TestPartResult;
using ::testing::TestPartResultArray;

// What a step made the running test record, the step run here with the failures kept aside.
std::vector<TestPartResult> failuresOf(const std::function<void()>& step) {
    TestPartResultArray failures;
    {
        const ScopedFakeTestPartResultReporter reporter(
            ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        step();
    }
    std::vector<TestPartResult> kept;
    for (int i = 0; i < failures.size(); ++i)
        kept.push_back(failures.GetTestPartResult(i));
    return kept;
}

struct Critical {
    const char* name;
    std::function<void()> provoke;
    const char* said;
};

// One from each library a window test meets. The results are dropped on purpose: each call is
// refused before it does anything.
const Critical criticals[] = {
    {"Gtk", [] { (void)gtk_widget_get_scale_factor(nullptr); },
     "Gtk-CRITICAL: gtk_widget_get_scale_factor: assertion 'GTK_IS_WIDGET (widget)' failed"},
    {"Gdk", [] { (void)gdk_window_get_width(nullptr); },
     "Gdk-CRITICAL: gdk_window_get_width: assertion 'GDK_IS_WINDOW (window)' failed"},
    {"GObject", [] { (void)g_object_get_data(nullptr, "key"); },
     "GLib-GObject-CRITICAL: g_object_get_data: assertion 'G_IS_OBJECT (object)' failed"},
    {"GLib", [] { (void)g_hash_table_size(nullptr); },
     "GLib-CRITICAL: g_hash_table_size: assertion 'hash_table != NULL' failed"},
    {"Pango", [] { (void)pango_layout_get_text(nullptr); },
     "Pango-CRITICAL: pango_layout_get_text"},
    {"GdkPixbuf", [] { (void)gdk_pixbuf_get_width(nullptr); },
     "GdkPixbuf-CRITICAL: gdk_pixbuf_get_width"},
};

TEST(ToolkitCriticals, FailTheRunningTestWithTheirMessage) {
    for (const Critical& critical : criticals) {
        const std::vector<TestPartResult> failures = failuresOf(critical.provoke);
        ASSERT_EQ(failures.size(), 1u) << critical.name;
        const TestPartResult& failure = failures[0];
        EXPECT_TRUE(failure.nonfatally_failed()) << critical.name;
        EXPECT_NE(std::string(failure.message()).find(critical.said), std::string::npos)
            << critical.name << ": " << failure.message();
        // Where it came from: the test's own step on the stack.
        EXPECT_NE(std::string(failure.message()).find("stack:"), std::string::npos)
            << critical.name;
    }
}

TEST(ToolkitCriticals, FailTheTestFromTheEventLoopAndFromAnotherThread) {
    std::atomic<bool> ran{false};
    const std::vector<TestPartResult> fromLoop = failuresOf([&] {
        g_idle_add(
            [](gpointer done) -> gboolean {
                (void)gtk_widget_get_scale_factor(nullptr);
                static_cast<std::atomic<bool>*>(done)->store(true);
                return G_SOURCE_REMOVE;
            },
            &ran);
        ASSERT_TRUE(tavelon::test::waitFor([&] { return ran.load(); }));
    });
    ASSERT_EQ(fromLoop.size(), 1u);
    EXPECT_NE(std::string(fromLoop[0].message()).find("gtk_widget_get_scale"), std::string::npos);

    const std::vector<TestPartResult> fromThread =
        failuresOf([] { std::thread([] { (void)g_hash_table_size(nullptr); }).join(); });
    ASSERT_EQ(fromThread.size(), 1u);
    EXPECT_NE(std::string(fromThread[0].message()).find("g_hash_table_size"), std::string::npos);
}

// Warnings stay on the standard error: the toolkit gives some no program can avoid.
TEST(ToolkitCriticals, LeaveWarningsToTheStandardError) {
    const std::vector<TestPartResult> failures =
        failuresOf([] { g_log("Gtk", G_LOG_LEVEL_WARNING, "a warning a test leaves alone"); });
    EXPECT_EQ(failures.size(), 0u);
}

} // namespace
