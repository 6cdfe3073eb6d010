// Starting outside programs: found in the program folder before PATH, arguments as a vector,
// a secret on standard input only, nothing of the caller's descriptors passed on.

#include "platform/process.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tavelon::platform::findProgram;
using tavelon::platform::startProgram;
using tavelon::test::TemporaryFolder;

using tavelon::test::readFile;

namespace {

// A shell script that writes each argument on a line of args, its input to input, its
// command line as the system shows it to cmdline and whether the descriptor named in
// LEAK_FD is open to leak.
const char* const kRecorder = R"(#!/bin/sh
out=$(dirname "$0")/record
mkdir -p "$out"
: > "$out/args"
for a in "$@"; do printf '%s\n' "$a" >> "$out/args"; done
cat > "$out/input"
tr '\0' '\n' < /proc/$$/cmdline > "$out/cmdline"
if [ -n "$LEAK_FD" ] && [ -e /proc/$$/fd/$LEAK_FD ]; then echo open > "$out/leak"; else echo closed > "$out/leak"; fi
exit 3
)";

// The stream is a temporary, closed at the end of its statement, so the text is written out before
// the permissions change and before a test runs the file. Linux refuses to execute a file still
// open for writing.
void writeProgram(const fs::path& file, const std::string& text, bool executable = true) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    fs::permissions(file, executable ? fs::perms::owner_all
                                     : fs::perms::owner_read | fs::perms::owner_write);
}

