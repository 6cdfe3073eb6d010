/*
 * Serves HTTP on a loopback port from one background thread. The constructor opens the listening
 * socket and the wake pipe and then starts the thread. There serve takes connections one at a time
 * and answer reads, records and replies to each. The waits for a connection and for request bytes
 * also watch the pipe and the deadline, so one byte from the destructor ends them. The list of
 * request lines is shared with the test's thread and guarded by the mutex.
 */
#include "tests/ui/dialogs/http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tavelon::test {

namespace {

using Clock = std::chrono::steady_clock;

// A loopback socket bound to a free port; throws when there is none.
int boundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("cannot make a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it took.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind a loopback socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

int millisecondsLeft(Clock::time_point end) {
    // The cast drops fractions, so 0.9 ms left counts as 0. A passed deadline must give 0 as well,
    // because poll takes a negative timeout as no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

} // namespace

HttpTestServer::HttpTestServer(Reply reply, std::chrono::milliseconds life)
    : reply_(std::move(reply)) {
    listener_ = boundLoopbackSocket(port_);
    if (::listen(listener_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw std::runtime_error("cannot start the test server");
    }
    // The deadline is worked out here, so the life counts from construction and not from the
    // thread's first run.
    thread_ = std::thread([this, end = Clock::now() + life] { serve(end); });
}

HttpTestServer::~HttpTestServer() {
    const char stop = 's';
    // Nobody reads this byte, so the pipe stays readable: answer sees it first and returns, then
    // serve sees it too. The descriptors are closed only after the join, as the thread polls them.
    [[maybe_unused]] const auto written = ::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string HttpTestServer::page() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/check_updates.php";
}

std::vector<std::string> HttpTestServer::requestLines() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpTestServer::serve(Clock::time_point end) {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, millisecondsLeft(end));
        if (ready <= 0 || (fds[1].revents & POLLIN))
            return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        answer(client, end);
        ::close(client);
    }
}

void HttpTestServer::answer(int client, Clock::time_point end) {
    std::string request;
    char buffer[1024];
    // The blank line ends the request's head; the size limit ends the loop when it never comes.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, millisecondsLeft(end)) <= 0 || (fds[1].revents & POLLIN))
            return;
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        // Recorded before the reply goes out, so a client that has its answer finds its line in
        // requestLines.
        std::lock_guard lock(mutex_);
        requests_.push_back(request.substr(0, request.find("\r\n")));
    }
    if (reply_.silent) {
        pollfd wake = {wake_[0], POLLIN, 0};
        ::poll(&wake, 1, millisecondsLeft(end));
        return;
    }
    const std::string head =
        "HTTP/1.1 " + std::to_string(reply_.status) + " " + reason(reply_.status) +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply_.body.size()) +
        "\r\nLocation: /elsewhere\r\nConnection: close\r\n\r\n";
    const std::string whole = head + reply_.body;
    for (std::size_t sent = 0; sent < whole.size();) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client gone
        // early into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(client, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

RefusingPort::RefusingPort()
    : socket_(boundLoopbackSocket(port_)) {}

RefusingPort::~RefusingPort() {
    ::close(socket_);
}

} // namespace tavelon::test
