// The program scripts/bench times. Each run does one benchmark once on the data source TAVELON
// and prints one line of "key=value" figures; the script runs it afresh for every measurement,
// so that peak memory is the run's own. Connecting is never timed.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tvariant.h"
#include "Kestrel/KestrelBase/uidispatcher.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "bench/bench_views.h"
#include "bench/main_window.h"
#include "bench/peak_rss.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/environment.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/value.h"
#include "platform/progress.h"
#include "platform/select_text.h"
#include "platform/sql_text.h"
#include "ui/core/database.h"
#include "ui/core/file_helpers.h"
#include "ui/windows/progress.h"
#include "ui/core/query.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/grids/db_grid.h"
#include "ui/grids/sql_producer.h"
#include "ui/labels/label.h"
#include "ui/settings/lookup_propagation.h"
#include "ui/stocktaking/collector_send.h"
#include "ui/stocktaking/file_device.h"
#include "ui/stocktaking/mobile_device.h"
#include "ui/stocktaking/receive_results.h"
#include "ui/transfer/export_import.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace odbc = tavelon::odbc;

constexpr const char* kDataSource = "TAVELON";
constexpr const char* kSelectAll = "SELECT * FROM bench_assets";
constexpr const char* kGridTable = "bench_assets";
constexpr const char* kUpdateRow =
    "UPDATE bench_assets SET tax_depr = ?, balance_depr = ? WHERE id = ?";
// The same UPDATE for a chunk of rows at once, through the batch writer; the keys also pick the
// chunk's rows through the primary key's index.
constexpr const char* kUpdateChunk =
    "UPDATE bench_assets AS t SET tax_depr = v.tax, balance_depr = v.balance "
    "FROM {rows} AS v(id, tax, balance) WHERE t.id = v.id AND t.id = ANY({0})";
constexpr const char* kUpdateEachRow =
    "UPDATE bench_assets SET tax_depr = {1}, balance_depr = {2} WHERE id = {0}";
constexpr const char* kUpdateSet = "UPDATE bench_assets SET tax_depr = round(current_value * 0.1, "
                                   "2), balance_depr = round(current_value * 0.2, 2)";

using tavelon::bench::Clock;
using tavelon::bench::Figures;
using tavelon::bench::peakRssBytes;
using tavelon::bench::secondsSince;

std::unique_ptr<odbc::Connection> connectLayer() {
    auto connection = std::make_unique<odbc::Connection>(odbc::Environment::create());
    connection->connect(kDataSource);
    return connection;
}

// The platform layer: the whole result into one ResultSet.
Figures fetchResultSet() {
    auto connection = connectLayer();
    const long long rssBefore = peakRssBytes();
    const auto start = Clock::now();
    const odbc::ResultSet result = connection->query(kSelectAll);
    const double seconds = secondsSince(start);
    const long long rssAfter = peakRssBytes();

    long long nonNull = 0;
    for (std::size_t r = 0; r < result.rowCount(); ++r)
        for (std::size_t c = 0; c < result.columnCount(); ++c)
            nonNull += result.isNull(r, c) ? 0 : 1;
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", static_cast<long long>(result.rowCount()));
    figures.add("cells_non_null", nonNull);
    figures.add("memory_bytes", static_cast<long long>(result.memoryBytes()));
    figures.add("rss_growth_bytes", rssAfter - rssBefore);
    return figures;
}

// The layer's cursor walked over every cell of the statement's rows, nothing kept.
Figures walkCursor(const std::string& sql) {
    auto connection = connectLayer();
    const auto start = Clock::now();
    odbc::Statement statement(*connection);
    statement.executeDirect(sql);
    odbc::Cursor cursor = statement.cursor(odbc::kLargeReadBlockRows);
    const std::size_t columns = cursor.columnCount();
    long long rows = 0;
    long long nonNull = 0;
    while (cursor.next()) {
        ++rows;
        for (std::size_t c = 0; c < columns; ++c)
            nonNull += cursor.cell(c).isNull() ? 0 : 1;
    }
    const double seconds = secondsSince(start);
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", rows);
    figures.add("cells_non_null", nonNull);
    return figures;
}

// Every cell converted as the result set reads it: what the driver's read costs before any of
// ours is added.
Figures fetchCursor() {
    return walkCursor(kSelectAll);
}

// The same rows with each row folded by the server into one text cell: the least the driver
// can be asked to convert for them, since its cost is mostly per cell.
Figures fetchOneCell() {
    return walkCursor(std::string("SELECT ROW(q.*)::text FROM (") + kSelectAll + ") AS q");
}

