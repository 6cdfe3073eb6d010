/*
 * Checks a log writer from outside, by comparing formatted lines as text and by reading back the
 * files it leaves on disk. The LogFile tests open Logger objects on a path in a temporary folder,
 * write through them, and look at which file names exist and which lines each one holds. Two of
 * them fork a child and kill it, so that no orderly shutdown can help the file. The GlobalLog
 * tests share one log for the whole process, so they look only at what was added since their own
 * start.
 */
#include "Kestrel/KestrelBase/idebug.h"
#include "log_text.h"
#include "platform/paths.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace tavelon::kestrel;
using tavelon::test::messageOf;
using tavelon::test::readFile;
using tavelon::test::splitLines;

namespace {

// 2024-03-05 09:04:03 local time plus the given milliseconds.
std::chrono::system_clock::time_point at(int millis) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 4;
    local.tm_sec = 3;
    // With -1, mktime works out for itself whether summer time applies. It reads the fields as
    // local time, so the expected text holds in whatever zone the tests run.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) +
           std::chrono::milliseconds(millis);
}

TEST(LogLine, HasTheExactFormat) {
    struct Case {
        int millis;
        const char* sourceFile;
        int line;
        int depth;
        const char* message;
        const char* expected;
    };
    // Milliseconds are not padded: 7 gives ",7" and not ",007". Each level of depth puts one "---
    // " before the message, even an empty one, and a negative depth puts none.
    const Case cases[] = {
        {7, "/work/tavelon/Kestrel/KestrelBase/idatabase.cpp", 73, 1, "Connecting to Database",
         "2024-03-05 09:04:03,7 idatabase.cpp(73):\t\t\t--- Connecting to Database\n"},
        {0, "./Kestrel/KestrelBase/idebug.cpp", 5, 0, "Start",
         "2024-03-05 09:04:03,0 idebug.cpp(5):\t\t\tStart\n"},
        {123, ".\\itableupdater.cpp", 1200, 2, "Zapis wiersza: Łódź",
         "2024-03-05 09:04:03,123 itableupdater.cpp(1200):\t\t\t--- --- Zapis wiersza: Łódź\n"},
        {999, "ilink.h", 9, -1, "poniżej zera",
         "2024-03-05 09:04:03,999 ilink.h(9):\t\t\tponiżej zera\n"},
        // Separators of both kinds: the last of either ends the path.
        {2, "C:\\tavelon/Kestrel\\ilink.cpp", 4, 0, "a",
         "2024-03-05 09:04:03,2 ilink.cpp(4):\t\t\ta\n"},
        {3, "C:\\tavelon\\Kestrel/ilink.cpp", 4, 0, "b",
         "2024-03-05 09:04:03,3 ilink.cpp(4):\t\t\tb\n"},
        {40, "../../main/register/../ASUserManager.cpp", 42, 3, "",
         "2024-03-05 09:04:03,40 ASUserManager.cpp(42):\t\t\t--- --- --- \n"},
        // A line feed at the end ends the line; any other control character is shown by its
        // code, so that a value from outside cannot start, hide or rewrite a line.
        {1, "itabledefinition.cpp", 3, 0, "table suffix: Gr. 1\n",
         "2024-03-05 09:04:03,1 itabledefinition.cpp(3):\t\t\ttable suffix: Gr. 1\n"},
        {5, "import.cpp", 8, 0, "wartość\r\x1b[2K2024-03-05 09:04:03,6 x.cpp(1):\t\t\tfałsz\ny",
         "2024-03-05 09:04:03,5 import.cpp(8):\t\t\twartość\\x0D\\x1B[2K2024-03-05 "
         "09:04:03,6 x.cpp(1):\\x09\\x09\\x09fałsz\\x0Ay\n"},
    };
    for (const Case& c : cases) {
        // Names the failing row by its expected line, as all rows share one assertion.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Logger::formatLine(at(c.millis), c.sourceFile, c.line, c.depth, c.message),
                  c.expected);
    }
}

