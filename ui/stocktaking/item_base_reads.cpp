#include "ui/stocktaking/item_base_reads.h"

#include "platform/odbc/chunk_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/server_setting.h"
#include "platform/odbc/statement.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/collector_send.h"
#include "ui/stocktaking/collector_send_parts.h"
#include "ui/stocktaking/folded_row.h"
#include "ui/stocktaking/item_base_plan.h"
#include "ui/stocktaking/placed_rows.h"
#include "ui/stocktaking/sent_items.h"

#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace tavelon::ui::sending {

namespace {

// The rows of the item base's narrow reads taken at once: the driver fetches as many from the
// server in one round trip, each of which costs the server and this side a wait for the other.
constexpr std::size_t itemBlockRows = 10000;

// The cells taken at once from a read of folded cells, each read in place in up to a kilobyte:
// the driver fills the block and the reading thread copies it out. Half the rows of the narrow
// reads: a block of ten megabytes took longer to fill and read back than its fewer round trips
// saved.
constexpr std::size_t foldedBlockCells = 5000;

// The rows taken at once from a read of folded cells: fewer for more cells.
std::size_t foldedBlockRows(std::size_t cells) {
    return std::max(blockRows, foldedBlockCells / std::max<std::size_t>(cells, 1));
}

// A sent column of the asset table as the joined reads name it.
wxString tableColumn(const wxString& name) {
    return "t." + Literal(name);
}

// The two reads where the view cannot be joined: its items, then their fields; false with the
// failure logged.
bool readViewItems(Database& database, const wxString& viewSql, const wxString& view,
                   const wxString& fieldList, SentItems& items) {
    std::vector<std::int64_t> viewItems;
    bool hasIdColumn = false;
    const auto readView = [&](const wxString& sql) {
        viewItems.clear();
        hasIdColumn = false;
        return database.useConnection([&](odbc::Connection& connection) {
            odbc::Statement statement(connection);
            statement.executeDirect(toUtf8(sql));
            if (!statement.hasResultSet())
                throw odbc::Error("24000", 0, "the statement gives no rows");
            odbc::Cursor cursor = statement.cursor(blockRows);
            std::size_t idColumn = 0;
            for (; idColumn < cursor.columnCount(); ++idColumn)
                if (cursor.columns()[idColumn].name == itemIdColumn)
                    break;
            if (idColumn == cursor.columnCount())
                return;
            hasIdColumn = true;
            cursor.setCellType(idColumn, odbc::CellType::Integer);
            while (cursor.next())
                if (!cursor.isNull(idColumn))
                    viewItems.push_back(cursor.cell(idColumn).integer);
        });
    };
    const bool viewRead =
        (readView("SELECT " + Literal(itemIdColumn) + " FROM (" + view + ") AS v") &&
         hasIdColumn) ||
        readView(viewSql);
    if (!viewRead) {
        readFailed(fromUtf8("Nie można odczytać przedmiotów bieżącego widoku."), database);
        return false;
    }
    if (!hasIdColumn) {
        wxLogError(fromUtf8("Bieżący widok nie zawiera kolumny \"%s\"."), itemIdColumn);
        return false;
    }
    if (viewItems.empty())
        return true;

    // The fields of those items, a chunk of the view at a time: one statement for each, with
    // the chunk's distinct identifiers bound as one array.
    const wxString select = "SELECT t." + Literal(itemIdColumn) + "," + fieldList + " FROM " +
                            Literal(assetTable) +
                            " AS t JOIN unnest(CAST(? AS BIGINT[])) AS ids(id) ON t." +
                            Literal(itemIdColumn) + " = ids.id";
    std::unordered_map<std::int64_t, Texts> found;
    std::vector<std::string_view> fields;
    for (std::size_t first = 0; first < viewItems.size(); first += sendChunkItems) {
        const std::size_t end = std::min(viewItems.size(), first + sendChunkItems);
        std::vector<std::int64_t> distinct(viewItems.begin() + first, viewItems.begin() + end);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::string idList = "{";
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            if (i)
                idList += ',';
            idList += std::to_string(distinct[i]);
        }
        idList += "}";
        found.clear();
        const bool read =
            readRows(database, select, {odbc::Value(std::move(idList))}, [&](const Texts& row) {
                char* rest = nullptr;
                const long long id = std::strtoll(row[0].c_str(), &rest, 10);
                if (!row[0].empty() && *rest == '\0')
                    found.emplace(id, Texts(row.begin() + 1, row.end()));
            });
        if (!read) {
            readFailed(wxString::Format(fromUtf8("Nie można odczytać przedmiotów z tabeli \"%s\"."),
                                        assetTable),
                       database);
            return false;
        }
        for (std::size_t i = first; i < end; ++i) {
            const auto item = found.find(viewItems[i]);
            // Gone from the register since the view was read.
            if (item == found.end()) {
                ++items.missing;
                continue;
            }
            fields.assign(item->second.begin(), item->second.end());
            items.add(fields);
        }
    }
    return true;
}