// The figures of a read done by one edition's query class.
Figures readFigures(double seconds, long long rows, long long nonNull, long long rssGrowth) {
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", rows);
    figures.add("cells_non_null", nonNull);
    figures.add("rss_growth_bytes", rssGrowth);
    return figures;
}

// The dialog library: a Query read row by row, every column of every row as a wxVariant.
Figures fetchLibrary() {
    tavelon::ui::Database database(kDataSource);
    if (!database.connect("", ""))
        throw std::runtime_error("the library did not connect: " +
                                 database.lastError().utf8_string());
    const long long rssBefore = peakRssBytes();
    const auto start = Clock::now();
    tavelon::ui::Query query = database.openQuery(kSelectAll);
    if (!query.isValid())
        throw std::runtime_error("the library's query failed: " +
                                 database.lastError().utf8_string());
    const unsigned columns = query.columnsCount();
    long long rows = 0;
    long long nonNull = 0;
    while (query.next()) {
        ++rows;
        for (unsigned c = 1; c <= columns; ++c) {
            const wxVariant value = query[c];
            nonNull += value.IsNull() ? 0 : 1;
        }
    }
    return readFigures(secondsSince(start), rows, nonNull, peakRssBytes() - rssBefore);
}

// The program's framework: a TmQuery walked from First to Eof, every field as a Variant.
Figures fetchProgram() {
    using namespace tavelon::kestrel;
    TmDataBase database;
    database.setDataBaseName(kDataSource);
    database.Open();
    TmQuery query;
    query.setDataBase(&database);
    query.setSQL(kSelectAll);

    const long long rssBefore = peakRssBytes();
    const auto start = Clock::now();
    query.Open();
    const int fields = query.FieldCount();
    long long rows = 0;
    long long nonNull = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        ++rows;
        for (int i = 0; i < fields; ++i) {
            const Variant value = query.Fields(i).AsVariant();
            nonNull += value.isNull() ? 0 : 1;
        }
    }
    return readFigures(secondsSince(start), rows, nonNull, peakRssBytes() - rssBefore);
}

// The run's second argument: the file export.text writes and import.text reads, the run number
// of stocktaking.receive and propagation, the file stocktaking.send writes, the labels printed by
// labels; "sorted" sorts the grid of grid.update and grid.statement by a text column.
std::string& runArgument() {
    static std::string argument;
    return argument;
}

// A grid view of every column of the table, as the program's record windows make one: the
// global connection, the table's definition and a producer with a unit per column.
class GridView {
public:
    GridView() {
        database_.setDataBaseName(kDataSource);
        database_.connect();
        view_ = std::make_unique<tavelon::bench::ProgramView>(kGridTable);
    }

    tavelon::kestrel::ISqlProducer& producer() { return view_->producer(); }
    tavelon::kestrel::TDataSource& source() { return view_->source(); }
    void update(double* firstRows = nullptr) { view_->update(firstRows); }

private:
    tavelon::kestrel::IDatabase database_;
    std::unique_ptr<tavelon::bench::ProgramView> view_;
};

// The grid sorted by a text column, as a click on its title sorts it.
void sortByName(GridView& view) {
    auto& units = view.producer().Units();
    for (int i = 0; i < units.Count(); ++i)
        if (units.Items(i)->NativeName == "name") {
            units.Items(i)->SortType = tavelon::kestrel::sortAscending;
            return;
        }
    throw std::runtime_error("no column name in the grid view");
}

// The statement the grid view runs, for the baseline to run the same; sorted by name with an
// argument "sorted".
void printGridStatement() {
    GridView view;
    if (runArgument() == "sorted")
        sortByName(view);
    std::cout << view.producer().generateSelectCommand() << '\n';
}