class LogFile : public ::testing::Test {
protected:
    tavelon::test::TemporaryFolder folder_{"kestrel-log"};
    // Built from folder_, so it must stay declared after it: members are initialised in the order
    // of declaration.
    fs::path file_ = folder_ / "tavelon.log";
};

TEST_F(LogFile, StartsNewKeepsThePreviousOneAndHasEveryLineOnDiskAtOnce) {
    // Gives the first Logger an older file to move away. If it appended instead, the kept
    // generation would hold two lines and the count below would fail.
    std::ofstream(file_) << "linia z przedostatniego uruchomienia\n";
    {
        // The inner scope ends this writer before the next one opens. Were it still open, the next
        // would take another name instead of moving this log to the first generation.
        Logger previous(file_.string());
        previous.writeLine(__FILE__, 9, "poprzednie uruchomienie");
    }
    Logger log(file_.string());
    ASSERT_TRUE(log.isOpen());
    EXPECT_EQ(log.path(), file_.string());
    // A newly started log is empty: opening alone writes no heading.
    EXPECT_EQ(readFile(file_), "");
    // The mask leaves just the read, write and execute bits, which must be exactly read and write
    // for the owner and nothing for others.
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The last run's log, a crash's say, is the first generation.
    const auto kept = splitLines(readFile(folder_ / "tavelon.log.1"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(messageOf(kept[0]), "poprzednie uruchomienie");

    log.writeLine(__FILE__, 10, "pierwsza");
    // Read while the log is still open: nothing waits in a buffer.
    auto lines = splitLines(readFile(file_));
    ASSERT_EQ(lines.size(), 1u);
    // The time differs from run to run, so only its shape is matched, with one to three digits for
    // the unpadded milliseconds.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{1,3} test_idebug\.cpp\(10\):)"
                             "\t\t\tpierwsza")))
        << lines[0];
    log.writeLine(__FILE__, 11, "druga");
    EXPECT_EQ(splitLines(readFile(file_)).size(), 2u);
}

