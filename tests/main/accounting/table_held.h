#pragma once

// Another user's transaction holding a table, so that the program's statements on it wait for
// it on the server; let go at release(), else after a minute, so that a run that never answered
// while it waited still ends (and its test fails: gaveUp()).

#include "platform/odbc/connection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace tavelon::test {

class TableHeld {
public:
    TableHeld(std::unique_ptr<odbc::Connection> connection, const std::string& table)
        : connection_(std::move(connection)) {
        connection_->setAutoCommit(false);
        connection_->execute("LOCK TABLE \"" + table + "\" IN ACCESS EXCLUSIVE MODE");
        holder_ = std::thread([this] {
            std::unique_lock guard(lock_);
            gaveUp_ =
                !letGo_.wait_for(guard, std::chrono::minutes(1), [this] { return released_; });
            connection_->rollback();
        });
    }
    ~TableHeld() { release(); }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;

    void release() {
        {
            std::lock_guard guard(lock_);
            released_ = true;
        }
        letGo_.notify_all();
        if (holder_.joinable())
            holder_.join();
    }
    // The minute passed before release().
    bool gaveUp() {
        std::lock_guard guard(lock_);
        return gaveUp_;
    }

private:
    std::unique_ptr<odbc::Connection> connection_;
    std::mutex lock_;
    std::condition_variable letGo_;
    bool released_ = false;
    bool gaveUp_ = false;
    std::thread holder_;
};

// Whether the server process waits for a lock now, as another connection sees it.
inline bool waitsForALock(odbc::Connection& observer, const std::string& backend) {
    return observer.query("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = " + backend)
               .at(0, 0)
               .toString() != "0";
}

} // namespace tavelon::test