// The grid's producer: from Update to the rows attached to the data source the grid reads.
Figures gridUpdate() {
    using namespace tavelon::kestrel;
    GridView view;
    if (view.producer().Units().Count() == 0)
        throw std::runtime_error("no columns in the grid view");
    // The first pass makes the producer's own connection: not timed. Sorted, the rows are
    // read whole first, as a user sorts a grid already shown.
    const bool sorted = runArgument() == "sorted";
    view.producer().AdditionalFilter = sorted ? "" : "false";
    view.update();
    view.producer().AdditionalFilter.clear();
    if (sorted)
        sortByName(view);

    const long long rssBefore = peakRssBytes();
    const tavelon::bench::ProxyMeter counted;
    const auto start = Clock::now();
    double firstRows = 0;
    view.update(&firstRows);
    const double seconds = secondsSince(start);
    const long long rssAfter = peakRssBytes();

    TDataSet* rows = view.source().DataSet();
    if (!rows)
        throw std::runtime_error("no rows attached");
    long long nonNull = 0;
    for (rows->First(); !rows->Eof(); rows->Next())
        for (int i = 0; i < rows->FieldCount(); ++i)
            nonNull += rows->Fields(i).IsNull() ? 0 : 1;
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.addSeconds("first_rows_seconds", firstRows);
    figures.add("rows", rows->RecordCount());
    figures.add("cells_non_null", nonNull);
    figures.add("memory_bytes", static_cast<long long>(rows->memoryBytes()));
    figures.add("rss_growth_bytes", rssAfter - rssBefore);
    figures.addCounted(counted);
    return figures;
}

class LibraryGridView : public tavelon::bench::LibraryGridView {
public:
    LibraryGridView()
        : tavelon::bench::LibraryGridView(kDataSource, kGridTable) {}
};

// The library's statement, for the baseline to run the same.
void printLibraryGridStatement() {
    LibraryGridView view;
    std::cout << view.producer().generateSelectCommand().utf8_string() << '\n';
}

// What the grid's model does with a new result: find its columns, then format the cells of the
// rows on the first and the last screen.
long long formatScreens(const tavelon::ui::SqlProducer& producer, tavelon::ui::Query& result) {
    using namespace tavelon::ui;
    constexpr unsigned kScreenRows = 40;
    struct Column {
        unsigned number;
        FieldType type;
        bool isNumber;
        int precision;
    };
    std::vector<Column> columns;
    for (const wxString& key : gridColumnKeys(producer.units(), false)) {
        const SqlUnitDef* unit = unitOfKey(producer.units(), key);
        const unsigned number = result.columnNumberByName(key);
        if (number == static_cast<unsigned>(-1))
            throw std::runtime_error("the result has no column " + key.utf8_string());
        columns.push_back({number, result.columnTypeByNumber(number), unit->number(),
                           unit->numberRestrictions().precision()});
    }
    const auto rows = static_cast<unsigned>(result.fetchedRowCount());
    long long characters = 0;
    auto formatRow = [&](unsigned row) {
        if (!result.gotoRow(row))
            throw std::runtime_error("a row of the result cannot be read");
        for (const Column& c : columns)
            characters += static_cast<long long>(
                gridCellText(result[c.number], c.type, c.isNumber, c.precision).length());
    };
    for (unsigned row = 0; row < std::min(rows, kScreenRows); ++row)
        formatRow(row);
    for (unsigned row = rows > kScreenRows ? rows - kScreenRows : 0; row < rows; ++row)
        formatRow(row);
    return characters;
}

// The library's grid: from SqlProducer::update until the model holds every row and has formatted
// its first and last screens.
Figures gridLibrary() {
    LibraryGridView view;
    if (view.producer().units().empty())
        throw std::runtime_error("no columns in the library's grid view");
    // The first pass starts the toolkit's and the connection's lazy parts: not timed.
    view.producer().setFilter("bench", "1 = 0");
    view.update();
    view.producer().setFilter("bench", "");

    const long long rssBefore = peakRssBytes();
    const auto start = Clock::now();
    view.update();
    tavelon::ui::Query result = view.producer().resultQuery();
    if (!result.isValid())
        throw std::runtime_error("the library's grid query failed");
    const long long formatted = formatScreens(view.producer(), result);
    const double seconds = secondsSince(start);
    const long long rssAfter = peakRssBytes();
    if (formatted == 0)
        throw std::runtime_error("no cell was formatted");

    long long nonNull = 0;
    const unsigned columns = result.columnsCount();
    for (unsigned row = 0; result.gotoRow(row); ++row)
        for (unsigned c = 1; c <= columns; ++c)
            nonNull += result[c].IsNull() ? 0 : 1;
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.addSeconds("first_rows_seconds",
                       std::chrono::duration<double>(view.firstRowsAt() - start).count());
    figures.add("rows", static_cast<long long>(result.fetchedRowCount()));
    figures.add("cells_non_null", nonNull);
    figures.add("memory_bytes", static_cast<long long>(result.fetchedMemoryBytes()));
    figures.add("rss_growth_bytes", rssAfter - rssBefore);
    return figures;
}

// New amounts made from the id and a number drawn for the run, in cents: every run writes
// values the table did not hold, and the check can recompute them.
struct Amounts {
    std::int64_t salt = std::random_device{}() % 1000;
    std::int64_t tax(std::int64_t id) const { return (id * 37 + salt) % 1000000; }
    std::int64_t balance(std::int64_t id) const { return (id * 53 + salt) % 2000000 + 1; }
};

