// The balance report's statements: which items it takes, and the one ordered read of their
// confirmed history versions that every figure of a section is taken from.

#include "balance_reports.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/accounting/balance_report_text.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/record_cursor.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/server_setting.h"
#include "platform/schema_names.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tavelon::accounting {

namespace {

using kestrel::Literal;
using kestrel::sqlLiteral;

std::string column(std::string_view name) {
    return Literal(str(name));
}

// The document type of an opening balance.
constexpr std::string_view kOpeningBalance = "BO";

const std::string kQueryStatusColumn = str(schema::colStatus);

// The columns read, in this order, where the server does not fold each item's versions into
// one text (PostgreSQL does: the driver's conversion of a date cell costs more than the rest of
// the read, and every row and cell has its own cost).
enum HistoryColumn {
    hId,
    hDataDate,
    hCalculatedDate,
    hWrittenDate,
    hWrittenTime,
    hDocumentType,
    hStatus,
    hValueTax,
    hDepreciationTax,
    hValueBalance,
    hDepreciationBalance,
};

int dateOf(const odbc::CellView& cell) {
    if (cell.isNull())
        return kNoDate;
    const odbc::Date& d = cell.type == odbc::CellType::Timestamp ? cell.timestamp.date : cell.date;
    return dayNumber(d.year, d.month, d.day);
}

int timeOf(const odbc::CellView& cell) {
    if (cell.isNull())
        return kNoTime;
    const odbc::Time& t = cell.type == odbc::CellType::Timestamp ? cell.timestamp.time : cell.time;
    return t.hour * 3600 + t.minute * 60 + t.second;
}

// Exact from the server's decimal text, zero for null.
TMoney amountOf(const odbc::CellView& cell) {
    TMoney m;
    switch (cell.type) {
    case odbc::CellType::Null:
        break;
    case odbc::CellType::Integer:
        m = TMoney::fromCount(cell.integer * 100);
        break;
    case odbc::CellType::Double:
        m.fromDouble(cell.real);
        break;
    default:
        if (auto exact = TMoney::fromDecimalText(cell.text))
            m = *exact;
        break;
    }
    return m;
}

} // namespace

std::string BalanceReports::fromLiteral() const {
    return sqlLiteral(kestrel::sqlDate(from_));
}

std::string BalanceReports::toLiteral() const {
    return sqlLiteral(kestrel::sqlDate(to_));
}

std::string BalanceReports::itemSelection() const {
    const std::string status = Literal(kQueryStatusColumn);
    const std::string e = status + "=" + sqlLiteral(str(schema::statusEnteredInError));
    const std::string g = "(" + status + "=" + sqlLiteral(str(schema::statusLiquidated)) + " OR " +
                          status + "=" + sqlLiteral(str(schema::statusHandedOver)) + " OR " +
                          status + "=" + sqlLiteral(str(schema::statusReturnedToOwner)) +
                          ") AND (" + Literal(str(schema::colDataDate)) + " < " + fromLiteral() +
                          ")";
    std::string f;
    if (group_ > 0)
        f = unifier_.subString(Literal(resolveAlias_(str(schema::colClassSymbol))), 1, 1) + "='" +
            std::to_string(group_) + "'";
    if (!department_.empty()) {
        if (!f.empty())
            f += " AND ";
        f += Literal(str(schema::colDepartment)) + "=" + sqlLiteral(department_);
    }
    if (!f.empty())
        f = " AND " + f;
    return "((NOT (" + e + " OR (" + g + "))) " + f + ")";
}

bool BalanceReports::foldedHistory() const {
    return folded_ && unifier_.dialect() == kestrel::ISqlUnifier::PostgreSql;
}

