#pragma once

// The SQL producer of a grid view: its units (the output columns, each with its expression,
// sort order and filter) over one described table, the SELECT they make, in the dialect of the
// program's connection, and the update cycle that opens that SELECT off the user-interface
// thread and hands the result to the view's data source.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "Kestrel/KestrelBase/uidispatcher.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"
#include "platform/read_progress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::kestrel {

class IDatabase;
class ISqlProducerThread;
class SelectStatement;

using TReadProgress = platform::ReadProgress;
using platform::readProgressText;

enum TProducerFunc : std::uint8_t {
    pfAdding = 1,
    pfDeleting = 2,
};
// A set of TProducerFunc flags.
using TProducerFuncs = std::uint8_t;

// Every operation runs on the user-interface thread; only the opening of the statement runs on
// a thread of the producer's own (ISqlProducerThread).
class ISqlProducer : public TComponent {
public:
    explicit ISqlProducer(TComponent* owner = nullptr);
    // Emits OnDestroy; a statement being opened is cancelled and its thread joined; nothing
    // of a run reaches the producer afterwards. The private connection closes; the data source
    // and the result attached to it stay.
    ~ISqlProducer() override;

    // The described table; not owned. Setting it follows the definition's updates and its
    // destruction, and adds its columns as units at once; none empties the units.
    ITableDefinition* TableDef() const { return tableDef_; }
    void setTableDef(ITableDefinition* definition);

    TtASCollection<TSqlUnitDef>& Units() { return *units_; }
    const TtASCollection<TSqlUnitDef>& Units() const { return *units_; }
    // Refills the units with a copy of each unit of the collection (TSqlUnitDef::Assign).
    void setUnits(const TtASCollection<TSqlUnitDef>& units);

    // The column functions the grid offers; statement building does not read them.
    TProducerFuncs ProducerFuncs = pfAdding | pfDeleting;
    // A condition added, unchanged, to every WHERE part (never to HAVING).
    std::string AdditionalFilter;

    bool totalsRowEnabled() const { return totalsRowEnabled_; }
    void setTotalsRowEnabled(bool on) { totalsRowEnabled_ = on; }

    // One setting for every producer of the process: off compares texts in capitals.
    static void setCaseSensitiveFilters(bool on);
    static bool caseSensitiveFilters();

    // Appends a unit for every column of the definition not hidden from the user, then
    // emits AfterTableDefUpdate; without a definition empties the units and emits nothing.
    void tableDefUpdate();
    // The definition goes: the producer lets go of it.
    void tableDefDestroy();

    // The statement and its pieces, in the dialect of the global connection (MS SQL Server
    // when there is none).
    std::string generateSelectCommand() const;
    std::string generateSelectParams() const;
    // The WHERE conditions alone, for statements of others over the same filter.
    std::string generateWhereParams() const;
    std::string generateWhereOrHavingParams(bool having) const;
    std::string generateGroupByParams() const;
    std::string generateOrderByParams() const;
    std::string generateUnionStatement() const;
    static std::string convertMask(const std::string& value);

    // A unit copied from the definition's column found by alias, then by name, named
    // unitName. Null, and logged, when there is no definition or no such column (a saved
    // view may name a column the table no longer has).
    TSqlUnitDef* addColFromTableDef(const std::string& columnName, const std::string& unitName);

    // Whether any unit is shown; masked units count only when asked.
    bool hasActiveUnits(bool includeMasked) const;

    // --- The update cycle ---

    // Where the result goes; not owned. Results attached to it become its components.
    TDataSource* DataSource() const { return dataSource_; }
    void setDataSource(TDataSource* source) { dataSource_ = source; }
    // How steps come back to the user-interface thread; not owned, and it must outlive the
    // producer. Set before the first update.
    IUiDispatcher* dispatcher() const { return dispatcher_; }
    void setDispatcher(IUiDispatcher* dispatcher) { dispatcher_ = dispatcher; }

