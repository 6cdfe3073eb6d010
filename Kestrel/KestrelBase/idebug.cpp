#include "idebug.h"
#include "idebuglevel.h"

#include "platform/control_characters.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tavelon::kestrel {

namespace {

thread_local int threadDepth = 0;

// The program's log while it is open; null before, after its end and when it failed.
std::atomic<Logger*> openGlobal{nullptr};
// Set when the program's log has been destroyed at program end: later lines are dropped.
std::atomic<bool> globalEnded{false};

const char* const kCaption = "Tavelon";

// Item lines are left out unless the environment asks for them, as support does.
std::atomic<bool>& itemLines() {
    static std::atomic<bool> on{[] {
        const char* level = std::getenv("TAVELON_DEBUG_LOG");
        return level && std::string_view(level) == "items";
    }()};
    return on;
}

// "2024-03-05 09:04:03," for a second since the epoch, in local time.
void appendSecond(std::string& out, std::time_t seconds) {
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char head[48];
    const int n =
        std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d,", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    out.append(head, static_cast<std::size_t>(n));
}

void appendNumber(std::string& out, long long value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
}

// What follows the second: milliseconds, source, line, indent, message and the line end.
void appendRest(std::string& out, long long millis, std::string_view sourceFile, int line,
                int depth, std::string_view message) {
    appendNumber(out, millis);
    out += ' ';
    out += sourceFileName(sourceFile);
    out += '(';
    appendNumber(out, line);
    out += "):\t\t\t";
    for (int i = 0; i < depth; ++i)
        out += "--- ";
    // A line feed that ends the message ends its line. Any other, and a carriage return or an
    // escape sequence of a value from outside, may not start, hide or rewrite a line.
    if (!message.empty() && message.back() == '\n')
        message.remove_suffix(1);
    platform::appendVisibleControls(out, message);
    out += '\n';
}

struct SplitTime {
    std::time_t seconds;
    long long millis;
};

SplitTime split(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    const auto whole = floor<seconds>(sinceEpoch);
    return {static_cast<std::time_t>(whole.count()),
            static_cast<long long>(duration_cast<milliseconds>(sinceEpoch - whole).count())};
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// Lines a held log keeps until it is opened: the start of a program, far below this.
constexpr std::size_t kHeldLimit = 1 << 20;

// "folder/tavelon.log" as the n-th log of that name: "folder/tavelon-2.log".
std::string numberedName(const std::string& file, int n) {
    if (n == 1)
        return file;
    const std::string suffix = ".log";
    const bool log = file.size() > suffix.size() &&
                     file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string stem = log ? file.substr(0, file.size() - suffix.size()) : file;
    return stem + "-" + std::to_string(n) + (log ? suffix : "");
}

} // namespace

// Writes a log's buffered item lines every interval while it has any.
struct Logger::Flusher {
    explicit Flusher(Logger& log)
        : thread([this, &log] {
            std::unique_lock lock(mutex);
            while (!stopping) {
                wake.wait_for(lock, kFlushInterval);
                if (!stopping)
                    log.flush();
            }
        }) {}
    ~Flusher() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

Logger::Logger(const std::string& file, std::size_t generationBytes)
    : generationBytes_(generationBytes) {
    state_ = State::Open;
    openFile(file);
}

Logger::Logger(ProgramLog)
    : program_(true) {}

Logger::~Logger() {
    Logger* self = this;
    openGlobal.compare_exchange_strong(self, nullptr);
    if (program_)
        globalEnded.store(true);
    flusher_.reset();
    std::lock_guard lock(mutex_);
    writeBuffer();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

Logger::Opening Logger::openFile(const std::string& file) {
    if (file.empty())
        return Opening::Failed;
    for (int n = 1; n <= kNames; ++n) {
        const std::string name = numberedName(file, n);
        // The lock, not the log, says who writes: the log itself is renamed at every start.
        const std::string lockName = name + ".lock";
        const int lock = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0)
            return Opening::Failed;
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(lock);
            if (error == EWOULDBLOCK)
                continue; // a running copy writes this one
            return Opening::Failed;
        }
        const int fd = newGeneration(name);
        if (fd < 0) {
            ::close(lock);
            return Opening::Failed;
        }
        path_ = name;
        fd_ = fd;
        lockFd_ = lock;
        return Opening::Opened;
    }
    // As many copies as names: one more logs nowhere rather than in another's log.
    return Opening::Busy;
}

int Logger::newGeneration(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) {
        // A link or a folder in its place is nothing of ours to move or write through.
        if (!S_ISREG(st.st_mode))
            return -1;
        // The last runs' logs (a hung one's, say, after two restarts) are what support asks
        // for: each moves one generation up, the oldest is replaced.
        for (int n = kGenerations - 1; n >= 1; --n)
            ::rename((name + "." + std::to_string(n)).c_str(),
                     (name + "." + std::to_string(n + 1)).c_str());
        ::rename(name.c_str(), (name + ".1").c_str());
    }
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::fchmod(fd, 0600);
    written_ = 0;
    return fd;
}

