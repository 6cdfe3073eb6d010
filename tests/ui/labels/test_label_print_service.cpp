// The label printer for a print queue against real print services: a private CUPS scheduler
// with a raw queue and one that takes no jobs, a service that accepts connections and never
// answers, one that falls silent in the middle of a run, and none at all. Every wait is bounded
// and the user reads which queue and whether the service answered.
#include "ui/labels/label_printers.h"

#include "platform/print_queue.h"
#include "platform/prompter.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using tavelon::platform::CupsPrintQueue;
using tavelon::platform::PrintFailure;
using tavelon::platform::PrintProblem;
using tavelon::platform::printServiceAnswerSeconds;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrintQueue;
using tavelon::platform::ScopedPrompter;
using tavelon::test::LogCapture;
using tavelon::test::PolishCatalogue;
using tavelon::test::TemporaryFolder;
using tavelon::ui::listPrinters;
using tavelon::ui::PrinterDriverLabelPrinter;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto bound = std::chrono::seconds(printServiceAnswerSeconds);

// A listening socket of the file system.
int listenAt(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (fd < 0 || name.size() >= sizeof address.sun_path)
        throw std::runtime_error("no socket for " + name);
    name.copy(address.sun_path, name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0)
        throw std::runtime_error("cannot listen at " + name);
    return fd;
}

int connectTo(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// libcups asks the service at this socket for the life of the object.
class ServiceAt {
public:
    explicit ServiceAt(const fs::path& socket) { cupsSetServer(socket.c_str()); }
    ~ServiceAt() { cupsSetServer(nullptr); }
    ServiceAt(const ServiceAt&) = delete;
    ServiceAt& operator=(const ServiceAt&) = delete;
};

// A CUPS scheduler of the test's own in a temporary folder, on a socket there: the raw queue
// "Zebra", whose device keeps what it gets in a file, and "Wstrzymana", which takes no jobs.
class PrivateScheduler {
public:
    PrivateScheduler() {
        // The scheduler reads its programs only from folders that others cannot write.
        ::chmod(folder_.path().c_str(), 0755);
        for (const char* name :
             {"etc", "spool", "spool/tmp", "cache", "run", "log", "out", "bin", "bin/backend"})
            fs::create_directory(folder_ / name);
        // The device: a backend of the test's own keeps what each job sends.
        std::ofstream(folder_ / "bin/backend/tavelon")
            << "#!/bin/sh\nif [ $# -eq 0 ]; then exit 0; fi\nif [ -n \"$6\" ]; then cat \"$6\"; "
               "else cat; fi >> "
            << output().string() << "\n";
        ::chmod((folder_ / "bin/backend/tavelon").c_str(), 0700);
        // The scheduler starts its programs through its own helpers.
        fs::create_directory_symlink("/usr/lib/cups/daemon", folder_ / "bin/daemon");
        ::chmod((folder_ / "spool/tmp").c_str(), 01777);
        const std::string root = folder_.path().string();
        std::ofstream(folder_ / "etc/cups-files.conf")
            << "ServerRoot " << root << "/etc\nRequestRoot " << root << "/spool\nCacheDir " << root
            << "/cache\nStateDir " << root << "/run\nTempDir " << root << "/spool/tmp\nServerBin "
            << root << "/bin\nDataDir /usr/share/cups\nAccessLog " << root
            << "/log/access_log\nErrorLog " << root << "/log/error_log\nPageLog " << root
            << "/log/page_log\nPrintcap " << root << "/run/printcap\n";
        std::ofstream(folder_ / "etc/cupsd.conf")
            << "Listen " << socket().string()
            << "\nBrowsing Off\nWebInterface No\nLogLevel warn\n<Location />\nOrder "
               "allow,deny\nAllow all\n</Location>\n";
        std::ofstream(folder_ / "etc/printers.conf")
            << "<Printer Zebra>\nDeviceURI tavelon:/zebra\nState Idle\nAccepting Yes\nShared "
               "No\n</Printer>\n"
            << "<Printer Wstrzymana>\nDeviceURI tavelon:/held\nState Idle\nAccepting No\n"
               "Shared No\n</Printer>\n";
        const std::vector<std::string> arguments = {
            program, "-f",
            "-c",    (folder_ / "etc/cupsd.conf").string(),
            "-s",    (folder_ / "etc/cups-files.conf").string()};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, program, nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error(std::string("cannot start ") + program);
    }
    ~PrivateScheduler() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    fs::path socket() const { return folder_ / "cups.sock"; }
    fs::path output() const { return folder_ / "out" / "zebra"; }
    // What the scheduler wrote of its troubles, for a failure's message.
    std::string errors() const {
        std::ifstream log(folder_ / "log/error_log");
        return std::string(std::istreambuf_iterator<char>(log), {});
    }

    // Whether the scheduler answers with its queues within the time.
    bool ready(std::chrono::seconds within = std::chrono::seconds(20)) const {
        return tavelon::test::eventually(
            [this] {
                const int fd = connectTo(socket());
                if (fd < 0)
                    return false;
                ::close(fd);
                std::vector<std::string> names;
                PrintProblem problem;
                return CupsPrintQueue().destinations(names, problem) && names.size() == 2;
            },
            within);
    }

    static constexpr const char* program = "/usr/sbin/cupsd";

private:
    TemporaryFolder folder_{"tavelon-cups"};
    pid_t pid_ = 0;
};

// A service that takes connections and never reads or answers.
class SilentService {
public:
    SilentService()
        : listener_(listenAt(folder_ / "cups.sock")) {}
    ~SilentService() { ::close(listener_); }
    SilentService(const SilentService&) = delete;
    SilentService& operator=(const SilentService&) = delete;

    fs::path socket() const { return folder_ / "cups.sock"; }

private:
    TemporaryFolder folder_{"tavelon-silent"};
    int listener_;
};

// A go-between to the scheduler that passes everything on until it is told to fall silent;
// from then on it keeps the connections open and passes nothing either way.
class FallingSilent {
public:
    explicit FallingSilent(fs::path scheduler)
        : scheduler_(std::move(scheduler))
        , listener_(listenAt(folder_ / "cups.sock")) {
        thread_ = std::thread([this] { pass(); });
    }
    ~FallingSilent() {
        stop_ = true;
        thread_.join();
        for (const auto& [client, server] : pairs_) {
            ::close(client);
            ::close(server);
        }
        ::close(listener_);
    }
    FallingSilent(const FallingSilent&) = delete;
    FallingSilent& operator=(const FallingSilent&) = delete;

    fs::path socket() const { return folder_ / "cups.sock"; }
    void fallSilent() { silent_ = true; }

private:
    void pass() {
        while (!stop_) {
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            if (!silent_)
                for (const auto& [client, server] : pairs_) {
                    watched.push_back({client, POLLIN, 0});
                    watched.push_back({server, POLLIN, 0});
                }
            if (::poll(watched.data(), watched.size(), 20) <= 0)
                continue;
            if (watched[0].revents & POLLIN) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                    pairs_.emplace_back(client, connectTo(scheduler_));
            }
            std::vector<std::size_t> ended;
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const auto& [client, server] = pairs_[(i - 1) / 2];
                const int from = watched[i].fd;
                const int to = from == client ? server : client;
                char buffer[8192];
                const ssize_t got = ::read(from, buffer, sizeof buffer);
                if (got > 0)
                    (void)::write(to, buffer, static_cast<std::size_t>(got));
                else if (ended.empty() || ended.back() != (i - 1) / 2)
                    ended.push_back((i - 1) / 2);
            }
            // A side that closed ends its pair.
            for (auto pair = ended.rbegin(); pair != ended.rend(); ++pair) {
                ::close(pairs_[*pair].first);
                ::close(pairs_[*pair].second);
                pairs_.erase(pairs_.begin() + static_cast<long>(*pair));
            }
        }
    }

    TemporaryFolder folder_{"tavelon-falling"};
    fs::path scheduler_;
    int listener_;
    std::vector<std::pair<int, int>> pairs_;
    std::atomic<bool> silent_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The system's queue, with every problem it gives the program kept: how long a failing call
