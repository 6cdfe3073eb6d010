#pragma once

// A file's bytes as one text, for the tests that compare what was written.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavelon::test {

// The whole file, byte for byte; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tavelon::test