// A second writer of the same log (another copy of the program) gets a log of its own: the
// one in use is neither emptied nor moved under its writer.
TEST_F(LogFile, ASecondWriterNeverReplacesTheLogInUse) {
    // Stays open to the end of the test, so the plain name is taken throughout.
    Logger first(file_.string());
    first.writeLine(__FILE__, 1, "pierwszy");
    {
        Logger second(file_.string());
        ASSERT_TRUE(second.isOpen());
        EXPECT_EQ(second.path(), (folder_ / "tavelon-2.log").string());
        second.writeLine(__FILE__, 2, "drugi");
        // Opened while the second is still alive, so two names are in use and the third is the
        // next one free.
        Logger third(file_.string());
        EXPECT_EQ(third.path(), (folder_ / "tavelon-3.log").string());
    }
    EXPECT_FALSE(fs::exists(folder_ / "tavelon.log.1"));
    first.writeLine(__FILE__, 3, "pierwszy dalej");
    const std::string text = readFile(file_);
    // Had the file been emptied under its writer, a write at the old offset would leave a gap that
    // reads as zero bytes.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    auto lines = splitLines(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(messageOf(lines[0]), "pierwszy");
    EXPECT_EQ(messageOf(lines[1]), "pierwszy dalej");
    lines = splitLines(readFile(folder_ / "tavelon-2.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(messageOf(lines[0]), "drugi");

    // Once the second has ended, its name is free again, and its log becomes the generation.
    Logger again(file_.string());
    // The first still holds the plain name, so this one gets the second name and moves the ended
    // log to that name's own first generation.
    EXPECT_EQ(again.path(), (folder_ / "tavelon-2.log").string());
    EXPECT_EQ(messageOf(splitLines(readFile(folder_ / "tavelon-2.log.1")).at(0)), "drugi");
}

// With every name of the log written by a process, one more logs nowhere: never in another's.
TEST_F(LogFile, WithEveryNameTakenOneMoreWriterLogsNowhere) {
    // Holds all the writers open at once. A name is free again as soon as its Logger is destroyed.
    std::vector<std::unique_ptr<Logger>> writers;
    for (int n = 1; n <= Logger::kNames; ++n) {
        writers.push_back(std::make_unique<Logger>(file_.string()));
        ASSERT_TRUE(writers.back()->isOpen()) << n;
        writers.back()->writeLine(__FILE__, n, "zajęty " + std::to_string(n));
    }
    // The plain name counts as the first of kNames, so the highest number in a file name is kNames
    // itself.
    EXPECT_EQ(writers.back()->path(),
              (folder_ / ("tavelon-" + std::to_string(Logger::kNames) + ".log")).string());
    Logger oneMore(file_.string());
    EXPECT_FALSE(oneMore.isOpen());
    // Writing to a log that did not open must be a harmless call. The loop below shows that the
    // line reached none of the other files.
    oneMore.writeLine(__FILE__, 99, "nigdzie");
    for (const auto& writer : writers) {
        const auto lines = splitLines(readFile(writer->path()));
        ASSERT_EQ(lines.size(), 1u) << writer->path();
        // rfind with position 0 looks only at the start of the message, so this is a test for a
        // prefix.
        EXPECT_EQ(messageOf(lines[0]).rfind("zajęty ", 0), 0u);
    }
}

TEST_F(LogFile, IsNotOpenedThroughALink) {
    std::ofstream(folder_ / "victim") << "cudzy plik\n";
    // The log's own name is the link. The logger must then stay closed, and not fall back to
    // tavelon-2.log, although that name is free here.
    fs::create_symlink(folder_ / "victim", file_);
    Logger log(file_.string());
    EXPECT_FALSE(log.isOpen());
    log.writeLine(__FILE__, __LINE__, "nie trafi nigdzie");
    EXPECT_EQ(readFile(folder_ / "victim"), "cudzy plik\n");
}

TEST_F(LogFile, DepthBelongsToTheCallingThread) {
    Logger log(file_.string());
    // The depth is kept per thread and not per Logger: it is 2 here, while the thread started
    // below begins at 0.
    Logger::indent();
    Logger::indent();
    std::thread other([&] { log.writeLine(__FILE__, 1, "inny wątek"); });
    other.join();
    log.writeLine(__FILE__, 2, "główny wątek");
    Logger::unindent();
    Logger::unindent();
    // Unbalanced: below zero writes no indent.
    Logger::unindent();
    log.writeLine(__FILE__, 3, "poniżej zera");
    // The depth went down to -1 and this brings it back to 0. A counter that stopped at zero would
    // now stand at 1, so the check below shows that calls balance even below zero. It also leaves
    // this thread at 0 for the tests that follow.
    Logger::indent();
    EXPECT_EQ(Logger::depth(), 0);

    auto lines = splitLines(readFile(file_));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(messageOf(lines[0]), "inny wątek");
    EXPECT_EQ(messageOf(lines[1]), "--- --- główny wątek");
    EXPECT_EQ(messageOf(lines[2]), "poniżej zera");
}

TEST_F(LogFile, TwoThreadsLeaveWholeLines) {
    constexpr int kPerThread = 10000;
    const std::string padding(120, '.');
    Logger log(file_.string());
    // Each thread sets its own depth first and need not undo it, as the depth ends with the
    // thread. The depth also goes into the line number, 101 for A and 103 for B, which ties the
    // head of a line to its message.
    auto writer = [&](const std::string& name, int depth) {
        for (int i = 0; i < depth; ++i)
            Logger::indent();
        for (int i = 0; i < kPerThread; ++i)
            log.writeLine(__FILE__, 100 + depth, name + " " + std::to_string(i) + " " + padding);
    };
    std::thread a(writer, "A", 1);
    std::thread b(writer, "B", 3);
    a.join();
    b.join();

    const std::string text = readFile(file_);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    auto lines = splitLines(text);
    // All 20000 lines are expected in the one file, so the default size of a generation must be
    // larger than what this test writes.
    ASSERT_EQ(lines.size(), 2u * kPerThread);
    // The groups are the line number, the indents, the thread's name, its counter and the padding.
    const std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{1,3} test_idebug\.cpp\((\d+)\):)"
                           "\t\t\t((?:--- )*)([AB]) (\\d+) (\\.+)");
    // The number expected next from each thread. The two may interleave in any way, but each must
    // count up without a gap.
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        const int who = m[3] == "A" ? 0 : 1;
        const int depth = who == 0 ? 1 : 3;
        EXPECT_EQ(m[1].str(), std::to_string(100 + depth)) << line;
        // An indent is four characters long, so A has 4 and B has 12.
        EXPECT_EQ(m[2].length(), 4 * depth) << line;
        // Every line of a thread, in its order.
        EXPECT_EQ(std::stoi(m[4]), next[who]) << line;
        ++next[who];
        EXPECT_EQ(m[5].str(), padding);
    }
    EXPECT_EQ(next[0], kPerThread);
    EXPECT_EQ(next[1], kPerThread);
}

