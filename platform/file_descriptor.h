#pragma once

// An open file descriptor, closed when the owner goes.

#include <unistd.h>

namespace tavelon::platform {

class FileDescriptor {
public:
    // Takes the descriptor over; a negative one (a failed open) owns nothing.
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

    // Closes the descriptor held and takes over another one.
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now; whether the system reported the close as done. The descriptor is given up
    // either way (retrying a close on Linux could close a descriptor opened meanwhile).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace tavelon::platform
