#include "ui/stocktaking/folded_row.h"

#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"

namespace tavelon::ui {

namespace {

// The separator as the server writes it; a constant the planner folds once.
const char* const separatorSql = "chr(31)";
static_assert(foldSeparator == '\x1f');

// Types whose text the driver hands over as the server writes it (their output function,
// which concat() calls): digits of whole numbers and numerics, the characters of texts
// (character(n) with its padding), times with their fractions.
const std::string_view writtenAlike[] = {
    "smallint",
    "integer",
    "bigint",
    "numeric",
    "character varying",
    "character",
    "bpchar",
    "text",
    "time without time zone",
};

// The expression's value followed by a separator where it lies outside the bounds: the driver
// reads dates and timestamps into fields of four-digit years and writes them again, so that
// years before 1 or after 9999 and the infinities come out otherwise than the server writes
// them.
wxString boundedField(const wxString& expression, const wxString& low, const wxString& high) {
    return expression + ",CASE WHEN " + expression + " < " + low + " OR " + expression +
           " >= " + high + " THEN " + separatorSql + " END";
}

} // namespace

std::optional<wxString> foldedField(const wxString& expression, std::string_view serverType,
                                    const DriverBooleans& booleans) {
    for (const std::string_view type : writtenAlike)
        if (serverType == type)
            return expression;
    if (serverType == "boolean")
        return "CASE WHEN " + expression + " THEN " + sqlLiteral(fromUtf8(booleans.trueText)) +
               " WHEN NOT " + expression + " THEN " + sqlLiteral(fromUtf8(booleans.falseText)) +
               " END";
    // A field may be two arguments of the row's concat(): the value and its mark.
    if (serverType == "date")
        return boundedField(expression, "DATE '0001-01-01'", "DATE '10000-01-01'");
    if (serverType == "timestamp without time zone")
        return boundedField(expression, "TIMESTAMP '0001-01-01 00:00:00'",
                            "TIMESTAMP '10000-01-01 00:00:00'");
    return std::nullopt;
}

wxString foldedRow(const std::vector<wxString>& fields) {
    wxString sql = "concat(";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += wxString(",") + separatorSql + ",";
        sql += fields[i];
    }
    return sql + ")";
}

bool unfoldRow(std::string_view row, std::size_t fields, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = row.find(foldSeparator, begin);
        if (end == std::string_view::npos) {
            out.push_back(row.substr(begin));
            return out.size() == fields;
        }
        out.push_back(row.substr(begin, end - begin));
        if (out.size() == fields)
            return false;
        begin = end + 1;
    }
}

} // namespace tavelon::ui
