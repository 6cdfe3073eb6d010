#pragma once

#include <filesystem>

namespace tavelon::platform {

// An exclusive lock on a file: one holder at a time, freed when the holder closes it or its
// process ends, however it ends.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has it; throws std::runtime_error when the file cannot be opened.
    bool tryAcquire(const std::filesystem::path& file);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace tavelon::platform
