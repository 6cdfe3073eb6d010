#pragma once

// A connection that more than one thread uses in turn (a writer thread and the caller's reads in
// the same transaction): a connection runs one statement at a time, so it is reached only
// through a Use, which holds the connection's lock for its life.

#include <mutex>

namespace tavelon::odbc {

class Connection;

class SharedConnection {
public:
    explicit SharedConnection(Connection& connection)
        : connection_(connection) {}
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;

    class Use {
    public:
        Connection& connection() const { return connection_; }

    private:
        friend class SharedConnection;
        Use(std::mutex& lock, Connection& connection)
            : lock_(lock)
            , connection_(connection) {}

        std::unique_lock<std::mutex> lock_;
        Connection& connection_;
    };

    // Waits until no other thread uses the connection.
    [[nodiscard]] Use acquire() { return Use(lock_, connection_); }

private:
    std::mutex lock_;
    Connection& connection_;
};

} // namespace tavelon::odbc
