// What the barcode scanner sends, read without a window: the prefix key as stored, item and
// place codes with the leading-zero rule, item ids, and places split and translated.

#include "main/register/scanner_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace tavelon::assets;

namespace {

using Kind = ScannedCode::Kind;

// The four messages share their first line and differ in the second, which gives the reason. Tests
// compare the whole text, line break included.
const std::string kNoPrefix = "Kod kreskowy jest nieprawidłowy.\nNie zawiera wymaganego prefiksu.";
const std::string kPrefixOnly =
    "Kod kreskowy jest nieprawidłowy.\nKod zawiera sam prefiks, bez wartości.";
const std::string kZeroOnly =
    "Kod kreskowy jest nieprawidłowy.\nPo usunięciu wiodącego zera kod jest pusty.";
const std::string kDigitsOnly =
    "Kod kreskowy jest nieprawidłowy.\nWartość kodu powinna zawierać tylko cyfry.";

// One scan with its settings and the expected result. The rows fill the members by position, so
// their order matters. An invalid scan has an error and an empty value; an item or place has a
// value and no error.
struct CodeCase {
    std::string code;
    std::string itemPrefix;
    std::string placePrefix;
    // When true, one zero is taken from the front of what follows the prefix.
    bool leadingZeros;
    Kind kind;
    std::string value;
    std::string error;
};

class ScannedCodes : public testing::TestWithParam<CodeCase> {};

// The scanned code is added to each message because the tests made from the table are named by
// index only.
TEST_P(ScannedCodes, AreTakenApartAsTheSettingsSay) {
    const CodeCase& c = GetParam();
    ScannerSettings settings;
    settings.itemPrefix = c.itemPrefix;
    settings.placePrefix = c.placePrefix;
    settings.leadingZeros = c.leadingZeros;
    const ScannedCode code = parseScannedCode(c.code, settings);
    EXPECT_EQ(code.kind, c.kind) << c.code;
    EXPECT_EQ(code.value, c.value) << c.code;
    EXPECT_EQ(code.error, c.error) << c.code;
}

// The prefix is removed first, then at most one zero: "it0042" becomes "0042" and then "042".
// Emptiness is judged after both steps with different messages, so "it" reports a bare prefix
// while "it0" reports that nothing is left after the zero. With the zero rule off, "it0" is simply
// item "0".
INSTANTIATE_TEST_SUITE_P(
    Table, ScannedCodes,
    testing::Values(
        // One zero goes, the next stays.
        CodeCase{"it0042", "it", "pl", true, Kind::Item, "042", ""},
        CodeCase{"it0012", "it", "pl", false, Kind::Item, "0012", ""},
        CodeCase{"it12a", "it", "pl", true, Kind::Item, "12a", ""},
        CodeCase{"plA/B", "it", "pl", true, Kind::Place, "A/B", ""},
        CodeCase{"pl0A", "it", "pl", true, Kind::Place, "A", ""},
        CodeCase{"pl", "it", "pl", true, Kind::Invalid, "", kPrefixOnly},
        CodeCase{"it", "it", "pl", true, Kind::Invalid, "", kPrefixOnly},
        CodeCase{"it0", "it", "pl", true, Kind::Invalid, "", kZeroOnly},
        CodeCase{"it0", "it", "pl", false, Kind::Item, "0", ""},
        CodeCase{"xy12", "it", "pl", true, Kind::Invalid, "", kNoPrefix},
        CodeCase{"", "it", "pl", true, Kind::Invalid, "", kNoPrefix},
        // The comparison is case-sensitive.
        CodeCase{"IT12", "it", "pl", true, Kind::Invalid, "", kNoPrefix},
        // An empty item prefix makes every code an item code, place prefix or not.
        CodeCase{"xy12", "", "pl", true, Kind::Item, "xy12", ""},
        CodeCase{"plA", "", "pl", true, Kind::Item, "plA", ""},
        CodeCase{"012", "", "pl", true, Kind::Item, "12", ""},
        // The item prefix is tried first when one prefix begins the other.
        CodeCase{"p5", "p", "pl", true, Kind::Item, "5", ""},
        CodeCase{"pl5", "p", "pl", true, Kind::Item, "l5", ""}));

// The digit check is separate from taking the code apart, where "12a" passes as an item value. A
// sign, a space or a decimal point is refused, but a leading zero is fine and disappears in the
// number: "042" filters as 42.
TEST(ItemIds, AreDigitsOnlyAndFilterAsNumbers) {
    EXPECT_EQ(itemIdError("042"), "");
    EXPECT_EQ(itemIdError("12a"), kDigitsOnly);
    EXPECT_EQ(itemIdError("-12"), kDigitsOnly);
    EXPECT_EQ(itemIdError(" 12"), kDigitsOnly);
    EXPECT_EQ(itemIdError("1.5"), kDigitsOnly);
    EXPECT_EQ(itemIdNumber("042"), 42.0);
    // This is 2 to the power 53, up to which a double holds each whole number exactly.
    EXPECT_EQ(itemIdNumber("9007199254740992"), 9007199254740992.0);
}

// Function keys are 112 to 123, and subtracting 111 gives their number, so 120 is F9. The
// neighbours 111 and 124 mark both ends of the range. Digits and capital letters stand for
// themselves, while the code of a small 'a' names no key here.
TEST(ScannerKeys, StoredVirtualKeyCodesNameTheKeys) {
    using K = ScannerKey::Kind;
    const std::vector<std::tuple<int, std::optional<ScannerKey>>> cases = {
        {112, ScannerKey{K::Function, 1}},
        {120, ScannerKey{K::Function, 9}},
        {123, ScannerKey{K::Function, 12}},
        {111, std::nullopt},
        {124, std::nullopt},
        {'0', ScannerKey{K::Character, '0'}},
        {'9', ScannerKey{K::Character, '9'}},
        {'A', ScannerKey{K::Character, 'A'}},
        {'Z', ScannerKey{K::Character, 'Z'}},
        {'a', std::nullopt},
        {13, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& [virtualKey, expected] : cases)
        EXPECT_EQ(scannerKeyOfVirtualKey(virtualKey), expected) << virtualKey;
}

// The lookup tables of the fixture: table, column and code give the stored value.
class Lookups {
public:
    std::map<std::tuple<std::string, std::string, std::string>, std::string> rows;
    // Each question as "table.column=part", in order and including those that found nothing.
    std::vector<std::string> asked;

    // The returned function points to this object, so the object must outlive it, but rows added
    // later are still seen. A missing code gives nullopt, which differs from a stored empty text.
    PlacePartLookup function() {
        return [this](const std::string& table, const std::string& column,
                      const std::string& part) -> std::optional<std::string> {
            asked.push_back(table + "." + column + "=" + part);
            auto it = rows.find({table, column, part});
            if (it == rows.end())
                return std::nullopt;
            return it->second;
        };
    }
};

// With no lookup table and no lookup columns, the scanned parts are taken as they are.
const std::vector<PlaceColumn> kPlainColumns = {{"Budynek", "", {}}, {"Pokój", "", {}}};

// The value is split at "/", one part for each column. Missing parts become empty and surplus ones
// are dropped, so the result has two entries for each case, even for an empty value. A space does
// not separate: "A B/C/D/E" gives "A B" and "C".
TEST(ScannedPlaces, TakeOnePartPerLocationColumn) {
    Lookups lookups;
    struct Case {
        std::string value;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"A/B/C", {"A", "B"}}, {"A", {"A", ""}}, {"A/", {"A", ""}},
        {"/B", {"", "B"}},     {"", {"", ""}},   {"A B/C/D/E", {"A B", "C"}},
    };
    for (const Case& c : cases) {
        const ResolvedPlace place = resolvePlace(c.value, kPlainColumns, lookups.function());
        EXPECT_EQ(place.error, "") << c.value;
        EXPECT_EQ(place.parts, c.parts) << c.value;
    }
    // Columns without a lookup table must not cause a single question.
    EXPECT_TRUE(lookups.asked.empty());
}

// Each lookup column receives the result of the one before it: "17" gives "P17" by "Kod", and
// "P17" gives "Pokój 17" by "Skrót". The third part has no column and is not looked up.
TEST(ScannedPlaces, TranslateCodesThroughTheLookupColumnsInTurn) {
    Lookups lookups;
    // The room's code is looked up by its code column, then the result by its short name.
    lookups.rows[{"Pokoje", "Kod", "17"}] = "P17";
    lookups.rows[{"Pokoje", "Skrót", "P17"}] = "Pokój 17";
    lookups.rows[{"Budynki", "Kod", "A"}] = "Budynek A";
    const std::vector<PlaceColumn> columns = {{"Budynek", "Budynki", {"Kod"}},
                                              {"Pokój", "Pokoje", {"Kod", "Skrót"}}};

    const ResolvedPlace place = resolvePlace("A/17/zbędne", columns, lookups.function());
    EXPECT_EQ(place.error, "");
    EXPECT_EQ(place.parts, (std::vector<std::string>{"Budynek A", "Pokój 17"}));
    // The order matters as well as the set: columns from left to right, and the lookups of one
    // column in their listed order.
    EXPECT_EQ(lookups.asked,
              (std::vector<std::string>{"Budynki.Kod=A", "Pokoje.Kod=17", "Pokoje.Skrót=P17"}));
    EXPECT_EQ(placeReport(columns, place.parts),
              "Zmieniono lokalizację dla operacji czytnikiem.\nBudynek: Budynek A\n"
              "Pokój: Pokój 17\n");
}

// Building "A" is found, yet its part is discarded when room "99" is not, so a caller gets a whole
// place or none. The error names the code, column and table that failed.
TEST(ScannedPlaces, AnUnknownCodeEndsTheScanWithNoPlace) {
    Lookups lookups;
    lookups.rows[{"Budynki", "Kod", "A"}] = "Budynek A";
    const std::vector<PlaceColumn> columns = {{"Budynek", "Budynki", {"Kod"}},
                                              {"Pokój", "Pokoje", {"Kod"}}};
    const ResolvedPlace place = resolvePlace("A/99", columns, lookups.function());
    EXPECT_TRUE(place.parts.empty());
    EXPECT_EQ(place.error, "nie znaleziono kodu \"99\" w kolumnie \"Kod\" w tabeli \"Pokoje\"");
}

// The line break stands between parts and not after the last, so {"A", ""} is stored as "A\n".
// Reading it back must keep the empty text after the break, or the number of columns would shrink.
TEST(ScannedPlaces, AreRememberedOneLinePerColumn) {
    const std::vector<std::vector<std::string>> cases = {
        {"A", ""}, {"A", "B"}, {"", ""}, {"A"}, {"A", "", "C"}};
    for (const auto& parts : cases)
        EXPECT_EQ(splitPlaceLines(joinPlace(parts)), parts);
    EXPECT_EQ(joinPlace({"A", ""}), "A\n");
}

} // namespace