std::string BalanceReports::foldedVersion() const {
    // Every field as text, a null as an empty one.
    const auto text = [](const std::string& expression) {
        return "COALESCE(CAST(" + expression + " AS TEXT),'')";
    };
    // Day numbers and seconds: the server's date formatting costs more than the rest.
    const auto day = [&](std::string_view name) {
        return text(column(name) + "-DATE '2000-01-01'");
    };
    const auto among = [](std::string_view name, std::initializer_list<std::string_view> values) {
        std::string list;
        for (const std::string_view value : values) {
            if (!list.empty())
                list += ',';
            list += sqlLiteral(str(value));
        }
        return column(name) + " IN (" + list + ")";
    };
    return day(schema::colDataDate) + "||','||" + day(schema::colLastCalculationDate) + "||','||" +
           day(schema::colModificationDate) + "||','||" +
           text("CAST(floor(date_part('epoch'," + column(schema::colModificationTime) +
                ")) AS INTEGER)") +
           "||','||CAST(CASE WHEN " + among(schema::colDocumentType, {kOpeningBalance}) + " THEN " +
           std::to_string(kOpeningBalanceFlag) + " ELSE 0 END+CASE WHEN " +
           among(schema::colStatus, {schema::statusLiquidated, schema::statusHandedOver,
                                     schema::statusReturnedToOwner}) +
           " THEN " + std::to_string(kGoneFlag) + " ELSE 0 END AS TEXT)||','||" +
           text(column(schema::colInitialValue)) + "||','||" +
           text(column(schema::colAccumulated)) + "||','||" +
           text(column(schema::colInitialValueBal)) + "||','||" +
           text(column(schema::colAccumulatedBal));
}

std::string BalanceReports::historySelect(const std::string& itemCondition) const {
    const std::string id = column(schema::colItemId);
    const std::string from = " FROM " + Literal("Historia") + " WHERE " +
                             column(schema::colDataConfirmed) + "=" +
                             sqlLiteral(str(schema::valueYes)) + " AND " + id + " IN (SELECT " +
                             id + " FROM " + Literal("Tavelon") + " WHERE " + itemCondition + ")";
    const std::string written = column(schema::colModificationDate) + "," +
                                column(schema::colModificationTime) + "," +
                                column(schema::colDataDate);
    if (foldedHistory())
        // In no order inside an item: a sort of every item's versions on the server costs more
        // than the read; addFoldedVersions puts them in the written order.
        return "SELECT " + id + ",string_agg(" + foldedVersion() + ",';')" + from + " GROUP BY " +
               id + " ORDER BY " + id;
    return "SELECT " + id + "," + column(schema::colDataDate) + "," +
           column(schema::colLastCalculationDate) + "," + column(schema::colModificationDate) +
           "," + column(schema::colModificationTime) + "," + column(schema::colDocumentType) + "," +
           column(schema::colStatus) + "," + column(schema::colInitialValue) + "," +
           column(schema::colAccumulated) + "," + column(schema::colInitialValueBal) + "," +
           column(schema::colAccumulatedBal) + from + " ORDER BY " + id + "," + written;
}

BalanceHistory BalanceReports::loadHistory(const std::string& itemCondition,
                                           const std::atomic<bool>& stop) {
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    BalanceHistory history;
    if (!db)
        throw BalanceReportAbandoned("no database");
    odbc::Cursor rows =
        db->connection()->openCursor(historySelect(itemCondition), {}, {1024, false});
    if (foldedHistory()) {
        while (!stop && rows.next()) {
            const std::int64_t id = rows.cell(hId).integer;
            if (!addFoldedVersions(id, rows.cell(hId + 1).text, history))
                throw std::runtime_error("unreadable history of item " + std::to_string(id));
        }
        return history;
    }
    HistoryVersion v;
    while (!stop && rows.next()) {
        v.id = rows.cell(hId).integer;
        v.dataDate = dateOf(rows.cell(hDataDate));
        v.calculatedDate = dateOf(rows.cell(hCalculatedDate));
        v.writtenDate = dateOf(rows.cell(hWrittenDate));
        v.writtenTime = timeOf(rows.cell(hWrittenTime));
        v.openingBalance = rows.cell(hDocumentType).text == kOpeningBalance;
        v.gone = isGoneStatus(rows.cell(hStatus).text);
        v.value[kTax] = amountOf(rows.cell(hValueTax));
        v.depreciation[kTax] = amountOf(rows.cell(hDepreciationTax));
        v.value[kBalance] = amountOf(rows.cell(hValueBalance));
        v.depreciation[kBalance] = amountOf(rows.cell(hDepreciationBalance));
        history.add(v);
    }
    return history;
}

