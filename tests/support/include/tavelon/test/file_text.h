#pragma once

// A file's bytes as one text, for the tests that compare what was written, and a user's earlier
// file made as the program makes its files.

#include "platform/replacing_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavelon::test {

// The whole file, byte for byte; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file made whole through the one writer (a temporary name, renamed when whole).
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    platform::ReplacingFile out(file);
    if (!out.write(bytes) || !out.commit())
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace tavelon::test
