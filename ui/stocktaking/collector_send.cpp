#include "ui/stocktaking/collector_send.h"

#include "platform/memory_return.h"
#include "platform/odbc/chunk_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/server_columns.h"
#include "platform/odbc/server_setting.h"
#include "platform/odbc/statement.h"
#include "platform/replacing_file.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/key_columns.h"
#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/exchange_file.h"
#include "ui/stocktaking/folded_row.h"
#include "ui/stocktaking/mobile_device.h"
#include "ui/stocktaking/placed_rows.h"
#include "ui/stocktaking/register_view.h"

#include <wx/log.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavelon::ui {

namespace {

const char* const assetTable = "Tavelon";
const char* const itemIdColumn = "ID Przedmiotu";
const char* const sendTitle = "Wysyłanie danych do urządzenia przenośnego";
const char* const sendDone = "Zakonczono wysyłanie danych.";
constexpr std::size_t blockRows = 1000;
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

// Logs what failed with the database's own reason below it; a server that went away is said
// as such, not as a table that cannot be read.
void readFailed(const wxString& what, Database& database) {
    reportDatabaseFailure(database, what, fromUtf8("Nic nie zostało wysłane do urządzenia."));
}

// Whole blocks in and out of the send's spill file. Nothing to move makes no call: the C
// library takes no null buffer (an empty vector's) even for no items.
bool writeAll(std::FILE* file, const void* data, std::size_t size, std::size_t count) {
    return count == 0 || std::fwrite(data, size, count, file) == count;
}

bool readAll(std::FILE* file, void* data, std::size_t size, std::size_t count) {
    return count == 0 || std::fread(data, size, count, file) == count;
}

// The cells of a row in UTF-8, as the server writes them.
using Texts = std::vector<std::string>;

// Runs the statement and hands every row to the function as the texts of its cells (the
// server's text form; NULL gives ""); false when it failed (the reason is in the database's
// error history).
bool readRows(Database& database, const wxString& sql, const std::vector<odbc::Value>& params,
              const std::function<void(const Texts&)>& row) {
    return database.useConnection([&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        statement.executeDirect(toUtf8(sql), params);
        if (!statement.hasResultSet())
            throw odbc::Error("24000", 0, "the statement gives no rows");
        odbc::Cursor cursor = statement.cursor(blockRows);
        const std::size_t columns = cursor.columnCount();
        for (std::size_t c = 0; c < columns; ++c)
            cursor.setCellType(c, odbc::CellType::Text);
        Texts texts(columns);
        while (cursor.next()) {
            for (std::size_t c = 0; c < columns; ++c) {
                const odbc::CellView cell = cursor.cell(c);
                texts[c].assign(cell.isNull() ? std::string_view() : cell.text);
            }
            row(texts);
        }
    });
}

// Looks texts up by their view, without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// One location column of the asset table and, when it has a lookup table, that table's
// locations read once.
struct LocationColumn {
    wxString name;
    wxString lookupTable;
    // code and value of every row of the lookup table, in the order they came.
    std::vector<std::pair<wxString, wxString>> locations;
    // The code of a stored value: the first row that holds it.
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> codeOf;