TEST_F(LogFile, ItemLinesKeepTheirPlaceBeforeAStepLine) {
    Logger log(file_.string());
    log.writeItemLine(__FILE__, 1, "pozycja 1");
    log.writeItemLine(__FILE__, 2, "pozycja 2");
    log.writeLine(__FILE__, 3, "krok");
    // The step line brought the item lines before it onto the disk.
    auto lines = splitLines(readFile(file_));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(messageOf(lines[0]), "pozycja 1");
    EXPECT_EQ(messageOf(lines[1]), "pozycja 2");
    EXPECT_EQ(messageOf(lines[2]), "krok");
    // No step line follows this one, so the explicit flush has to bring it out.
    log.writeItemLine(__FILE__, 4, "pozycja 3");
    log.flush();
    lines = splitLines(readFile(file_));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(messageOf(lines[3]), "pozycja 3");
}

TEST_F(LogFile, AProcessKilledOutrightLeavesEveryItemLineBeforeItsLastFlush) {
    constexpr int kLines = 20000;
    // The child sends one byte through this pipe once it has handed over its last line.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        Logger log(file_.string());
        for (int i = 0; i < kLines; ++i)
            log.writeItemLine(__FILE__, 7, "pozycja " + std::to_string(i));
        const char done = 'x';
        (void)::write(ready[1], &done, 1);
        // The child must never leave this block: it would go on as a second test process, and the
        // destructor of its Logger would run. The loop is there because pause returns after a
        // handled signal.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    // The parent has closed its own writing end, so a child that dies early makes this read return
    // 0 instead of waiting for ever.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    // Nothing more is written after the last line: only the timed flush can bring it out.
    EXPECT_TRUE(tavelon::test::eventually([&] {
        // Read afresh at each try while the child is still alive. The check for a final line feed
        // keeps a half-written last line from counting as a whole one.
        const std::string text = readFile(file_);
        return !text.empty() && text.back() == '\n' &&
               splitLines(text).size() == static_cast<std::size_t>(kLines);
    }));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms that the child was ended by a signal and did not exit by itself.
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = readFile(file_);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const auto lines = splitLines(text);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
    // A sample is enough here: steps of 997 check 21 lines, from 0 to 19940. The last line, 19999,
    // is checked on its own below.
    for (int i = 0; i < kLines; i += 997)
        EXPECT_EQ(messageOf(lines[static_cast<std::size_t>(i)]), "pozycja " + std::to_string(i));
    EXPECT_EQ(messageOf(lines.back()), "pozycja " + std::to_string(kLines - 1));
}

