#pragma once

// The bench programs' reading of their own peak memory.

#include <fstream>
#include <stdexcept>
#include <string>

namespace tavelon::bench {

// The process's peak resident set so far (VmHWM), in bytes.
inline long long peakRssBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

} // namespace tavelon::bench
