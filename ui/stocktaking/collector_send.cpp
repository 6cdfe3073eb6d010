/*
 * Reads the item base, the location lists or the commissions from the database and writes them to
 * the device. The three sends share one course: ask whether the device stores data, read and check
 * what will go out, open the device, write, then finish. A return before the open leaves nothing
 * to close, while after a successful open both the normal course and a failed read-back end in the
 * device's close. Items pass through a SentItems store, which readItemBase fills and writeItems
 * reads back, either as ready lines or as five separate parts.
 */
#include "ui/stocktaking/collector_send.h"

#include "platform/memory_return.h"
#include "platform/odbc/value.h"
#include "platform/progress.h"
#include "ui/core/database.h"
#include "ui/core/key_columns.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/collector_send_parts.h"
#include "ui/stocktaking/item_base_reads.h"
#include "ui/stocktaking/mobile_device.h"
#include "ui/stocktaking/sent_items.h"
#include "ui/stocktaking/sent_locations.h"

#include <wx/log.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

namespace sending {

namespace {

const char* const sendTitle = "Wysyłanie danych do urządzenia przenośnego";
const char* const sendDone = "Zakonczono wysyłanie danych.";

// Whether what was read of the item base may go out: every path was checked as its item was
// added, and every line for a device that takes them, so that a send that cannot be written
// whole opens nothing. Logs why not.
bool itemsSendable(const SentItems& items, const SentForm& form) {
    // The first state found decides the message, so a store that could not be written is reported
    // before any refusal it may hold.
    if (items.broken()) {
        wxLogError("%s", fromUtf8("Nie można zapisać przedmiotów do wysłania w pliku "
                                  "tymczasowym."));
        return false;
    }
    if (const auto& refused = items.refused()) {
        // The views point into the refused texts, which last until the end of this if; they are
        // meant for the call alone.
        form.explainRefusal(std::vector<std::string_view>(refused->begin(), refused->end()));
        return false;
    }
    if (const auto& refusal = items.lineRefused()) {
        // The refusal is a finished message; passing it through "%s" keeps a percent sign in it
        // from being read as a format.
        wxLogError("%s", *refusal);
        return false;
    }
    return true;
}

// The progress message of the items sent so far.
std::string sendMessage(const std::string& count) {
    // With the count "250" the title is followed by " (250) ...".
    std::string message(sendTitle);
    message.append(" (").append(count).append(") ...");
    return message;
}

// Writes the items to the opened device, counting them as they go; false, with the failure
// logged, where the temporary file cannot be read back.
bool writeItems(SentItems& items, MobileDevice& device, ExchangeSink& sink) {
    // Wide enough for the counting message from the start, so the count is never cut.
    platform::ProgressScope shown(sink.progress(), sendTitle, sendMessage("000000"), -1, false);
    shown.countWith([](long sent) { return sendMessage(std::to_string(sent)); });
    std::size_t i = 0;
    const auto count = [&](std::size_t sent) { shown.update(static_cast<long>(sent)); };
    // The store must be read back in the form it was filled in, which sendItemData chose from the
    // device's takesItemLines.
    if (items.kept() == SentItems::Kept::lines)
        return items.forEachLines([&](std::string_view lines, std::size_t chunkItems) {
            // The total runs across the chunks: chunks of 5000, 5000 and 1200 items show 5000,
            // 10000 and 11200.
            i += chunkItems;
            count(i);
            // The write gives no answer, so the callback goes on to the next chunk in any case,
            // and whether the device took everything is learned from its close in finish.
            device.writeItemLines(lines, chunkItems);
            return true;
        });
    return items.forEach([&](const std::vector<std::string_view>& parts) {
        count(++i);
        // The parts are taken by position as code, mark, name, path and value, so the form has to
        // build at least five of them in that order.
        device.writeItemUtf8(parts[0], parts[1], parts[2], parts[3], parts[4]);
        return true;
    });
}

} // namespace

} // namespace sending

wxString sentItemCode(const wxString& code, bool leadingZeros) {
    // With the option on, "1234" has length 4 and goes out as "01234", while "123" stays as it is.
    // An empty code counts as even too and becomes "0".
    return leadingZeros && code.length() % 2 == 0 ? "0" + code : code;
}

CollectorSend::CollectorSend(Database& database, MobileDevice& device, ExchangeSink& sink,
                             const ExchangeRequest& request)
    : database_(database)
    , device_(device)
    , sink_(sink)
    , request_(request) {}

bool CollectorSend::deviceStores(const char* refusal) {
    // Called first in each send, so a device that keeps nothing costs no query.
    if (device_.storesData())
        return true;
    wxLogError("%s", fromUtf8(refusal));
    return false;
}

bool CollectorSend::finish() {
    // A device may do its whole transfer in close, as Cpt720Device does, so this answer, not the
    // end of the writes, decides whether the end message is shown.
    if (!device_.close()) {
        wxLogError("%s", fromUtf8("Nie wszystkie dane dotarły do urządzenia przenośnego: wysyłanie "
                                  "danych nie zostało zakończone."));
        return false;
    }
    sink_.notice(fromUtf8(sending::sendDone));
    return true;
}