// waited is read from its quiet waits, which a busy machine makes fewer, never more.
class ProblemsSeen : public tavelon::platform::PrintQueue {
public:
    explicit ProblemsSeen(PrintQueue& inner)
        : inner_(inner) {}

    bool destinations(std::vector<std::string>& names, PrintProblem& problem) override {
        const bool listed = inner_.destinations(names, problem);
        if (!listed)
            keep(problem);
        return listed;
    }
    std::unique_ptr<tavelon::platform::PrintDestination> open(const std::string& name,
                                                              PrintProblem& problem) override {
        auto opened = inner_.open(name, problem);
        if (!opened) {
            keep(problem);
            return nullptr;
        }
        return std::make_unique<Destination>(std::move(opened), *this);
    }

    // The problems in the order they were given.
    std::vector<PrintProblem> problems() const {
        std::lock_guard guard(mutex_);
        return problems_;
    }

private:
    class Destination : public tavelon::platform::PrintDestination {
    public:
        Destination(std::unique_ptr<PrintDestination> inner, ProblemsSeen& seen)
            : inner_(std::move(inner))
            , seen_(seen) {}
        int createJob(const std::string& title) override { return inner_->createJob(title); }
        bool startDocument(int job, const std::string& name) override {
            return inner_->startDocument(job, name);
        }
        bool write(std::string_view bytes) override { return inner_->write(bytes); }
        bool finishDocument(int job) override { return inner_->finishDocument(job); }
        void cancelJob(int job) override { inner_->cancelJob(job); }
        PrintProblem problem() const override {
            const PrintProblem given = inner_->problem();
            seen_.keep(given);
            return given;
        }

