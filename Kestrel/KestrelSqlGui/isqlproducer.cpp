/*
 * Builds a SELECT from a collection of units, has a worker read it over a connection of its own,
 * and keeps the rows shown up to date. Update and enableUpdating lead to internalUpdate, which
 * posts the statement to the worker; the worker's signals come back to queryThreadFinished, which
 * lets it go and runs the steps that waited. refreshRows and refreshChanged first try to change
 * the shown rows in place and fall back to Update. The worker's presence is the state: in-place
 * changes are tried only when there is none. Updates can be held back by a nested counter.
 */
#include "isqlproducer.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "Kestrel/KestrelSqlGui/isqlproducerthread.h"
#include "Kestrel/KestrelSqlGui/selectstatement.h"
#include "platform/read_progress.h"
#include "platform/row_refresh.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>

#include <utility>
#include <vector>

namespace tavelon::kestrel {

namespace {

// Set once at start from the settings; read each time a statement is built.
std::atomic<bool> caseSensitive{false};

// The private connection runs view SELECTs only: whatever a unit's expression says, the
// server refuses to write through it.
const char* const kReadOnlySession = "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";

// The rows shown by the grid's query as the refresh changes them: the query keeps its current
// row on its record.
class ShownQuery final : public platform::ShownRows {
public:
    explicit ShownQuery(TmQuery& query)
        : query_(query) {}

    const odbc::ResultSet& rows() const override { return query_.resultRows(); }
    void replaceRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) override {
        query_.replaceRow(static_cast<int>(row), from, fromRow);
    }
    void insertRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) override {
        query_.insertRow(static_cast<int>(row), from, fromRow);
    }
    void removeRow(std::size_t row) override { query_.removeRow(static_cast<int>(row)); }
    void takeRows(odbc::ResultSet rows, const platform::RowPlaces& places) override {
        query_.takeRows(std::move(rows),
                        [&places](int row) { return places(static_cast<std::size_t>(row)); });
    }

private:
    TmQuery& query_;
};

} // namespace

ISqlProducer::ISqlProducer(TComponent* owner)
    : TComponent(owner)
    , units_(std::make_unique<TtASCollection<TSqlUnitDef>>(this)) {
    // The read time and statement are recorded when rows reach the data source, not when the
    // statement is posted; refreshes in place depend on both.
    AfterConnectDataSource.connect(this, &ISqlProducer::rowsAttached);
}

ISqlProducer::~ISqlProducer() {
    KESTREL_LOG("ISqlProducer::~ISqlProducer()");
    // Emitted first, while the units, the definition and the connection are still there for the
    // handlers.
    KESTREL_EMIT(OnDestroy);
    units_.reset();
    // A definition that outlives the producer must not call into it.
    if (tableDef_) {
        tableDef_->OnUpdate.disconnect(this, &ISqlProducer::tableDefUpdate);
        tableDef_->OnDestroy.disconnect(this, &ISqlProducer::tableDefDestroy);
    }
    // A worker still running keeps its connection busy: only a quiet one is kept for the next
    // view.
    const bool quiet = !worker_;
    if (worker_) {
        worker_->detach();
        worker_.reset();
    }
    // Both pointers are moved out together, which leaves the members null, so the close below then
    // has nothing to destroy.
    if (IDatabase* global = IDatabase::global(); quiet && global && database_)
        global->keepSpareConnection({std::move(session_), std::move(database_)});
    closePrivateConnection();
    KESTREL_LOG("ISqlProducer::~ISqlProducer() end");
}

// Leaves the old definition's signals before taking the new one, so that a definition no longer
// used cannot change the units. Null is accepted: it empties the units through tableDefUpdate.
void ISqlProducer::setTableDef(ITableDefinition* definition) {
    if (tableDef_) {
        tableDef_->OnUpdate.disconnect(this, &ISqlProducer::tableDefUpdate);
        tableDef_->OnDestroy.disconnect(this, &ISqlProducer::tableDefDestroy);
    }
    tableDef_ = definition;
    if (tableDef_) {
        tableDef_->OnUpdate.connect(this, &ISqlProducer::tableDefUpdate);
        tableDef_->OnDestroy.connect(this, &ISqlProducer::tableDefDestroy);
    }
    tableDefUpdate();
}

