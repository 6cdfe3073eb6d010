#pragma once

// The bench programs' reading of their own peak memory.

#include <fstream>
#include <stdexcept>
#include <string>

namespace tavelon::bench {

// A size of /proc/self/status ("VmHWM", "VmRSS"), in bytes.
inline long long statusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1)) * 1024;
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

// Starts the peak over from the resident set now; false when the system does not let it.
inline bool resetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    return static_cast<bool>(clear << "5" << std::flush);
}

} // namespace tavelon::bench
