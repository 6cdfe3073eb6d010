/*
 * Finds programs, starts them with a chosen standard input, and has them waited for so that they
 * do not stay behind as zombies. startProgram spawns the child, feeds it the input and returns a
 * StartedProgram that owns its process id. wait and waitFor collect the exit status and give the
 * id up; detach, and with it the destructor, passes the id to a background thread that waits
 * instead. A pid_ of 0 or below means nothing is held.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace tavelon::platform {

namespace {

bool isExecutableFile(const std::filesystem::path& file) {
    struct stat st {};
    // A folder can also pass X_OK, hence the regular file test; stat follows links, so a link to a
    // program counts.
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(file.c_str(), X_OK) == 0;
}

// Closes a descriptor once, on every path.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        // Forgets the number, which the system may give to another file, so the destructor does
        // not close that one.
        fd_ = -1;
    }

private:
    int fd_;
};

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Writes everything, with SIGPIPE held back for this thread: a program that exits without
// reading its input must not end ours. Any SIGPIPE raised here is taken before the mask goes
// back.
void writeAll(int fd, const std::string& text) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool broken = false;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            broken = errno == EPIPE;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (broken) {
        // A zero timeout takes only what is already pending; left pending, the signal would strike
        // as the old mask returns.
        const timespec none{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

std::optional<std::filesystem::path> findProgram(const std::string& name,
                                                 const std::filesystem::path& firstFolder) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    if (!firstFolder.empty() && isExecutableFile(firstFolder / name))
        return firstFolder / name;
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    const std::string folders = path;
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // An empty entry would mean the working folder: never searched.
        if (!folder.empty() && folder.front() == '/' &&
            isExecutableFile(std::filesystem::path(folder) / name))
            return std::filesystem::path(folder) / name;
        start = end + 1;
    }
    return std::nullopt;
}

StartedProgram::~StartedProgram() {
    detach();
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : pid_(other.pid_) {
    other.pid_ = -1;
}

StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept {
    if (this != &other) {
        detach();
        pid_ = other.pid_;
        other.pid_ = -1;
    }
    return *this;
}

int StartedProgram::wait() {
    if (pid_ <= 0)
        return -1;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &status, 0);
    } while (result < 0 && errno == EINTR);
    // Once waited for, the id may be given to another process, so it is dropped even on failure,
    // and a second wait gives -1.
    pid_ = -1;
    // A program ended by a signal has no exit code and gives -1 as well.
    if (result < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::optional<int> StartedProgram::waitFor(std::chrono::milliseconds limit) {
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t result = ::waitpid(pid_, &status, WNOHANG);
        if (result < 0 && errno == EINTR)
            continue;
        if (result != 0) {
            pid_ = -1;
            return result < 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
        }
        // pid_ stays set, so the caller can wait again. The test follows waitpid, so a limit of 0
        // still checks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void StartedProgram::detach() {
    detach({});
}

void StartedProgram::detach(std::function<void(int)> ended) {
    if (pid_ <= 0)
        return;
    // The thread's own StartedProgram has lost its pid_ by the time it is destroyed, so its
    // destructor starts no further thread. ended runs on this thread, possibly after the caller's
    // objects are gone, so what it captures must live long enough.
    std::thread([program = StartedProgram(std::exchange(pid_, -1)),
                 ended = std::move(ended)]() mutable {
        const int status = program.wait();
        if (ended)
            ended(status);
    }).detach();
}

StartedProgram startProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments,
                            const std::optional<std::string>& input) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(program.string());
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // argv points into the strings of texts, so texts must not change once the pointers are taken.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int ends[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of programs other threads start meanwhile; a stray write end
    // would keep this child's input from ending.
    if (input && ::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);

    SpawnActions actions;
    if (input)
        ::posix_spawn_file_actions_adddup2(actions.get(), readEnd.get(), STDIN_FILENO);
    else
        ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing of ours (the database connection, the lock file) goes with it.
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        return {};
    // With our read end still open, a child that quit early would cause no EPIPE, and a full pipe
    // would block writeAll forever.
    readEnd.close();
    if (input) {
        writeAll(writeEnd.get(), *input);
        // Gives the child its end of input.
        writeEnd.close();
    }
    return StartedProgram(pid);
}

} // namespace tavelon::platform