odbc::Decimal amount(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return {text};
}

std::vector<std::int64_t> loadIds(odbc::Connection& connection) {
    const odbc::ResultSet result = connection.query("SELECT id FROM bench_assets ORDER BY id");
    std::vector<std::int64_t> ids;
    ids.reserve(result.rowCount());
    for (std::size_t r = 0; r < result.rowCount(); ++r)
        ids.push_back(result.at(r, 0).integer());
    return ids;
}

// Fails the run unless every row holds the amounts made for its id.
void checkAmounts(odbc::Connection& connection, const std::vector<std::int64_t>& ids,
                  const Amounts& amounts) {
    std::int64_t tax = 0;
    std::int64_t balance = 0;
    for (const std::int64_t id : ids) {
        tax += amounts.tax(id);
        balance += amounts.balance(id);
    }
    const odbc::ResultSet sums =
        connection.query("SELECT (sum(tax_depr) * 100)::bigint, (sum(balance_depr) * 100)::bigint "
                         "FROM bench_assets");
    if (sums.at(0, 0).toString() != std::to_string(tax) ||
        sums.at(0, 1).toString() != std::to_string(balance))
        throw std::runtime_error("the updated amounts are not the ones sent");
}

// Every row's new amounts through the batch writer (one UPDATE per chunk of rows on
// PostgreSQL), in one transaction. The values are made inside the timed part: the program has
// to make them too.
Figures updateBatch() {
    auto connection = connectLayer();
    const std::vector<std::int64_t> ids = loadIds(*connection);
    const Amounts amounts;

    const auto start = Clock::now();
    std::vector<std::array<odbc::Value, 3>> rows;
    rows.reserve(ids.size());
    for (const std::int64_t id : ids)
        rows.push_back({odbc::Value(id), amount(amounts.tax(id)), amount(amounts.balance(id))});
    const double paramsSeconds = secondsSince(start);
    odbc::Transaction transaction(*connection);
    odbc::BatchWriter writer(*connection, {"integer", "numeric", "numeric"},
                             {{kUpdateChunk, kUpdateEachRow, true}});
    for (const auto& row : rows)
        writer.add(row);
    const std::size_t ran = writer.finish();
    transaction.commit();
    const double seconds = secondsSince(start);

    checkAmounts(*connection, ids, amounts);
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.addSeconds("params_seconds", paramsSeconds);
    figures.add("rows", static_cast<long long>(ran));
    return figures;
}

// The same prepared UPDATE, one execution per row, in one transaction.
Figures updatePerRow() {
    auto connection = connectLayer();
    const std::vector<std::int64_t> ids = loadIds(*connection);
    const Amounts amounts;
    odbc::Statement statement(*connection);

    const auto start = Clock::now();
    odbc::Transaction transaction(*connection);
    statement.prepare(kUpdateRow);
    long long affected = 0;
    for (const std::int64_t id : ids)
        affected += statement.execute({amount(amounts.tax(id)), amount(amounts.balance(id)), id});
    transaction.commit();
    const double seconds = secondsSince(start);

    checkAmounts(*connection, ids, amounts);
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", affected);
    return figures;
}

// The baseline: the server computes the amounts itself in one set-based UPDATE.
Figures updateSet() {
    auto connection = connectLayer();
    const auto start = Clock::now();
    odbc::Transaction transaction(*connection);
    const std::int64_t affected = connection->execute(kUpdateSet);
    transaction.commit();
    const double seconds = secondsSince(start);

    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", affected);
    return figures;
}

std::unique_ptr<tavelon::ui::Database> connectLibrary() {
    auto database = std::make_unique<tavelon::ui::Database>(kDataSource);
    if (!database->connect("", ""))
        throw std::runtime_error("the library did not connect: " +
                                 database->lastError().utf8_string());
    return database;
}

Figures transferFigures(double seconds, const tavelon::ui::RunResult& result) {
    if (!result.done())
        throw std::runtime_error("the run failed: " + result.error.utf8_string());
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", result.rows);
    return figures;
}