// A place in the view as the folded row writes it.
bool readPlace(std::string_view text, std::int64_t& place) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), place);
    return error == std::errc() && end == text.data() + text.size();
}

// Rows of folded cells as the driver gave them, handed to the thread that splits them.
struct FoldedChunk {
    // The cells' texts one after another, and where each ends.
    std::string bytes;
    std::vector<std::size_t> ends;
};

// Rows handed over at once: some tens of kilobytes of text.
constexpr std::size_t foldedChunkRows = 1024;

// Runs the statement of folded cells and hands each row to row as its leading whole number
// and its fields, until row answers false; false then, or where a cell is NULL or cannot be
// split or the leading field is no whole number. The cursor stays on the caller's thread,
// which copies the cells and waits for the driver's next rows while the rows before are split
// and handed to row on a thread of their own: the driver and the server take no turns with
// that work.
bool readFoldedRows(
    odbc::Connection& connection, const std::string& sql, const std::vector<FoldedCell>& cells,
    const std::function<bool(std::int64_t, const std::vector<std::string_view>&)>& row) {
    odbc::Statement statement(connection);
    statement.executeDirect(sql);
    if (!statement.hasResultSet())
        throw odbc::Error("24000", 0, "the statement gives no rows");
    odbc::Cursor cursor = statement.cursor(foldedBlockRows(cells.size()));
    for (std::size_t c = 0; c < cells.size(); ++c)
        cursor.setCellType(c, odbc::CellType::Text);
    std::vector<std::string_view> parts;
    std::vector<std::string_view> fields;
    odbc::ChunkWriter<FoldedChunk> splitter([&](FoldedChunk& chunk) {
        const std::string_view bytes(chunk.bytes);
        std::size_t start = 0;
        for (std::size_t at = 0; at < chunk.ends.size();) {
            parts.clear();
            for (std::size_t c = 0; c < cells.size(); ++c, ++at) {
                if (!unfoldCell(bytes.substr(start, chunk.ends[at] - start), cells[c].fields,
                                parts))
                    return false;
                start = chunk.ends[at];
            }
            std::int64_t leading = 0;
            if (!readPlace(parts[0], leading))
                return false;
            fields.assign(parts.begin() + 1, parts.end());
            if (!row(leading, fields))
                return false;
        }
        chunk.bytes.clear();
        chunk.ends.clear();
        return true;
    });
    FoldedChunk pending;
    // The driver's block taken column by column: no call a cell.
    std::vector<std::vector<odbc::CellView>> block(cells.size());
    while (cursor.next()) {
        const std::size_t rows = cursor.rowsLeftInBlock();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            block[c].resize(rows);
            cursor.cells(c, rows, block[c].data());
        }
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const odbc::CellView& cell = block[c][r];
                if (cell.isNull())
                    return false;
                pending.bytes += cell.text;
                pending.ends.push_back(pending.bytes.size());
            }
            if (pending.ends.size() >= foldedChunkRows * cells.size()) {
                if (!splitter.handOver(std::move(pending)))
                    return false;
                // The buffers of a chunk split are filled again.
                pending = splitter.reuse().value_or(FoldedChunk{});
            }
        }
        cursor.toBlockEnd();
    }
    if (!pending.ends.empty() && !splitter.handOver(std::move(pending)))
        return false;
    return splitter.settle();
}

// The rows of the joined read folded into the cells (the place the first field, then the sent
// fields); false, with the items untouched, where a cell cannot be split.
bool readFolded(odbc::Connection& connection, const std::string& sql,
                const std::vector<FoldedCell>& cells, SentItems& items) {
    SentItems read = items.fresh();
    if (!readFoldedRows(connection, sql, cells,
                        [&](std::int64_t position, const std::vector<std::string_view>& row) {
                            if (position < 0)
                                ++read.missing;
                            else
                                read.add(row);
                            return true;
                        }))
        return false;
    items = std::move(read);
    wxLogGeneric(wxLOG_Debug, "Item base: the fields read folded, %zu cells a row", cells.size());
    return true;
}

