#include "ui/stocktaking/collector_send.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/statement.h"
#include "ui/core/database.h"
#include "ui/core/key_columns.h"
#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/mobile_device.h"

#include <wx/log.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavelon::ui {

namespace {

const char* const assetTable = "Tavelon";
const char* const itemIdColumn = "ID Przedmiotu";
const char* const sendTitle = "Wysyłanie danych do urządzenia przenośnego";
const char* const sendDone = "Zakonczono wysyłanie danych.";
// The progress window counts on the first item and then every so many.
constexpr long progressEvery = 100;
constexpr std::size_t blockRows = 1000;

// Logs what failed with the database's own reason.
void readFailed(const wxString& what, Database& database) {
    const wxString reason = database.lastError();
    wxLogError("%s", reason.empty() ? what : what + "\n" + reason);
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

// One location column of the asset table and, when it has a lookup table, that table's
// locations read once.
struct LocationColumn {
    wxString name;
    wxString lookupTable;
    // code and value of every row of the lookup table, in the order they came.
    std::vector<std::pair<wxString, wxString>> locations;
    // The code of a stored value: the first row that holds it.
    std::unordered_map<std::string, std::string> codeOf;

    // The part of a location path the stored value gives.
    const std::string& part(const std::string& value) const {
        const std::string* code = codeFor(value);
        return code ? *code : value;
    }
    // The lookup table's code of the stored value; none when the value is sent itself.
    const std::string* codeFor(const std::string& value) const {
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

bool partCarried(const LocationColumn& location, const std::string& value) {
    // Checked on the stored text: the message's conversion only for a code refused.
    if (const std::string* code = location.codeFor(value))
        return code->find('/') == std::string::npos || codeCarried(location, fromUtf8(*code));
    if (value.find('/') == std::string::npos)
        return true;
    wxLogError(fromUtf8("Lokalizacja \"%s\" kolumny \"%s\" tabeli \"%s\" zawiera znak \"/\", który "
                        "oddziela lokalizacje: nie można jej wysłać do urządzenia przenośnego."),
               fromUtf8(value), location.name, assetTable);
    return false;
}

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
    // is passed over. Only the item column is asked for where the server takes the view as a
    // derived table (it keeps the view's order); otherwise the view runs as it is.
    std::vector<std::int64_t> viewItems;
    bool hasIdColumn = false;
    const auto readView = [&](const wxString& sql) {
        viewItems.clear();
        hasIdColumn = false;
        return database_.useConnection([&](odbc::Connection& connection) {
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
    wxString view = request_.viewSql;
    view.Trim().Trim(false);
    while (view.EndsWith(";"))
        view.RemoveLast().Trim();
    const bool viewRead =
        (readView("SELECT " + Literal(itemIdColumn) + " FROM (" + view + ") AS v") &&
         hasIdColumn) ||
        readView(request_.viewSql);
    if (!viewRead) {
        readFailed(fromUtf8("Nie można odczytać przedmiotów bieżącego widoku."), database_);
        return false;
    }
    if (!hasIdColumn) {
        wxLogError(fromUtf8("Bieżący widok nie zawiera kolumny \"%s\"."), itemIdColumn);
        return false;
    }

    // The fields of those items, read in one statement with their identifiers bound.
    std::unordered_map<std::int64_t, Texts> items;
    if (!viewItems.empty()) {
        const auto column = [](const wxString& name) { return "t." + Literal(name); };
        wxString select = "SELECT " + column(itemIdColumn) + "," + column(keyColumn) + "," +
                          (sColumn.empty() ? wxString("NULL") : column(sColumn)) + "," +
                          column(nameColumn) + "," + column(userColumn);
        for (const LocationColumn& location : locations)
            select += "," + column(location.name);
        // Joined to the list of the distinct identifiers, bound as one array.
        select += " FROM " + Literal(assetTable) +
                  " AS t JOIN unnest(CAST(? AS BIGINT[])) AS ids(id) ON " + column(itemIdColumn) +
                  " = ids.id";
        std::vector<std::int64_t> distinct = viewItems;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::string idList = "{";
        for (std::size_t i = 0; i < distinct.size(); ++i)
            idList += (i ? "," : "") + std::to_string(distinct[i]);
        idList += "}";
        const bool read =
            readRows(database_, select, {odbc::Value(std::move(idList))}, [&](const Texts& row) {
                char* end = nullptr;
                const long long id = std::strtoll(row[0].c_str(), &end, 10);
                if (!row[0].empty() && *end == '\0')
                    items.emplace(id, Texts(row.begin() + 1, row.end()));
            });
        if (!read) {
            readFailed(wxString::Format(fromUtf8("Nie można odczytać przedmiotów z tabeli \"%s\"."),
                                        assetTable),
                       database_);
            return false;
        }
    }

    // Every path checked before anything goes out.
    for (const std::int64_t id : viewItems) {
        const auto found = items.find(id);
        if (found == items.end())
            continue;
        for (std::size_t l = 0; l < locations.size(); ++l)
            if (!partCarried(locations[l], found->second[4 + l]))
                return false;
    }

    if (!device_.open(MobileDevice::sendDirection, request_.transmissionParams))
        return false;
    std::optional<platform::ProgressScope> shown;
    // Wide enough for the counting message from the start, so the count is never cut.
    shown.emplace(sink_.progress(), sendTitle, std::string(sendTitle) + " (000000) ...", -1, false);
    long sent = 0;
    long missing = 0;
    std::string path;
    for (std::size_t i = 0; i < viewItems.size(); ++i) {
        const auto found = items.find(viewItems[i]);
        // Gone from the register since the view was read.
        if (found == items.end()) {
            ++missing;
            continue;
        }
        ++sent;
        if (sent == 1 || sent % progressEvery == 0 || i + 1 == viewItems.size())
            shown->update(sent, std::string(sendTitle) + " (" + std::to_string(sent) + ") ...");
        const Texts& item = found->second;
        path.clear();
        for (std::size_t l = 0; l < locations.size(); ++l) {
            if (!path.empty())
                path += '/';
            path += locations[l].part(item[4 + l]);
        }
        device_.writeItem(sentItemCode(fromUtf8(item[0]), request_.leadingZeros),
                          sColumn.empty() ? wxString("-") : fromUtf8(item[1]), fromUtf8(item[2]),
                          fromUtf8(path), fromUtf8(item[3]));
    }
    shown.reset();
    wxLogGeneric(wxLOG_Debug, "Item base: %ld items written to the device, %ld gone from \"%s\"",
                 sent, missing, assetTable);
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
