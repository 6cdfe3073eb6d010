/*
 * Turns a view's units into grid columns, fits cell texts to their width, checks new column names
 * and builds SQL text for derived columns. The SQL functions return strings and execute nothing.
 * In text mode linkExpression relies on textModeLength both for the cast of a part and for the
 * total length, so the two agree.
 */
#include "Kestrel/KestrelSqlGui/gridcolumns.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "platform/column_name.h"
#include "platform/sql_text.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <string_view>

namespace tavelon::kestrel {

namespace {

// The decimal text of the bound as a whole number, cut toward zero.
std::size_t wholeNumberLength(float bound) {
    const double whole = std::trunc(static_cast<double>(bound));
    // A minus sign counts as a character: -99.9 is cut to -99 and gives 3.
    return std::to_string(static_cast<long long>(whole)).size();
}

} // namespace

std::vector<TGridColumnSpec> gridColumns(const TtASCollection<TSqlUnitDef>& units,
                                         bool showMasked) {
    std::vector<TGridColumnSpec> columns;
    for (int i = 0; i < units.Count(); ++i) {
        const TSqlUnitDef& unit = *units.Items(i);
        if (unit.Masked && !showMasked)
            continue;
        columns.push_back({unit.DisplayName(), unit.Width});
    }
    // The result is never empty, even if all units are masked and hidden.
    if (columns.empty())
        columns.push_back({});
    return columns;
}

std::string fittedCellText(const std::string& text, bool number, int width,
                           const std::function<int(const std::string&)>& measure) {
    if (measure(text) <= width)
        return text;
    // A shortened number could be read as a different value, so it is replaced as a whole, or left
    // blank if even the hashes are too wide.
    if (number) {
        const std::string hashes = "###";
        return measure(hashes) <= width ? hashes : std::string();
    }
    // The longest end of the text that fits behind the ellipsis, cut between characters.
    const std::string ellipsis = "\u2026";
    std::size_t start = 0;
    // Drops characters from the front until the rest fits. With every character 1 wide and a width
    // of 5, "Warszawa" becomes the ellipsis plus "zawa".
    while (start < text.size()) {
        const std::size_t length = platform::utf8CharacterLength(text, start, nullptr);
        // A reported length of 0 still advances one byte, so the loop ends on any input.
        start += length == 0 ? 1 : length;
        const std::string shown = ellipsis + text.substr(start);
        if (measure(shown) <= width)
            return shown;
    }
    return measure(ellipsis) <= width ? ellipsis : std::string();
}

// Two full passes, so an alias match on a later unit beats a name match on an earlier one.
TSqlUnitDef* unitNamed(const TtASCollection<TSqlUnitDef>& units, const std::string& name) {
    for (int i = 0; i < units.Count(); ++i)
        if (units.Items(i)->alias() == name)
            return units.Items(i);
    for (int i = 0; i < units.Count(); ++i)
        if (units.Items(i)->DisplayName() == name)
            return units.Items(i);
    return nullptr;
}

bool startsWithLetter(const std::string& name) {
    return platform::startsWithLetter(name);
}

bool checkColumnName(const std::string& name, const TtASCollection<TSqlUnitDef>& units) {
    const char* failure = nullptr;
    switch (platform::columnNameFault(name)) {
    case platform::ColumnNameFault::Empty:
        failure = "Kolumna musi miec nazwe!";
        break;
    case platform::ColumnNameFault::FirstNotLetter:
        failure = "Pierwszy znak nazwy kolumny musi byc litera!";
        break;
    case platform::ColumnNameFault::TooLong:
        failure = "Dlugosc nazwy kolumny nie moze przekraczac 30 znakow";
        break;
    case platform::ColumnNameFault::None:
        // Duplicates are looked for only once the name itself is valid. The comparison is exact,
        // so names differing in case count as different.
        for (int i = 0; i < units.Count(); ++i)
            if (units.Items(i)->DisplayName() == name) {
                failure = "Kolumna o tej nazwie już istnieje!";
                break;
            }
    }
    if (!failure)
        return true;
    showInfoBox(failure);
    return false;
}

std::string aggregateSql(const std::string& function, const TSqlUnitDef& base) {
    return function + "(" + base.Sql + ")";
}

std::string aggregateName(const std::string& function, const TSqlUnitDef& base) {
    return function + ": " + base.DisplayName();
}

int textModeLength(const TSqlUnitDef& unit) {
    switch (unit.type) {
    case ftString:
        return unit.stringRestrictions().maxLength();
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
        // "dd.mm.yyyy hh:nn:ss": the number rule below would cut a date with its time short.
        return 19;
    default:
        break;
    }
    const TASNumberRestrictions& numbers = unit.numberRestrictions();
    const std::size_t longer =
        std::max(wholeNumberLength(numbers.Min), wholeNumberLength(numbers.Max));
    // The 1 is for the decimal separator, added even when Precision is 0. Bounds of -100 and 1000
    // with 2 decimals give 4 + 2 + 1 = 7.
    return static_cast<int>(longer) + numbers.Precision + 1;
}

// Folds the parts from left to right, so in text mode each merge takes the whole expression so far
// as its first operand. A text A of length 20 and a number B of length 7 become (A) merged with
// CAST((B) AS VARCHAR(7)), with a total of 27. No units give an empty expression.
TLinkedColumn linkExpression(const std::vector<const TSqlUnitDef*>& units, const std::string& op,
                             bool textMode, const ISqlUnifier& unifier) {
    TLinkedColumn out;
    bool first = true;
    for (const TSqlUnitDef* unit : units) {
        std::string part;
        if (textMode) {
            const int length = textModeLength(*unit);
            out.totalLength += length;
            if (!unit->isConst())
                out.isConst = false;
            part = unit->type == ftString
                       ? "(" + unit->Sql + ")"
                       : "CAST((" + unit->Sql + ") AS VARCHAR(" + std::to_string(length) + "))";
        } else {
            // The parentheses keep each unit's own operators together: a + b linked by * with c
            // gives (a + b) * (c).
            part = "(" + unit->Sql + ")";
        }
        if (first)
            out.sql = part;
        else
            out.sql =
                textMode ? unifier.mergeStrings(out.sql, part) : out.sql + " " + op + " " + part;
        first = false;
    }
    return out;
}

int substringLimit(const TSqlUnitDef& unit) {
    const int max = unit.stringRestrictions().maxLength();
    // A text without a usable maximum length gets 21, the same as a unit that is not a text.
    return unit.type == ftString && max >= 1 ? max : 21;
}

std::string constantTextSql(const std::string& text, const ISqlUnifier& unifier) {
    // Quoting comes first, so the dialect's wrapper receives a finished literal: it's arrives as
    // 'it''s'.
    return unifier.constString(sqlLiteral(text));
}

} // namespace tavelon::kestrel
