#pragma once

// The one owner of a session's connection. Every statement reaches the connection through a Use,
// which holds the session's lock for its life, so threads that share the session (a writer thread
// and the caller's reads) take turns. The session knows how it connected: when the server ends
// the session (a restart, an administrator), the next Use outside a transaction connects anew
// with the same connection string and settings. A transaction is never carried over: one that
// was open when the connection was lost stays lost until its owner ends it.

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

class Session {
public:
    // connectionString as Connection::connect takes it; it is kept in memory only, for
    // connecting again. isolation, when given, is set on every new connection.
    Session(std::shared_ptr<Environment> env, std::string connectionString,
            std::optional<Isolation> isolation = std::nullopt);
    ~Session();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    class Use {
    public:
        ~Use();
        Use(Use&& other) noexcept;
        Use& operator=(Use&&) = delete;
        Use(const Use&) = delete;

        // The connection, for this Use's life only.
        Connection& connection() const { return *session_->connection_; }
        Connection* operator->() const { return session_->connection_.get(); }

        // A transaction over several Uses: auto-commit off until the session's commit or
        // rollback.
        void beginTransaction();
        bool inTransaction() const { return session_->transaction_; }

        // Runs a read; one that meets a lost connection while no transaction is open (of this
        // session or within this Use) runs once more on a new connection. Anything else fails
        // as it failed.
        template <typename Work>
        decltype(auto) read(Work&& work) {
            const bool retry = retryable();
            try {
                return work(connection());
            } catch (const Error& e) {
                if (!retry || !e.connectionEnded() || connection().connected())
                    throw;
            }
            session_->reconnect();
            return work(connection());
        }

    private:
        friend class Session;
        explicit Use(Session& session);
        bool retryable() const;

        Session* session_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool outermost_ = false;
    };

    // Connects (again, when connected); raises Error when the server refuses.
    void connect();
    // A statement every connection of the session runs first (a session setting): run now on
    // the connected session, raising Error when it fails, and on every new connection after.
    void addSetting(const std::string& sql);
    // Leaves the server; no Use connects again until connect(). A transaction open is ended.
    void disconnect();

    // What a Use is for. A Use that may write asks an idle session first whether it still
    // lives: a server that restarted meanwhile ended the session, and the driver hears of it only
    // with the next statement, which would then fail; a write is never run again. A Use that only
    // reads (through Use::read) skips the question: its read runs again instead.
    enum class Intent { Any, Read };

    // Waits for the session's lock. The outermost Use of a thread connects anew first when the
    // connection was lost and no transaction is open; it raises Error when that fails, when the
    // session is not connected, or while a lost transaction has not been ended.
    [[nodiscard]] Use use(Intent intent = Intent::Any);

    // End the transaction begun by a Use; auto-commit is back on whatever the outcome. Both
    // raise the lost-transaction error (08S01) for a transaction whose connection was lost, and
    // end it. They wait for the lock but, unlike use(), never refuse over a lost transaction.
    void commit();
    void rollback();

    // Connected and not lost. Does not wait for the lock.
    bool connected() const;
    // connect() succeeded once and disconnect() did not follow.
    bool made() const;
    // A transaction was open when the connection was lost, and its owner has not ended it.
    bool transactionLost() const;
    // A transaction was begun and not ended, also one lost since.
    bool inTransaction() const;

    // The connection, for reading its attributes (auto-commit, the driver's names) only:
    // statements go through a Use.
    const Connection& inspect() const { return *connection_; }
    // Whether the session connects with this connection string.
    bool connectsWith(const std::string& connectionString) const {
        return connectionString_ == connectionString;
    }

    // The name of the data source ("TAVELON") the session connects to, for messages.
    std::string dataSource() const;

    // Told once each time the session has connected anew after the server ended it, by a Use
    // or by connect() (on the thread that connected, with the session's lock held): the outage
    // is over.
    void setReconnected(std::function<void()> told) { reconnected_ = std::move(told); }

private:
    void prepare(Intent intent);
    bool answers();
    void reconnect();
    void connectNow();
    void endTransaction(bool commit);
    Error lostTransaction() const;

    std::shared_ptr<Environment> env_;
    std::string connectionString_;
    std::optional<Isolation> isolation_;
    std::vector<std::string> settings_;
    std::unique_ptr<Connection> connection_;
    mutable std::recursive_mutex lock_;
    // Uses held by the thread that holds the lock.
    int depth_ = 0;
    // A statement the server answers at once, for asking whether an idle session still lives;
    // empty for a server without a known one.
    std::string ping_;

    std::function<void()> reconnected_;
    bool wanted_ = false;
    bool transaction_ = false;
    bool transactionLost_ = false;
};

// The value of one attribute of a connection string ("DSN", any letter case), or "".
std::string connectionAttribute(std::string_view connectionString, std::string_view key);

// The data source named by a connection string: its DSN (or a plain name), else its driver.
std::string dataSourceName(std::string_view connectionString);

// Whether a statement only reads, so that it may run again on a new connection: a SELECT that
// neither locks rows, writes into a table nor moves a sequence, or a plan asked for without
// running its statement (EXPLAIN without ANALYZE).
bool isPlainRead(std::string_view sql);

} // namespace tavelon::odbc