BalanceHistory BalanceReports::readHistory(const std::string& itemCondition, const char* failure) {
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    try {
        return offWindow([&](const std::atomic<bool>& stop) {
            // The cursor is closed on the thread that read it.
            return loadHistory(itemCondition, stop);
        });
    } catch (const ReportStopped&) {
        throw;
    } catch (const std::exception& e) {
        kestrel::debugLog(__FILE__, __LINE__, std::string("History not read: ") + e.what());
        if (db)
            db->noteFailure(e);
        reportFailure(failure, __LINE__);
        throw BalanceReportAbandoned(failure);
    }
}

namespace {

// The items of a section in chunks of this many rows, each with its history, so that memory
// holds one chunk whatever the register's size.
constexpr std::size_t kItemChunkRows = 4096;

// Sections of at least this many items read them as record texts (where the records can).
constexpr int kRecordReadItems = 1000;

// The name of the column the one-pass statement adds to the item's own.
constexpr const char* kVersionsColumn = "tavelon_versions";

// A chunk of item rows as the report's row functions read them.
class ItemChunk : public kestrel::TDataSet {
public:
    void take(odbc::ResultSet rows) { setResult(std::move(rows)); }
};

} // namespace

std::string BalanceReports::sectionSelect(const std::string& columns,
                                          const std::string& condition) const {
    const std::string where = " WHERE " + itemSelection() + " AND " + condition;
    // The same report prints its rows, and numbers them, in the same order every time: by
    // inventory number, then the item's ID. The index of the two gives the order to a cursor
    // without a sort, so the first rows come before the server has folded every item's history.
    const auto order = [](const std::string& table) {
        return " ORDER BY " + table + column(schema::colInventoryNumber) + "," + table +
               column(schema::colItemId);
    };
    if (!foldedHistory())
        return "SELECT " + columns + " FROM " + Literal("Tavelon") + where + order("");
    // Each item with its confirmed versions folded into one text, from one statement: the
    // history's index finds each item's versions. No count of the items rides along: a count
    // over the result makes the server build all of it before the first row.
    const std::string id = column(schema::colItemId);
    const std::string history = Literal("Historia");
    return "SELECT " + columns + ",(SELECT string_agg(" + foldedVersion() + ",';') FROM " +
           history + " WHERE " + history + "." + id + "=t." + id + " AND " + history + "." +
           column(schema::colDataConfirmed) + "=" + sqlLiteral(str(schema::valueYes)) + ") AS " +
           kVersionsColumn + " FROM " + Literal("Tavelon") + " AS t" + where + order("t.");
}

std::string BalanceReports::sectionCount(const std::string& condition) const {
    return "SELECT COUNT(*) FROM " + Literal("Tavelon") + " AS t WHERE " + itemSelection() +
           " AND " + condition;
}