void ISqlProducer::setUnits(const TtASCollection<TSqlUnitDef>& units) {
    // A caller may hand back the producer's own collection; assigning it to itself is skipped.
    if (&units != units_.get())
        units_->Assign(units);
}

void ISqlProducer::setCaseSensitiveFilters(bool on) {
    caseSensitive = on;
}

bool ISqlProducer::caseSensitiveFilters() {
    return caseSensitive;
}

void ISqlProducer::tableDefUpdate() {
    // Without a definition the units are emptied and AfterTableDefUpdate is not emitted.
    if (!tableDef_) {
        units_->Clear();
        return;
    }
    const TtASCollection<TASTableColumnDef>& columns = tableDef_->columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TASTableColumnDef& column = *columns.Items(i);
        if (!column.hiddenForUser())
            units_->Add()->Assign(column);
    }
    KESTREL_EMIT(AfterTableDefUpdate);
}

// Disconnects from the dying definition and forgets it, so the destructor does not reach for it
// later. The units taken from it go too.
void ISqlProducer::tableDefDestroy() {
    setTableDef(nullptr);
}

// Builds a new statement from the current units and settings for each call and lets piece take one
// text from it. The statement may refer to the local fallback dialect, so only the finished string
// leaves this function.
template <class F>
std::string ISqlProducer::withStatement(F piece) const {
    const IDatabase* database = IDatabase::global();
    const ISqlUnifier* connected = database ? database->sqlUnifier() : nullptr;
    // Before any connection: a server not recognised is taken as MS SQL Server.
    const ISqlUnifier unrecognised("");
    SelectStatement statement(*units_, tableDef_ ? tableDef_->tableName() : std::string(),
                              connected ? *connected : unrecognised);
    statement.totalsRow = totalsRowEnabled_;
    statement.additionalFilter = AdditionalFilter;
    statement.caseSensitive = caseSensitiveFilters();
    statement.dateFormat = sqlDateFormat();
    return piece(statement);
}

std::string ISqlProducer::generateSelectCommand() const {
    return withStatement([](const SelectStatement& s) { return s.command(); });
}

std::string ISqlProducer::generateSelectParams() const {
    return withStatement([](const SelectStatement& s) { return s.selectList(); });
}

std::string ISqlProducer::generateWhereParams() const {
    return generateWhereOrHavingParams(false);
}

std::string ISqlProducer::generateWhereOrHavingParams(bool having) const {
    return withStatement([having](const SelectStatement& s) { return s.whereOrHaving(having); });
}

std::string ISqlProducer::generateGroupByParams() const {
    return withStatement([](const SelectStatement& s) { return s.groupBy(); });
}

std::string ISqlProducer::generateOrderByParams() const {
    return withStatement([](const SelectStatement& s) { return s.orderBy(); });
}

std::string ISqlProducer::generateUnionStatement() const {
    return withStatement([](const SelectStatement& s) { return s.totals(); });
}

std::string ISqlProducer::convertMask(const std::string& value) {
    return tavelon::kestrel::convertMask(value);
}

// Appends a unit copied from the named column and gives it unitName as its display name. Returns
// null, with a log entry, when there is no definition or no such column; units_ is then unchanged.
TSqlUnitDef* ISqlProducer::addColFromTableDef(const std::string& columnName,
                                              const std::string& unitName) {
    if (!tableDef_) {
        KESTREL_LOG("No table definition: no unit for column " + columnName);
        return nullptr;
    }
    TASTableColumnDef* column = findByAlias(tableDef_->columns(), columnName);
    if (!column) {
        KESTREL_LOG("Column " + columnName + " not found in table " + tableDef_->tableName() +
                    ": no unit added");
        return nullptr;
    }
    TSqlUnitDef* unit = units_->Add();
    unit->Assign(*column);
    // The alias stays the column's.
    unit->setDisplayName(unitName);
    return unit;
}

// An empty collection gives false either way; units that are masked count only when includeMasked
// is set.
bool ISqlProducer::hasActiveUnits(bool includeMasked) const {
    for (int i = 0; i < units_->Count(); ++i)
        if (includeMasked || !units_->Items(i)->Masked)
            return true;
    return false;
}

