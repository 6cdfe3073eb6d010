#pragma once

// A statement that takes a lock another user's transaction may hold, run in the caller's
// transaction so that the user sees the wait and may end it. A first short try takes a lock
// that is free or let go at once, with no window; otherwise the progress window says at once
// whom the run waits for, the statement waits on a thread of its own while the window answers,
// and its Cancel cancels the statement on the server. Every try runs under a savepoint, so a
// try that gave up or was cancelled leaves the caller's transaction as it was.

#include "platform/odbc/connection.h"
#include "platform/progress.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tavelon::platform {

// How the wait reaches the caller's connection: runs the work with it, holding it for the
// work's length, on the thread that calls (the window's, then the wait's own). An odbc::Error
// of the work passes through.
using ConnectionWork = std::function<void(odbc::Connection&)>;
using ConnectionUse = std::function<void(const ConnectionWork&)>;

struct LockWait {
    // Takes the lock; its result is not read.
    std::string statement;
    // The table whose holders are named to the user, as stored (unquoted).
    std::string table;
    // The progress window's title: the run's or the operation's own.
    std::string title;
    // What is held, in the genitive: "tabeli środków", "tego środka".
    std::string held;
};

// Another session holding a lock on the table, as the server shows it to any login.
struct LockHolder {
    std::string login;
    std::string application;
};

enum class LockOutcome { taken, cancelled };

// How long the first try waits: a lock let go within it is no wait worth a window.
inline constexpr std::chrono::milliseconds kLockFirstTry{50};
// How often the window is asked for its Cancel while the statement waits.
inline constexpr std::chrono::milliseconds kLockAskEvery{20};

// Runs the statement in the caller's open transaction. taken: the lock is held until the
// transaction ends. cancelled: the user cancelled the wait (or the program was asked to end);
// the statement left nothing and the caller rolls back and says so (lockWaitCancelled). A
// failure of the statement other than the wait raises its odbc::Error. Outside a transaction or
// on a server other than PostgreSQL the statement just runs.
LockOutcome takeLock(const ConnectionUse& use, const LockWait& wait, ProgressSink& sink);

// The other sessions holding a lock on the table that a writer must wait for.
std::vector<LockHolder> lockHolders(odbc::Connection& connection, const std::string& table);

// The progress window's text while the statement waits.
std::string lockWaitMessage(const std::string& held, const std::vector<LockHolder>& holders);
// What the run or operation says once the user cancelled the wait.
std::string lockWaitCancelled(const std::string& held);

} // namespace tavelon::platform
