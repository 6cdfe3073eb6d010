#include "platform/instance_door.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavelon::platform {

namespace {

constexpr std::string_view kRequest = "raise\n";
constexpr std::string_view kAnswer = "raised\n";
// How long either side waits for the other's few bytes.
constexpr int kWaitMilliseconds = 3000;

bool socketAddress(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Whether the process at the other end runs as this user.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::getuid();
}

// Reads exactly the expected text within the wait; anything else is no request.
bool readExpected(int fd, std::string_view expected) {
    std::string got;
    while (got.size() < expected.size()) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, kWaitMilliseconds) <= 0)
            return false;
        char buffer[16];
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, expected.size() - got.size()));
        if (n <= 0)
            return false;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got == expected;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::filesystem::path instanceDoorPath(const std::filesystem::path& lockFile) {
    std::filesystem::path door = lockFile;
    door.replace_extension(".door");
    return door;
}

InstanceDoor::InstanceDoor(const std::filesystem::path& path, std::function<void()> knocked)
    : path_(path)
    , knocked_(std::move(knocked))
    , listening_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    if (!socketAddress(path_, address))
        throw std::runtime_error("door path too long: " + path_.string());
    if (listening_.get() < 0)
        throw std::runtime_error(std::string("cannot make the door: ") + std::strerror(errno));
    // Left by a copy that ended without removing it; the lock says no copy holds it now.
    ::unlink(path_.c_str());
    if (::bind(listening_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0 ||
        ::listen(listening_.get(), 4) != 0)
        throw std::runtime_error("cannot open the door " + path_.string() + ": " +
                                 std::strerror(errno));
    // Only this user may connect, whatever the folder allows.
    ::chmod(path_.c_str(), 0600);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::unlink(path_.c_str());
        throw std::runtime_error(std::string("cannot make the door: ") + std::strerror(errno));
    }
    wakeRead_.reset(wake[0]);
    wakeWrite_.reset(wake[1]);
    serving_ = std::thread([this] { serve(); });
}

InstanceDoor::~InstanceDoor() {
    const char stop = 1;
    if (::write(wakeWrite_.get(), &stop, 1) < 0) {
        // The pipe is ours alone: a failed write leaves the thread to the closed socket below.
    }
    ::shutdown(listening_.get(), SHUT_RDWR);
    if (serving_.joinable())
        serving_.join();
    ::unlink(path_.c_str());
}

void InstanceDoor::serve() {
    for (;;) {
        pollfd waits[2] = {{listening_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents != 0)
            return;
        if ((waits[0].revents & POLLIN) == 0)
            return;
        FileDescriptor visitor(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (visitor.get() < 0)
            continue;
        if (!sameUser(visitor.get()) || !readExpected(visitor.get(), kRequest))
            continue;
        knocked_();
        writeAll(visitor.get(), kAnswer);
    }
}

bool knockOnInstanceDoor(const std::filesystem::path& path) {
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return false;
    FileDescriptor door(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (door.get() < 0 ||
        ::connect(door.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    // Talk only to a copy of this user, never to whoever made a socket of that name.
    if (!sameUser(door.get()))
        return false;
    return writeAll(door.get(), kRequest) && readExpected(door.get(), kAnswer);
}

} // namespace tavelon::platform