Logger& Logger::program() {
    static Logger log{ProgramLog{}};
    return log;
}

void Logger::openProgramFile() {
    const std::string name = platform::programFileName() + ".log";
    {
        std::lock_guard lock(mutex_);
        const State state = state_.load();
        if (state == State::Open || state == State::Dropped)
            return;
        std::string file;
        try {
            file = (platform::userStateFolder() / name).string();
        } catch (const std::exception&) {
            // The state folder is unusable: the same as a log that cannot be created.
        }
        const Opening opening = openFile(file);
        state_.store(State::Open);
        if (opening == Opening::Opened) {
            // What the program logged while the log was held comes first.
            writeBuffer();
            openGlobal.store(this);
            return;
        }
        buffer_.clear();
        if (opening == Opening::Busy)
            return;
    }
    // Outside the lock: the prompter logs the box, which this log now drops.
    platform::Prompter::current().message(platform::MessageKind::Error, kCaption,
                                          "Problem z utworzeniem pliku " + name +
                                              "\nBrak uprawnień?");
    terminateApplication();
}

void Logger::append(std::string_view sourceFile, int line, std::string_view message) {
    // A line per item adds up over a long operation: the date and time are worked out once a
    // second, and the line is made where it is written.
    // Kept in plain characters: a thread's first thread-local object with a destructor takes
    // the dynamic loader's lock, here under the log's own, and a thread logging while another
    // loads a library would wait for the whole load.
    thread_local std::time_t headSecond = -1;
    thread_local std::array<char, 64> head{};
    thread_local std::size_t headLength = 0;
    const SplitTime now = split(std::chrono::system_clock::now());
    if (now.seconds != headSecond) {
        std::string fresh;
        appendSecond(fresh, now.seconds);
        headLength = std::min(fresh.size(), head.size());
        std::copy_n(fresh.begin(), headLength, head.begin());
        headSecond = now.seconds;
    }
    buffer_.append(head.data(), headLength);
    appendRest(buffer_, now.millis, sourceFile, line, threadDepth, message);
}

void Logger::writeBuffer() {
    // A held log keeps its lines for the file it opens later.
    if (fd_ < 0 || buffer_.empty())
        return;
    if (written_ > 0 && written_ + buffer_.size() > generationBytes_) {
        // A log never fills the disk: past its size the run goes on in a new generation.
        ::close(fd_);
        fd_ = newGeneration(path_);
        if (fd_ < 0) {
            buffer_.clear();
            return;
        }
        std::string head;
        const SplitTime now = split(std::chrono::system_clock::now());
        appendSecond(head, now.seconds);
        appendRest(head, now.millis, __FILE__, __LINE__, 0,
                   "The log goes on from " + std::string(sourceFileName(path_)) + ".1");
        buffer_.insert(0, head);
    }
    writeAll(fd_, buffer_);
    written_ += buffer_.size();
    buffer_.clear();
}

void Logger::writeLine(std::string_view sourceFile, int line, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (state_.load() == State::Held) {
        if (buffer_.size() < kHeldLimit)
            append(sourceFile, line, message);
        return;
    }
    if (fd_ < 0)
        return;
    // The buffered item lines first, then this line, in one write.
    append(sourceFile, line, message);
    writeBuffer();
}

void Logger::writeItemLine(std::string_view sourceFile, int line, std::string_view message) {
    constexpr std::size_t kBlock = 256 * 1024;
    std::lock_guard lock(mutex_);
    if (state_.load() == State::Held) {
        if (buffer_.size() < kHeldLimit)
            append(sourceFile, line, message);
        return;
    }
    if (fd_ < 0)
        return;
    if (!flusher_)
        flusher_ = std::make_unique<Flusher>(*this);
    append(sourceFile, line, message);
    if (buffer_.size() >= kBlock)
        writeBuffer();
}

void Logger::flush() {
    std::lock_guard lock(mutex_);
    writeBuffer();
}

int Logger::depth() {
    return threadDepth;
}

void Logger::indent() {
    ++threadDepth;
}

void Logger::unindent() {
    --threadDepth;
}

std::string Logger::formatLine(std::chrono::system_clock::time_point time,
                               std::string_view sourceFile, int line, int depth,
                               std::string_view message) {
    const SplitTime at = split(time);
    std::string out;
    appendSecond(out, at.seconds);
    appendRest(out, at.millis, sourceFile, line, depth, message);
    return out;
}

Logger& Logger::global() {
    Logger& log = program();
    if (log.state_.load() == State::Lazy)
        log.openProgramFile();
    return log;
}

void holdDebugLog() {
    Logger& log = Logger::program();
    std::lock_guard lock(log.mutex_);
    if (log.state_.load() == Logger::State::Lazy)
        log.state_.store(Logger::State::Held);
}