// Sets PATH for the test's life.
class ScopedPath {
public:
    // PATH belongs to the whole process, so the destructor puts the old value back even when a
    // test returns early from a failed ASSERT.
    explicit ScopedPath(const std::string& value) {
        if (const char* old = std::getenv("PATH"))
            old_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

class ProcessTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test relies on programs written
    // by another.
    TemporaryFolder folder_{"tavelon-process"};
};

TEST_F(ProcessTest, ArgumentsArriveAsGivenAndTheSecretOnlyOnInput) {
    const fs::path program = folder_ / "recorder";
    writeProgram(program, kRecorder);
    // Text that a shell would split, expand or run. The six arguments give seven lines in the
    // record: the empty one leaves a blank line and "a\nb" takes two.
    const std::vector<std::string> arguments = {
        "--user", "Jan \"Kowalski\" z 'Działu'", "$(touch pwned)", "; rm -rf x", "", "a\nb"};
    const std::string secret = "tajne hasło ;$`\"";

    auto started = startProgram(program, arguments, secret);
    ASSERT_TRUE(started.started());
    // The script's last line is exit 3, so this status shows it ran to its end. Waiting also has
    // to come before the records are read.
    EXPECT_EQ(started.wait(), 3);

    EXPECT_EQ(readFile(folder_ / "record/args"),
              "--user\nJan \"Kowalski\" z 'Działu'\n$(touch pwned)\n; rm -rf x\n\na\nb\n");
    EXPECT_EQ(readFile(folder_ / "record/input"), secret);
    const std::string cmdline = readFile(folder_ / "record/cmdline");
    // Finding an argument first proves that the command line was recorded; otherwise the missing
    // secret below would prove nothing.
    EXPECT_NE(cmdline.find("--user"), std::string::npos);
    EXPECT_EQ(cmdline.find("tajne"), std::string::npos);
    // A shell that expanded $(touch pwned) would leave the file in its working folder, so both
    // likely places are checked.
    EXPECT_FALSE(fs::exists(folder_ / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(ProcessTest, WithoutInputTheProgramReadsNothingAndGetsNoneOfOurDescriptors) {
    const fs::path program = folder_ / "recorder";
    writeProgram(program, kRecorder);
    const int kept = ::open(program.c_str(), O_RDONLY); // deliberately inheritable
    ASSERT_GE(kept, 0);
    ::setenv("LEAK_FD", std::to_string(kept).c_str(), 1);

    // The script's cat reads until its input ends, so wait returns only if a program started
    // without input meets the end of input.
    auto started = startProgram(program, {});
    const int status = started.wait();
    ::unsetenv("LEAK_FD");
    ::close(kept);

    EXPECT_EQ(status, 3);
    EXPECT_EQ(readFile(folder_ / "record/input"), "");
    EXPECT_EQ(readFile(folder_ / "record/leak"), "closed\n");
}

TEST_F(ProcessTest, AProgramThatCannotRunIsNotStarted) {
    writeProgram(folder_ / "plain", "#!/bin/sh\nexit 0\n", false);
    writeProgram(folder_ / "broken", "#!/nonexistent/interpreter\n");
    // Four ways to fail: no file, no execute permission, an interpreter that does not exist, and a
    // folder. The third is an executable file, so its fault shows only when the system tries to
    // run it.
    for (const fs::path& program :
         {folder_ / "missing", folder_ / "plain", folder_ / "broken", folder_.path()}) {
        auto started = startProgram(program, {"x"}, std::string("secret"));
        EXPECT_FALSE(started.started()) << program;
        // -1 cannot be mistaken for an exit status, which lies between 0 and 255.
        EXPECT_EQ(started.wait(), -1);
    }
}

TEST_F(ProcessTest, AProgramThatIgnoresItsInputDoesNotEndOurs) {
    const fs::path program = folder_ / "quick";
    writeProgram(program, "#!/bin/sh\nexec 0<&-\nexit 0\n");
    // More than a pipe holds, so the write meets a closed reader.
    auto started = startProgram(program, {}, std::string(1 << 20, 'x'));
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the writing
    // process, here the test itself. The unread input must not count as a failed start either.
    ASSERT_TRUE(started.started());
    EXPECT_EQ(started.wait(), 0);
}

// A program let run on is still heard of: its end and status reach the caller off its thread,
// and one that was never started calls nothing.
TEST_F(ProcessTest, AProgramLetRunOnSaysHowItEnded) {
    const fs::path program = folder_ / "ends";
    writeProgram(program, "#!/bin/sh\nread line\nexit 7\n");
    std::promise<int> ended;
    auto status = ended.get_future();
    auto started = startProgram(program, {}, std::string("go\n"));
    ASSERT_TRUE(started.started());
    // The callback runs on another thread, so the status comes back through the promise, and get
    // below blocks until it is set.
    started.detach([&ended](int code) { ended.set_value(code); });
    // After detach the object no longer holds the program, though the program may still be
    // running.
    EXPECT_FALSE(started.started());
    EXPECT_EQ(status.get(), 7);

    bool called = false;
    tavelon::platform::StartedProgram never;
    never.detach([&called](int) { called = true; });
    EXPECT_FALSE(called);
}

TEST_F(ProcessTest, TheProgramFolderComesBeforePath) {
    const fs::path own = folder_ / "own";
    const fs::path first = folder_ / "first";
    const fs::path second = folder_ / "second";
    writeProgram(first / "tool", "#!/bin/sh\n");
    writeProgram(second / "tool", "#!/bin/sh\n");
    writeProgram(first / "notexec", "#!/bin/sh\n", false);
    writeProgram(second / "notexec", "#!/bin/sh\n");
    fs::create_directories(second / "folder");
    // Between the two real folders stand an empty and a relative entry; the search must pass over
    // both and still reach the second folder.
    ScopedPath path(first.string() + "::relative:" + second.string());

    // The program folder does not exist yet, so PATH answers. Once the tool is written there, the
    // same call must give the new place, so an earlier answer may not be kept.
    EXPECT_EQ(findProgram("tool", own), first / "tool");
    writeProgram(own / "tool", "#!/bin/sh\n");
    EXPECT_EQ(findProgram("tool", own), own / "tool");
    // The first folder has a file of this name without execute permission; it is skipped and the
    // search goes on.
    EXPECT_EQ(findProgram("notexec", own), second / "notexec");
    // A folder usually carries execute permission too, so that bit alone does not make a program.
    EXPECT_EQ(findProgram("folder", own), std::nullopt);
    EXPECT_EQ(findProgram("absent", own), std::nullopt);
    // own/tool does exist below the folder given here, yet a name with a folder part is refused.
    for (const char* name : {"", ".", "..", "own/tool", "../own/tool"})
        EXPECT_EQ(findProgram(name, folder_.path()), std::nullopt) << name;
}

TEST_F(ProcessTest, AnEmptyOrRelativePathEntryNeverMeansTheWorkingFolder) {
    writeProgram(folder_ / "here", "#!/bin/sh\n");
    const fs::path previous = fs::current_path();
    fs::current_path(folder_.path());
    ScopedPath path(":.:relative");
    // The program folder is empty as well: joined with the name it would give the relative path
    // "here", which exists in the working folder at this moment.
    const auto found = findProgram("here", {});
    // The working folder is shared by the whole process, so it is restored before the temporary
    // folder's life ends.
    fs::current_path(previous);
    EXPECT_EQ(found, std::nullopt);
}

} // namespace
