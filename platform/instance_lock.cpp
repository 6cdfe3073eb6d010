/*
 * Holds an flock through an open descriptor: taking the lock stores the descriptor, and closing it
 * frees the lock.
 */
#include "instance_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace tavelon::platform {

InstanceLock::~InstanceLock() {
    release();
}

bool InstanceLock::tryAcquire(const std::filesystem::path& file) {
    // A lock already held is given up first, even when the new try then fails.
    release();
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite the errno that the test and the message need.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return false;
        throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(err));
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace tavelon::platform