void openDebugLog() {
    Logger& log = Logger::program();
    const Logger::State state = log.state_.load();
    if (state == Logger::State::Lazy || state == Logger::State::Held)
        log.openProgramFile();
}

void dropDebugLog() {
    Logger& log = Logger::program();
    std::lock_guard lock(log.mutex_);
    const Logger::State state = log.state_.load();
    if (state == Logger::State::Lazy || state == Logger::State::Held) {
        log.state_.store(Logger::State::Dropped);
        log.buffer_.clear();
    }
}

std::string_view sourceFileName(std::string_view sourceFile) {
    // Once per line of the log: the nearest separator of either kind is searched for from the
    // end, the second only in what follows the first.
    const auto lastOf = [](std::string_view text, char c) -> std::size_t { return text.rfind(c); };
    std::size_t from = 0;
    if (const std::size_t slash = lastOf(sourceFile, '/'); slash != std::string_view::npos)
        from = slash + 1;
    if (const std::size_t back = lastOf(sourceFile.substr(from), '\\');
        back != std::string_view::npos)
        from += back + 1;
    return sourceFile.substr(from);
}

void debugLog(std::string_view sourceFile, int line, std::string_view message) {
    if (globalEnded.load())
        return;
    Logger::global().writeLine(sourceFile, line, message);
}

void debugLogItem(std::string_view sourceFile, int line, std::string_view message) {
    if (globalEnded.load())
        return;
    Logger::global().writeItemLine(sourceFile, line, message);
}

bool debugItemLines() {
    return itemLines().load(std::memory_order_relaxed);
}

void setDebugItemLines(bool on) {
    itemLines().store(on);
}

void debugIndent() {
    Logger::indent();
}

void debugUnindent() {
    Logger::unindent();
}

void assertionFailed(std::string_view sourceFile, int line, std::string_view expression) {
    std::string logged = "Assertion failed: ";
    logged += expression;
    debugLog(sourceFile, line, logged);

    std::string text = "Naruszony warunek: [";
    text += expression;
    text += "], ";
    text += sourceFileName(sourceFile);
    text += "(" + std::to_string(line) + ")";
    showFatalErrorBox(text);
}

std::string fatalErrorText(const std::string& text) {
    return "WYSTĄPIŁ NIESPODZIEWANY BŁAD KRYTYCZNY\n\n" + text +
           "\n\nZ tym problemem aplikacja nie potrafi sobie poradzić\ni zostanie zamknięta w "
           "celu uniknięcia utraty danych.\nJesli sytuacja sie powtórzy koniecznie powiadom "
           "dystrybutora.\n\nPRZEPRASZAMY ZA UTRUDNIENIA W PRACY";
}

void showFatalErrorBox(const std::string& text) {
    try {
        platform::Prompter::current().message(platform::MessageKind::Fatal, kCaption,
                                              fatalErrorText(text));
    } catch (...) {
        // The program ends either way.
    }
    terminateApplication();
}

int messageBox(const std::string& text, TMsgDlgButtons buttons) {
    using platform::Answer;
    static const struct {
        TMsgDlgBtn button;
        platform::Buttons shown;
        Answer answer;
        int modalResult;
    } kButtons[] = {
        {mbOK, platform::ButtonOk, Answer::Ok, mrOk},
        {mbCancel, platform::ButtonCancel, Answer::Cancel, mrCancel},
        {mbAbort, platform::ButtonAbort, Answer::Abort, mrAbort},
        {mbRetry, platform::ButtonRetry, Answer::Retry, mrRetry},
        {mbIgnore, platform::ButtonIgnore, Answer::Ignore, mrIgnore},
        {mbYes, platform::ButtonYes, Answer::Yes, mrYes},
        {mbNo, platform::ButtonNo, Answer::No, mrNo},
    };

    if (buttons == TMsgDlgButtons{mbOK}) {
        platform::Prompter::current().message(platform::MessageKind::Information, kCaption, text);
        return mrOk;
    }
    unsigned shown = 0;
    for (const auto& b : kButtons)
        if (buttons.contains(b.button))
            shown |= b.shown;
    // Without a user (or when the box is closed) the careful answer.
    const Answer fallback = buttons.contains(mbNo) ? Answer::No : Answer::Cancel;
    const Answer answer = platform::Prompter::current().question(platform::MessageKind::Question,
                                                                 kCaption, text, shown, fallback);
    for (const auto& b : kButtons)
        if (b.answer == answer)
            return b.modalResult;
    return mrCancel;
}

void showInfoBox(const std::string& text) {
    messageBox(text, {mbOK});
}

bool askYesNo(const std::string& text) {
    return messageBox(text, {mbYes, mbNo}) == mrYes;
}

void terminateApplication() {
    if (Logger* log = openGlobal.load())
        log->writeLine(__FILE__, __LINE__, "Terminating application.");
    // writeLine wrote the buffered item lines before its own; nothing else may run now.
    std::_Exit(1);
}

} // namespace tavelon::kestrel
