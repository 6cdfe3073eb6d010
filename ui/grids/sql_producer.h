#pragma once

// The SELECT of one grid view: a table definition and an ordered list of query columns turned
// into one statement with its filters, grouping, totals row and order; and its run on a worker
// thread (sql_producer_thread.h), reported by signals on the user-interface thread.

#include "platform/read_progress.h"
#include "ui/core/query.h"
#include "ui/core/signals.h"
#include "ui/core/sql_unifier.h"
#include "ui/grids/sql_unit_def.h"

#include <wx/event.h>
#include <wx/string.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::platform {
class SelectText;
}

namespace tavelon::ui {

class Database;
class SqlProducerThread;
class TableDefinition;
struct ViewStatement;

class SqlProducer : public wxEvtHandler {
public:
    // Column operations the grid offers; the producer itself never reads them.
    enum ProducerFuncs : unsigned {
        pfAddColumns = 1,
        pfDeleteColumns = 2,
    };

    SqlProducer();
    // Emits destroyed first. A run under way is cancelled on the server and its worker joined;
    // what it posted reaches no handler.
    ~SqlProducer() override;

    SqlProducer(const SqlProducer&) = delete;
    SqlProducer& operator=(const SqlProducer&) = delete;

    // Follows the definition (not owned, may be null): its updates append its columns, its
    // destruction leaves the producer without one. Appends the definition's columns at once.
    void setTableDef(TableDefinition* definition);
    TableDefinition* tableDef() const { return tableDef_; }
    // Appends a unit for every column of the definition that users may see, then emits
    // unitsChanged; without a definition removes every unit and emits nothing.
    void tableDefUpdate();
    // The definition is being destroyed: forget it, keep the units.
    void tableDefDestroy();

    // Appends a unit made from the column found by alias, then by name, shown as displayName.
    // Null, with the units unchanged, when the definition has no such column (a saved view
    // naming a column since dropped) or there is no definition.
    SqlUnitDef* addColFromTableDef(const wxString& name, const wxString& displayName);

    // In display order; callers change units and their order directly.
    std::vector<SqlUnitDef>& units() { return units_; }
    const std::vector<SqlUnitDef>& units() const { return units_; }
    // Replaces the units with copies of these; null changes nothing. No signal.
    void setUnits(const std::vector<SqlUnitDef>* units);
    // Whether some unit is shown: any unit with withMasked, else any unit not masked.
    bool hasActiveUnits(bool withMasked) const;

    bool totalsRowEnabled() const { return totalsRow_; }
    void setTotalsRowEnabled(bool enabled) { totalsRow_ = enabled; }
    unsigned getProducerFuncs() const { return producerFuncs_; }
    void setProducerFuncs(unsigned funcs) { producerFuncs_ = funcs; }

    // Every %key% in a unit's expression becomes the value (keys in text order, a value
    // inserted by an earlier key scanned for the later ones). There is no removal.
    void setSqlSubstitution(const wxString& key, const wxString& value);
    // A named condition added to WHERE; an empty condition removes it.
    void setFilter(const wxString& name, const wxString& condition);
    // The named condition; "" when none is set.
    wxString filter(const wxString& name) const;

    // The dialect the statement is written in; null (the default) means the global Database's,
    // or MS SQL Server's before any connection.
    void setSqlUnifier(const SqlUnifier* dialect);
    // The dialect in use now, as the statement would be written.
    SqlUnifier sqlDialect() const { return dialect(); }

    wxString generateSelectCommand() const;
    wxString generateSelectParams() const;
    // The conditions of the WHERE part (false) or the HAVING part (true), without the word.
    wxString generateWhereOrHavingParams(bool having) const;
    wxString generateWhereParams() const;
    wxString generateGroupByParams() const;
    wxString generateUnionStatement() const;
    wxString generateOrderByParams() const;
    // A filter mask as a LIKE pattern with "^" as the escape character.
    static wxString convertMask(const wxString& mask);