BalanceReports::ChunksEnd BalanceReports::readItemChunks(const std::string& columns,
                                                         const std::string& condition,
                                                         const ItemChunkVisitor& visit) {
    kestrel::IDatabase* db = kestrel::IDatabase::global();
    if (!db)
        return ChunksEnd::failed;
    const std::string sql = sectionSelect(columns, condition);
    if (!foldedHistory()) {
        // Elsewhere the items whole, their count, then their history.
        std::unique_ptr<kestrel::TmQuery> items;
        int n = 0;
        std::optional<BalanceHistory> history;
        try {
            offWindow([&](const std::atomic<bool>&) {
                items = db->openQuery(sql);
                if (!items)
                    return;
                n = db->countQueryRows(sql);
                if (n < 0)
                    n = items->RecordCount();
            });
            if (!items)
                return ChunksEnd::failed;
            history = readHistory(itemSelection() + " AND " + condition, "history!=NULL");
        } catch (const ReportStopped&) {
            return ChunksEnd::stopped;
        } catch (const BalanceReportAbandoned&) {
            return ChunksEnd::stopped;
        }
        return visit(*items, *history, n) ? ChunksEnd::done : ChunksEnd::stopped;
    }
    // Only the reads are failures of the statement; what visit raises goes to the caller.
    std::optional<odbc::ScopedServerSetting> compiled;
    bool opened = false;
    // Each item row as the server's record text, where the records give the driver's cells:
    // the driver then converts one value a row, not one a column. Else the driver's cells.
    std::optional<odbc::RecordCursor> records;
    std::optional<odbc::RecordRow> recordRow;
    std::string recordTexts;
    std::vector<std::size_t> recordEnds;
    std::optional<odbc::Cursor> rows;
    int count = 0;
    ItemChunk chunk;
    BalanceHistory history;
    const auto readRecords = [&](const std::atomic<bool>& stop) {
        recordTexts.clear();
        recordEnds.clear();
        while (!stop && recordEnds.size() < kItemChunkRows && records->next()) {
            recordTexts += records->record();
            recordEnds.push_back(recordTexts.size());
        }
        odbc::ResultSet read(records->columns());
        read.appendRecords(*recordRow, recordTexts, recordEnds);
        return read;
    };
    // Off the window thread: the window answers "Anuluj" while the server runs a statement.
    const auto readChunk = [&](const std::atomic<bool>& stop) {
        try {
            if (!opened) {
                auto use = db->connection();
                // The server would compile the statement's expressions to machine code first
                // (its cost estimate counts every item's history lookup), which takes longer
                // than running them. A server without the setting runs the statement as it is.
                try {
                    compiled.emplace(use.connection(), "jit", "off", [](const odbc::Error& e) {
                        kestrel::debugLog(__FILE__, __LINE__,
                                          std::string("jit not put back: ") + e.what());
                    });
                } catch (const odbc::Error& e) {
                    if (!use->connected())
                        throw;
                    kestrel::debugLog(__FILE__, __LINE__,
                                      std::string("jit left as it is: ") + e.what());
                }
                const std::string items = use->query(sectionCount(condition)).at(0, 0).toString();
                count = items.empty() ? 0 : std::stoi(items);
                // A few items cost the driver less than the records' statement for the columns.
                if (count >= kRecordReadItems)
                    records =
                        odbc::RecordCursor::open(use.connection(), sql, odbc::kLargeReadBlockRows);
                if (records)
                    recordRow.emplace(records->cellTypes());
                else
                    rows = use->openCursor(sql, {}, {1024, false});
                opened = true;
            }
            chunk.take(records ? readRecords(stop)
                               : odbc::ResultSet::readAll(*rows, kItemChunkRows));
            history = BalanceHistory();
            const kestrel::TField& idField = chunk.FieldByName(str(schema::colItemId));
            const kestrel::TField& versions = chunk.FieldByName(kVersionsColumn);
            for (chunk.First(); !chunk.Eof(); chunk.Next()) {
                if (versions.IsNull())
                    continue;
                const std::int64_t id = idField.AsLargeInt();
                if (!addFoldedVersions(id, versions.cell().text, history))
                    throw std::runtime_error("unreadable history of item " + std::to_string(id));
            }
            chunk.First();
            return true;
        } catch (const std::exception& e) {
            kestrel::debugLog(__FILE__, __LINE__, std::string("Items not read: ") + e.what());
            db->noteFailure(e);
            return false;
        }
    };
    // A section without items is visited once too, with none.
    for (bool first = true;; first = false) {
        bool read = false;
        try {
            read = offWindow([&](const std::atomic<bool>& stop) { return readChunk(stop); });
        } catch (const ReportStopped&) {
            return ChunksEnd::stopped;
        }
        if (!read)
            return ChunksEnd::failed;
        if (chunk.IsEmpty() && !first)
            return ChunksEnd::done;
        if (!visit(chunk, history, count))
            return ChunksEnd::stopped;
        if (chunk.IsEmpty())
            return ChunksEnd::done;
    }
}

} // namespace tavelon::accounting