    private:
        std::unique_ptr<PrintDestination> inner_;
        ProblemsSeen& seen_;
    };

    void keep(const PrintProblem& problem) {
        std::lock_guard guard(mutex_);
        problems_.push_back(problem);
    }

    PrintQueue& inner_;
    mutable std::mutex mutex_;
    std::vector<PrintProblem> problems_;
};

// The quiet waits of one call that waited out its bound: one bound's worth and the wait that
// found it passed. A call waiting twice as long, or twice, goes over.
constexpr int quietWaitsOfTheBound =
    static_cast<int>(printServiceAnswerSeconds / tavelon::platform::printServiceQuietWaitSeconds) +
    1;

// The label printer on the system's queue, with the user's Polish texts.
class PrintServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(polish_.loaded()); }

    // The one error logged, as the user reads it.
    std::string onlyError() const {
        const auto records = log_.records();
        if (records.size() != 1 || records[0].first != wxLOG_Error)
            return "(" + std::to_string(records.size()) + " records)";
        return records[0].second.utf8_string();
    }

    PolishCatalogue polish_;
    // The one call given up on the bound, and how long it waited.
    PrintProblem onlyProblem() const {
        const std::vector<PrintProblem> problems = seen_.problems();
        EXPECT_EQ(problems.size(), 1u);
        return problems.empty() ? PrintProblem{} : problems.back();
    }

    CupsPrintQueue queue_;
    ProblemsSeen seen_{queue_};
    ScopedPrintQueue queueInstalled_{seen_};
    RecordingPrompter prompter_;
    ScopedPrompter prompterInstalled_{prompter_};
    LogCapture log_;
};

// The scheduler answers: the raw queue prints, an unknown queue is told apart from a service
// that does not answer, and a queue that takes no jobs passes on the service's own words.
TEST_F(PrintServiceTest, TheSchedulerAnswersForEachQueue) {
    PrivateScheduler scheduler;
    const ServiceAt service(scheduler.socket());
    ASSERT_TRUE(scheduler.ready()) << "the private scheduler did not start";

    wxArrayString names;
    wxString problem;
    ASSERT_TRUE(listPrinters(names, problem)) << problem;
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Wstrzymana");
    EXPECT_EQ(names[1], "Zebra");

    {
        PrinterDriverLabelPrinter printer("Zebra");
        ASSERT_TRUE(printer.open()) << onlyError();
        ASSERT_TRUE(printer.beginLabel()) << onlyError();
        ASSERT_TRUE(printer.writeData("N\nA50,50,0,4,1,1,N,\"Zażółć\"\nP1\n"));
        ASSERT_TRUE(printer.endLabel()) << onlyError();
        printer.finish(true);
    }
    const std::string job = "N\nA50,50,0,4,1,1,N,\"Zażółć\"\nP1\n";
    // The scheduler's device writes the job once it has run it.
    tavelon::test::eventually([&] {
        std::error_code unread;
        return fs::file_size(scheduler.output(), unread) >= job.size() && !unread;
    });
    std::ifstream printed(scheduler.output(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), job) << scheduler.errors();
    EXPECT_EQ(log_.records().size(), 0u) << onlyError();

    // Said from the service's answer, not from its bound: a call that waited the bound out
    // says the service did not answer within it.
    {
        PrinterDriverLabelPrinter missing("Magazyn");
        EXPECT_FALSE(missing.open());
    }
    EXPECT_EQ(onlyError(), "Problem z otwarciem drukarki\nUsługa drukowania nie ma kolejki o "
                           "nazwie \"Magazyn\": wybierz ponownie drukarkę etykiet w ustawieniach "
                           "programu.");

    LogCapture held;
    {
        PrinterDriverLabelPrinter printer("Wstrzymana");
        ASSERT_TRUE(printer.open());
        EXPECT_FALSE(printer.beginLabel());
        printer.finish(false);
    }
    ASSERT_EQ(held.records().size(), 1u);
    const std::string refused = held.records()[0].second.utf8_string();
    EXPECT_EQ(refused.rfind("Problem z rozpoczęciem dokumentu\nUsługa drukowania odpowiedziała "
                            "błędem dla kolejki \"Wstrzymana\": ",
                            0),
              0u)
        << refused;
    EXPECT_GT(refused.size(), refused.find(": ") + 2) << "the service's own words are missing";
    // Only the label that went through was reported as sent.
    ASSERT_EQ(prompter_.calls().size(), 1u);
    EXPECT_EQ(prompter_.calls()[0].text, "Zadanie wydruku etykiet wysłane do drukarki.");
}

