#pragma once

// A pseudo-terminal pair standing in for a serial device: the code under test opens the slave
// by its name, the test reads and writes the device's side on the master.

#include "platform/file_descriptor.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tavelon::test {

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

    // Everything the device side has received within the time, up to the bytes expected.
    std::string received(std::size_t expected, std::chrono::milliseconds within) const {
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + within;
        while (bytes.size() < expected && std::chrono::steady_clock::now() < end) {
            pollfd ready{master_.get(), POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = ::read(master_.get(), buffer, sizeof buffer);
            if (got > 0)
                bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

private:
    platform::FileDescriptor master_{-1};
    platform::FileDescriptor slave_{-1};
    std::string slaveName_;
};

} // namespace tavelon::test
