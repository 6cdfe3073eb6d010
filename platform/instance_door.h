#pragma once

// The running copy's door: a local socket beside its instance lock, on which a second start
// asks it to bring its window to the front. Only a process of the same user is answered, and
// the asking side talks only to a copy of the same user: both check the other end's
// credentials. Nothing but the one fixed request passes.

#include "platform/file_descriptor.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace tavelon::platform {

// The door's socket for an instance lock file: the lock's name with ".door" for ".lock".
std::filesystem::path instanceDoorPath(const std::filesystem::path& lockFile);

class InstanceDoor {
public:
    // Opens the door at the path (the holder of the instance lock alone may: whatever stood
    // there is left from a copy that ended); each request of a process of this user calls
    // knocked on the door's own thread. Throws std::runtime_error when the socket cannot be
    // made.
    InstanceDoor(const std::filesystem::path& path, std::function<void()> knocked);
    // Closes the door and removes its socket; a knock being answered is finished first.
    ~InstanceDoor();

    InstanceDoor(const InstanceDoor&) = delete;
    InstanceDoor& operator=(const InstanceDoor&) = delete;

private:
    void serve();

    std::filesystem::path path_;
    std::function<void()> knocked_;
    FileDescriptor listening_;
    // Written to when the door closes: the serving thread wakes and ends.
    FileDescriptor wakeRead_{-1};
    FileDescriptor wakeWrite_{-1};
    std::thread serving_;
};

// Asks the copy behind the door to bring its window to the front; true when a copy of this
// user answered within a few seconds.
bool knockOnInstanceDoor(const std::filesystem::path& path);

} // namespace tavelon::platform