// A session that hung and was killed keeps its log through the restarts that follow it: five
// runs' logs are kept, the oldest beyond them replaced.
TEST_F(LogFile, AHungSessionsLogSurvivesTheRestartsAfterIt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Logger log(file_.string());
        log.writeLine(__FILE__, 1, "sesja, która zawisła");
        for (;;)
            ::pause();
    }
    // The hung copy is ended from outside once its line is on disk.
    EXPECT_TRUE(tavelon::test::eventually(
        [&] { return readFile(file_).find("zawisła") != std::string::npos; }));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone. The restarts must then get the plain name again,
    // although no destructor ran to give it back.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    struct Case {
        int restarts;
        std::string hungIn; // empty: no longer kept
    };
    // The restarts are running totals: going from the row with 2 to the row with 5 starts three
    // more runs. Each run moves the hung log on by one, and the sixth pushes it out.
    const Case cases[] = {
        {1, "tavelon.log.1"}, {2, "tavelon.log.2"}, {5, "tavelon.log.5"}, {6, ""}};
    int restarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restarts);
        for (; restarts < c.restarts; ++restarts) {
            // Ends with each turn of the loop, so the next run finds the name free.
            Logger run(file_.string());
            ASSERT_TRUE(run.isOpen());
            run.writeLine(__FILE__, 2, "uruchomienie " + std::to_string(restarts + 1));
        }
        // Looks at every generation both ways: the expected one must hold the hung line and the
        // others must not. Some do not exist yet, so readFile has to cope with a missing file.
        for (int n = 1; n <= 6; ++n) {
            const fs::path generation = folder_ / ("tavelon.log." + std::to_string(n));
            const bool hung = generation.filename() == c.hungIn;
            EXPECT_EQ(readFile(generation).find("zawisła") != std::string::npos, hung)
                << generation;
        }
        EXPECT_FALSE(fs::exists(folder_ / "tavelon.log.6"));
    }
    EXPECT_EQ(messageOf(splitLines(readFile(file_)).at(0)), "uruchomienie 6");
}

// Within one run the log starts a new generation past its size, so that it never fills the
// disk; every line is in one of the generations, whole and in order.
TEST_F(LogFile, ARunPastTheSizeGoesOnInANewGeneration) {
    // A line here takes about 55 bytes, so 250 lines need roughly 13,700 bytes, or about four
    // files of this size. That is few enough for no generation to be dropped.
    constexpr std::size_t kSize = 4096;
    constexpr int kLines = 250;
    {
        Logger log(file_.string(), kSize);
        for (int i = 0; i < kLines; ++i) {
            // Mixes step lines and item lines, so that both kinds meet the change to a new
            // generation and must keep their order across it.
            if (i % 3 == 0)
                log.writeLine(__FILE__, 3, "krok " + std::to_string(i));
            else
                log.writeItemLine(__FILE__, 4, "krok " + std::to_string(i));
        }
    }
    std::vector<std::string> all;
    // The highest number is the oldest, so counting down to the current file at 0 reads the lines
    // in the order they were written.
    for (int n = Logger::kGenerations; n >= 0; --n) {
        const fs::path generation = n == 0 ? file_ : folder_ / ("tavelon.log." + std::to_string(n));
        if (!fs::exists(generation))
            continue;
        const std::string text = readFile(generation);
        // The allowance leaves room for a generation to end a little past the limit.
        EXPECT_LE(text.size(), kSize + 200) << generation;
        const auto lines = splitLines(text);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // A generation that follows an older one opens with a notice, which is checked and
            // left out of the count. The oldest has none and starts with the first real line.
            if (k == 0 && n < Logger::kGenerations &&
                fs::exists(folder_ / ("tavelon.log." + std::to_string(n + 1)))) {
                // The notice names the generation as it was called when written, so it says 1 even
                // in files that have since moved on to a higher number.
                EXPECT_EQ(messageOf(lines[k]), "The log goes on from tavelon.log.1") << generation;
                continue;
            }
            all.push_back(messageOf(lines[k]));
        }
    }
    // Shows that the size was passed at least twice, so an already kept generation was moved on as
    // well.
    EXPECT_TRUE(fs::exists(folder_ / "tavelon.log.2"));
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(all[static_cast<std::size_t>(i)], "krok " + std::to_string(i));
}

