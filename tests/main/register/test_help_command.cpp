// The help command against stand-in openers on PATH: the manual's path handed over, and each
// failure told with the place the manual was looked for.

#include "main/register/help_command.h"
#include "platform/prompter.h"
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
using tavelon::platform::ScopedPrompter;
using tavelon::test::TemporaryFolder;

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PATH for the test's life.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path)
        : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", saved_.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::string saved_;
};

TEST(HelpCommand, TheManualGoesToTheOpenerOrEachFailureIsTold) {
    TemporaryFolder program("tavelon-help");
    TemporaryFolder bin("tavelon-opener");
    const std::filesystem::path manual = program.path() / "Tavelon.pdf";
    const std::filesystem::path record = bin.path() / "opened";
    auto opener = [&](int exitCode) {
        const std::filesystem::path script = bin.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string()
                              << "'\nexit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    };
    struct Case {
        const char* name;
        bool manualThere;
        int openerExit; // -1: no opener on PATH
        bool opened;
        std::string message;
    };
    const Case cases[] = {
        {"opened", true, 0, true, ""},
        {"no manual", false, 0, false, manualMissingText(manual)},
        {"no viewer for the file", true, 3, false, viewerFailedText(manual)},
        {"no opener", true, -1, false, viewerFailedText(manual)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(manual);
        std::filesystem::remove(record);
        std::filesystem::remove(bin.path() / "xdg-open");
        if (c.manualThere)
            std::ofstream(manual) << "%PDF-1.4\n";
        if (c.openerExit >= 0)
            opener(c.openerExit);
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        ScopedPath path(bin.path().string());
        EXPECT_EQ(openManual(program.path(), std::chrono::seconds(10)), c.opened);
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

} // namespace