    // The run. update() emits beforeUpdate, then, unless updating is disabled, hands the
    // statement to the worker (internalUpdate). Only the newest statement handed over waits;
    // every request is followed by a run of its statement or of a newer one, and that run by
    // stateChanged and updated. Nothing runs without units or a table definition.
    void update();
    void internalUpdate();
    // Counted; enableUpdating runs nothing by itself.
    void disableUpdating() { ++disableUpdatingCount_; }
    void enableUpdating() { --disableUpdatingCount_; }
    // 0 idle, 1 a worker runs, 2 a worker runs and a further statement waits.
    unsigned state() const;
    // The statement of the current or last run.
    wxString queryString() const;
    // Whether resultQuery() is the whole result of the statement the units make now: read to
    // its end by the last run, no run under way, updating not disabled. update() would read
    // the same statement again.
    bool showsUnitsStatement() const;
    // The rows of the last run whose first rows came, held in memory: read without waiting for
    // the connection, and growing while the rest are read (readProgress). Not valid before a
    // run has given rows. A run that fails before its first rows keeps the rows before it and
    // logs one error when it ends; one that fails after them keeps what it read and says so
    // once.
    Query resultQuery() const;
    // Whether resultQuery() took the place of the same statement's first page, read alone
    // before it: the rows stand where the page's stood, but for the order of rows the sort
    // holds equal.
    bool resultContinuesPage() const { return continuesPage_; }
    // The rows of these keys (texts of the table's one key column) read again after an
    // operation changed them, with the rows others changed since the last read by the change
    // stamp, in one statement of at most a screenful more rows than keys: a shown row is
    // replaced in place, dropped when it no longer passes the filter or is gone, and a new one
    // put where the sort places it; rowsRefreshed follows. update() where that cannot be: no
    // keys, rows not shown whole or a read under way, updating disabled, units changed since,
    // a grouped view or one with totals, no single key column carried by a unit, no change
    // stamp or a server other than PostgreSQL, a read that fails, or more rows changed than it
    // may read. True when done in place.
    bool refreshRows(const std::vector<wxString>& keys);
    // The refresh button: the rows changed or deleted since the last read (refreshRows without
    // keys), at most a fiftieth of the rows shown (a screenful at least) in one statement;
    // update() where the rows shown are not the whole result of the units' statement as it is
    // now (a view, filter or sort changed, a read stopped or under way), or more changed. True
    // when done in place.
    bool refreshChanged();
    // The columns that stamp a row's last change with the server's date and its time of day,
    // for tables that have them; without them refreshRows reads the whole view again. Rows
    // stamped shortly before the last read began (a writer stamps a row before it commits)
    // are read again too. The keys deleted since are read from deletedKeys, a table of the key
    // column's name stamped by the same columns; "" for none, when the rows are counted instead.
    void setChangeStamp(const wxString& dateColumn, const wxString& timeColumn,
                        const wxString& deletedKeys = {});
    // After refreshRows done in place: the row of the first key, or -1 when it is not shown.
    int refreshedKeyRow() const { return refreshedKeyRow_; }

    // How far the read of resultQuery() has come.
    const platform::ReadProgress& readProgress() const { return progress_; }
    // Stops the read under way after the chunk being read, keeping the rows read; the run ends
    // as usual, its progress Cancelled. A statement still running on the server is cancelled.
    void cancelRead();

    // For tests: called on the worker thread when it has found no statement pending, just
    // before it reports its end; and a worker thread that cannot be made.
    // chunkRead: called on the worker thread after each chunk is handed over, with the rows
    // read so far.
    struct WorkerSeams {
        std::function<void()> nothingPending;
        bool refuseThread = false;
        std::function<void(std::size_t)> chunkRead;
        // rowsReadAgain: called by refreshRows with the rows its statement read.
        std::function<void(std::size_t)> rowsReadAgain;
    };
    void setWorkerSeams(WorkerSeams seams) { seams_ = std::move(seams); }

