#pragma once

// A small HTTP server on 127.0.0.1 for the update check's tests: a thread that lives at most a
// bounded time, accepts connections on a free port, keeps each request line and answers every
// request with one canned reply, or holds the connection open without a word.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavelon::test {

class HttpTestServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // Accepts and reads the request, then says nothing until the server stops.
        bool silent = false;
    };

    explicit HttpTestServer(Reply reply,
                            std::chrono::milliseconds life = std::chrono::milliseconds(10000));
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/check_updates.php"
    std::string page() const;
    // The request lines received so far ("GET /… HTTP/1.1").
    std::vector<std::string> requestLines() const;

private:
    void serve(std::chrono::steady_clock::time_point end);
    void answer(int client, std::chrono::steady_clock::time_point end);

    Reply reply_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port that refuses connections for the life of the object: bound, never listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace tavelon::test