// The rows of the joined read, a cell for the place and one for each field.
void readCells(odbc::Connection& connection, const std::string& sql, std::size_t fields,
               SentItems& items) {
    odbc::Statement statement(connection);
    statement.executeDirect(sql);
    if (!statement.hasResultSet())
        throw odbc::Error("24000", 0, "the statement gives no rows");
    odbc::Cursor cursor = statement.cursor(blockRows);
    cursor.setCellType(0, odbc::CellType::Integer);
    for (std::size_t c = 1; c < cursor.columnCount(); ++c)
        cursor.setCellType(c, odbc::CellType::Text);
    std::vector<std::string_view> row;
    while (cursor.next()) {
        const std::int64_t position = cursor.cell(0).integer;
        if (position < 0) {
            ++items.missing;
            continue;
        }
        row.clear();
        for (std::size_t f = 0; f < fields; ++f) {
            const odbc::CellView cell = cursor.cell(f + 1);
            row.push_back(cell.isNull() ? std::string_view() : cell.text);
        }
        items.add(row);
    }
}

// The sent fields of a view's items read with the whole asset table, each of its rows put in
// the places the view holds its item: for a view of most of the table, the server reads the
// view's items and the table each once, with no join of their rows and no sort of the result.
// False, with the items untouched, where an item is a negative number or too great to be
// kept with its place, or a row cannot be read folded. plannedItems: the rows the server plans
// the view to give.
bool readPlaced(odbc::Connection& connection, const wxString& view,
                const std::vector<wxString>& sent, std::size_t plannedItems, SentItems& items) {
    // The view's items, each with its place among them, by item: the item in the high half of
    // a number, its place in the low half, so that each takes eight bytes (memory touched for
    // the first time is dear). Items outside the half, or more places, keep the joined read.
    constexpr std::uint64_t half = std::uint64_t{1} << 32;
    std::vector<std::uint64_t> places;
    {
        odbc::Statement statement(connection);
        statement.executeDirect(
            toUtf8("SELECT v." + Literal(itemIdColumn) + " FROM (" + view + ") AS v"));
        if (!statement.hasResultSet())
            throw odbc::Error("24000", 0, "the statement gives no rows");
        odbc::Cursor cursor = statement.cursor(itemBlockRows);
        cursor.setCellType(0, odbc::CellType::Integer);
        // Room for the rows planned at once (within reason: a plan may be far off), rather than
        // grown by doubling, which touches the memory more than once.
        places.reserve(std::min(plannedItems, std::size_t{1} << 21));
        while (cursor.next()) {
            if (cursor.isNull(0))
                continue;
            const std::int64_t item = cursor.cell(0).integer;
            if (item < 0 || static_cast<std::uint64_t>(item) >= half || places.size() >= half)
                return false;
            places.push_back(static_cast<std::uint64_t>(item) << 32 | places.size());
        }
    }
    std::sort(places.begin(), places.end());

    auto folded =
        foldedFields(connection, sent, [&](std::size_t f) { return "t." + Literal(sent[f]); });
    if (!folded)
        return false;
    folded->insert(folded->begin(), foldedPlace("t." + Literal(itemIdColumn)));
    const std::vector<FoldedCell> cells = foldedCells(*folded);
    wxString select;
    for (const FoldedCell& cell : cells)
        select += (select.empty() ? "SELECT " : ",") + cell.sql;
    PlacedRows placed(sent.size(), places.size());
    const auto place = [&](std::int64_t item, const std::vector<std::string_view>& fields) {
        if (item < 0 || static_cast<std::uint64_t>(item) >= half)
            return true;
        const std::uint64_t key = static_cast<std::uint64_t>(item) << 32;
        for (auto at = std::lower_bound(places.begin(), places.end(), key);
             at != places.end() && (*at & ~(half - 1)) == key; ++at)
            placed.add(*at & (half - 1), fields);
        return true;
    };
    if (!readFoldedRows(connection, toUtf8(select + " FROM " + Literal(assetTable) + " AS t"),
                        cells, place))
        return false;
    places = {};
    SentItems read = items.fresh();
    if (!placed.forEach([&](const std::vector<std::string_view>& row) {
            read.add(row);
            return true;
        }))
        read.setBroken();
    read.missing = placed.emptyPlaces();
    items = std::move(read);
    wxLogGeneric(wxLOG_Debug,
                 "Item base: the register read whole, its rows placed in the view's order");
    wxLogGeneric(wxLOG_Debug, "Item base: the fields read folded, %zu cells a row", cells.size());
    return true;
}