// The progress a run reports to: with TAVELON_BENCH_WINDOW=1 the library's real progress
// window on the display, as the user's runs show it, else none. Made before the run's
// connection and ended after it.
class BenchProgress {
public:
    BenchProgress() {
        const char* window = std::getenv("TAVELON_BENCH_WINDOW");
        if (!window || std::string_view(window) != "1")
            return;
        static char name[] = "tavelon_bench";
        static char* arguments[] = {name, nullptr};
        int count = 1;
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(count, arguments))
            throw std::runtime_error("the toolkit did not start on the display");
        wxLog::SetLogLevel(wxLOG_Warning);
        host_ = tavelon::bench::showMainWindow();
        window_ = std::make_unique<tavelon::ui::ProgressWindow>();
    }
    ~BenchProgress() {
        if (!window_)
            return;
        window_.reset();
        delete host_;
        wxEntryCleanup();
    }
    BenchProgress(const BenchProgress&) = delete;
    BenchProgress& operator=(const BenchProgress&) = delete;

    tavelon::platform::ProgressSink& sink() {
        return window_ ? static_cast<tavelon::platform::ProgressSink&>(*window_) : silent_;
    }

private:
    wxFrame* host_ = nullptr;
    std::unique_ptr<tavelon::ui::ProgressWindow> window_;
    tavelon::platform::SilentProgress silent_;
};

// The whole table to a comma-delimited text file, as the export dialog writes it.
Figures exportText() {
    BenchProgress shown;
    auto database = connectLibrary();
    tavelon::ui::ExportSettings settings;
    settings.tableName = kGridTable;
    settings.wholeTable = true;
    settings.path = wxString::FromUTF8(runArgument());
    settings.delimiter = ',';
    const tavelon::bench::ProxyMeter counted;
    const auto start = Clock::now();
    const tavelon::ui::RunResult result =
        tavelon::ui::ExportRun(*database, settings).run(shown.sink());
    Figures figures = transferFigures(secondsSince(start), result);
    figures.addCounted(counted);
    return figures;
}

// That file into the empty copy bench_import, in one transaction, as the import dialog reads it.
Figures importText() {
    BenchProgress shown;
    auto database = connectLibrary();
    tavelon::ui::ImportSettings settings;
    settings.tableName = "bench_import";
    settings.path = wxString::FromUTF8(runArgument());
    settings.delimiter = ',';
    const auto start = Clock::now();
    const tavelon::ui::RunResult result =
        tavelon::ui::ImportRun(*database, settings).run(shown.sink());
    return transferFigures(secondsSince(start), result);
}

// Receiving stocktaking results: 10,000 records for every tenth of the 100,000 assets of
// "Tavelon", each moving its item to locations through the lookup tables' codes B0…B9 and
// P0…P99. The run's number (the second argument) picks the locations, so that consecutive runs
// move every item.
// TAVELON_BENCH_RECEIVED=<n> receives n records for the assets 1…n instead (every asset of a
// register of n).
int receivedRecords() {
    const char* given = std::getenv("TAVELON_BENCH_RECEIVED");
    return given && *given ? std::stoi(given) : 10000;
}

int receivedStride() {
    const char* given = std::getenv("TAVELON_BENCH_RECEIVED");
    return given && *given ? 1 : 10;
}

int receiveRun() {
    return std::stoi(runArgument().empty() ? std::string("1") : runArgument());
}

int building(int record, int run) {
    return (record + run) % 10;
}

int room(int record, int run) {
    return (record * 7 + run) % 100;
}

// Hands out the run's records as a collector would, made before the clock starts: what a
// device costs to produce them is not the receive's work.
class BenchCollector : public tavelon::ui::MobileDevice {
public:
    explicit BenchCollector(int run) {
        const int records = receivedRecords();
        const int stride = receivedStride();
        for (int record = 1; record <= records; ++record) {
            keys_.push_back(wxString::Format("0%d", record * stride));
            paths_.push_back(wxString::Format("B%d/P%d", building(record, run), room(record, run)));
        }
    }
    bool storesData() override { return true; }
    bool open(int, const wxString&) override { return true; }
    void writeItem(const wxString&, const wxString&, const wxString&, const wxString&,
                   const wxString&) override {}
    void writeSection(const wxString&) override {}
    void writePair(const wxString&, const wxString&) override {}
    void writeTriple(const wxString&, const wxString&, const wxString&) override {}
    int readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                   wxString&) override {
        if (next_ >= keys_.size())
            return dataEnded;
        date = "24-05-13";
        source.clear();
        key = keys_[next_];
        path = paths_[next_];
        ++next_;
        return recordRead;
    }
    bool close() override { return true; }

private:
    std::vector<wxString> keys_;
    std::vector<wxString> paths_;
    std::size_t next_ = 0;
};

