// The help command against stand-in openers on PATH and the desktop's own opener with no viewer
// to find: the manual's path handed over, and each failure told with the place the manual was
// looked for, however late the opener gives up, the window thread never kept waiting.

#include "main/register/help_command.h"
#include "platform/prompter.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace tavelon::assets;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedMainThread;
using tavelon::platform::ScopedPrompter;
using tavelon::test::QueueDispatcher;
using tavelon::test::TemporaryFolder;

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An environment variable for the test's life.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name)
        , had_(std::getenv(name) != nullptr)
        , saved_(had_ ? std::getenv(name) : "") {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_)
            ::setenv(name_, saved_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    std::string saved_;
};

using ScopedPath = ScopedVariable;

TEST(HelpCommand, TheManualGoesToTheOpenerOrEachFailureIsTold) {
    TemporaryFolder program("tavelon-help");
    TemporaryFolder bin("tavelon-opener");
    const std::filesystem::path manual = program.path() / "Tavelon.pdf";
    const std::filesystem::path record = bin.path() / "opened";
    const std::filesystem::path release = bin.path() / "release";
    // The opener records the path and, as xdg-open looking for a viewer, gives its answer only
    // once the test lets it: the command must have come back before.
    auto opener = [&](int exitCode) {
        const std::filesystem::path script = bin.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string()
                              << "'\nwhile [ ! -e '" << release.string()
                              << "' ]; do sleep 0.05; done\nexit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    };
    struct Case {
        const char* name;
        bool manualThere;
        int openerExit; // -1: no opener on PATH
        bool started;
        std::string message;
    };
    const Case cases[] = {
        {"opened", true, 0, true, ""},
        {"no manual", false, 0, false, manualMissingText(manual)},
        {"no viewer for the file", true, 3, true, viewerFailedText(manual)},
        {"no opener", true, -1, false, viewerFailedText(manual)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(manual);
        std::filesystem::remove(record);
        std::filesystem::remove(bin.path() / "xdg-open");
        std::filesystem::remove(release);
        if (c.manualThere)
            std::ofstream(manual) << "%PDF-1.4\n";
        if (c.openerExit >= 0)
            opener(c.openerExit);
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        QueueDispatcher windowThread;
        ScopedMainThread poster(windowThread);
        ScopedPath path("PATH", bin.path().string());
        EXPECT_EQ(openManual(program.path()), c.started);
        std::ofstream{release};
        if (c.started) {
            if (c.message.empty())
                EXPECT_TRUE(windowThread.pumpUntil([&] { return !readAll(record).empty(); },
                                                   std::chrono::seconds(20)));
            else
                EXPECT_TRUE(windowThread.pumpUntil([&] { return !prompter.calls().empty(); },
                                                   std::chrono::seconds(20)));
        }
        const auto calls = prompter.calls();
        if (c.message.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, c.message);
        }
        // The opener got the manual's whole path, and only when there was one.
        EXPECT_EQ(readAll(record), c.manualThere && c.openerExit >= 0 ? manual.string() : "");
    }
    EXPECT_NE(manualMissingText(manual).find(manual.string()), std::string::npos);
    EXPECT_NE(viewerFailedText(manual).find(manual.string()), std::string::npos);
}

// The desktop's own opener on a machine with no viewer for PDF files and no browser: it gives
// up after its search, and the user is told where the manual is.
TEST(HelpCommand, NoViewerOnTheMachineIsToldWithTheManualsPlace) {
    TemporaryFolder program("tavelon-help");
    TemporaryFolder desktop("tavelon-no-viewer");
    const std::filesystem::path manual = program.path() / "Tavelon.pdf";
    std::ofstream(manual) << "%PDF-1.4\n";
    ScopedVariable home("HOME", desktop.path().string());
    ScopedVariable data("XDG_DATA_HOME", desktop.path().string());
    ScopedVariable dataDirs("XDG_DATA_DIRS", desktop.path().string());
    ScopedVariable config("XDG_CONFIG_HOME", desktop.path().string());
    ScopedVariable configDirs("XDG_CONFIG_DIRS", desktop.path().string());
    ScopedVariable browser("BROWSER", "");
    ScopedVariable session("XDG_CURRENT_DESKTOP", "");
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    QueueDispatcher windowThread;
    ScopedMainThread poster(windowThread);
    ASSERT_TRUE(openManual(program.path()));
    ASSERT_TRUE(
        windowThread.pumpUntil([&] { return !prompter.calls().empty(); }, std::chrono::seconds(60)))
        << "xdg-open found a viewer or never gave up";
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, viewerFailedText(manual));
}

} // namespace
