// A second start of the program with the command line of a copy that runs: refused, and the
// running copy's debug log is neither replaced, moved nor joined by a log of the refused start.

#include "Kestrel/KestrelBase/idebug.h"
#include "main/register/instance_name.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "tavelon/test/child_process.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/log_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tavelon::test::readFile;
using tavelon::test::splitLines;

namespace {

TEST(SecondStart, IsRefusedAndLeavesTheRunningCopysLogAlone) {
    // The child runs in this process's private runtime and state folders.
    const std::vector<std::string> arguments = {"tavelon", "--baza", "firma"};
    tavelon::platform::InstanceLock running;
    ASSERT_TRUE(running.tryAcquire(tavelon::assets::instanceLockFile(arguments)));
    const fs::path folder = tavelon::platform::userStateFolder();
    const fs::path log = folder / "second_start_child.log";
    tavelon::kestrel::Logger runningLog(log.string());
    ASSERT_EQ(runningLog.path(), log.string());
    runningLog.writeLine(__FILE__, __LINE__, "pierwsza kopia pracuje");
    const std::string before = readFile(log);

    tavelon::test::TemporaryFolder records("tavelon-second-start");
    std::vector<std::string> command = {tavelon::test::builtFile("second_start_child").string(),
                                        (records / "boxes").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(tavelon::test::exitCode(tavelon::test::startProgram(command)), 1);
    EXPECT_EQ(readFile(records / "boxes"), "Aplikacja jest już uruchomiona!\n");

    // Not replaced: the running copy goes on writing where it was, with nothing in between.
    EXPECT_EQ(readFile(log), before);
    runningLog.writeLine(__FILE__, __LINE__, "i pisze dalej");
    const std::string after = readFile(log);
    EXPECT_EQ(after.find('\0'), std::string::npos);
    const auto lines = splitLines(after);
    ASSERT_EQ(lines.size(), 2u) << after;
    EXPECT_EQ(tavelon::test::messageOf(lines[0]), "pierwsza kopia pracuje");
    EXPECT_EQ(tavelon::test::messageOf(lines[1]), "i pisze dalej");
    // Nor moved to the previous generation, nor joined by a log of the refused start.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("second_start_child", 0) == 0)
            files.insert(entry.path().filename().string());
    EXPECT_EQ(files,
              (std::set<std::string>{"second_start_child.log", "second_start_child.log.lock"}));
}

} // namespace