// Shows the progress of BenchProgress and no notice.
class SilentSink : public tavelon::ui::ExchangeSink {
public:
    explicit SilentSink(BenchProgress& shown)
        : shown_(shown) {}
    tavelon::platform::ProgressSink& progress() override { return shown_.sink(); }
    void notice(const wxString&) override {}

private:
    BenchProgress& shown_;
};

// The receive as the collector dialog runs it, from the first record read to the commit and
// the search for the stocktaking to report.
Figures stocktakingReceive() {
    BenchProgress shown;
    auto database = connectLibrary();
    BenchCollector collector(receiveRun());
    tavelon::ui::ExchangeRequest request;
    request.leadingZeros = true;
    request.userName = "bench";
    SilentSink sink(shown);
    const auto start = Clock::now();
    const tavelon::ui::ReceiveResult result =
        tavelon::ui::receiveStocktakingResults(*database, collector, sink, request);
    const double seconds = secondsSince(start);
    if (result.end != tavelon::ui::ReceiveResult::End::committed ||
        result.moved != static_cast<std::size_t>(receivedRecords()))
        throw std::runtime_error("the receive moved " + std::to_string(result.moved) + " items");
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", static_cast<long long>(result.moved));
    return figures;
}

// The baseline: the same rows moved by one UPDATE … FROM (VALUES …) with the names the codes
// stand for, and their new versions by one INSERT … SELECT, in one transaction.
Figures stocktakingSet() {
    auto connection = connectLayer();
    const int run = receiveRun();
    const auto start = Clock::now();
    std::string values;
    std::string keys;
    const int records = receivedRecords();
    for (int i = 1; i <= records; ++i) {
        const std::string id = std::to_string(i * receivedStride());
        values += (i > 1 ? "," : "") + std::string("(") + id + ",'Budynek " +
                  std::to_string(building(i, run)) + "','Pokój " + std::to_string(room(i, run)) +
                  "',DATE '2024-05-13','Kolektor')";
        keys += (i > 1 ? "," : "") + id;
    }
    connection->setAutoCommit(false);
    odbc::Statement statement(*connection);
    const std::int64_t moved = statement.executeDirect(
        "UPDATE \"Tavelon\" AS t SET \"Budynek\" = v.b, \"Pomieszczenie\" = v.p, "
        "\"Data Danych\" = v.d, \"Zrodlo Danych\" = v.s, \"Typ Operacji\" = 'zmiana lokalizacji', "
        "\"Typ Dokumentu\" = NULL, \"Nr Dokumentu\" = NULL, \"Data Modyfikacji\" = CURRENT_DATE, "
        "\"Czas Modyfikacji\" = CURRENT_TIME(0), \"Osoba Modyfikujaca\" = 'bench' FROM (VALUES " +
        values + ") AS v(k, b, p, d, s) WHERE t.\"ID Przedmiotu\" = v.k");
    odbc::Statement history(*connection);
    history.executeDirect("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\" WHERE "
                          "\"ID Przedmiotu\" IN (" +
                          keys + ")");
    connection->commit();
    const double seconds = secondsSince(start);
    connection->setAutoCommit(true);
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", moved);
    return figures;
}

// A grid view of the register as a user keeps one: the building and the room linked into one
// location column that took their place, in the grid's own order. It holds neither location
// column, so that the send joins its items to the register's fields.
std::string sendViewStatement() {
    tavelon::platform::SelectText text;
    text.table = "Tavelon";
    const auto column = [&](const std::string& expression, const std::string& name) {
        tavelon::platform::SelectColumn added;
        added.expression = expression;
        added.storedExpression = expression;
        added.name = name;
        text.columns.push_back(std::move(added));
    };
    for (const char* name : {"ID Przedmiotu", "Ozn Inwent", "Nazwa", "Kategoria"})
        column(tavelon::platform::quoteIdentifier(name), name);
    column("(\"Budynek\")||(\"Pomieszczenie\")", "Lokalizacja");
    for (const char* name : {"Wartosc Poczatkowa", "Status", "Dane Potwierdzone"})
        column(tavelon::platform::quoteIdentifier(name), name);
    return text.command();
}

