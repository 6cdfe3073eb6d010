#pragma once

// Reading the debug log back in tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel_test {

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

} // namespace kestrel_test
