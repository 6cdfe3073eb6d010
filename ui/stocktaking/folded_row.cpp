#include "ui/stocktaking/folded_row.h"

#include "platform/odbc/server_columns.h"
#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tavelon::ui {

namespace {

// The separator as the server writes it; a constant the planner folds once.
const char* const separatorSql = "chr(31)";
static_assert(foldSeparator == '\x1f');

// The characters of a cell the cursor holds in place: a text column of a known length up to
// this is bound in full, a longer or unknown one is read in pieces.
constexpr int cellCharacters = 255;

// Whole numbers and times: the driver hands over the server's text (their output function,
// which the cast to text calls), at most so many characters.
struct Bounded {
    std::string_view type;
    int bound;
};
const Bounded writtenAlike[] = {
    {"smallint", 6},
    {"integer", 11},
    {"bigint", 20},
    // "23:59:59.999999", "24:00:00"
    {"time without time zone", 15},
};

// The text of the expression's value, NULL as empty.
wxString asText(const wxString& expression) {
    return "coalesce(CAST(" + expression + " AS text),'')";
}

// The expression's text followed by a separator where it lies outside the bounds: the driver
// reads dates and timestamps into fields of four-digit years and writes them again, so that
// years before 1 or after 9999 and the infinities come out otherwise than the server writes
// them.
wxString markedOutside(const wxString& expression, const wxString& low, const wxString& high) {
    return asText(expression) + "||CASE WHEN " + expression + " < " + low + " OR " + expression +
           " >= " + high + " THEN " + separatorSql + " ELSE '' END";
}

// The most characters of a numeric(p,s) as the catalogue writes it, -1 without a precision: p
// digits, as many zeros more as the scale lies outside them (numeric(2,5) writes "-0.00099",
// numeric(2,-3) "99000"), a sign, a point and a leading zero ("NaN").
int numericBound(std::string_view type) {
    const std::size_t open = type.find('(');
    if (open == std::string_view::npos)
        return -1;
    const char* const last = type.data() + type.size();
    int precision = 0;
    const std::from_chars_result read = std::from_chars(type.data() + open + 1, last, precision);
    if (read.ec != std::errc() || precision <= 0)
        return -1;
    int scale = 0;
    if (read.ptr != last && *read.ptr == ',') {
        const char* begin = read.ptr + 1;
        while (begin != last && *begin == ' ')
            ++begin;
        if (std::from_chars(begin, last, scale).ec != std::errc())
            return -1;
    }
    const int outside = scale > precision ? scale - precision : scale < 0 ? -scale : 0;
    return precision + outside + 3;
}

} // namespace

std::optional<FoldedField> foldedField(const wxString& expression, const odbc::ServerColumn& column,
                                       const DriverBooleans& booleans) {
    const std::string_view type = column.valueType;
    if (type == "character varying" || type == "text")
        return FoldedField{"coalesce(" + expression + ",'')", column.length};
    // concat() writes character(n) with its padding, which a cast to text would cut.
    if (type == "character" || type == "bpchar")
        return FoldedField{"concat(" + expression + ")", column.length};
    for (const Bounded& alike : writtenAlike)
        if (type == alike.type)
            return FoldedField{asText(expression), alike.bound};
    if (type == "numeric")
        return FoldedField{asText(expression), numericBound(column.type)};
    if (type == "boolean")
        return FoldedField{
            "CASE WHEN " + expression + " THEN " + sqlLiteral(fromUtf8(booleans.trueText)) +
                " WHEN NOT " + expression + " THEN " + sqlLiteral(fromUtf8(booleans.falseText)) +
                " ELSE '' END",
            static_cast<int>(std::max(booleans.trueText.size(), booleans.falseText.size()))};
    // "5874897-12-31 BC" and its mark.
    if (type == "date")
        return FoldedField{markedOutside(expression, "DATE '0001-01-01'", "DATE '10000-01-01'"),
                           17};
    // "294276-12-31 23:59:59.999999 BC" and its mark.
    if (type == "timestamp without time zone")
        return FoldedField{markedOutside(expression, "TIMESTAMP '0001-01-01 00:00:00'",
                                         "TIMESTAMP '10000-01-01 00:00:00'"),
                           32};
    return std::nullopt;
}

FoldedField foldedPlace(const wxString& expression) {
    return {asText(expression), 20};
}

FoldedField emptyField() {
    return {"''", 0};
}

std::vector<FoldedCell> foldedCells(const std::vector<FoldedField>& fields) {
    std::vector<FoldedCell> cells;
    // The most characters of each cell, a separator after every field counted; -1 unbounded.
    std::vector<int> lengths;
    for (const FoldedField& field : fields) {
        const int needed = field.bound < 0 ? -1 : field.bound + 1;
        const bool fits = !cells.empty() && lengths.back() >= 0 && needed >= 0 &&
                          lengths.back() + needed <= cellCharacters;
        if (!fits) {
            cells.emplace_back();
            lengths.push_back(0);
        }
        FoldedCell& cell = cells.back();
        if (cell.fields > 0)
            cell.sql += "||";
        cell.sql += field.sql + "||" + separatorSql;
        ++cell.fields;
        lengths.back() = needed < 0 || lengths.back() < 0 ? -1 : lengths.back() + needed;
    }
    // A cell within the characters held in place goes as a text of its length, which the
    // driver describes so; the separator ending it shows that nothing was cut.
    for (std::size_t c = 0; c < cells.size(); ++c)
        cells[c].sql = lengths[c] >= 0 && lengths[c] <= cellCharacters
                           ? "CAST(" + cells[c].sql + " AS varchar(" +
                                 wxString::Format("%d", std::max(lengths[c], 1)) + "))"
                           : "(" + cells[c].sql + ")";
    return cells;
}

bool unfoldCell(std::string_view cell, std::size_t fields, std::vector<std::string_view>& out) {
    std::size_t begin = 0;
    for (std::size_t f = 0; f < fields; ++f) {
        const std::size_t end = cell.find(foldSeparator, begin);
        if (end == std::string_view::npos)
            return false;
        out.push_back(cell.substr(begin, end - begin));
        begin = end + 1;
    }
    return begin == cell.size();
}

} // namespace tavelon::ui
