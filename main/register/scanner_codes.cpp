/*
 * Turns the text of a barcode into an item id or a place. parseScannedCode tells the two apart by
 * prefix; resolvePlace then cuts a place value at its slashes, one part for each column that
 * describePlaceColumns lists. Its lookup is a callback, so it needs no database itself;
 * lookupPlacePart fits that call and reads the global one.
 */
#include "main/register/scanner_codes.h"

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "main/register/register_context.h"

#include <algorithm>

namespace tavelon::assets {

using namespace tavelon::kestrel;

namespace {

const char* const kInvalidCode = "Kod kreskowy jest nieprawidłowy.\n";

bool beginsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

ScannedCode invalid(const std::string& reason) {
    return {ScannedCode::Kind::Invalid, {}, kInvalidCode + reason};
}

} // namespace

ScannerSettings ScannerSettings::read(ITableIni& settings) {
    // The default-constructed fields are handed over as the fallback values, so the defaults stand
    // in one place, the struct.
    ScannerSettings result;
    result.prefixKey = readPrefixKey(settings);
    result.itemPrefix = settings.ReadString("Scanner", "ItemCodePrefix", result.itemPrefix);
    result.placePrefix = settings.ReadString("Scanner", "PlaceCodePrefix", result.placePrefix);
    result.leadingZeros = settings.ReadBool("Scanner", "LeadingZeros", result.leadingZeros);
    return result;
}

int ScannerSettings::readPrefixKey(ITableIni& settings) {
    return settings.ReadInteger("Scanner", "ScannerPrefix", ScannerSettings().prefixKey);
}

std::optional<ScannerKey> scannerKeyOfVirtualKey(int virtualKey) {
    // Codes 112 to 123 become function keys 1 to 12: 112 - 111 = 1.
    if (virtualKey >= 112 && virtualKey <= 123)
        return ScannerKey{ScannerKey::Kind::Function, virtualKey - 111};
    // Digits and capital letters have key codes equal to their characters, so the code passes
    // unchanged; 97, the character 'a', gives nothing.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return ScannerKey{ScannerKey::Kind::Character, virtualKey};
    return std::nullopt;
}

ScannedCode parseScannedCode(const std::string& code, const ScannerSettings& settings) {
    ScannedCode result;
    // The item prefix is tried first and wins when both match, for instance when the place prefix
    // begins with it; an empty prefix matches every code.
    if (beginsWith(code, settings.itemPrefix)) {
        result.kind = ScannedCode::Kind::Item;
        result.value = code.substr(settings.itemPrefix.size());
    } else if (beginsWith(code, settings.placePrefix)) {
        result.kind = ScannedCode::Kind::Place;
        result.value = code.substr(settings.placePrefix.size());
    } else {
        return invalid("Nie zawiera wymaganego prefiksu.");
    }
    if (result.value.empty())
        return invalid("Kod zawiera sam prefiks, bez wartości.");
    // One zero goes, not all: "00123" becomes "0123". A value of "0" would be left empty and is
    // refused.
    if (settings.leadingZeros && result.value.front() == '0') {
        result.value.erase(0, 1);
        if (result.value.empty())
            return invalid("Po usunięciu wiodącego zera kod jest pusty.");
    }
    return result;
}

std::string itemIdError(const std::string& id) {
    const bool digitsOnly =
        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    // all_of is true for an empty range, so the empty id needs its own test.
    if (digitsOnly && !id.empty())
        return {};
    return std::string(kInvalidCode) + "Wartość kodu powinna zawierać tylko cyfry.";
}

double itemIdNumber(const std::string& id) {
    // "407" passes through 4 and 40. The id must hold digits only, as itemIdError checks; an empty
    // one gives 0, and beyond 2^53 a double cannot hold each whole number.
    double number = 0;
    for (char c : id)
        number = number * 10 + (c - '0');
    return number;
}

ResolvedPlace resolvePlace(const std::string& value, const std::vector<PlaceColumn>& columns,
                           const PlacePartLookup& lookup) {
    ResolvedPlace result;
    std::string rest = value;
    for (const PlaceColumn& column : columns) {
        std::string part;
        // With three columns "A/B" gives "A", "B" and an empty part, which is still looked up if
        // its column has lookup columns; with one column the "B" is dropped.
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            part = rest;
            rest.clear();
        } else {
            part = rest.substr(0, slash);
            rest.erase(0, slash + 1);
        }
        if (!column.lookupTable.empty()) {
            // The lookups form a chain: the text found through one column is the text searched in
            // the next, and the last one found is kept.
            for (const std::string& lookupColumn : column.lookupColumns) {
                std::optional<std::string> found = lookup(column.lookupTable, lookupColumn, part);
                if (!found) {
                    // The parts resolved so far are dropped, so a result with an error carries no
                    // half of a place.
                    result.parts.clear();
                    result.error = "nie znaleziono kodu \"" + part + "\" w kolumnie \"" +
                                   lookupColumn + "\" w tabeli \"" + column.lookupTable + "\"";
                    return result;
                }
                part = *found;
            }
        }
        result.parts.push_back(part);
    }
    return result;
}

