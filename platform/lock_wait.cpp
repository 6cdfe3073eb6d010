#include "platform/lock_wait.h"

#include "platform/dispatch.h"
#include "platform/sql_text.h"

#include <exception>
#include <optional>
#include <system_error>
#include <utility>

namespace tavelon::platform {

namespace {

constexpr const char* kSavepoint = "tavelon_lock_wait";
// The server's words for a lock not had within lock_timeout.
constexpr const char* kLockNotAvailable = "55P03";

void backOut(odbc::Connection& connection) {
    connection.execute(std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    connection.execute(std::string("RELEASE SAVEPOINT ") + kSavepoint);
}

// The savepoint given back, whatever the state of the connection: the failure that brought
// us here is the one the caller hears of.
void backOutQuietly(const ConnectionUse& use) {
    try {
        use([](odbc::Connection& connection) { backOut(connection); });
    } catch (...) {
    }
}

} // namespace

std::vector<LockHolder> lockHolders(odbc::Connection& connection, const std::string& table) {
    // pg_locks and the login and program names of pg_stat_activity are open to every role;
    // a lock for reading only holds up no writer.
    const odbc::ResultSet rows = connection.query(
        "SELECT DISTINCT a.usename, a.application_name FROM pg_locks l "
        "JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.granted AND l.pid <> pg_backend_pid() AND l.locktype = 'relation' "
        "AND l.mode <> 'AccessShareLock' AND l.relation = to_regclass(?) ORDER BY 1, 2",
        {odbc::Value(quoteIdentifier(table))});
    std::vector<LockHolder> holders;
    for (std::size_t r = 0; r < rows.rowCount(); ++r)
        holders.push_back({rows.isNull(r, 0) ? std::string() : rows.at(r, 0).toString(),
                           rows.isNull(r, 1) ? std::string() : rows.at(r, 1).toString()});
    return holders;
}

std::string lockWaitMessage(const std::string& held, const std::vector<LockHolder>& holders) {
    std::string text = "Oczekiwanie na innego użytkownika, który używa " + held + ".";
    std::string names;
    for (const LockHolder& holder : holders) {
        if (holder.login.empty())
            continue;
        if (!names.empty())
            names += ", ";
        names += holder.login;
        if (!holder.application.empty())
            names += " (" + holder.application + ")";
    }
    if (!names.empty())
        text += "\nUżytkownik: " + names + ".";
    return text + "\nAnuluj przerywa oczekiwanie; nic nie zostanie zapisane.";
}

std::string lockWaitCancelled(const std::string& held) {
    return "Przerwano: inny użytkownik używa " + held + ". Nic nie zostało zapisane.";
}

LockOutcome takeLock(const ConnectionUse& use, const LockWait& wait, ProgressSink& sink) {
    bool plain = false;
    bool taken = false;
    std::vector<LockHolder> holders;
    odbc::RunningCanceller canceller;
    use([&](odbc::Connection& connection) {
        // Only a transaction keeps the lock; only PostgreSQL has lock_timeout.
        if (connection.autoCommit() || connection.dbmsName() != "PostgreSQL") {
            plain = true;
            return;
        }
        canceller = connection.runningCanceller();
        const std::string timeout =
            connection.query("SELECT current_setting('lock_timeout')").at(0, 0).toString();
        connection.execute(std::string("SAVEPOINT ") + kSavepoint);
        try {
            connection.execute("SET LOCAL lock_timeout = '" +
                               std::to_string(kLockFirstTry.count()) + "ms'");
            connection.execute(wait.statement);
            taken = true;
        } catch (const odbc::Error& error) {
            if (error.sqlstate() != kLockNotAvailable) {
                try {
                    backOut(connection);
                } catch (...) {
                }
                throw;
            }
            connection.execute(std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        }
        // The setting of the try is kept past the savepoint's release: the caller's own is
        // put back for the rest of its transaction.
        connection.query("SELECT set_config('lock_timeout', ?, true)", {odbc::Value(timeout)});
        if (taken) {
            connection.execute(std::string("RELEASE SAVEPOINT ") + kSavepoint);
            return;
        }
        holders = lockHolders(connection, wait.table);
    });
    if (plain) {
        use([&](odbc::Connection& connection) { connection.execute(wait.statement); });
        return LockOutcome::taken;
    }
    if (taken)
        return LockOutcome::taken;

    // Shown at once, counting nothing: the window says what it waits for until the lock comes.
    std::optional<ProgressScope> shown;
    shown.emplace(sink, wait.title, lockWaitMessage(wait.held, holders), -1, true);
    bool cancelled = !shown->relay(0, std::string());
    const auto run = [&] {
        use([&](odbc::Connection& connection) { connection.execute(wait.statement); });
    };
    std::exception_ptr failure;
    if (!cancelled) {
        std::optional<dispatch::Task<void>> waiting;
        try {
            waiting.emplace(dispatch::async(run));
        } catch (const std::system_error&) {
            // No thread to be had: the statement waits here, the window without its Cancel.
            try {
                run();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (waiting) {
            // The cancel goes again at every step until the statement has ended: one sent
            // before the statement reached the server finds nothing to cancel.
            while (!waiting->waitFor(kLockAskEvery)) {
                if (!cancelled && !shown->relay(0, std::string()))
                    cancelled = true;
                if (cancelled)
                    canceller.cancel();
            }
            try {
                waiting->get();
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    shown.reset();
    // A lock that came after the user cancelled is let go with the rest of the try.
    if (cancelled || failure) {
        backOutQuietly(use);
        if (cancelled)
            return LockOutcome::cancelled;
        std::rethrow_exception(failure);
    }
    use([](odbc::Connection& connection) {
        connection.execute(std::string("RELEASE SAVEPOINT ") + kSavepoint);
    });
    return LockOutcome::taken;
}

} // namespace tavelon::platform