// A service that takes the connection and never answers holds the label run no longer than
// the bound; the user reads which queue and that the service did not answer.
TEST_F(PrintServiceTest, AServiceThatNeverAnswersHoldsTheLabelRunOnlyForTheBound) {
    SilentService silent;
    const ServiceAt service(silent.socket());
    const auto start = Clock::now();
    {
        PrinterDriverLabelPrinter printer("Zebra");
        EXPECT_FALSE(printer.open());
    }
    EXPECT_GE(Clock::now() - start, bound);
    const PrintProblem given = onlyProblem();
    EXPECT_EQ(given.failure, PrintFailure::NoAnswer);
    EXPECT_LE(given.quietWaits, quietWaitsOfTheBound);
    EXPECT_EQ(onlyError(), "Problem z otwarciem drukarki\nUsługa drukowania nie odpowiedziała w "
                           "ciągu 5 s (kolejka \"Zebra\").");
}

// The same for the settings' list of printers.
TEST_F(PrintServiceTest, AServiceThatNeverAnswersHoldsThePrinterListOnlyForTheBound) {
    SilentService silent;
    const ServiceAt service(silent.socket());
    const auto start = Clock::now();
    wxArrayString names;
    names.push_back("stale");
    wxString problem;
    EXPECT_FALSE(listPrinters(names, problem));
    EXPECT_GE(Clock::now() - start, bound);
    const PrintProblem given = onlyProblem();
    EXPECT_EQ(given.failure, PrintFailure::NoAnswer);
    EXPECT_LE(given.quietWaits, quietWaitsOfTheBound);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(problem.utf8_string(), "Usługa drukowania nie odpowiedziała w ciągu 5 s.");
}

// A scheduler that falls silent in the middle of a run, before a label's job is made or before
// its end: the call under way is given up after the bound, and nothing after it waits again
// (the job is not cancelled on a service that does not answer).
struct Silence {
    const char* before;
    const char* message;
};

class FallingSilentTest : public PrintServiceTest, public ::testing::WithParamInterface<Silence> {};

TEST_P(FallingSilentTest, TheCallUnderWayIsGivenUpOnce) {
    PrivateScheduler scheduler;
    ASSERT_TRUE([&] {
        const ServiceAt direct(scheduler.socket());
        return scheduler.ready();
    }()) << "the private scheduler did not start";
    FallingSilent between(scheduler.socket());
    const ServiceAt service(between.socket());

    PrinterDriverLabelPrinter printer("Zebra");
    ASSERT_TRUE(printer.open()) << onlyError();
    const bool atEnd = std::string(GetParam().before) == "end";
    if (atEnd) {
        ASSERT_TRUE(printer.beginLabel()) << onlyError();
        ASSERT_TRUE(printer.writeData("N\nP1\n")) << onlyError();
    }
    between.fallSilent();
    const auto start = Clock::now();
    EXPECT_FALSE(atEnd ? printer.endLabel() : printer.beginLabel());
    printer.finish(false);
    EXPECT_GE(Clock::now() - start, bound);
    // Given up once: the job's cancel on the silent service did not wait again.
    const PrintProblem given = onlyProblem();
    EXPECT_EQ(given.failure, PrintFailure::NoAnswer);
    EXPECT_LE(given.quietWaits, quietWaitsOfTheBound);
    EXPECT_EQ(onlyError(), GetParam().message);
    EXPECT_TRUE(prompter_.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    PrintService, FallingSilentTest,
    ::testing::Values(Silence{"job", "Problem z rozpoczęciem dokumentu\nUsługa drukowania nie "
                                     "odpowiedziała w ciągu 5 s (kolejka \"Zebra\")."},
                      Silence{"end", "Problem z zakończeniem dokumentu\nUsługa drukowania nie "
                                     "odpowiedziała w ciągu 5 s (kolejka \"Zebra\")."}),
    [](const ::testing::TestParamInfo<Silence>& info) {
        return std::string("Before") + (info.param.before[0] == 'j' ? "TheJob" : "ItsEnd");
    });

// No service at all: said at once.
TEST_F(PrintServiceTest, NoServiceIsSaidAtOnce) {
    TemporaryFolder nothing("tavelon-noservice");
    const ServiceAt service(nothing / "cups.sock");
    // Refused by the system at the connection, never waited for: the bound's own words are not
    // said.
    {
        PrinterDriverLabelPrinter printer("Zebra");
        EXPECT_FALSE(printer.open());
    }
    EXPECT_EQ(onlyError(), "Problem z otwarciem drukarki\nNie można połączyć się z usługą "
                           "drukowania: usługa nie odpowiada (kolejka \"Zebra\").");
}

} // namespace