std::string placeReport(const std::vector<PlaceColumn>& columns,
                        const std::vector<std::string>& parts) {
    std::string report = "Zmieniono lokalizację dla operacji czytnikiem.\n";
    for (std::size_t i = 0; i < columns.size() && i < parts.size(); ++i)
        report += columns[i].name + ": " + parts[i] + "\n";
    return report;
}

std::string joinPlace(const std::vector<std::string>& parts) {
    std::string place;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            place += "\n";
        place += parts[i];
    }
    return place;
}

// Undoes joinPlace, empty lines included. An empty text gives one empty line, so a place of no
// parts comes back as one empty part.
std::vector<std::string> splitPlaceLines(const std::string& place) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = place.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(place.substr(start));
            return lines;
        }
        lines.push_back(place.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<PlaceColumn> describePlaceColumns(const ITableDefinition& definition,
                                              const TStringList& locationColumns) {
    std::vector<PlaceColumn> columns;
    for (int i = 0; i < locationColumns.Count(); ++i) {
        PlaceColumn column{locationColumns.Strings(i), {}, {}};
        // Without a definition or a lookup table the name stays empty, and resolvePlace takes the
        // part as scanned.
        if (const TASTableColumnDef* def = findByAlias(definition.columns(), column.name))
            column.lookupTable = def->LookupTable;
        if (!column.lookupTable.empty()) {
            ITableDefinition lookupDefinition(nullptr);
            lookupDefinition.setTableName(column.lookupTable);
            for (int c = 0; c < lookupDefinition.columns().Count(); ++c) {
                const TASTableColumnDef* lookupColumn = lookupDefinition.columns().Items(c);
                if (lookupColumn->Attributes.find('L') != std::string::npos)
                    column.lookupColumns.push_back(lookupColumn->DisplayName());
            }
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

std::optional<std::string> lookupPlacePart(const std::string& table, const std::string& column,
                                           const std::string& part) {
    IDatabase* database = IDatabase::global();
    if (!database)
        return std::nullopt;
    std::unique_ptr<TmQuery> query = database->openRowQuery(
        "SELECT * FROM " + Literal(table) + " WHERE " + Literal(column) + "=" + sqlLiteral(part));
    if (!query || query->Eof() || query->FieldCount() == 0)
        return std::nullopt;
    // The first field of the first row, in the lookup table's own column order, whichever column
    // was searched; further matches are ignored.
    return query->Fields(0).AsString();
}

// Keeps a failed query apart from one without rows, so Missing is answered only when a query was
// opened and found nothing.
ItemPresence itemPresence(const std::string& id) {
    IDatabase* database = IDatabase::global();
    if (!database)
        return ItemPresence::Unreadable;
    std::unique_ptr<TmQuery> query = database->openRowQuery(itemQueryByLiteralId(id));
    if (!query)
        return ItemPresence::Unreadable;
    return query->Eof() ? ItemPresence::Missing : ItemPresence::Present;
}

} // namespace tavelon::assets
