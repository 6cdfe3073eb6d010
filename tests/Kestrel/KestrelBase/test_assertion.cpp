// What ends the program, seen from outside: a failed assertion and a log that cannot be
// created, each in a child process with runtime and state folders of its own; and the log's
// generations from one start to the next.

#include "Kestrel/KestrelBase/idebug.h"
#include "log_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using tavelon::test::readFile;
using tavelon::test::splitLines;

namespace {

const std::string kLogName = "kestrel_base_child.log";

// Runs kestrel_base_child with XDG_RUNTIME_DIR and XDG_STATE_HOME pointing at fresh folders.
class ChildProcess : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_ = base_ / "run";
        fs::create_directory(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
        state_ = base_ / "state";
        records_ = base_ / "records";
        output_ = base_ / "stdout";
    }

    // The exit code, or -1 when the child did not exit normally. environment replaces the
    // state folder's settings ("XDG_STATE_HOME=", "HOME=") when given.
    int run(std::vector<std::string> args, std::vector<std::string> environment = {}) {
        if (environment.empty())
            environment = {"XDG_STATE_HOME=" + state_.string()};
        fs::remove(records_);
        fs::remove(records_.string() + ".exit");
        args.insert(args.begin(),
                    {tavelon::test::builtFile("kestrel_base_child").string(), records_.string()});
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
                std::strncmp(*e, "XDG_STATE_HOME=", 15) != 0 && std::strncmp(*e, "HOME=", 5) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
            return -1;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path logFile() const { return state_ / "tavelon" / kLogName; }
    std::string log() const { return readFile(logFile()); }
    std::string records() const { return readFile(records_); }
    bool exitHandlersRan() const { return fs::exists(records_.string() + ".exit"); }
    std::string output() const { return readFile(output_); }

    // One message box as the child recorded it.
    static std::string box(const std::string& kind, const std::string& text) {
        return "kind=" + kind + "\ncaption=Tavelon\ntext=" + text + "\n\x1e\n";
    }

    tavelon::test::TemporaryFolder base_{"kestrel-child"};
    fs::path runtime_, state_, records_, output_;
};

const char* const kHead = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,(0|[1-9]\d{0,2}) )";

TEST_F(ChildProcess, FailedAssertionLogsShowsTheFatalBoxAndEndsWithCodeOne) {
    EXPECT_EQ(run({"assert"}), 1);

    const int line = std::stoi(output());
    auto lines = splitLines(log());
    ASSERT_EQ(lines.size(), 3u) << log();
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(std::string(kHead) + R"(kestrel_base_child\.cpp\(\d+\):\t\t\tSprawdzanie)")))
        << lines[0];
    // The caller's file and line, at the caller's depth.
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(std::string(kHead) + "kestrel_base_child\\.cpp\\(" +
                             std::to_string(line) + "\\):\t\t\t--- Assertion failed: q != NULL")))
        << lines[1];
    // The handler's own unit writes the last line.
    EXPECT_TRUE(std::regex_match(
        lines[2], std::regex(std::string(kHead) +
                             R"(idebug\.cpp\(\d+\):\t\t\t--- Terminating application\.)")))
        << lines[2];

    const std::string expected =
        "WYSTĄPIŁ NIESPODZIEWANY BŁAD KRYTYCZNY\n\nNaruszony warunek: [q != NULL], "
        "kestrel_base_child.cpp(" +
        std::to_string(line) +
        ")\n\nZ tym problemem aplikacja nie potrafi sobie poradzić\ni zostanie zamknięta w celu "
        "uniknięcia utraty danych.\nJesli sytuacja sie powtórzy koniecznie powiadom "
        "dystrybutora.\n\nPRZEPRASZAMY ZA UTRUDNIENIA W PRACY";
    EXPECT_EQ(records(), box("Fatal", expected));
    // Ended at once: no exit handler, no static destructor.
    EXPECT_FALSE(exitHandlersRan());
}

TEST_F(ChildProcess, CheckThatHoldsGoesOn) {
    EXPECT_EQ(run({"assert", "value"}), 0);
    auto lines = splitLines(log());
    ASSERT_EQ(lines.size(), 2u) << log();
    EXPECT_EQ(tavelon::test::messageOf(lines[1]), "--- Warunek spełniony");
    EXPECT_EQ(records(), "");
    EXPECT_TRUE(exitHandlersRan());
}

