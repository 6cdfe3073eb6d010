#include "ui/stocktaking/folded_row.h"

#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"

namespace tavelon::ui {

namespace {

// The separator as the server writes it; a constant the planner folds once.
const char* const separatorSql = "chr(31)";
static_assert(foldSeparator == '\x1f');

// Types whose text the driver hands over as the server writes it: digits of whole numbers and
// numerics, times with their fractions (the cast to text is their output function).
const std::string_view writtenAlike[] = {
    "smallint", "integer", "bigint", "numeric", "time without time zone",
};
// Texts, as they are.
const std::string_view texts[] = {"character varying", "text"};
// character(n): concat() writes it with its padding, which a cast to text would cut.
const std::string_view paddedTexts[] = {"character", "bpchar"};

bool oneOf(std::string_view type, const auto& types) {
    for (const std::string_view candidate : types)
        if (type == candidate)
            return true;
    return false;
}

// The expression's text, NULL as empty.
wxString asText(const wxString& expression) {
    return "coalesce(CAST(" + expression + " AS text),'')";
}

// The expression's text followed by a separator where it lies outside the bounds: the driver
// reads dates and timestamps into fields of four-digit years and writes them again, so that
// years before 1 or after 9999 and the infinities come out otherwise than the server writes
// them.
wxString boundedField(const wxString& expression, const wxString& low, const wxString& high) {
    return asText(expression) + "||CASE WHEN " + expression + " < " + low + " OR " + expression +
           " >= " + high + " THEN " + separatorSql + " ELSE '' END";
}

} // namespace

std::optional<wxString> foldedField(const wxString& expression, std::string_view serverType,
                                    const DriverBooleans& booleans) {
    if (oneOf(serverType, texts))
        return "coalesce(" + expression + ",'')";
    if (oneOf(serverType, writtenAlike))
        return asText(expression);
    if (oneOf(serverType, paddedTexts))
        return "concat(" + expression + ")";
    if (serverType == "boolean")
        return "CASE WHEN " + expression + " THEN " + sqlLiteral(fromUtf8(booleans.trueText)) +
               " WHEN NOT " + expression + " THEN " + sqlLiteral(fromUtf8(booleans.falseText)) +
               " ELSE '' END";
    if (serverType == "date")
        return boundedField(expression, "DATE '0001-01-01'", "DATE '10000-01-01'");
    if (serverType == "timestamp without time zone")
        return boundedField(expression, "TIMESTAMP '0001-01-01 00:00:00'",
                            "TIMESTAMP '10000-01-01 00:00:00'");
    return std::nullopt;
}

wxString foldedPlace(const wxString& expression) {
    return asText(expression);
}

wxString foldedRow(const std::vector<wxString>& fields) {
    // Joined by the operator: cheaper for the server than concat(), which looks up the output
    // function of every argument on every row.
    wxString sql;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += wxString("||") + separatorSql + "||";
        sql += fields[i];
    }
    return fields.size() == 1 ? sql : "(" + sql + ")";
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