// The joined read of the view's items and their fields on the connection: placed or folded
// where the server allows and foldRows asks for it, else cell by cell. Throws where the server
// cannot join the view.
void readJoined(odbc::Connection& connection, const wxString& view,
                const std::vector<wxString>& sent, bool foldRows, SentItems& items) {
    const bool postgres = connection.dbmsName() == "PostgreSQL";
    const auto note = [](const odbc::Error& e) {
        wxLogGeneric(wxLOG_Debug, "Item base: the planner's setting not put back: %s",
                     fromUtf8(e.what()));
    };
    // Planned for its first tenth, the joined read would be a nested loop of index
    // lookups, far slower for the whole view than a hash join.
    const odbc::WholeReadSettings wholeRead(connection, note);
    const ViewPlan plan = postgres ? viewPlan(connection, view, sent) : ViewPlan{};
    const std::optional<std::vector<wxString>>& own = plan.own;
    const auto field = [&](std::size_t f) {
        return own ? "v." + Literal((*own)[f]) : tableColumn(sent[f]);
    };
    // Each row's place in the view comes first, negative for an item not in the register;
    // the rows come in the view's order, so that they go to the device as they were read.
    // A view of the register's own rows holds every field itself: it is read as it is, in
    // its order, each of its items in the register.
    wxString place = "1";
    wxString from = " FROM (" + view + ") AS v WHERE v." + Literal(itemIdColumn) + " IS NOT NULL";
    if (!own) {
        place = "CASE WHEN " + tableColumn(itemIdColumn) + " IS NULL THEN -v.n ELSE v.n END";
        from = " FROM (SELECT v." + Literal(itemIdColumn) +
               " AS id, row_number() OVER () AS n FROM (" + view + ") AS v) AS v LEFT JOIN " +
               Literal(assetTable) + " AS t ON " + tableColumn(itemIdColumn) +
               " = v.id WHERE v.id IS NOT NULL ORDER BY v.n";
    }
    if (foldRows && postgres) {
        if (plan.large && readPlaced(connection, view, sent, plan.rows, items))
            return;
        if (auto folded = foldedFields(connection, sent, field)) {
            folded->insert(folded->begin(), foldedPlace(place));
            const std::vector<FoldedCell> cells = foldedCells(*folded);
            wxString select;
            for (const FoldedCell& cell : cells)
                select += (select.empty() ? "SELECT " : ",") + cell.sql;
            if (readFolded(connection, toUtf8(select + from), cells, items))
                return;
            wxLogGeneric(wxLOG_Debug, "Item base: a row the folded read cannot split; the "
                                      "fields are read cell by cell");
        }
    }
    wxString cellList;
    for (std::size_t f = 0; f < sent.size(); ++f)
        cellList += "," + (sent[f].empty() ? wxString("NULL") : field(f));
    readCells(connection, toUtf8("SELECT " + place + cellList + from), sent.size(), items);
}

} // namespace

bool readItemBase(Database& database, const wxString& viewSql, const std::vector<wxString>& sent,
                  bool foldRows, SentItems& items) {
    wxString view = viewSql;
    view.Trim().Trim(false);
    while (view.EndsWith(";"))
        view.RemoveLast().Trim();
    const bool joined = database.useConnection(
        [&](odbc::Connection& connection) { readJoined(connection, view, sent, foldRows, items); });
    if (joined)
        return true;
    // A lost connection stops the send: the other read is for a view the server cannot join,
    // not for a session that ended.
    if (database.sessionFailure() != odbc::SessionFailure::None) {
        readFailed(fromUtf8("Nie można odczytać przedmiotów bieżącego widoku."), database);
        return false;
    }
    // Nothing of a read that broke off is kept.
    items = items.fresh();
    wxString fieldList;
    for (const wxString& name : sent) {
        if (!fieldList.empty())
            fieldList += ",";
        fieldList += name.empty() ? wxString("NULL") : tableColumn(name);
    }
    return readViewItems(database, viewSql, view, fieldList, items);
}

} // namespace tavelon::ui::sending