    // Emits BeforeUpdate; unless updates are held back, posts the statement of the units as
    // they are now.
    void Update();
    // Update, the new rows standing on the row with these primary-key texts (a row just added)
    // instead of the one the user was on.
    void UpdateStandingOn(const TStringList& ident);
    // The rows of these keys read again after an operation changed them (a table of one key
    // column), with the rows others changed since the last read by the change stamp below, in
    // one statement of at most a screenful more rows than keys: a shown row is replaced in
    // place, dropped when it no longer passes the filter, and a new one put where the sort
    // places it; standOnFirst makes the first key's row the current one. Update
    // (UpdateStandingOn with standOnFirst) where that cannot be: no result shown, a run under
    // way or updates held back, a grouped view or one with totals, no key column among the
    // fields, no change stamp or a dialect without one here, a read that fails, or more rows
    // changed than it may read.
    void refreshRows(const TStringList& keys, bool standOnFirst = false);
    // The refresh button: the rows changed or deleted since the last read (refreshRows without
    // keys), at most a fiftieth of the rows shown (a screenful at least) in one statement.
    // Update where the rows shown are not the whole result of the units' statement as it is
    // now (a view, filter or sort changed, a read stopped or under way), or more changed. True
    // when done in place.
    bool refreshChanged();
    // The row under the cursor that the last refresh took out because another user deleted it:
    // each field's name and its text as the grid showed it; empty when none.
    using RowTexts = std::vector<std::pair<std::string, std::string>>;
    const RowTexts& goneCurrentRow() const { return goneCurrentRow_; }
    // The columns that stamp a row's last change with the server's date and its time of day;
    // rows stamped shortly before the last read began (a writer stamps a row before it commits)
    // are read again too. The keys deleted since are read from deletedKeys, a table of the key
    // column's name stamped by the same columns; "" for none, when the rows are counted instead.
    void setChangeStamp(std::string dateColumn, std::string timeColumn,
                        std::string deletedKeys = {});
    // Holds updates back until as many enableUpdating calls; the last one posts the statement
    // whether or not Update was called in between. Enabling more often than disabling is a
    // programming error and ends the program.
    void disableUpdating();
    void enableUpdating();
    // 0 no run; 1 a statement is being opened or its result attached, nothing newer waits;
    // 2 a statement waits to be taken.
    int state() const;
    // step runs on the user-interface thread once no statement runs or waits: at once when none
    // does, else after the run that ends the last of them (whether it completed or failed).
    void whenIdle(std::function<void()> step);
    // The statement of the current (or last) pass.
    const std::string& CurrentSql() const { return currentSql_; }
    // Whether the rows shown are the whole result of the statement the units make now: read
    // to their end by the last pass, nothing running or waiting, updates not held back. An
    // Update would read the same statement again.
    bool showsUnitsStatement() const;

    // The shown result's read.
    const TReadProgress& readProgress() const { return progress_; }
    // Stops the read under way: the rows read so far stay shown, and the run ends as
    // cancelled. Nothing when no rows are being read.
    void cancelRead();
    // For tests: called on the reading thread after each chunk of rows is handed over, with the
    // rows read so far.
    void setChunkSeam(std::function<void(std::size_t)> seam) { chunkSeam_ = std::move(seam); }
    // For tests: called on the thread that frees a result no longer shown, once its rows are
    // freed, with their count.
    void setReleaseSeam(std::function<void(std::size_t)> seam) { releaseSeam_ = std::move(seam); }

    signal BeforeUpdate;
    signal OnChangeState;
    // Emitted by the run (the sender is the ISqlProducerThread) around attaching a result.
    signal BeforeConnectDataSource;
    signal AfterConnectDataSource;
    signal AfterTableDefUpdate;
    signal OnDestroy;
    // More rows of the shown result were read and appended, or its read ended (readProgress).
    signal OnRowsRead;
    // Rows of the shown result were replaced, removed or put among them (refreshRows).
    signal OnRowsRefreshed;
    // A refresh took out the row under the cursor, gone from the table (goneCurrentRow).
    signal OnCurrentRowGone;

private:
    friend class ISqlProducerThread;

    template <class F>
    std::string withStatement(F piece) const;

    void internalUpdate();
    // refreshRows without the fallback: false when it could not be done.
    // limit: the most rows changed it reads; 0 for a screenful more than the keys.
    bool refreshRowsInPlace(const TStringList& keys, bool standOnFirst, std::size_t limit = 0);
    // A result of the newest statement posted was attached: changes from then on are new.
    void rowsAttached();
    void queryThreadStarted();
    void queryThreadFinished();
    // The producer's own connection, made when there is none or the last one was lost; null
    // when it cannot be made (failure then says why).
    IDatabase* privateConnection(std::string& failure, odbc::SessionFailure& session);
    // Closes the private connection when the server has ended its session.
    void dropLostConnection();
    void closePrivateConnection();

    ITableDefinition* tableDef_ = nullptr;
    std::unique_ptr<TtASCollection<TSqlUnitDef>> units_;
    bool totalsRowEnabled_ = false;

    TDataSource* dataSource_ = nullptr;
    IUiDispatcher* dispatcher_ = nullptr;
    std::string currentSql_;
    // The statement whose rows were attached last.
    std::string attachedSql_;
    int disableUpdatingCount_ = 0;
    std::shared_ptr<ISqlProducerThread> worker_;
    std::vector<std::function<void()>> idleSteps_;
    TReadProgress progress_;
    std::function<void(std::size_t)> chunkSeam_;
    std::function<void(std::size_t)> releaseSeam_;
    // The private connection; the session goes after the database that uses it.
    std::unique_ptr<TmSession> session_;
    std::unique_ptr<IDatabase> database_;
    // The key the next result stands on, taken by the run that attaches it; empty for the row
    // the user was on.
    TStringList standOn_;
    std::string stampDate_;
    std::string deletedKeys_;
    std::string stampTime_;
    // When the newest statement was posted, and when the rows shown were read (on this
    // machine's steady clock): the stamps after it, less the slack, are changes not shown.
    std::chrono::steady_clock::time_point postedAt_;
    std::optional<std::chrono::steady_clock::time_point> readAt_;
    // The server's moment from which a change not in the rows shown may be stamped, for the
    // next refresh, and the one last measured (platform::writersHorizonExpression); "" unknown.
    std::string horizon_;
    std::string measured_;
    RowTexts goneCurrentRow_;
};

} // namespace tavelon::kestrel