    // The lookup table's code of the stored value; none when the value is sent itself.
    const std::string* codeFor(std::string_view value) const {
        if (lookupTable.empty())
            return nullptr;
        const auto found = codeOf.find(value);
        return found == codeOf.end() ? nullptr : &found->second;
    }
};

// The collector joins the locations of a path with "/", and the receive splits them there: a
// location holding one would come back as other locations. Refused, naming where it is held.
bool codeCarried(const LocationColumn& location, const wxString& code) {
    if (!code.Contains("/"))
        return true;
    wxLogError(fromUtf8("Kod lokalizacji \"%s\" tabeli \"%s\" zawiera znak \"/\", który oddziela "
                        "lokalizacje: nie można go wysłać do urządzenia przenośnego."),
               code, location.lookupTable);
    return false;
}

// The part of a location path the stored value gives, into part: its lookup code, or the value
// where it has none; false when the part holds the separator of the parts. Logs nothing, so
// that it may run on any thread.
bool partOf(const LocationColumn& location, std::string_view value, std::string_view& part) {
    if (const std::string* code = location.codeFor(value))
        part = *code;
    else
        part = value;
    return part.find('/') == std::string_view::npos;
}

// partOf, with the refusal logged.
bool partCarried(const LocationColumn& location, std::string_view value, std::string_view& part) {
    if (partOf(location, value, part))
        return true;
    // Checked on the stored text: the message's conversion only for a part refused.
    if (location.codeFor(value))
        return codeCarried(location, fromUtf8(part));
    wxLogError(fromUtf8("Lokalizacja \"%s\" kolumny \"%s\" tabeli \"%s\" zawiera znak \"/\", który "
                        "oddziela lokalizacje: nie można jej wysłać do urządzenia przenośnego."),
               fromUtf8(value), location.name, assetTable);
    return false;
}

// The code as sentItemCode gives it, in UTF-8: the length counted in characters.
void appendSentItemCode(std::string& out, std::string_view code, bool leadingZeros) {
    std::size_t characters = 0;
    for (const char byte : code)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++characters;
    if (leadingZeros && characters % 2 == 0)
        out += '0';
    out += code;
}

// What the device gets of an item: its code as sent, its mark, name, location path and value.
constexpr std::size_t sentParts = 5;

// How an item's fields as read (the code, the mark, the name, the value, then each location
// column's) become the parts the device gets. Reads the locations only, so that items may be
// formed on another thread than the one that read the locations.
class SentForm {
public:
    SentForm(const std::vector<LocationColumn>& locations, bool leadingZeros, bool marked)
        : locations_(locations)
        , leadingZeros_(leadingZeros)
        , marked_(marked) {}

    std::size_t fields() const { return 4 + locations_.size(); }

    // The item's parts appended to out, each one's end to ends; false, with nothing appended,
    // where a part of its path holds the separator of the parts.
    bool append(const std::vector<std::string_view>& fields, std::string& out,
                std::vector<std::size_t>& ends) const {
        const std::size_t start = out.size();
        const std::size_t firstEnd = ends.size();
        appendSentItemCode(out, fields[0], leadingZeros_);
        ends.push_back(out.size());
        out += marked_ ? fields[1] : std::string_view("-");
        ends.push_back(out.size());
        out += fields[2];
        ends.push_back(out.size());
        // Empty parts before the first that is not give no separator.
        const std::size_t path = out.size();
        for (std::size_t l = 0; l < locations_.size(); ++l) {
            std::string_view part;
            if (!partOf(locations_[l], fields[4 + l], part)) {
                out.resize(start);
                ends.resize(firstEnd);
                return false;
            }
            if (out.size() > path)
                out += '/';
            out += part;
        }
        ends.push_back(out.size());
        out += fields[3];
        ends.push_back(out.size());
        return true;
    }

    // Logs why the item's path is refused, as append found.
    void explainRefusal(const std::vector<std::string_view>& fields) const {
        std::string_view part;
        for (std::size_t l = 0; l < locations_.size(); ++l)
            if (!partCarried(locations_[l], fields[4 + l], part))
                return;
    }

private:
    const std::vector<LocationColumn>& locations_;
    bool leadingZeros_;
    bool marked_;
};

// The items to send in the view's order, each formed as it is added: its parts for the device
// one after another, or, for a device that takes the exchange file's lines, its line, made on
// the reading side so that the writing pass only copies. A chunk of items is held in memory, in
// one string (a hundred thousand items cost no allocation each); a full chunk goes to a private
// temporary file, so memory holds a chunk whatever the view's size.
class SentItems {
public:
    enum class Kept { parts, lines };

    // The form must outlive the items.
    SentItems(const SentForm& form, Kept kept)
        : form_(&form)
        , kept_(kept) {}

    // No items, the same form and keeping.
    SentItems fresh() const { return SentItems(*form_, kept_); }
    Kept kept() const { return kept_; }

