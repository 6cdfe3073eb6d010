#pragma once

// Catches the toolkit's warnings and criticals (GTK, GDK, GLib) for as long as it lives, so that
// a test fails on one instead of leaving it on the standard error. The toolkit writes them
// through GLib's structured log, which offers no handler to a test, so the standard error is
// sent to a file meanwhile; everything written there is copied to the real one at the end.

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace tavelon::test {

class ToolkitWarnings {
public:
    ToolkitWarnings() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (!file_)
            return;
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~ToolkitWarnings() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        const std::string text = written();
        if (!text.empty()) [[maybe_unused]]
            const auto ignored = ::write(STDERR_FILENO, text.data(), text.size());
        std::fclose(file_);
    }
    ToolkitWarnings(const ToolkitWarnings&) = delete;
    ToolkitWarnings& operator=(const ToolkitWarnings&) = delete;

    // The lines of GLib's warning and critical form written so far: "(prog:pid): Gtk-CRITICAL **:".
    std::vector<std::string> messages() const {
        std::vector<std::string> found;
        std::istringstream lines(written());
        for (std::string line; std::getline(lines, line);)
            if (line.find("-CRITICAL **") != std::string::npos ||
                line.find("-WARNING **") != std::string::npos)
                found.push_back(line);
        return found;
    }

private:
    std::string written() const {
        std::string text;
        if (!file_)
            return text;
        std::fflush(stderr);
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(::fileno(file_), buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
        return text;
    }

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace tavelon::test