    // Emitted by update() first, also while updating is disabled.
    signal beforeUpdate;
    // Emitted after stateChanged when a run sequence has ended; the result is ready.
    signal updated;
    // Emitted when the first rows of a run replace resultQuery(), before rowsRead.
    signal resultChanged;
    // Emitted when readProgress() changes: rows came, or the read ended.
    signal rowsRead;
    // Emitted when refreshRows brought rows of resultQuery() up to date in place.
    signal rowsRefreshed;
    // Emitted when a statement is handed over and none waited, when a run starts and when the
    // worker has ended.
    signal stateChanged;
    // Emitted after tableDefUpdate has appended the definition's columns.
    signal unitsChanged;
    // Emitted by the destructor, before anything is freed.
    signal destroyed;

private:
    friend class SqlProducerThread;

    // Makes and starts a worker for the statement; false, with an error logged and no worker,
    // when its thread cannot be made.
    bool startWorker(const ViewStatement& statement);
    // The worker's reports, posted to the user-interface thread: a run began; the worker ended,
    // having run every statement handed over (completed) or asked to stop.
    void workerStarted();
    void workerEnded(bool completed);
    // The worker ended with an exception out of its loop: the run is over, its rows shown
    // stay, and the user is told once; a statement handed over meanwhile still runs.
    void workerFailed(const std::exception_ptr& error);
    // The rows of the worker's run-th statement: its first (page: its first page alone, read
    // before it), and the count read so far.
    void firstRows(const Query& result, unsigned run, bool page);
    void moreRows(std::size_t rows, unsigned run);
    // Whether the rows of that statement are the ones to show.
    bool showsRun(unsigned run) const;
    // Asks the worker to stop, cancels its statement and joins it.
    void stopWorker();

    // refreshRows without the fallback: false when it could not be done.
    // limit: the most rows changed it reads; 0 for a screenful more than the keys.
    bool refreshRowsInPlace(const std::vector<wxString>& keys, std::size_t limit = 0);
    // Connects this producer's two handlers to the definition's signals, or removes them.
    void setTableDefSignals(bool connected);
    SqlUnifier dialect() const;
    platform::SelectText statement() const;
    // The expression with the substitutions made.
    wxString substituted(const wxString& expression) const;
    void addConditions(const SqlUnitDef& unit, const wxString& expression,
                       const SqlUnifier& dialect, std::vector<std::string>& conditions) const;
    std::optional<std::string> totalsType(const SqlUnitDef& unit, const SqlUnifier& dialect) const;

    TableDefinition* tableDef_ = nullptr;
    std::vector<SqlUnitDef> units_;
    std::map<wxString, wxString> sqlSubstitutions_;
    std::map<wxString, wxString> filters_;
    bool totalsRow_ = false;
    unsigned producerFuncs_ = pfAddColumns | pfDeleteColumns;
    std::optional<SqlUnifier> dialect_;

    int disableUpdatingCount_ = 0;
    std::unique_ptr<SqlProducerThread> worker_;
    // Written by the worker under its lock while it exists.
    wxString currentSql_;
    Query result_;
    // The statement whose rows result_ holds.
    wxString resultSql_;
    // The run whose first page is shown; 0 for none.
    unsigned pageRun_ = 0;
    bool continuesPage_ = false;
    platform::ReadProgress progress_;
    WorkerSeams seams_;
    // The change stamp's columns; empty without one.
    std::string stampDate_;
    std::string deletedKeys_;
    std::string stampTime_;
    // When the newest statement was handed over, and when the one whose rows are shown was.
    std::chrono::steady_clock::time_point postedAt_;
    std::optional<std::chrono::steady_clock::time_point> readAt_;
    // The server's moment from which a change not in the rows shown may be stamped, for the
    // next refresh, and the one last measured (platform::writersHorizonExpression); "" unknown.
    std::string horizon_;
    std::string measured_;
    int refreshedKeyRow_ = -1;
};

} // namespace tavelon::ui