    // An item, its fields as read (the form's fields()), formed as it comes.
    void add(const std::vector<std::string_view>& fields) {
        ++count_;
        std::string& parts = kept_ == Kept::parts ? text_ : parts_;
        std::vector<std::size_t>& ends = kept_ == Kept::parts ? ends_ : partEnds_;
        if (!form_->append(fields, parts, ends)) {
            if (!refused_)
                refused_.emplace(fields.begin(), fields.end());
        } else if (kept_ == Kept::parts || appendLine()) {
            ++held_;
        }
        mostHeld_ = std::max(mostHeld_, held_);
        if (held_ >= sendChunkItems)
            spill();
    }
    std::size_t size() const { return count_; }
    std::size_t mostHeld() const { return mostHeld_; }
    // Whether the temporary file could not be written or read back.
    bool broken() const { return broken_; }
    // The items could not all be kept (another temporary file failed).
    void setBroken() { broken_ = true; }
    // The fields of the first item whose path the device cannot be given; none when there is
    // none. Such an item is not kept.
    const std::optional<std::vector<std::string>>& refused() const { return refused_; }
    // Why the first item the exchange file cannot carry is refused (itemLineUtf8's message), for
    // items kept as lines; none when there is none. Such an item is not kept.
    const std::optional<wxString>& lineRefused() const { return lineRefused_; }

    // Hands the items in order to item, each as its parts, until it answers false; false when
    // it did or the temporary file failed. For items kept as parts.
    bool forEach(const std::function<bool(const std::vector<std::string_view>&)>& item) {
        std::vector<std::string_view> fields(sentParts);
        return forEachChunk(
            [&](const std::string& text, const std::vector<std::size_t>& ends, std::size_t) {
                for (std::size_t at = 0; at + sentParts <= ends.size(); at += sentParts) {
                    for (std::size_t f = 0; f < sentParts; ++f) {
                        const std::size_t begin = at + f == 0 ? 0 : ends[at + f - 1];
                        fields[f] = std::string_view(text).substr(begin, ends[at + f] - begin);
                    }
                    if (!item(fields))
                        return false;
                }
                return true;
            });
    }

    // Hands the items in order to lines, a chunk at a time as their lines and their count,
    // until it answers false; false when it did or the temporary file failed. For items kept as
    // lines.
    bool forEachLines(const std::function<bool(std::string_view, std::size_t)>& lines) {
        return forEachChunk([&](const std::string& text, const std::vector<std::size_t>&,
                                std::size_t count) { return lines(text, count); });
    }

    // Items of the view not in the register.
    std::size_t missing = 0;

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // The line of the item whose parts were just formed, after the lines held; false, with the
    // first such refusal kept, when the exchange file cannot carry it.
    bool appendLine() {
        std::array<std::string_view, sentParts> part;
        for (std::size_t f = 0; f < sentParts; ++f) {
            const std::size_t begin = f == 0 ? 0 : partEnds_[f - 1];
            part[f] = std::string_view(parts_).substr(begin, partEnds_[f] - begin);
        }
        wxString refusal;
        const bool kept =
            appendItemLine(text_, part[0], part[1], part[2], part[3], part[4], refusal);
        if (!kept && !lineRefused_)
            lineRefused_ = std::move(refusal);
        parts_.clear();
        partEnds_.clear();
        return kept;
    }

    // Hands each chunk, those in the temporary file first, as its text, its parts' ends (none
    // for lines) and its items.
    bool forEachChunk(const std::function<bool(const std::string&, const std::vector<std::size_t>&,
                                               std::size_t)>& chunk) {
        if (spilled_) {
            std::rewind(spilled_.get());
            std::string text;
            std::vector<std::size_t> ends;
            for (std::size_t c = 0; c < chunks_; ++c) {
                std::uint64_t sizes[3] = {};
                if (std::fread(sizes, sizeof sizes, 1, spilled_.get()) != 1) {
                    broken_ = true;
                    return false;
                }
                ends.resize(sizes[0]);
                text.resize(sizes[1]);
                if (!readAll(spilled_.get(), ends.data(), sizeof(std::size_t), ends.size()) ||
                    !readAll(spilled_.get(), text.data(), 1, text.size())) {
                    broken_ = true;
                    return false;
                }
                if (!chunk(text, ends, sizes[2]))
                    return false;
            }
        }
        return chunk(text_, ends_, held_);
    }