void ISqlProducer::Update() {
    KESTREL_LOG("ISqlProducer::Update()");
    // Emitted even while updating is disabled, when no statement is posted. The update made by
    // enableUpdating does not emit it.
    KESTREL_EMIT(BeforeUpdate);
    if (disableUpdatingCount_ <= 0)
        internalUpdate();
}

void ISqlProducer::UpdateStandingOn(const TStringList& ident) {
    // Stored before Update, so the row to stand on is known by the time the statement is posted.
    standOn_ = ident;
    Update();
}

// Without both the date and the time column refreshRowsInPlace gives up at once. An empty
// deletedKeys only leaves out the deletions.
void ISqlProducer::setChangeStamp(std::string dateColumn, std::string timeColumn,
                                  std::string deletedKeys) {
    stampDate_ = std::move(dateColumn);
    stampTime_ = std::move(timeColumn);
    deletedKeys_ = std::move(deletedKeys);
}

void ISqlProducer::rowsAttached() {
    // The time of posting, not of arrival: a change made while the read was running then still
    // falls into the next refresh's window.
    readAt_ = postedAt_;
    attachedSql_ = currentSql_;
}

// True when the rows shown are completely read and come from the very statement the units would
// give now. A changed filter or sort not yet read therefore makes it false. The statement is built
// last, after the cheaper checks.
bool ISqlProducer::showsUnitsStatement() const {
    if (disableUpdatingCount_ > 0 || state() != 0 || !dataSource_ ||
        progress_.phase != TReadProgress::Complete || attachedSql_ != currentSql_)
        return false;
    const auto* shown = dynamic_cast<const TmQuery*>(dataSource_->DataSet());
    return shown && shown->Active() && shown->Owner() == dataSource_ &&
           generateSelectCommand() == currentSql_;
}

// Keys name rows to read again whether or not their stamp changed. When the rows cannot be changed
// in place the whole view is read, standing on the keys if asked to.
void ISqlProducer::refreshRows(const TStringList& keys, bool standOnFirst) {
    KESTREL_LOG("ISqlProducer::refreshRows()");
    if (refreshRowsInPlace(keys, standOnFirst))
        return;
    if (standOnFirst && keys.Count() > 0)
        UpdateStandingOn(keys);
    else
        Update();
}

// True means the rows shown are already up to date; false means a whole read was asked for through
// Update and its rows are still to come.
bool ISqlProducer::refreshChanged() {
    KESTREL_LOG("ISqlProducer::refreshChanged()");
    if (showsUnitsStatement()) {
        const auto* shown = dynamic_cast<const TmQuery*>(dataSource_->DataSet());
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge number. With 100000 rows the limit below is 2000, or kFirstReadRows if that is
        // more.
        const auto rows = static_cast<std::size_t>(std::max(0, shown->RecordCount()));
        // Past a fiftieth of the rows the changed ones cost about what a whole read does.
        if (refreshRowsInPlace({}, false, std::max(platform::kFirstReadRows, rows / 50)))
            return true;
    }
    Update();
    return false;
}

