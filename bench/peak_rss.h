#pragma once

// The bench programs' reading of their own peak memory.

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavelon::bench {

// A size of a process's status ("VmHWM", "VmRSS"), in bytes; none for a process that has gone.
inline std::optional<long long> processStatusBytes(const std::string& process,
                                                   const std::string& key) {
    std::ifstream status(process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1)) * 1024;
    return std::nullopt;
}

// A size of /proc/self/status, in bytes.
inline long long statusBytes(const std::string& key) {
    if (const std::optional<long long> bytes = processStatusBytes("/proc/self", key))
        return *bytes;
    throw std::runtime_error("no " + key + " in /proc/self/status");
}

// The process's peak resident set so far (VmHWM), in bytes.
inline long long peakRssBytes() {
    return statusBytes("VmHWM");
}

// The process's resident set now (VmRSS), in bytes.
inline long long rssBytes() {
    return statusBytes("VmRSS");
}

// Starts a process's peak over from its resident set now; false when the system does not let
// it. A control file of the kernel, not a file kept: written in place.
inline bool resetPeakRss(const std::string& process = "/proc/self") {
    std::ofstream clear(process + "/clear_refs");
    return static_cast<bool>(clear << "5" << std::flush);
}

} // namespace tavelon::bench