    void spill() {
        if (!spilled_)
            spilled_.reset(platform::openScratchFile());
        const std::uint64_t sizes[3] = {ends_.size(), text_.size(), held_};
        if (!spilled_ || std::fwrite(sizes, sizeof sizes, 1, spilled_.get()) != 1 ||
            !writeAll(spilled_.get(), ends_.data(), sizeof(std::size_t), ends_.size()) ||
            !writeAll(spilled_.get(), text_.data(), 1, text_.size()))
            broken_ = true;
        ++chunks_;
        text_.clear();
        ends_.clear();
        held_ = 0;
    }

    const SentForm* form_;
    Kept kept_;
    // The chunk held: the parts or lines of its items, and for parts where each one ends.
    std::string text_;
    std::vector<std::size_t> ends_;
    std::size_t held_ = 0;
    // The parts of the item being made into its line.
    std::string parts_;
    std::vector<std::size_t> partEnds_;
    std::size_t count_ = 0;
    std::size_t mostHeld_ = 0;
    std::unique_ptr<std::FILE, Close> spilled_;
    std::size_t chunks_ = 0;
    bool broken_ = false;
    std::optional<std::vector<std::string>> refused_;
    std::optional<wxString> lineRefused_;
};

// The location columns of the asset table in column order, their lookup tables read; false
// with the failure logged.
bool readLocationColumns(Database& database, const TableDefinition& assets,
                         std::vector<LocationColumn>& out) {
    for (const TableColumnDef& column : assets.columns()) {
        if (!column.attribs().Contains("L"))
            continue;
        LocationColumn location{column.displayName(), column.lookupTable(), {}, {}};
        if (!location.lookupTable.empty()) {
            const TableDefinition lookup(database, location.lookupTable);
            const auto& columns = lookup.columns();
            if (columns.empty() || column.lookupField() >= columns.size()) {
                wxLogError(fromUtf8("Nie można odczytać tabeli pomocniczej \"%s\" kolumny \"%s\"."),
                           location.lookupTable, location.name);
                return false;
            }
            // The code: the last column marked "L", else the first.
            wxString code = columns.front().displayName();
            for (const TableColumnDef& candidate : columns)
                if (candidate.attribs().Contains("L"))
                    code = candidate.displayName();
            const wxString value = columns[column.lookupField()].displayName();
            const wxString sql = "SELECT " + Literal(code) + "," + Literal(value) + " FROM " +
                                 Literal(location.lookupTable);
            if (!readRows(database, sql, {}, [&](const Texts& row) {
                    location.locations.emplace_back(fromUtf8(row[0]), fromUtf8(row[1]));
                    location.codeOf.emplace(row[1], row[0]);
                })) {
                readFailed(
                    wxString::Format(fromUtf8("Nie można odczytać tabeli pomocniczej \"%s\"."),
                                     location.lookupTable),
                    database);
                return false;
            }
        }
        out.push_back(std::move(location));
    }
    return true;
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
        for (std::size_t i = 0; i < distinct.size(); ++i)
            idList += (i ? "," : "") + std::to_string(distinct[i]);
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

// How the driver writes true and false as text, read through it.
DriverBooleans driverBooleans(odbc::Connection& connection) {
    odbc::Statement statement(connection);
    statement.executeDirect("SELECT TRUE, FALSE");
    odbc::Cursor cursor = statement.cursor(1);
    cursor.setCellType(0, odbc::CellType::Text);
    cursor.setCellType(1, odbc::CellType::Text);
    if (!cursor.next())
        throw odbc::Error("24000", 0, "the statement gives no rows");
    return {std::string(cursor.cell(0).text), std::string(cursor.cell(1).text)};
}

// The sent columns of the asset table (an empty name for a field not in it) as fields of a
// folded row; none where the catalogue lacks one or a column's type is not folded (logged).
std::optional<std::vector<FoldedField>>
foldedFields(odbc::Connection& connection, const std::vector<wxString>& names,
             const std::function<wxString(std::size_t)>& expression) {
    std::vector<odbc::ServerColumn> server;
    try {
        server = odbc::postgresColumns(connection, toUtf8(Literal(assetTable)));
    } catch (const odbc::Error& error) {
        // A type named in a form the reader does not take: the read goes cell by cell.
        wxLogGeneric(wxLOG_Debug,
                     "Item base: the columns' types not read, fields read cell by "
                     "cell: %s",
                     fromUtf8(error.what()));
        return std::nullopt;
    }
    std::unordered_map<std::string, odbc::ServerColumn> columns;
    for (odbc::ServerColumn& column : server)
        columns.emplace(column.name, std::move(column));
    std::optional<DriverBooleans> booleans;
    std::vector<FoldedField> fields;
    for (std::size_t f = 0; f < names.size(); ++f) {
        const wxString& name = names[f];
        if (name.empty()) {
            fields.push_back(emptyField());
            continue;
        }
        const auto column = columns.find(toUtf8(name));
        if (column == columns.end())
            return std::nullopt;
        if (column->second.valueType == "boolean" && !booleans)
            booleans = driverBooleans(connection);
        auto field =
            foldedField(expression(f), column->second, booleans ? *booleans : DriverBooleans{});
        if (!field) {
            wxLogGeneric(wxLOG_Debug,
                         "Item base: column \"%s\" of type %s is read cell by cell, as every "
                         "other sent one",
                         name, fromUtf8(column->second.type));
            return std::nullopt;
        }
        fields.push_back(std::move(*field));
    }
    return fields;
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

// What the server's plan of the view tells of it.
struct ViewPlan {
    // The view's own columns holding the sent columns of the asset table (an empty name for a
    // field the table lacks), where the plan shows that it reads the table's rows as they are;
    // none otherwise or where that cannot be read, and the fields are joined by item.
    std::optional<std::vector<wxString>> own;
    // Whether the view's items are whole numbers and it is planned to give at least half as
    // many rows as the table: its items' fields are then read with the whole table rather than
    // joined by item.
    bool large = false;
    // The rows the view is planned to give, where it is large.
    std::size_t rows = 0;
};

ViewPlan viewPlan(odbc::Connection& connection, const wxString& view,
                  const std::vector<wxString>& sent) {
    const auto firstCell = [&](const wxString& sql, const std::vector<odbc::Value>& params) {
        odbc::Statement statement(connection);
        statement.executeDirect(toUtf8(sql), params);
        if (!statement.hasResultSet())
            throw odbc::Error("24000", 0, "the statement gives no rows");
        odbc::Cursor cursor = statement.cursor(1);
        cursor.setCellType(0, odbc::CellType::Text);
        if (!cursor.next() || cursor.isNull(0))
            throw odbc::Error("24000", 0, "the statement gives no value");
        return std::string(cursor.cell(0).text);
    };
    try {
        std::vector<std::string> viewColumns;
        bool wholeItems = false;
        {
            odbc::Statement statement(connection);
            statement.executeDirect(toUtf8("SELECT * FROM (" + view + ") AS v LIMIT 0"));
            if (!statement.hasResultSet())
                return {};
            const odbc::Cursor cursor = statement.cursor(1);
            for (const odbc::ResultColumn& column : cursor.columns()) {
                viewColumns.push_back(column.name);
                if (column.name == itemIdColumn)
                    wholeItems = column.cellType == odbc::CellType::Integer;
            }
        }
        const std::string plan =
            firstCell("EXPLAIN (VERBOSE, FORMAT XML) SELECT * FROM (" + view + ") AS v", {});
        const std::string schema =
            firstCell("SELECT n.nspname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace "
                      "n ON n.oid = c.relnamespace WHERE c.oid = CAST(? AS pg_catalog.regclass)",
                      {odbc::Value(toUtf8(Literal(assetTable)))});
        std::vector<std::string> wanted;
        for (const wxString& name : sent)
            if (!name.empty())
                wanted.push_back(toUtf8(name));
        const auto held =
            viewColumnsOfTable(plan, viewColumns, schema, assetTable, itemIdColumn, wanted);
        if (!held) {
            const std::optional<double> viewRows = plannedRows(plan);
            const std::optional<double> tableRows = plannedRows(
                firstCell("EXPLAIN (FORMAT XML) SELECT * FROM " + Literal(assetTable), {}));
            ViewPlan joined;
            joined.large = wholeItems && viewRows && tableRows && *viewRows * 2 >= *tableRows;
            if (joined.large)
                joined.rows = static_cast<std::size_t>(std::min(*viewRows, 1e12));
            wxLogGeneric(wxLOG_Debug, "Item base: the view is not the register's rows as they "
                                      "are; its items' fields are joined");
            return joined;
        }
        std::vector<wxString> own;
        std::size_t next = 0;
        for (const wxString& name : sent)
            own.push_back(name.empty() ? wxString() : fromUtf8((*held)[next++]));
        wxLogGeneric(wxLOG_Debug, "Item base: the view's own columns hold the fields");
        return {std::move(own), false};
    } catch (const odbc::Error& error) {
        wxLogGeneric(wxLOG_Debug,
                     "Item base: the view's plan not read, its items' fields are "
                     "joined: %s",
                     fromUtf8(error.what()));
        return {};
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

} // namespace

wxString sentItemCode(const wxString& code, bool leadingZeros) {
    return leadingZeros && code.length() % 2 == 0 ? "0" + code : code;
}

CollectorSend::CollectorSend(Database& database, MobileDevice& device, ExchangeSink& sink,
                             const ExchangeRequest& request)
    : database_(database)
    , device_(device)
    , sink_(sink)
    , request_(request) {}

bool CollectorSend::deviceStores(const char* refusal) {
    if (device_.storesData())
        return true;
    wxLogError("%s", fromUtf8(refusal));
    return false;
}

bool CollectorSend::finish() {
    if (!device_.close()) {
        wxLogError("%s", fromUtf8("Nie wszystkie dane dotarły do urządzenia przenośnego: wysyłanie "
                                  "danych nie zostało zakończone."));
        return false;
    }
    sink_.notice(fromUtf8(sendDone));
    return true;
}

bool CollectorSend::sendItemData() {
    const platform::FreedMemoryReturn atEnd;
    if (!deviceStores("Ten typ kolektora nie przechowuje informacji o przedmiotach."))
        return false;
    const TableDefinition assets(database_, assetTable);
    wxString keyColumn, sColumn, nameColumn, userColumn;
    if (!findKeyColumns(assets, keyColumn, sColumn, nameColumn, userColumn))
        return false;
    std::vector<LocationColumn> locations;
    if (!readLocationColumns(database_, assets, locations))
        return false;

    // The view's items in its order, repetitions kept; a row without an item (a totals row)
    // is passed over. Where the server takes the view as a derived table (it keeps the view's
    // order), one statement numbers its rows and joins the items' fields to them, or, for a
    // view of most of the register, its items and the whole register are read apart and each
    // register row is put in the view's places; otherwise the view runs as it is and the fields
    // follow in a second read.
    const SentForm form(locations, request_.leadingZeros, !sColumn.empty());
    SentItems items(form,
                    device_.takesItemLines() ? SentItems::Kept::lines : SentItems::Kept::parts);
    const auto column = [](const wxString& name) { return "t." + Literal(name); };
    wxString fieldList = column(keyColumn) + "," +
                         (sColumn.empty() ? wxString("NULL") : column(sColumn)) + "," +
                         column(nameColumn) + "," + column(userColumn);
    for (const LocationColumn& location : locations)
        fieldList += "," + column(location.name);
    wxString view = request_.viewSql;
    view.Trim().Trim(false);
    while (view.EndsWith(";"))
        view.RemoveLast().Trim();
    std::vector<wxString> sentColumns = {keyColumn, sColumn, nameColumn, userColumn};
    for (const LocationColumn& location : locations)
        sentColumns.push_back(location.name);
    const bool joined = database_.useConnection([&](odbc::Connection& connection) {
        const bool postgres = connection.dbmsName() == "PostgreSQL";
        const auto note = [](const odbc::Error& e) {
            wxLogGeneric(wxLOG_Debug, "Item base: the planner's setting not put back: %s",
                         fromUtf8(e.what()));
        };
        // Planned for its first tenth, the joined read would be a nested loop of index
        // lookups, far slower for the whole view than a hash join.
        const odbc::WholeReadSettings wholeRead(connection, note);
        const ViewPlan plan = postgres ? viewPlan(connection, view, sentColumns) : ViewPlan{};
        const std::optional<std::vector<wxString>>& own = plan.own;
        const auto field = [&](std::size_t f) {
            return own ? "v." + Literal((*own)[f]) : column(sentColumns[f]);
        };
        // Each row's place in the view comes first, negative for an item not in the register;
        // the rows come in the view's order, so that they go to the device as they were read.
        // A view of the register's own rows holds every field itself: it is read as it is, in
        // its order, each of its items in the register.
        wxString place = "1";
        wxString from =
            " FROM (" + view + ") AS v WHERE v." + Literal(itemIdColumn) + " IS NOT NULL";
        if (!own) {
            place = "CASE WHEN " + column(itemIdColumn) + " IS NULL THEN -v.n ELSE v.n END";
            from = " FROM (SELECT v." + Literal(itemIdColumn) +
                   " AS id, row_number() OVER () AS n FROM (" + view + ") AS v) AS v LEFT JOIN " +
                   Literal(assetTable) + " AS t ON " + column(itemIdColumn) +
                   " = v.id WHERE v.id IS NOT NULL ORDER BY v.n";
        }
        if (foldRows_ && postgres) {
            if (plan.large && readPlaced(connection, view, sentColumns, plan.rows, items))
                return;
            if (auto folded = foldedFields(connection, sentColumns, field)) {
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
        for (std::size_t f = 0; f < sentColumns.size(); ++f)
            cellList += "," + (sentColumns[f].empty() ? wxString("NULL") : field(f));
        readCells(connection, toUtf8("SELECT " + place + cellList + from), sentColumns.size(),
                  items);
    });
    if (!joined) {
        // A lost connection stops the send: the other read is for a view the server cannot
        // join, not for a session that ended.
        if (database_.serverTrouble() != Database::ServerTrouble::None) {
            readFailed(fromUtf8("Nie można odczytać przedmiotów bieżącego widoku."), database_);
            return false;
        }
        // Nothing of a read that broke off is kept.
        items = items.fresh();
        if (!readViewItems(database_, request_.viewSql, view, fieldList, items))
            return false;
    }

    mostItemsHeld_ = items.mostHeld();
    if (items.broken()) {
        wxLogError("%s", fromUtf8("Nie można zapisać przedmiotów do wysłania w pliku "
                                  "tymczasowym."));
        return false;
    }
    // Every path was checked as its item was added, before anything goes out.
    if (const auto& refused = items.refused()) {
        form.explainRefusal(std::vector<std::string_view>(refused->begin(), refused->end()));
        return false;
    }
    // And every line, for a device that takes them: a send that cannot be written whole opens
    // nothing.
    if (const auto& refusal = items.lineRefused()) {
        wxLogError("%s", *refusal);
        return false;
    }

    if (!device_.open(MobileDevice::sendDirection, request_.transmissionParams))
        return false;
    std::optional<platform::ProgressScope> shown;
    // Wide enough for the counting message from the start, so the count is never cut.
    shown.emplace(sink_.progress(), sendTitle, std::string(sendTitle) + " (000000) ...", -1, false);
    shown->countWith(
        [](long sent) { return std::string(sendTitle) + " (" + std::to_string(sent) + ") ..."; });
    std::size_t i = 0;
    const auto count = [&](std::size_t sent) { shown->update(static_cast<long>(sent)); };
    const bool written =
        items.kept() == SentItems::Kept::lines
            ? items.forEachLines([&](std::string_view lines, std::size_t chunkItems) {
                  i += chunkItems;
                  count(i);
                  device_.writeItemLines(lines, chunkItems);
                  return true;
              })
            : items.forEach([&](const std::vector<std::string_view>& parts) {
                  count(++i);
                  device_.writeItemUtf8(parts[0], parts[1], parts[2], parts[3], parts[4]);
                  return true;
              });
    if (!written) {
        shown.reset();
        // The device gets its close, as every exchange does, but no end message is shown.
        wxLogError("%s", fromUtf8("Nie można odczytać przedmiotów do wysłania z pliku "
                                  "tymczasowego."));
        device_.close();
        return false;
    }
    shown.reset();
    const auto missing = static_cast<long>(items.missing);
    wxLogGeneric(wxLOG_Debug, "Item base: %ld items written to the device, %ld gone from \"%s\"",
                 static_cast<long>(items.size()), missing, assetTable);
    if (missing > 0)
        wxLogWarning(
            fromUtf8("Pominięto przedmioty widoku, których nie ma już w tabeli \"%s\": %ld."),
            assetTable, missing);
    return finish();
}

bool CollectorSend::sendLocations() {
    if (!deviceStores("Ten typ kolektora nie przechowuje informacji o lokalizacjach."))
        return false;
    const TableDefinition assets(database_, assetTable);
    std::vector<LocationColumn> locations;
    if (!readLocationColumns(database_, assets, locations))
        return false;
    for (const LocationColumn& location : locations)
        for (const auto& [code, value] : location.locations)
            if (!codeCarried(location, code))
                return false;
    if (!device_.open(MobileDevice::sendDirection, request_.transmissionParams))
        return false;
    for (const LocationColumn& location : locations) {
        device_.writeSection(location.name);
        for (const auto& [code, value] : location.locations)
            device_.writePair(code, value);
        wxLogGeneric(wxLOG_Debug, "Locations: %zu of \"%s\" written to the device",
                     location.locations.size(), location.name);
    }
    return finish();
}

bool CollectorSend::sendCommissions() {
    if (!deviceStores("Ten typ kolektora nie przechowuje informacji o komisjach."))
        return false;
    struct Commission {
        wxString password;
        wxString name;
        wxString members;
    };
    std::vector<Commission> commissions;
    const wxString sql = "SELECT \"Haslo\",\"Nazwa\",\"Czlonkowie\" FROM \"Komisje\" WHERE "
                         "\"Nazwa Spisu\" = ? ORDER BY \"Nazwa\"";
    if (!readRows(database_, sql, {odbc::Value(toUtf8(request_.stocktakingName))},
                  [&](const Texts& row) {
                      wxString members = fromUtf8(row[2]);
                      members.Replace(",", "\t");
                      commissions.push_back({fromUtf8(row[0]), fromUtf8(row[1]), members});
                  })) {
        readFailed(wxString::Format(fromUtf8("Nie można odczytać komisji spisu \"%s\"."),
                                    request_.stocktakingName),
                   database_);
        return false;
    }
    if (!device_.open(MobileDevice::sendDirection, request_.transmissionParams))
        return false;
    for (const Commission& commission : commissions)
        device_.writeTriple(commission.password, commission.name, commission.members);
    // Names only: a commission's password stays out of the log.
    wxLogGeneric(wxLOG_Debug, "Commissions: %zu of stocktaking \"%s\" written to the device",
                 commissions.size(), request_.stocktakingName);
    return finish();
}

} // namespace tavelon::ui