// Every start writes a new log and keeps the last one, a crash's for instance, as one
// generation: what support needs survives the restart, and no more piles up.
TEST_F(ChildProcess, EveryStartKeepsThePreviousLogsAsGenerations) {
    const auto messages = [](const fs::path& file) {
        std::vector<std::string> out;
        for (const std::string& line : splitLines(readFile(file)))
            out.push_back(tavelon::test::messageOf(line));
        return out;
    };
    ASSERT_EQ(run({"log", "pierwsze uruchomienie"}), 0);
    EXPECT_EQ(splitLines(log()).size(), 2u);
    EXPECT_FALSE(fs::exists(logFile().string() + ".1"));
    ASSERT_EQ(run({"assert"}), 1);
    ASSERT_EQ(run({"log", "trzecie uruchomienie"}), 0);

    const auto lines = splitLines(log());
    ASSERT_EQ(lines.size(), 2u) << log();
    EXPECT_EQ(tavelon::test::messageOf(lines[0]), "trzecie uruchomienie");
    EXPECT_EQ(tavelon::test::messageOf(lines[1]), "--- trzecie uruchomienie");
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(std::string(kHead) + R"(kestrel_base_child\.cpp\(\d+\):\t.*)")));
    // The ended run's log whole, its last line included.
    const auto kept = messages(logFile().string() + ".1");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], "Sprawdzanie");
    EXPECT_EQ(kept[2], "--- Terminating application.");
    EXPECT_FALSE(fs::exists(logFile().string() + ".1.1"));
    // The run before it one generation further.
    const auto older = messages(logFile().string() + ".2");
    ASSERT_EQ(older.size(), 2u);
    EXPECT_EQ(older[0], "pierwsze uruchomienie");
    EXPECT_FALSE(fs::exists(logFile().string() + ".3"));

    // Private: the folder only its owner enters, the logs only the owner reads.
    EXPECT_EQ(fs::status(state_ / "tavelon").permissions() & fs::perms::all, fs::perms::owner_all);
    for (const std::string& file : {logFile().string(), logFile().string() + ".1"})
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << file;
    // Nothing in the runtime folder, which a logout empties.
    EXPECT_FALSE(fs::exists(runtime_ / "tavelon" / kLogName));
}

// The state folder as the environment names it, else the one in the home folder.
TEST_F(ChildProcess, TheLogIsInTheStateHomeElseInTheHomeFolder) {
    const fs::path other = base_ / "inny stan";
    ASSERT_EQ(run({"log", "w XDG_STATE_HOME"},
                  {"XDG_STATE_HOME=" + other.string(), "HOME=" + (base_ / "dom").string()}),
              0);
    EXPECT_EQ(tavelon::test::messageOf(splitLines(readFile(other / "tavelon" / kLogName)).at(0)),
              "w XDG_STATE_HOME");

    ASSERT_EQ(run({"log", "w katalogu domowym"}, {"HOME=" + (base_ / "dom").string()}), 0);
    const fs::path home = base_ / "dom" / ".local" / "state" / "tavelon";
    EXPECT_EQ(tavelon::test::messageOf(splitLines(readFile(home / kLogName)).at(0)),
              "w katalogu domowym");
    EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(logFile()));
}

// A program that holds its log until it may write it: what it logged meanwhile comes first.
TEST_F(ChildProcess, AHeldLogWritesItsLinesWhenItOpens) {
    ASSERT_EQ(run({"log", "poprzednie"}), 0);
    ASSERT_EQ(run({"held"}), 0);
    const auto lines = splitLines(log());
    ASSERT_EQ(lines.size(), 2u) << log();
    EXPECT_EQ(tavelon::test::messageOf(lines[0]), "przed otwarciem");
    EXPECT_EQ(tavelon::test::messageOf(lines[1]), "po otwarciu");
    EXPECT_EQ(tavelon::test::messageOf(splitLines(readFile(logFile().string() + ".1")).at(0)),
              "poprzednie");
}

// As many copies writing logs of this name as there are names: one more runs, logging nowhere,
// and neither ends nor writes into another's log.
TEST_F(ChildProcess, WithEveryNameOfTheLogTakenTheProgramGoesOnWithoutALog) {
    fs::create_directories(state_ / "tavelon");
    fs::permissions(state_ / "tavelon", fs::perms::owner_all);
    std::vector<std::unique_ptr<tavelon::kestrel::Logger>> running;
    for (int n = 1; n <= tavelon::kestrel::Logger::kNames; ++n)
        running.push_back(std::make_unique<tavelon::kestrel::Logger>(logFile().string()));
    ASSERT_TRUE(running.back()->isOpen());

    EXPECT_EQ(run({"log", "bez dziennika"}), 0);
    EXPECT_EQ(records(), "");
    for (const auto& log : running)
        EXPECT_EQ(readFile(log->path()), "") << log->path();
}

// A log that cannot be created: the user is told, the program ends with code 1, and nothing
// is written through a link.
TEST_F(ChildProcess, LogThatCannotBeCreatedEndsTheProgram) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& state, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"link in place of the log file",
         [](const fs::path& state, const fs::path& elsewhere) {
             fs::create_directory(state / "tavelon");
             fs::permissions(state / "tavelon", fs::perms::owner_all);
             fs::create_symlink(elsewhere / "victim", state / "tavelon" / kLogName);
         }},
        {"link in place of the state folder",
         [](const fs::path& state, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, state / "tavelon");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(state_);
        fs::create_directory(state_);
        fs::permissions(state_, fs::perms::owner_all);
        const fs::path elsewhere = base_ / "elsewhere";
        fs::remove_all(elsewhere);
        fs::create_directory(elsewhere);
        std::ofstream(elsewhere / "victim") << "nie ruszać\n";
        c.prepare(state_, elsewhere);

        EXPECT_EQ(run({"log", "nie powinno się zapisać"}), 1);
        EXPECT_EQ(records(),
                  box("Error", "Problem z utworzeniem pliku " + kLogName + "\nBrak uprawnień?"));
        EXPECT_EQ(readFile(elsewhere / "victim"), "nie ruszać\n");
        EXPECT_FALSE(fs::exists(elsewhere / kLogName));
        EXPECT_FALSE(exitHandlersRan());
    }
}

} // namespace