// The item base of every asset, with its two location columns looked up, to an exchange file:
// of the register's own rows, or (viewed) of the grid view above.
Figures sendItems(bool viewed) {
    struct Chooser : tavelon::ui::FileChooser {
        wxString fileToSave(const wxString&) override { return wxString::FromUTF8(runArgument()); }
        wxString fileToOpen(const wxString&) override { return {}; }
        bool replaceExisting(const wxString&) override { return true; }
    };
    BenchProgress shown;
    auto database = connectLibrary();
    tavelon::ui::FileDevice device(std::make_unique<Chooser>());
    SilentSink sink(shown);
    tavelon::ui::ExchangeRequest request;
    request.viewSql =
        viewed ? wxString::FromUTF8(sendViewStatement()) : wxString("SELECT * FROM \"Tavelon\"");
    // Another view in its place, for comparing the files of two builds.
    if (const char* other = std::getenv("TAVELON_BENCH_SEND_VIEW"); viewed && other)
        request.viewSql = wxString::FromUTF8(other);
    request.leadingZeros = true;
    const tavelon::bench::ProxyMeter counted;
    const auto start = Clock::now();
    if (!tavelon::ui::CollectorSend(*database, device, sink, request).sendItemData())
        throw std::runtime_error("the item base was not sent");
    const double seconds = secondsSince(start);
    std::ifstream in(runArgument(), std::ios::binary);
    long long lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", lines);
    figures.addCounted(counted);
    return figures;
}

Figures stocktakingSend() {
    return sendItems(false);
}

Figures stocktakingSendView() {
    return sendItems(true);
}

// The labels of the first n assets of "Tavelon" (n the second argument) on the ink or laser
// printer's sheet, as the label dialog's button runs them for a view: from the run's start to
// the whole sheet handed to the report window, with the program's shipped label and the
// settings' defaults. The progress goes to the sink the program installs.
Figures labelRun() {
    BenchProgress shown;
    auto database = connectLibrary();
    const tavelon::platform::ScopedProgressSink installed(shown.sink());
    const long count = std::stol(runArgument());
    tavelon::ui::LabelRunRequest request;
    request.kind = tavelon::ui::LabelRunKind::view;
    request.viewSql = wxString::Format("SELECT \"ID Przedmiotu\" FROM \"Tavelon\" WHERE "
                                       "\"ID Przedmiotu\" <= %ld ORDER BY \"ID Przedmiotu\"",
                                       count);
    request.programDir = tavelon::ui::applicationDir();
    std::size_t sheetCharacters = 0;
    const auto start = Clock::now();
    const tavelon::ui::LabelRunOutcome outcome =
        tavelon::ui::runLabels(*database, request, [&](const tavelon::ui::LabelSettings& settings) {
            return tavelon::ui::makeLabelPrinter(
                settings, [&](const wxString& page) { sheetCharacters = page.length(); });
        });
    const double seconds = secondsSince(start);
    if (!outcome.completed || sheetCharacters == 0)
        throw std::runtime_error("the labels were not all printed: " +
                                 std::to_string(outcome.printed));
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", static_cast<long long>(outcome.printed));
    figures.add("sheet_characters", static_cast<long long>(sheetCharacters));
    return figures;
}

// Renaming a building held by a fifth of the assets, with the change carried into them: the
// lookup table's updater with the propagation attached, from execute() to its commit. The run's
// number (the second argument) names the building: "Budynek P<n-1>" becomes "Budynek P<n>".
std::string propagatedBuilding(int step) {
    return "Budynek P" + std::to_string(step);
}

// Gives the renamed building its new name once the updater has read the row.
class Rename {
public:
    explicit Rename(wxString name)
        : name_(std::move(name)) {}
    void apply(tavelon::ui::TableUpdater* updater, int&) {
        updater->setColumnValue("Budynek", name_);
    }

private:
    wxString name_;
};

Figures propagation() {
    using namespace tavelon::ui;
    wxInitializer initializer;
    if (!initializer.IsOk())
        throw std::runtime_error("the toolkit did not start");
    wxLog::SetLogLevel(wxLOG_Warning);
    auto database = connectLibrary();
    const int step = receiveRun();
    const wxString from = wxString::FromUTF8(propagatedBuilding(step - 1));
    TableDefinition assets(*database, "Tavelon");
    TableDefinition buildings(*database, "Budynki");
    LookupPropagation carried(assets, "bench", [] {});
    TableUpdater updater(&buildings);
    updater.setUpdateKind(ukModify);
    for (TableUpdaterUnit& unit : *updater.columns())
        unit.setModifyType(mtDirectFromTable);
    // Before the propagation's own handler, which takes the values as written.
    Rename rename(wxString::FromUTF8(propagatedBuilding(step)));
    updater.beforeModify.connect(&updater, &rename, &Rename::apply);
    carried.attach(updater);
    updater.setKeyQuery(database->openQuery(
        "SELECT \"Budynek\" FROM \"Budynki\" WHERE \"Budynek\" = '" + from + "'"));
    updater.setTargetRow(0);

    const auto start = Clock::now();
    const int result = updater.execute();
    const double seconds = secondsSince(start);
    if (result != 0)
        throw std::runtime_error("the rename failed: " + database->lastError().utf8_string());
    Query changed = database->openQuery("SELECT count(*) FROM \"Historia\" WHERE \"Budynek\" = '" +
                                        wxString::FromUTF8(propagatedBuilding(step)) + "'");
    if (!changed.isValid() || !changed.next())
        throw std::runtime_error("the history cannot be counted");
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", std::stoll(changed[1u].MakeString().utf8_string()));
    return figures;
}