// Reads the rows changed since readAt_ on the calling thread and merges them into the query shown.
// False asks the caller for a whole read. Mostly nothing has been changed by then, but the row
// count check near the end returns false after the merge.
bool ISqlProducer::refreshRowsInPlace(const TStringList& keys, bool standOnFirst,
                                      std::size_t limit) {
    using Clock = std::chrono::steady_clock;
    // A worker uses the same private connection, so the state must be 0 before a statement is run
    // here.
    if (disableUpdatingCount_ > 0 || state() != 0 || !dataSource_ || !tableDef_ || !readAt_ ||
        stampDate_.empty() || stampTime_.empty())
        return false;
    auto* shown = dynamic_cast<TmQuery*>(dataSource_->DataSet());
    // Field i and unit i are taken for the same column further down, for the key's expression and
    // for sorting, so their counts must agree.
    if (!shown || !shown->Active() || shown->Owner() != dataSource_ ||
        shown->FieldCount() != units_->Count())
        return false;
    const TASTableColumnDef* keyColumn = nullptr;
    const TtASCollection<TASTableColumnDef>& columns = tableDef_->columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (!columns.Items(i)->PrimaryKey)
            continue;
        // A second primary key column ends the attempt: a row is found by a single key value here.
        if (keyColumn)
            return false;
        keyColumn = columns.Items(i);
    }
    const TField* keyField = keyColumn ? shown->FindField(keyColumn->DisplayName()) : nullptr;
    if (!keyField)
        return false;
    const TSqlUnitDef& keyUnit = *units_->Items(keyField->Index());

    std::vector<odbc::Value> params;
    std::vector<std::string> asked;
    const bool whole = keyColumn->type == ftInteger || keyColumn->type == ftSmallint ||
                       keyColumn->type == ftWord || keyColumn->type == ftAutoInc;
    for (int i = 0; i < keys.Count(); ++i) {
        const std::string& key = keys[i];
        asked.push_back(key);
        // Keys of whole-number columns are bound as numbers, others as text. The asked list keeps
        // the text in both cases.
        if (!whole) {
            params.emplace_back(key);
            continue;
        }
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
        // The whole text must be a number: "42" is bound as 42, while "42a" stops at the letter
        // and an empty key is an error, and both give up.
        if (error != std::errc() || end != key.data() + key.size())
            return false;
        params.emplace_back(number);
    }

    std::string failure;
    odbc::SessionFailure session = odbc::SessionFailure::None;
    IDatabase* database = privateConnection(failure, session);
    const ISqlUnifier* dialect = database ? database->sqlUnifier() : nullptr;
    // Other servers have no such condition here: the view is read whole again.
    if (!dialect || dialect->dialect() != ISqlUnifier::PostgreSql)
        return false;
    // A screenful more than the keys at most: more rows changed are read whole again.
    if (limit == 0)
        limit = asked.size() + platform::kFirstReadRows;
    // One row more than the limit is requested, so too many changes show without reading them all:
    // with a limit of 200, a 201st row makes the check after the read give up.
    const std::string sql = withStatement([&](const SelectStatement& s) {
        return s.refreshStatement(keyUnit.Sql, asked.size(), stampDate_, stampTime_, limit + 1,
                                  {deletedKeys_, keyColumn->DisplayName()});
    });
    if (sql.empty())
        return false;
    // Taken before the query is sent and stored in readAt_ only after the merge. Changes made
    // during the read are thus covered next time, and a failed refresh leaves the old starting
    // point.
    const Clock::time_point sent = Clock::now();
    const auto back = std::chrono::duration<double>(sent - *readAt_).count();
    const bool deletions = !deletedKeys_.empty();
    // Deleted keys older than the server keeps are not known: the view is read whole again.
    if (deletions && back > (platform::kDeletionsKeptDays - 1) * 86400.0)
        return false;
    // The steady clock has no calendar time, so the server gets an age instead. It is rounded up
    // before the slack is added: 12.3 seconds become 13 plus kStampSlack.
    const auto seconds = static_cast<std::int64_t>(std::ceil(back)) + platform::kStampSlack;
    // These go after the keys: parameters are bound by position, so the order must match the
    // statement's placeholders.
    for (const std::string& param : platform::refreshWindow(seconds, horizon_, deletions ? 2 : 1))
        params.emplace_back(param);

    odbc::ResultSet fresh;
    try {
        TmQuery query;
        query.setDataBase(database);
        query.setSQL(sql);
        query.setParams(std::move(params));
        query.setSmallResult(true);
        query.Open();
        // Taken out of the query, which ends with this block, because the merge below still needs
        // the rows.
        fresh = query.takeResult();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The changed rows could not be read: ") + e.what());
        // Only a broken connection is dropped; after a plain statement error it stays for the
        // whole read that follows.
        dropLostConnection();
        return false;
    }
    if (chunkSeam_)
        chunkSeam_(fresh.rowCount());
    if (fresh.rowCount() > limit)
        return false;

    const platform::ServerState server = platform::serverState(fresh, deletions);
    if (server.deleted.size() > limit)
        return false;
    // A key deleted and not read again leaves the rows shown.
    for (const std::string& key : server.deleted)
        asked.push_back(key);

    std::vector<platform::SortField> sort;
    // Sort fields are listed in the units' order, with the unit's index standing for the field's.
    for (int i = 0; i < units_->Count(); ++i)
        if (units_->Items(i)->SortType != sortNone)
            sort.push_back({i, units_->Items(i)->SortType == sortDescending});
    // The row under the cursor as the grid shows it, named should it be gone.
    const int current = shown->RecNo();
    RowTexts currentTexts;
    if (current >= 0)
        for (int f = 0; f < shown->FieldCount(); ++f)
            currentTexts.emplace_back(shown->Fields(f).FieldName(),
                                      shown->Fields(f).DisplayTextAt(current));
    platform::RowChanges changes;
    try {
        ShownQuery rows(*shown);
        changes = platform::applyFreshRows(rows, fresh, keyField->Index(), asked, sort);
    } catch (const std::invalid_argument& e) {
        // Other columns than the shown ones: nothing was changed yet.
        KESTREL_LOG(std::string("The changed rows do not fit the rows shown: ") + e.what());
        return false;
    }
    readAt_ = sent;
    // A transaction open while these rows were read may have ended before the server was asked
    // about it in the same statement: the earlier measure covers it.
    horizon_ = platform::earlierHorizon(server.horizon, measured_);
    measured_ = server.horizon;
    // The search needs goneRows in ascending order, with the row numbers from before the merge, as
    // current is.
    const bool currentGone =
        current >= 0 && std::binary_search(changes.goneRows.begin(), changes.goneRows.end(),
                                           static_cast<std::size_t>(current));
    // Set before OnCurrentRowGone is emitted, so handlers can name the lost row; emptied when the
    // row is still there.
    goneCurrentRow_ = currentGone ? std::move(currentTexts) : RowTexts();
    KESTREL_LOG("Rows refreshed: " + std::to_string(changes.replaced) + " replaced, " +
                std::to_string(changes.removed) + " removed, " + std::to_string(changes.inserted) +
                " added");
    if (standOnFirst && changes.firstKeyRow >= 0)
        shown->setRecNo(changes.firstKeyRow);
    // Fewer rows in the table than shown: another user removed some; the view is read again.
    if (server.rows >= 0 && server.rows != shown->RecordCount()) {
        KESTREL_LOG("The view holds " + std::to_string(server.rows) + " rows, " +
                    std::to_string(shown->RecordCount()) + " shown: it is read again");
        return false;
    }
    // Brought up to date before the signals, so their handlers see the new row count.
    progress_ = {TReadProgress::Complete, static_cast<std::size_t>(shown->RecordCount())};
    KESTREL_EMIT(OnRowsRead);
    KESTREL_EMIT(OnRowsRefreshed);
    if (currentGone)
        KESTREL_EMIT(OnCurrentRowGone);
    return true;
}