// The program's own log, in this process's private runtime folder.
class GlobalLog : public ::testing::Test {
protected:
    // Other tests of this process may have written to the same log, so its size at the start marks
    // where this test's lines begin.
    void SetUp() override { start_ = readFile(Logger::global().path()).size(); }
    // Valid only while the log stays in the same file: after a change to a new generation the
    // stored offset would no longer fit, and substr throws if it lies past the end.
    std::vector<std::string> newLines() const {
        return splitLines(readFile(Logger::global().path()).substr(start_));
    }
    std::size_t start_ = 0;
};

// In the state folder, which outlives a logout, as the environment names it (this process has
// private ones).
TEST_F(GlobalLog, IsNamedAfterTheExecutableInThePrivateStateFolder) {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    // Must stop the test here, as a path cannot be built from a null pointer.
    ASSERT_NE(stateHome, nullptr);
    const fs::path folder = fs::path(stateHome) / "tavelon";
    EXPECT_EQ(Logger::global().path(), (folder / "kestrel_base_tests.log").string());
    EXPECT_EQ(Logger::global().path(), (tavelon::platform::userStateFolder() /
                                        (tavelon::platform::programFileName() + ".log"))
                                           .string());
    EXPECT_TRUE(Logger::global().isOpen());
    // The folder is open to its owner alone, and the log in it can be read and written by the
    // owner only.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(Logger::global().path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(GlobalLog, AValueFromOutsideStaysOnItsOwnLine) {
    KESTREL_LOG("wartość\r\n2024-03-05 09:04:03,6 fałsz.cpp(1):\t\t\tAssertion failed");
    const auto lines = newLines();
    // A line feed let through would give two lines here, the second looking like a genuine entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        messageOf(lines[0]),
        "wartość\\x0D\\x0A2024-03-05 09:04:03,6 fałsz.cpp(1):\\x09\\x09\\x09Assertion failed");
}

TEST_F(GlobalLog, DebugLogWritesAtTheCurrentDepth) {
    KESTREL_LOG("poziom zero");
    debugIndent();
    KESTREL_LOG("poziom jeden");
    {
        // The guard adds to the same depth as debugIndent, so the four messages are written at
        // depths 0, 1, 2 and 0.
        DebugIndent nested;
        KESTREL_LOG("poziom dwa");
    }
    debugUnindent();
    KESTREL_LOG("znów zero");

    auto lines = newLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(messageOf(lines[0]), "poziom zero");
    EXPECT_EQ(messageOf(lines[1]), "--- poziom jeden");
    EXPECT_EQ(messageOf(lines[2]), "--- --- poziom dwa");
    EXPECT_EQ(messageOf(lines[3]), "znów zero");
    // The macro passes on the file of the place where it is used. The line number is left
    // unchecked, since it shifts with each edit above.
    EXPECT_NE(lines[0].find(" test_idebug.cpp("), std::string::npos) << lines[0];
}

TEST_F(GlobalLog, IndentGuardIsUndoneWhenAnExceptionLeavesTheScope) {
    // Compared with the depth at the start and not with 0, so the test does not depend on what ran
    // before it on this thread.
    const int before = Logger::depth();
    EXPECT_THROW(
        {
            DebugIndent nested;
            throw std::runtime_error("błąd");
        },
        std::runtime_error);
    EXPECT_EQ(Logger::depth(), before);
}

} // namespace
