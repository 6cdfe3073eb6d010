#pragma once

// A pseudo-terminal pair standing in for a serial device: the code under test opens the slave
// by its name, the test reads and writes the device's side on the master.

#include "platform/file_descriptor.h"
#include "tavelon/test/eventually.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tavelon::test {

// What a device's side of a terminal (its descriptor) has received within the time, up to the
// bytes expected: reading ends as soon as they are there.
inline std::string bytesReceived(int device, std::size_t expected,
                                 std::chrono::milliseconds within) {
    std::string bytes;
    eventually(
        [&] {
            pollfd ready{device, POLLIN, 0};
            if (::poll(&ready, 1, 0) > 0) {
                char buffer[256];
                const ssize_t got = ::read(device, buffer, sizeof buffer);
                if (got > 0)
                    bytes.append(buffer, static_cast<std::size_t>(got));
            }
            return bytes.size() >= expected;
        },
        within);
    return bytes;
}

class PseudoTerminal {
public:
    PseudoTerminal() {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("no pseudo-terminal");
        master_.reset(master);
        // Kept open, so the master never sees the line hung up between two opens.
        slave_.reset(slave);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slaveName_ = name;
    }

    // The device's path the code under test opens.
    const std::string& slaveName() const { return slaveName_; }
    int master() const { return master_.get(); }
    int slave() const { return slave_.get(); }

    // The device sends these bytes; true once the line discipline has taken them over (a moment
    // after the write), false when it never does. The slave must be in raw mode, as the code
    // under test sets it: a canonical line counts only once it is whole. Flow-control characters
    // of a line with XON/XOFF are taken by the line discipline and never read: they are sent
    // alone, with nothing unread, and a marker after them shows when they were taken, which is
    // then read off here.
    bool sends(const std::string& bytes) const {
        termios line{};
        if (::tcgetattr(slave_.get(), &line) != 0)
            return false;
        const bool flow = (line.c_iflag & IXON) != 0;
        const auto control = [&](char c) {
            return flow && (static_cast<cc_t>(c) == line.c_cc[VSTART] ||
                            static_cast<cc_t>(c) == line.c_cc[VSTOP]);
        };
        const std::size_t before = slavePending();
        std::size_t kept = 0;
        for (const char c : bytes)
            kept += control(c) ? 0 : 1;
        if (kept == bytes.size())
            return write(bytes) &&
                   eventually([&] { return slavePending() >= before + bytes.size(); });
        if (kept != 0 || before != 0)
            return false;
        constexpr char marker = 'M';
        char taken = 0;
        return write(bytes + marker) && eventually([&] { return slavePending() >= 1; }) &&
               ::read(slave_.get(), &taken, 1) == 1 && taken == marker;
    }

    // Everything the device side has received within the time, up to the bytes expected.
    std::string received(std::size_t expected, std::chrono::milliseconds within) const {
        return bytesReceived(master_.get(), expected, within);
    }

private:
    bool write(const std::string& bytes) const {
        return ::write(master_.get(), bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size());
    }
    // The bytes waiting to be read on the slave.
    std::size_t slavePending() const {
        int bytes = 0;
        return ::ioctl(slave_.get(), FIONREAD, &bytes) == 0 && bytes > 0
                   ? static_cast<std::size_t>(bytes)
                   : 0;
    }

    platform::FileDescriptor master_{-1};
    platform::FileDescriptor slave_{-1};
    std::string slaveName_;
};

} // namespace tavelon::test