// The baseline: the server renames the building and its assets, and copies those rows into
// the history, in one transaction.
Figures propagationSet() {
    auto connection = connectLayer();
    const int step = receiveRun();
    const std::string from = "'" + propagatedBuilding(step - 1) + "'";
    const std::string to = "'" + propagatedBuilding(step) + "'";
    const auto start = Clock::now();
    odbc::Transaction transaction(*connection);
    connection->execute("UPDATE \"Budynki\" SET \"Budynek\" = " + to +
                        " WHERE \"Budynek\" = " + from);
    const std::int64_t moved = connection->execute(
        "UPDATE \"Tavelon\" SET \"Budynek\" = " + to +
        ", \"Zrodlo Danych\" = 'bench', \"Osoba Modyfikujaca\" = 'bench', \"Typ Operacji\" = "
        "'edycja listy pomocniczej', \"Typ Dokumentu\" = NULL, \"Nr Dokumentu\" = NULL, "
        "\"Data Danych\" = CURRENT_DATE, \"Data Modyfikacji\" = CURRENT_DATE, "
        "\"Czas Modyfikacji\" = CURRENT_TIME(0) WHERE \"Budynek\" = " +
        from);
    connection->execute("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\" WHERE \"Budynek\" = " +
                        to);
    transaction.commit();
    const double seconds = secondsSince(start);
    Figures figures;
    figures.addSeconds("seconds", seconds);
    figures.add("rows", moved);
    return figures;
}

struct Mode {
    const char* name;
    Figures (*run)();
};

const Mode kModes[] = {
    {"fetch.resultset", fetchResultSet},
    {"fetch.cursor", fetchCursor},
    {"fetch.onecell", fetchOneCell},
    {"fetch.library", fetchLibrary},
    {"fetch.program", fetchProgram},
    {"grid.update", gridUpdate},
    {"grid.library", gridLibrary},
    {"update.batch", updateBatch},
    {"update.per_row", updatePerRow},
    {"update.set", updateSet},
    {"export.text", exportText},
    {"import.text", importText},
    {"stocktaking.send", stocktakingSend},
    {"stocktaking.send.view", stocktakingSendView},
    {"stocktaking.receive", stocktakingReceive},
    {"stocktaking.set", stocktakingSet},
    {"propagation", propagation},
    {"propagation.set", propagationSet},
    {"labels", labelRun},
};

} // namespace

int main(int argc, char** argv) {
    // UTF-8 text conversions, "C" numbers: as in the program.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    const std::string wanted = argc >= 2 ? argv[1] : "";
    if (argc == 3)
        runArgument() = argv[2];
    if (wanted == "grid.statement" || wanted == "grid.library.statement" ||
        wanted == "stocktaking.send.view.statement") {
        try {
            if (wanted == "stocktaking.send.view.statement")
                std::cout << sendViewStatement() << '\n';
            else if (wanted == "grid.statement")
                printGridStatement();
            else
                printLibraryGridStatement();
            return 0;
        } catch (const std::exception& e) {
            std::cerr << "tavelon_bench " << wanted << ": " << e.what() << '\n';
            return 1;
        }
    }
    for (const Mode& mode : kModes) {
        if (wanted != mode.name)
            continue;
        try {
            mode.run().print();
            return 0;
        } catch (const std::exception& e) {
            std::cerr << "tavelon_bench " << mode.name << ": " << e.what() << '\n';
            return 1;
        }
    }
    std::cerr << "usage: tavelon_bench <mode> [file of export.text, import.text and "
                 "stocktaking.send and stocktaking.send.view, run number of stocktaking.receive "
                 "and propagation, labels printed by labels, sorted "
                 "for grid.update and grid.statement]; modes: "
                 "grid.statement grid.library.statement stocktaking.send.view.statement";
    for (const Mode& mode : kModes)
        std::cerr << ' ' << mode.name;
    std::cerr << '\n';
    return 2;
}
