#pragma once

// The main program's debug log and its fatal assertion handler.

#include "Kestrel/KestrelBase/tdialogs.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tavelon::kestrel {

// The debug log: one line per call, written whole. Step lines are handed to the system at once,
// so that the file is complete up to a crash. Item lines (one per asset of a long operation)
// wait in a buffer written in large blocks: at every step line, at least every 100 ms, when the
// buffer is large, from the fatal-error path and at the log's end; a crash loses at most the
// item lines of the last 100 ms. Lines of several threads never mix and stay in the order they
// were written; the nesting depth belongs to the calling thread.
class Logger {
public:
    // Opens the log at file, written by this process alone: a lock beside it (file + ".lock")
    // is held while the log is open. The last runs' logs are kept as file + ".1" (the previous
    // run's) up to file + ".5" (kGenerations) and a new one made with mode 0600, never through
    // a link. A run whose log passes generationBytes goes on in a new generation, the lines
    // before it moved to ".1" and so on. When another process writes that log, the name gets
    // "-2", "-3"... before ".log", so that no log is ever replaced under its writer (with all
    // of them taken, this process logs nowhere). isOpen() tells whether it worked.
    explicit Logger(const std::string& file, std::size_t generationBytes = kGenerationBytes);
    ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The file written, which is file with a number when that one was taken.
    const std::string& path() const { return path_; }

    // Writes one line with the current time and the calling thread's depth, after the item
    // lines still buffered; nothing when the file is not open. Write errors are ignored. Control
    // characters of the message are written as "\xHH", so that nothing starts a line of its own;
    // a line feed that ends the message is the line's own end.
    void writeLine(std::string_view sourceFile, int line, std::string_view message);
    // The same line into the buffer of item lines.
    void writeItemLine(std::string_view sourceFile, int line, std::string_view message);
    // Writes the buffered item lines now.
    void flush();

    static constexpr std::chrono::milliseconds kFlushInterval{100};
    // Generations kept besides the log being written, and the size at which a run starts a
    // new one: at most six files of about this size.
    static constexpr int kGenerations = 5;
    static constexpr std::size_t kGenerationBytes = std::size_t{100} * 1024 * 1024;
    // How many processes may write logs of one name at once: the name itself and "-2" up to this.
    static constexpr int kNames = 16;

    // The nesting depth of the calling thread (0 at the thread's start, no lower bound).
    static int depth();
    static void indent();
    static void unindent();

    // One log line, line end included: "2024-03-05 09:04:03,7 idatabase.cpp(73):" + three
    // tabs + "--- " per level above 0 + the message, its control characters as "\xHH".
    static std::string formatLine(std::chrono::system_clock::time_point time,
                                  std::string_view sourceFile, int line, int depth,
                                  std::string_view message);

    // The program's log: <state folder>/<executable file name>.log (platform::userStateFolder),
    // opened at first use unless held (holdDebugLog). When it cannot be opened the user is told
    // and the program ends.
    static Logger& global();

private:
    friend void holdDebugLog();
    friend void openDebugLog();
    friend void dropDebugLog();

    // What becomes of the program's log; a log opened with a file is Open from the start.
    enum class State { Lazy, Held, Open, Dropped };

    // The program's log, not yet opened.
    struct ProgramLog {};
    explicit Logger(ProgramLog);
    static Logger& program();
    // Busy: every name of the log is written by another process.
    enum class Opening { Opened, Busy, Failed };
    Opening openFile(const std::string& file);
    void openProgramFile();
    // Moves the earlier generations up and opens a new, empty log at name; -1 when it cannot.
    int newGeneration(const std::string& name);

    struct Flusher;
    void append(std::string_view sourceFile, int line, std::string_view message);
    void writeBuffer();

    const bool program_ = false;
    const std::size_t generationBytes_ = kGenerationBytes;
    // Bytes in the generation being written.
    std::size_t written_ = 0;
    std::string path_;
    int fd_ = -1;
    int lockFd_ = -1;
    std::atomic<State> state_{State::Lazy};
    std::mutex mutex_;
    std::string buffer_;
    std::unique_ptr<Flusher> flusher_;
};

// The file-name part of a source path, folders removed ("/" or "\" before it).
std::string_view sourceFileName(std::string_view sourceFile);

void debugLog(std::string_view sourceFile, int line, std::string_view message);
// An item line of the program's log (see Logger).
void debugLogItem(std::string_view sourceFile, int line, std::string_view message);
void debugIndent();
void debugUnindent();

// For a program that may only write its log once it knows it is the one copy that writes it
// (the instance lock): holdDebugLog keeps the lines in memory and leaves the file alone;
// openDebugLog then opens the log and writes them first; dropDebugLog forgets them and keeps
// the log closed for the rest of the process, for a start that is refused. Each does nothing
// once the log is open.
void holdDebugLog();
void openDebugLog();
void dropDebugLog();

// Raises the calling thread's depth for its life; lowers it again however the scope is left.
class DebugIndent {
public:
    DebugIndent() { debugIndent(); }
    ~DebugIndent() { debugUnindent(); }
    DebugIndent(const DebugIndent&) = delete;
    DebugIndent& operator=(const DebugIndent&) = delete;
};

// For programming errors only: logs the broken condition, shows the fatal error box and ends
// the program.
[[noreturn]] void assertionFailed(std::string_view sourceFile, int line,
                                  std::string_view expression);

// The main program's fatal error box (shown through the prompter); ends the program when the
// user closes it.
[[noreturn]] void showFatalErrorBox(const std::string& text);

// The framework's message box (through the prompter) with those of the buttons OK, Yes, No,
// Cancel, Abort, Retry and Ignore that are in the set; returns the modal result of the button
// pressed (TModalResult's numbers), mrCancel when the box was closed otherwise. A set of OK
// alone is an information box.
int messageBox(const std::string& text, TMsgDlgButtons buttons);

// The framework's information box with one OK button (through the prompter); returns when the
// user closes it.
void showInfoBox(const std::string& text);

// The framework's yes/no question (through the prompter): true only when the user answers yes.
bool askYesNo(const std::string& text);

// The whole text of the fatal error box around the given one.
std::string fatalErrorText(const std::string& text);

// Logs "Terminating application." and ends the process with exit code 1 at once: no exit
// handlers, no static destructors.
[[noreturn]] void terminateApplication();

} // namespace tavelon::kestrel

#define KESTREL_LOG(message) ::tavelon::kestrel::debugLog(__FILE__, __LINE__, (message))

#define KESTREL_ASSERT(condition)                                                                  \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::tavelon::kestrel::assertionFailed(__FILE__, __LINE__, #condition))
