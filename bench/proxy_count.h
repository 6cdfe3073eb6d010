#pragma once

// The round trips the bench's delaying relay (scripts/lib/latency_proxy.py) counted, asked over
// its control socket, named by TAVELON_BENCH_PROXY. Without it (the bench run straight to the
// server) nothing is counted and no figure is printed.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::bench {

struct ProxyCount {
    long long roundTrips = 0;
    long long connections = 0;
    long long upBytes = 0;
    long long downBytes = 0;
};

// The relay's counts so far; none when the run goes straight to the server.
inline std::optional<ProxyCount> proxyCount() {
    const char* path = std::getenv("TAVELON_BENCH_PROXY");
    if (!path || !*path)
        return std::nullopt;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path)
        throw std::runtime_error("the relay's control socket path is too long");
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("no socket for the relay's control");
    std::string answer;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::write(fd, "count\n", 6) == 6;
    char buffer[256];
    while (sent && answer.find('\n') == std::string::npos) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (answer.find('\n') == std::string::npos)
        throw std::runtime_error("the relay did not answer on " + std::string(path));
    ProxyCount count;
    std::istringstream words(answer);
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = word.substr(0, equals);
        const long long value = std::stoll(word.substr(equals + 1));
        if (key == "round_trips")
            count.roundTrips = value;
        else if (key == "connections")
            count.connections = value;
        else if (key == "up_bytes")
            count.upBytes = value;
        else if (key == "down_bytes")
            count.downBytes = value;
    }
    return count;
}

// What the relay counted since it was made, as figures (round_trips, connections, bytes_up,
// bytes_down); none when there is no relay.
class ProxyMeter {
public:
    ProxyMeter()
        : start_(proxyCount()) {}

    std::vector<std::pair<std::string, long long>> figures() const {
        if (!start_)
            return {};
        const ProxyCount now = *proxyCount();
        return {{"round_trips", now.roundTrips - start_->roundTrips},
                {"connections", now.connections - start_->connections},
                {"bytes_up", now.upBytes - start_->upBytes},
                {"bytes_down", now.downBytes - start_->downBytes}};
    }

private:
    std::optional<ProxyCount> start_;
};

} // namespace tavelon::bench
