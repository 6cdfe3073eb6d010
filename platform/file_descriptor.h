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

private:
    int fd_;
};

} // namespace tavelon::platform