bool CollectorSend::sendItemData() {
    // Declared first and therefore destroyed last, after the table definition, the columns and the
    // items below have released their memory.
    const platform::FreedMemoryReturn atEnd;
    if (!deviceStores("Ten typ kolektora nie przechowuje informacji o przedmiotach."))
        return false;
    const TableDefinition assets(database_, sending::assetTable);
    wxString keyColumn, sColumn, nameColumn, userColumn;
    if (!findKeyColumns(assets, keyColumn, sColumn, nameColumn, userColumn))
        return false;
    std::vector<sending::LocationColumn> locations;
    if (!sending::readLocationColumns(database_, assets, locations))
        return false;

    // An empty sColumn means that no such column was found; the form is told so through the last
    // argument.
    const sending::SentForm form(locations, request_.leadingZeros, !sColumn.empty());
    // The device decides what is kept: lines ready to write where it takes them, otherwise the
    // parts of each item.
    sending::SentItems items(form, device_.takesItemLines() ? sending::SentItems::Kept::lines
                                                            : sending::SentItems::Kept::parts);
    // sColumn keeps its second place even when empty, so the location columns start at index 4 in
    // either case.
    std::vector<wxString> sentColumns = {keyColumn, sColumn, nameColumn, userColumn};
    for (const sending::LocationColumn& location : locations)
        sentColumns.push_back(location.name);
    if (!sending::readItemBase(database_, request_.viewSql, sentColumns, foldRows_, items))
        return false;
    // Taken before the checks below, so the figure is also set for a send that they refuse.
    mostItemsHeld_ = items.mostHeld();
    if (!sending::itemsSendable(items, form))
        return false;

    if (!device_.open(MobileDevice::sendDirection, request_.transmissionParams))
        return false;
    if (!sending::writeItems(items, device_, sink_)) {
        // The device gets its close, as every exchange does, but no end message is shown.
        wxLogError("%s", fromUtf8("Nie można odczytać przedmiotów do wysłania z pliku "
                                  "tymczasowego."));
        device_.close();
        return false;
    }
    // Items that the view names but the asset table no longer has are left out and counted. They
    // do not fail the send: the user gets a warning and the end message still depends on close.
    const auto missing = static_cast<long>(items.missing);
    wxLogGeneric(wxLOG_Debug, "Item base: %ld items written to the device, %ld gone from \"%s\"",
                 static_cast<long>(items.size()), missing, sending::assetTable);
    if (missing > 0)
        wxLogWarning(
            fromUtf8("Pominięto przedmioty widoku, których nie ma już w tabeli \"%s\": %ld."),
            sending::assetTable, missing);
    return finish();
}

bool CollectorSend::sendLocations() {
    if (!deviceStores("Ten typ kolektora nie przechowuje informacji o lokalizacjach."))
        return false;
    const TableDefinition assets(database_, sending::assetTable);
    std::vector<sending::LocationColumn> locations;
    if (!sending::readLocationColumns(database_, assets, locations))
        return false;
    // The codes of all the columns are checked before the open, so one that cannot be carried
    // stops the send with no list partly written.
    for (const sending::LocationColumn& location : locations)
        for (const auto& [code, value] : location.locations)
            if (!sending::codeCarried(location, code))
                return false;
    if (!device_.open(MobileDevice::sendDirection, request_.transmissionParams))
        return false;
    // A column goes out as its section followed by its code and value pairs; a column without
    // locations still gets its section.
    for (const sending::LocationColumn& location : locations) {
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
    // The order of the selected columns is what row[0], row[1] and row[2] below rely on. The
    // stocktaking's name is bound to the "?", so quotes in it cannot change the statement.
    const wxString sql = "SELECT \"Haslo\",\"Nazwa\",\"Czlonkowie\" FROM \"Komisje\" WHERE "
                         "\"Nazwa Spisu\" = ? ORDER BY \"Nazwa\"";
    // A stocktaking's commissions are few: read whole, one round trip.
    if (!sending::readRows(
            database_, sql, {odbc::Value(toUtf8(request_.stocktakingName))},
            [&](const sending::Texts& row) {
                wxString members = fromUtf8(row[2]);
                // "A,B,C" becomes three names separated by TAB, the character that Cpt720Device
                // also names to its library as the field separator.
                members.Replace(",", "\t");
                commissions.push_back({fromUtf8(row[0]), fromUtf8(row[1]), members});
            },
            sending::RowsRead::whole)) {
        sending::readFailed(wxString::Format(fromUtf8("Nie można odczytać komisji spisu \"%s\"."),
                                             request_.stocktakingName),
                            database_);
        return false;
    }
    if (!device_.open(MobileDevice::sendDirection, request_.transmissionParams))
        return false;
    // A stocktaking without commissions is no failure: the loop writes nothing, and the device is
    // still closed by finish.
    for (const Commission& commission : commissions)
        device_.writeTriple(commission.password, commission.name, commission.members);
    // Names only: a commission's password stays out of the log.
    wxLogGeneric(wxLOG_Debug, "Commissions: %zu of stocktaking \"%s\" written to the device",
                 commissions.size(), request_.stocktakingName);
    return finish();
}

} // namespace tavelon::ui
