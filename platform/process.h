#pragma once

// Starting an outside program without a shell: the program is looked for in the given folder
// first, then along PATH; its arguments go in as a vector, so no character of theirs is ever
// read as shell syntax; a secret goes on its standard input, never on its command line.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::platform {

// The executable file of that name in the folder, else in the first folder of PATH that has
// one; nothing when none has. A name holding a path separator is never searched for.
std::optional<std::filesystem::path> findProgram(const std::string& name,
                                                 const std::filesystem::path& firstFolder);

// A started program. The destructor neither waits for it nor stops it: it hands the waiting
// to a background thread, so that a program left running never becomes a zombie.
class StartedProgram {
public:
    StartedProgram() = default;
    explicit StartedProgram(pid_t pid)
        : pid_(pid) {}
    ~StartedProgram();
    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram& operator=(StartedProgram&& other) noexcept;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Waits for the program to end; its exit status, or -1 when it was killed or not started.
    int wait();
    // Waits at most that long: the exit status (-1 when killed or not started) when it ended,
    // nothing while it still runs (it stays this object's).
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    // Lets it run on; a background thread collects its end.
    void detach();
    // The same, and ended(exit status, -1 when killed) is called on that thread once it ends.
    void detach(std::function<void(int)> ended);

private:
    pid_t pid_ = -1;
};

// Starts the program with these arguments (the program's own name is put first). When input is
// given it is written to the program's standard input, which is then closed; otherwise the
// program reads from /dev/null. The program gets no descriptor of ours but its three standard
// ones. Not started (started() false) when the file cannot be run.
StartedProgram startProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments,
                            const std::optional<std::string>& input = std::nullopt);

} // namespace tavelon::platform
