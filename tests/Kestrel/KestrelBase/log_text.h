#pragma once

// Reading the debug log back in tests.

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/idebuglevel.h"
#include "tavelon/test/file_text.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavelon::test {

// The lines of a text, without their line ends.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// What follows the head and its three tabs: the indent and the message.
inline std::string messageOf(const std::string& line) {
    const auto cut = line.find("):\t\t\t");
    return cut == std::string::npos ? std::string("<no head> " + line) : line.substr(cut + 5);
}

// The program's log as written so far, its buffered item lines included.
inline std::string readProgramLog() {
    tavelon::kestrel::Logger::global().flush();
    return readFile(tavelon::kestrel::Logger::global().path());
}

// The messages the program's log got since the mark was set.
class LogMark {
public:
    LogMark() { reset(); }
    void reset() { start_ = readProgramLog().size(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& line : splitLines(readProgramLog().substr(start_)))
            out.push_back(messageOf(line));
        return out;
    }
    bool saw(const std::string& message) const {
        for (const auto& m : messages())
            if (m == message)
                return true;
        return false;
    }
    // How many messages begin with the text.
    int countStarting(const std::string& text) const {
        int n = 0;
        for (const auto& m : messages())
            if (m.rfind(text, 0) == 0)
                ++n;
        return n;
    }

private:
    std::size_t start_ = 0;
};

// The log's detailed level (its item lines) on or off for the scope's life, as it was after.
class DetailedLog {
public:
    explicit DetailedLog(bool on = true)
        : before_(tavelon::kestrel::debugItemLines()) {
        tavelon::kestrel::setDebugItemLines(on);
    }
    // The lines of the scope are in the file before a later test marks it.
    ~DetailedLog() {
        tavelon::kestrel::Logger::global().flush();
        tavelon::kestrel::setDebugItemLines(before_);
    }
    DetailedLog(const DetailedLog&) = delete;
    DetailedLog& operator=(const DetailedLog&) = delete;

private:
    bool before_;
};

} // namespace tavelon::test
