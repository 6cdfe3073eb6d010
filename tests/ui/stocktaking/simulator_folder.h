#pragma once

// The folder through which the tests script and watch the simulators of the collector
// libraries: named by an environment variable, read at every call.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tavelon::test {

inline constexpr const char* simulatorFolderVariable = "TAVELON_COLLECTOR_SIMULATOR";

// The simulators' folder; empty when the variable is not set.
inline std::filesystem::path simulatorFolder() {
    const char* folder = std::getenv(simulatorFolderVariable);
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the first line of a script file away from it; false when none is left.
inline bool takeScriptLine(const std::filesystem::path& file, std::string& line) {
    const std::string bytes = fileBytes(file);
    if (bytes.empty())
        return false;
    const std::size_t end = bytes.find('\n');
    line = bytes.substr(0, end);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << (end == std::string::npos ? std::string() : bytes.substr(end + 1));
    return true;
}

inline void appendLine(const std::filesystem::path& file, const std::string& line) {
    std::ofstream(file, std::ios::binary | std::ios::app) << line << '\n';
}

// A text with CR, LF, TAB, backslash and other control bytes written as C escapes, and back.
inline std::string escaped(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (byte < 0x20 || byte == 0x7F)
            out += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
        else
            out += c;
    }
    return out;
}

inline std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r')
            out += '\r';
        else if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == '0')
            out += '\0';
        else if (next == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += next;
    }
    return out;
}

} // namespace tavelon::test
