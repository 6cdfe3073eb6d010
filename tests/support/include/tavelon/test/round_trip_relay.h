#pragma once

// The round trips a connection makes, counted on its way to the server: a relay on a Unix socket
// of its own passes every connection made to it on to the server's socket and counts a round
// trip for each burst from the client that follows the server's answer (or opens the
// connection). It reads the client's messages as it passes them, so that each round trip tells
// the statements it carried (a simple query's text, a prepared statement's text; "<execute>"
// for a statement run again without its text). A connection reaches it through the data source
// with "Servername=" its folder (relayParameter()); the server still sees a local connection.
// One thread passes the bytes, a side at a time: meant for a test's exchanges, not for a bulk
// transfer in both directions at once.

#include "platform/odbc/connection.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavelon::test {

class RoundTripRelay {
public:
    // The statements one round trip carried, in the order sent.
    using Trip = std::vector<std::string>;

    // Relays to the server the connection is connected to (its socket folder and port).
    explicit RoundTripRelay(odbc::Connection& server)
        : RoundTripRelay(firstFolder(server.query("SHOW unix_socket_directories").at(0, 0).text()),
                         server.query("SHOW port").at(0, 0).text()) {}

    RoundTripRelay(const std::string& serverFolder, const std::string& port)
        : target_(serverFolder + "/.s.PGSQL." + port) {
        static std::atomic<int> made{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("tavelon-relay-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        listener_ = listenOn(folder_.string() + "/.s.PGSQL." + port);
        if (::pipe(stop_) != 0)
            throw std::runtime_error("no pipe for the relay");
        thread_ = std::thread([this] { run(); });
    }
    ~RoundTripRelay() {
        const char byte = 0;
        if (::write(stop_[1], &byte, 1) != 1)
            ADD_FAILURE() << "the relay was not told to stop";
        thread_.join();
        for (Link& link : links_) {
            ::close(link.client);
            ::close(link.server);
        }
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    RoundTripRelay(const RoundTripRelay&) = delete;
    RoundTripRelay& operator=(const RoundTripRelay&) = delete;

    // What a data source's connection string adds to come through the relay.
    std::string relayParameter() const { return "Servername=" + folder_.string(); }

    // The round trips of every connection since the relay was made or last cleared.
    std::vector<Trip> trips() const {
        std::lock_guard guard(lock_);
        return trips_;
    }
    std::size_t roundTrips() const { return trips().size(); }
    void clear() {
        std::lock_guard guard(lock_);
        trips_.clear();
    }

    // The trips one to a line, for a failure's message.
    static std::string describe(const std::vector<Trip>& trips) {
        std::string out;
        for (std::size_t i = 0; i < trips.size(); ++i) {
            out += std::to_string(i + 1) + ":";
            for (const std::string& statement : trips[i])
                out += " [" + statement + "]";
            out += "\n";
        }
        return out;
    }

private:
    struct Link {
        int client = -1;
        int server = -1;
        bool clientSpokeLast = false;
        bool started = false;
        std::string pending; // the client's bytes not yet read as whole messages
        bool open() const { return client >= 0; }
    };

    static std::string firstFolder(const std::string& folders) {
        std::string first = folders.substr(0, folders.find(','));
        while (!first.empty() && first.front() == ' ')
            first.erase(0, 1);
        return first;
    }

    static sockaddr_un address(const std::string& path) {
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        if (path.size() >= sizeof at.sun_path)
            throw std::runtime_error("socket path too long: " + path);
        std::memcpy(at.sun_path, path.c_str(), path.size() + 1);
        return at;
    }

    static int listenOn(const std::string& path) {
        const sockaddr_un at = address(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(fd, 16) != 0)
            throw std::runtime_error("the relay cannot listen on " + path);
        return fd;
    }

    int connectTarget() const {
        const sockaddr_un at = address(target_);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    static std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
        return (std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24) |
               (std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
    }

    // The statements among the client's whole messages; the rest is kept for the next bytes.
    static void readMessages(Link& link, Trip& trip) {
        for (;;) {
            if (!link.started) {
                if (link.pending.size() < 4)
                    return;
                const std::uint32_t length = bigEndian(link.pending, 0);
                if (link.pending.size() < length)
                    return;
                link.pending.erase(0, length);
                link.started = true;
                continue;
            }
            if (link.pending.size() < 5)
                return;
            const std::uint32_t length = bigEndian(link.pending, 1);
            if (link.pending.size() < length + 1)
                return;
            const char type = link.pending[0];
            const std::string body = link.pending.substr(5, length - 4);
            link.pending.erase(0, length + 1);
            if (type == 'Q') {
                trip.push_back(body.substr(0, body.find('\0')));
            } else if (type == 'P') {
                const std::size_t text = body.find('\0') + 1;
                trip.push_back(body.substr(text, body.find('\0', text) - text));
            } else if (type == 'E') {
                trip.push_back("<execute>");
            }
        }
    }

    // Passes what one side sent to the other; false when that side closed.
    bool pass(Link& link, bool fromClient) {
        char buffer[65536];
        const int from = fromClient ? link.client : link.server;
        const int to = fromClient ? link.server : link.client;
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        if (fromClient) {
            std::lock_guard guard(lock_);
            if (!link.clientSpokeLast)
                trips_.emplace_back();
            link.pending.append(buffer, static_cast<std::size_t>(got));
            readMessages(link, trips_.empty() ? spare_ : trips_.back());
        }
        link.clientSpokeLast = fromClient;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote = ::write(to, buffer + sent, static_cast<std::size_t>(got - sent));
            if (wrote <= 0)
                return false;
            sent += wrote;
        }
        return true;
    }

    void run() {
        for (;;) {
            std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Link& link : links_)
                if (link.open()) {
                    watched.push_back({link.client, POLLIN, 0});
                    watched.push_back({link.server, POLLIN, 0});
                }
            if (::poll(watched.data(), watched.size(), -1) < 0)
                continue;
            if (watched[0].revents)
                return;
            if (watched[1].revents & POLLIN) {
                Link link;
                link.client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                link.server = link.client >= 0 ? connectTarget() : -1;
                if (link.server >= 0)
                    links_.push_back(link);
                else if (link.client >= 0)
                    ::close(link.client);
            }
            std::size_t at = 2;
            // A link accepted just now has no place in this poll yet.
            for (Link& link : links_) {
                if (!link.open() || at >= watched.size())
                    continue;
                const bool clientReady = watched[at].revents != 0;
                const bool serverReady = watched[at + 1].revents != 0;
                at += 2;
                if ((clientReady && !pass(link, true)) || (serverReady && !pass(link, false))) {
                    ::close(link.client);
                    ::close(link.server);
                    link.client = link.server = -1;
                }
            }
        }
    }

    std::string target_;
    std::filesystem::path folder_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::vector<Link> links_;
    mutable std::mutex lock_;
    std::vector<Trip> trips_;
    Trip spare_;
    std::thread thread_;
};

} // namespace tavelon::test
