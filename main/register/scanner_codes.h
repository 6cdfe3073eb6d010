#pragma once

// What a barcode scanner typing into the main window sends, read without any window: the
// prefix key as the settings store it (a Windows virtual-key code), the code's prefix and value,
// the leading-zero rule, the digits of an item id and the parts of a place.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::kestrel {
class ITableDefinition;
class ITableIni;
class TStringList;
} // namespace tavelon::kestrel

namespace tavelon::assets {

// The [Scanner] settings, read afresh each time a key or a code needs them.
struct ScannerSettings {
    int prefixKey = 120; // F9
    std::string itemPrefix = "it";
    std::string placePrefix = "pl";
    bool leadingZeros = true;

    static ScannerSettings read(kestrel::ITableIni& settings);
    // Only the prefix key: every key of the main window asks for it.
    static int readPrefixKey(kestrel::ITableIni& settings);
};

// A stored virtual-key code as a key of the keyboard: F1 to F12 (codes 112 to 123), the digits
// (48 to 57) and the capital letters (65 to 90) by their own codes. Other codes name no key
// this program can recognise.
struct ScannerKey {
    enum class Kind { Function, Character };
    Kind kind;
    int value; // 1 to 12 for a function key, else the character's code
    bool operator==(const ScannerKey&) const = default;
};
std::optional<ScannerKey> scannerKeyOfVirtualKey(int virtualKey);

// A scanned code taken apart. error, when not empty, is the information box's text.
struct ScannedCode {
    enum class Kind { Item, Place, Invalid };
    Kind kind = Kind::Invalid;
    std::string value;
    std::string error;
};
// The item prefix is tried first; comparisons are exact and case-sensitive. With the leading-
// zero rule one "0" is removed from the front of the value, never more.
ScannedCode parseScannedCode(const std::string& code, const ScannerSettings& settings);

// The information box's text when the item id holds anything but decimal digits, else "".
std::string itemIdError(const std::string& id);
// The id as the number the main window's filter compares with ("042" gives 42).
double itemIdNumber(const std::string& id);

// One location column of the asset table with what translates a scanned part of it: its lookup
// table (empty for none) and that table's lookup columns (Attributes holding "L"), in order.
struct PlaceColumn {
    std::string name;
    std::string lookupTable;
    std::vector<std::string> lookupColumns;
};

// The text of the first field of the first row of the table whose column holds the part;
// nothing when no row does.
using PlacePartLookup = std::function<std::optional<std::string>(
    const std::string& table, const std::string& column, const std::string& part)>;

struct ResolvedPlace {
    std::vector<std::string> parts; // one per location column, when error is empty
    std::string error;
};
// Splits the value at "/" into one part per column (missing parts empty, text after the last
// column ignored) and translates each part through its column's lookup columns in turn.
ResolvedPlace resolvePlace(const std::string& value, const std::vector<PlaceColumn>& columns,
                           const PlacePartLookup& lookup);
// The message shown after a place scan: a heading and one "column: part" line per column.
std::string placeReport(const std::vector<PlaceColumn>& columns,
                        const std::vector<std::string>& parts);
// The remembered place: one line per location column.
std::string joinPlace(const std::vector<std::string>& parts);
std::vector<std::string> splitPlaceLines(const std::string& place);

// The location columns of the definition with their lookup tables' lookup columns, each lookup
// table's description read from the database.
std::vector<PlaceColumn> describePlaceColumns(const kestrel::ITableDefinition& definition,
                                              const kestrel::TStringList& locationColumns);
// The lookup through the global database, identifiers and the part quoted; a query that cannot
// be opened finds nothing.
std::optional<std::string> lookupPlacePart(const std::string& table, const std::string& column,
                                           const std::string& part);

// Whether the register holds the item: the row opened by its id as a string literal.
enum class ItemPresence { Present, Missing, Unreadable };
ItemPresence itemPresence(const std::string& id);

} // namespace tavelon::assets