// Calls nest: each needs its own enableUpdating, and only the outermost pair's end updates.
void ISqlProducer::disableUpdating() {
    ++disableUpdatingCount_;
}

void ISqlProducer::enableUpdating() {
    if (!(disableUpdatingCount_ > 0))
        assertionFailed(__FILE__, __LINE__, "DisableUpdatingCount>0");
    // Posts one statement however many Update calls were held back, and also when there were none.
    if (--disableUpdatingCount_ == 0)
        internalUpdate();
}

// Posts the units' statement to the worker, making one if none is there. Does nothing without a
// data source or units; a dispatcher must be set by then.
void ISqlProducer::internalUpdate() {
    if (!dataSource_ || units_->Count() == 0)
        return;
    if (!dispatcher_)
        assertionFailed(__FILE__, __LINE__, "Dispatcher!=NULL");
    if (!worker_) {
        worker_ = std::make_shared<ISqlProducerThread>(*this, *dispatcher_);
        worker_->started.connect(this, &ISqlProducer::queryThreadStarted);
        worker_->terminated.connect(this, &ISqlProducer::queryThreadFinished);
        worker_->completed.connect(this, &ISqlProducer::queryThreadFinished);
    }
    // Read before the new statement is stored. If one was already waiting, the new one takes its
    // place and no change of state is signalled.
    const bool nothingWaited = worker_->FPendingSql.empty();
    postedAt_ = std::chrono::steady_clock::now();
    // Made now: later changes to the units need an update of their own.
    worker_->FPendingSql = generateSelectCommand();
    worker_->FPendingPageSql = withStatement(
        [](const SelectStatement& s) { return s.firstPage(platform::kFirstReadRows); });
    // The rows of a read under way will be replaced: their read stops at once.
    worker_->cancelRead();
    // Comes after both statements are stored, so the worker finds them when it goes on.
    worker_->resume();
    if (nothingWaited)
        KESTREL_EMIT(OnChangeState);
}

