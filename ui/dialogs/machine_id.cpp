#include "ui/dialogs/machine_id.h"

#include "platform/file_descriptor.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/random.h>
#include <unistd.h>

namespace tavelon::ui {

namespace {

const char* const fileName = "machine_id";
// Long enough for any identifier this program makes; the rest of a longer line is ignored.
constexpr std::size_t lineLimit = 64;

std::string newIdentifier() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::string();
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0f];
    }
    return text;
}

std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// The first line of the file, or nothing when it cannot be opened.
bool readIdentifier(const std::filesystem::path& file, std::string& identifier) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    std::getline(in, line);
    identifier = trimmed(line.substr(0, lineLimit));
    return true;
}

using platform::FileDescriptor;

} // namespace

std::string machineIdentifier(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / fileName;
    std::string identifier;
    if (readIdentifier(file, identifier))
        return identifier;
    identifier = newIdentifier();
    if (identifier.empty())
        return identifier;
    // Made only if missing, and whole: a check started at the same moment elsewhere keeps its
    // own.
    platform::ReplacingFile out(file, platform::ReplacingFile::Access::ownerOnly);
    if (!out.write(identifier + "\n") || !out.commitUnlessTaken()) {
        std::string other;
        return out.error() == EEXIST && readIdentifier(file, other) ? other : std::string();
    }
    return identifier;
}

std::string machineIdentifier() {
    try {
        return machineIdentifier(platform::userConfigFolder());
    } catch (const std::exception&) {
        return std::string();
    }
}

} // namespace tavelon::ui
