#pragma once

// The main program's connection to the ODBC data source: the first one made is the global
// connection; its queries log every statement and never raise.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "platform/lock_wait.h"
#include "platform/progress.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::kestrel {

// What a failure raised by the database layer (ESQLerror, odbc::Error) says of the session with
// the server; None for any other exception.
odbc::SessionFailure sessionFailureOf(const std::exception& failure);

// The user's message for a failure of that kind when the server was the reason (see
// IDatabase::serverAwayMessage), the failure's text below it; "" when the session lives.
std::string serverAwayText(odbc::SessionFailure session, const std::string& failure,
                           const std::string& dataSource, const std::string& notSaved = {});

class IDatabase : public TmDataBase {
public:
    explicit IDatabase(TComponent* owner = nullptr);
    ~IDatabase() override;

    // The first IDatabase made, until that one is destroyed; null before and after.
    static IDatabase* global();

    // The dialect of the last connect; null before the first.
    ISqlUnifier* sqlUnifier() const { return sqlUnifier_.get(); }

    // Chooses the dialect and the connection settings from the data source, then connects.
    // Raises ESQLerror when the connection fails.
    void connect();

    // Opens a result set, in the query handed in when there is one. Returns the open query,
    // or null when the statement failed: the query, also one handed in, is then destroyed,
    // and failure, when given, receives the driver's message.
    std::unique_ptr<TmQuery> openQuery(const std::string& sql,
                                       std::unique_ptr<TmQuery> query = nullptr,
                                       std::string* failure = nullptr);
    // The same for a result known to be a row or a few (a row by its key), or a table the
    // program holds whole anyway: the driver reads it whole as the statement runs, in one round
    // trip, where a cursor on the server would take a second one to close.
    std::unique_ptr<TmQuery> openRowQuery(const std::string& sql,
                                          std::unique_ptr<TmQuery> query = nullptr,
                                          std::string* failure = nullptr);

    // Runs a statement that returns no rows. True when it ran, also with a server notice or
    // without touching any row. rowsAffected, when given, receives the rows it touched (0 for
    // none, -1 when it failed or the driver does not tell).
    bool execQuery(const std::string& sql, std::int64_t* rowsAffected = nullptr);

    // Runs a statement that takes a lock another user may hold, in the open transaction: a
    // wait is shown on sink at once, with the holders' names and a Cancel that ends it on the
    // server (platform/lock_wait.h). failed: the statement failed, its reason kept as the last
    // failure; cancelled: nothing of it stays, and the caller rolls back.
    enum class LockResult { taken, cancelled, failed };
    LockResult takeLock(const platform::LockWait& wait, platform::ProgressSink& sink);

    // The driver's message when the last statement run by openQuery or execQuery failed; ""
    // when it succeeded. Lets a caller several steps up say why a write was refused.
    const std::string& lastFailure() const { return lastFailure_; }
    // Whether the last statement failed because the server ended the session or could not be
    // reached to make a new one.
    bool serverAway() const;
    // The user's message for such a failure: the server could not be reached, or the connection
    // was lost and notSaved was not saved; the driver's text below it. The next statement
    // connects again.
    std::string serverAwayMessage(const std::string& notSaved = {}) const;
    // Keeps the failure of work run on the connection itself (a cursor read through
    // connection()) as the last statement's, so that serverAway and serverAwayMessage tell of it.
    void noteFailure(const std::exception& failure);

    // The server's current date and time of day; not valid when the server cannot tell.
    TDateTime serverDate();
    TDateTime serverTime();
    // Both at once, in one statement: a date and a time asked apart may fall either side of
    // midnight.
    TDateTime serverNow();

    // The rows a SELECT would return, or -1 when it cannot be counted this way.
    int countQueryRows(const std::string& sql);

    // The columns of exactly this table as the catalogue lists them; none for a table it does
    // not list. A read of the catalogue, run again on a new connection when the old one is gone.
    std::vector<odbc::ColumnInfo> tableColumns(const std::string& table);

    // While one is alive, the tables' columns asked for come from one question of the
    // catalogue for every table, where each table costs a round trip of its own otherwise:
    // for the making of several table definitions in a row. Not nested; the window thread's.
    class ColumnsAtOnce {
    public:
        explicit ColumnsAtOnce(IDatabase& database);
        ~ColumnsAtOnce();
        ColumnsAtOnce(const ColumnsAtOnce&) = delete;
        ColumnsAtOnce& operator=(const ColumnsAtOnce&) = delete;

    private:
        IDatabase& database_;
    };

    // A view's own read-only connection, kept when its view closes for the next view to take
    // up: a window opened again (an asset's history) reads at once rather than connecting anew,
    // which across a network costs a handshake, TLS and a password exchange.
    struct SpareConnection {
        std::unique_ptr<TmSession> session;
        std::unique_ptr<IDatabase> database;
    };
    // Kept when it is connected, outside a transaction, of this data source, and fewer than
    // a few are kept already; closed otherwise. Any thread.
    void keepSpareConnection(SpareConnection spare);
    // A kept connection still connected, or none. Any thread.
    std::optional<SpareConnection> takeSpareConnection();

private:
    std::unique_ptr<TmQuery> open(const std::string& sql, std::unique_ptr<TmQuery> query,
                                  std::string* failure, bool small);
    TDateTime serverValue(const std::string& expression, const char* what);

    std::unique_ptr<ISqlUnifier> sqlUnifier_;
    std::unique_ptr<TmQuery> execQuery_;
    std::string lastFailure_;
    odbc::SessionFailure lastSession_ = odbc::SessionFailure::None;
    std::mutex sparesLock_;
    std::vector<SpareConnection> spares_;
    bool columnsAtOnce_ = false;
    std::optional<std::map<std::string, std::vector<odbc::ColumnInfo>>> everyTableColumns_;
};

} // namespace tavelon::kestrel