// 0 without a worker, 1 with a worker and no statement waiting, 2 while a statement waits to be
// taken up.
int ISqlProducer::state() const {
    if (!worker_)
        return 0;
    return worker_->FPendingSql.empty() ? 1 : 2;
}

// Runs the step at once, inside this call, when nothing is being read. Otherwise it is kept until
// queryThreadFinished finds the state back at 0.
void ISqlProducer::whenIdle(std::function<void()> step) {
    if (state() == 0) {
        step();
        return;
    }
    idleSteps_.push_back(std::move(step));
}

void ISqlProducer::cancelRead() {
    if (worker_)
        worker_->cancelRead();
}

void ISqlProducer::queryThreadStarted() {
    KESTREL_EMIT(OnChangeState);
}

void ISqlProducer::queryThreadFinished() {
    // The run object lives on until its step returns.
    worker_.reset();
    KESTREL_EMIT(OnChangeState);
    // A handler may have posted a newer statement: the steps wait for its run then.
    if (state() != 0 || idleSteps_.empty())
        return;
    // Taken first: a step may update the producer again, or end it.
    const std::vector<std::function<void()>> steps = std::exchange(idleSteps_, {});
    for (const auto& step : steps)
        step();
}

// Returns the open connection, else a kept one, else a new one set up like the program's main
// connection. Null means failure holds the reason; session is set only when connecting threw. The
// connection stays the producer's.
IDatabase* ISqlProducer::privateConnection(std::string& failure, odbc::SessionFailure& session) {
    if (database_ && database_->Connected())
        return database_.get();
    closePrivateConnection();
    IDatabase* global = IDatabase::global();
    if (!global) {
        failure = "Program nie jest połączony z bazą danych.";
        return nullptr;
    }
    // A connection an earlier view left, read-only already.
    if (auto spare = global->takeSpareConnection()) {
        KESTREL_LOG("The view takes up a kept connection");
        session_ = std::move(spare->session);
        database_ = std::move(spare->database);
        return database_.get();
    }
    session_ = std::make_unique<TmSession>();
    database_ = std::make_unique<IDatabase>();
    database_->setDataBaseName(global->DataBaseName());
    database_->Params() = global->Params();
    database_->setOdbcCursors(global->OdbcCursors());
    database_->setTransIsolation(global->TransIsolation());
    database_->setSession(session_.get());
    try {
        database_->connect();
        const ISqlUnifier* dialect = database_->sqlUnifier();
        // Read-only on every connection the view's session makes, also after a reconnect.
        if (dialect && dialect->dialect() == ISqlUnifier::PostgreSql)
            database_->addSessionSetting(kReadOnlySession);
    } catch (const std::exception& e) {
        failure = e.what();
        session = sessionFailureOf(e);
        // Both halves are discarded, so the next call starts afresh rather than from a half-made
        // connection.
        closePrivateConnection();
        return nullptr;
    }
    return database_.get();
}

// Called after a failed statement. A connection that is still up is kept, as the failure was then
// the statement's own.
void ISqlProducer::dropLostConnection() {
    if (database_ && !database_->Connected()) {
        KESTREL_LOG("The view's connection was lost: a new one is made for the next statement");
        closePrivateConnection();
    }
}

void ISqlProducer::closePrivateConnection() {
    // The database was given a plain pointer to the session, so it must be destroyed first.
    database_.reset();
    session_.reset();
}

} // namespace tavelon::kestrel
