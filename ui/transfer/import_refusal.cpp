/*
 * Turns a refused row into one sentence that names the row and, where they can be found, the
 * column and the value at fault. The SQLSTATE picks a helper, which matches columns and values by
 * index and falls back to a sentence about the row alone when it can blame no column. For broken
 * keys and wrong values the helpers ask the caller's RefusalFacts. The finished sentence passes
 * through visible() once; withDetails() adds the server's words, and oneLine() folds a text for a
 * single log line.
 */
#include "ui/transfer/import_refusal.h"

#include "platform/control_characters.h"
#include "platform/logged_statement.h"
#include "platform/utf8_text.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>

namespace tavelon::ui {

namespace {

// Chooses the wording only; Other is for types without a sentence of their own.
enum class ValueKind { Number, Date, Time, DateTime, Other };

// A value from the file or a server's words, with its control characters as "\xHH": a carriage
// return or an escape sequence in a field must not rewrite the sentence or a line of the log.
wxString visible(const wxString& text,
                 platform::LineBreaks breaks = platform::LineBreaks::Escaped) {
    return fromUtf8(platform::visibleControls(text.utf8_string(), breaks));
}

bool startsWith(const std::string& text, const char* prefix) {
    // A backward search from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// The server's type name decides whenever there is one; the field type counts only when that name
// is empty.
ValueKind kindOf(const RefusalColumn& column) {
    const std::string& type = column.serverType;
    if (!type.empty()) {
        // An array must be caught first: "integer[]" would otherwise match the prefix "integer"
        // and be called a number.
        if (type.back() == ']')
            return ValueKind::Other;
        // Compared as prefixes because a name can carry its precision: "numeric(10,2)" is found by
        // "numeric".
        for (const char* number :
             {"smallint", "integer", "bigint", "numeric", "real", "double precision", "money"})
            if (startsWith(type, number))
                return ValueKind::Number;
        if (type == "date")
            return ValueKind::Date;
        // Tested before "time", which "timestamp" also begins with; the other way round,
        // "timestamp without time zone" would be called a time of day.
        if (startsWith(type, "timestamp"))
            return ValueKind::DateTime;
        if (startsWith(type, "time"))
            return ValueKind::Time;
        return ValueKind::Other;
    }
    switch (column.type) {
    case ftShort:
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
        return ValueKind::Number;
    case ftDate:
        return ValueKind::Date;
    case ftTime:
        return ValueKind::Time;
    default:
        return ValueKind::Other;
    }
}

// A value as a sentence quotes it: a long text cut, with an ellipsis.
wxString quoted(const std::optional<std::string>& value) {
    // Without quotation marks, so that a missing value reads differently from the text "NULL".
    if (!value)
        return "NULL";
    constexpr std::size_t kShown = 60;
    const std::string& text = *value;
    // The cut is a count of bytes, as substr() and the comparison with text.size() need; the
    // ellipsis comes only when something was left off.
    const std::size_t cut = platform::utf8PrefixLength(text, kShown);
    wxString shown = fromUtf8(platform::repairedUtf8(text.substr(0, cut)));
    if (cut < text.size())
        shown += fromUtf8("…");
    return "\"" + shown + "\"";
}

// The value as a sentence about its column quotes it: a password column's never shown.
wxString quotedFor(const RefusalColumn& column, const std::optional<std::string>& value) {
    // An empty value and a NULL are still quoted as they are, so the sentence can say that the
    // field held nothing.
    if (value && !value->empty() && platform::isPasswordColumn(toUtf8(column.name)))
        return "\"***\"";
    return quoted(value);
}

wxString joined(const std::vector<wxString>& parts) {
    wxString out;
    for (const wxString& part : parts)
        out += (out.empty() ? "" : ", ") + part;
    return out;
}

// The value comes already quoted, hence the bare %s for it. A kind without its own wording leaves
// the switch, and the sentence then names the server's type if it is known.
wxString notOfTypeSentence(int row, const RefusalColumn& column, const wxString& value) {
    switch (kindOf(column)) {
    case ValueKind::Number:
        return wxString::Format(_("Row %i, column \"%s\": %s is not a number."), row, column.name,
                                value);
    case ValueKind::Date:
        return wxString::Format(_("Row %i, column \"%s\": %s is not a date."), row, column.name,
                                value);
    case ValueKind::Time:
        return wxString::Format(_("Row %i, column \"%s\": %s is not a time of day."), row,
                                column.name, value);
    case ValueKind::DateTime:
        return wxString::Format(_("Row %i, column \"%s\": %s is not a date with a time."), row,
                                column.name, value);
    case ValueKind::Other:
        break;
    }
    if (column.serverType.empty())
        return wxString::Format(_("Row %i, column \"%s\": %s is not a value of the column's type."),
                                row, column.name, value);
    return wxString::Format(_("Row %i, column \"%s\": %s is not a value of the type %s."), row,
                            column.name, value, fromUtf8(column.serverType));
}

// Blames the first column whose text is over its length, counted in characters and not bytes:
// "Kraków" has 6 characters in 7 bytes and fits a length of 6. A negative length means no limit to
// compare with, and a NULL is passed over.
wxString tooLong(int row, const std::vector<RefusalColumn>& columns, const RefusedRow& values) {
    for (std::size_t c = 0; c < columns.size() && c < values.size(); ++c) {
        const RefusalColumn& column = columns[c];
        if (column.length >= 0 && values[c] &&
            platform::characterCount(*values[c]) > static_cast<std::size_t>(column.length))
            return wxString::Format(
                wxPLURAL("Row %i, column \"%s\": the text is longer than %i character.",
                         "Row %i, column \"%s\": the text is longer than %i characters.",
                         column.length),
                row, column.name, column.length);
    }
    return wxString::Format(_("Row %i: a text is longer than its column holds."), row);
}

// Blames the first column that is marked notNull and has no value. An empty string is a value
// here; only an empty optional is NULL.
wxString missingValue(int row, const std::vector<RefusalColumn>& columns,
                      const RefusedRow& values) {
    for (std::size_t c = 0; c < columns.size() && c < values.size(); ++c)
        if (columns[c].notNull && !values[c])
            return wxString::Format(
                _("Row %i, column \"%s\": the column needs a value and the file gives none "
                  "(NULL)."),
                row, columns[c].name);
    return wxString::Format(_("Row %i: a column that needs a value gets none (NULL)."), row);
}

wxString brokenKey(int row, const std::vector<RefusalColumn>& columns, const RefusedRow& values,
                   bool unique, const std::string& serverText, RefusalFacts& facts) {
    const BrokenConstraint key = facts.constraint(unique ? 'u' : 'f', serverText);
    std::vector<wxString> names;
    std::vector<wxString> shown;
    for (const std::size_t c : key.columns) {
        // The key's columns are indexes into the import's columns. One outside either list is left
        // out, and a key with none left gets the general sentence below.
        if (c >= columns.size() || c >= values.size())
            continue;
        names.push_back("\"" + columns[c].name + "\"");
        shown.push_back(quotedFor(columns[c], values[c]));
    }
    if (names.empty())
        return unique ? wxString::Format(_("Row %i: the row repeats a key that is already in the "
                                           "table or earlier in the file."),
                                         row)
                      : wxString::Format(_("Row %i: the row refers to a row that another table "
                                           "does not have."),
                                         row);
    if (unique && names.size() == 1)
        return wxString::Format(_("Row %i, column %s: the value %s is already in the table or "
                                  "earlier in the file, and the key allows it only once."),
                                row, names[0], shown[0]);
    // A key over columns A and B with the values 12 and 7 reads: columns "A", "B": the values
    // "12", "7". Names and values are gathered in the same loop, so they stand in the same order.
    if (unique)
        return wxString::Format(_("Row %i, columns %s: the values %s are already in the table "
                                  "or earlier in the file, and the key allows them only once."),
                                row, joined(names), joined(shown));
    if (names.size() == 1)
        return wxString::Format(_("Row %i, column %s: the value %s refers to a row that the "
                                  "table \"%s\" does not have."),
                                row, names[0], shown[0], key.referencedTable);
    return wxString::Format(_("Row %i, columns %s: the values %s refer to a row that the table "
                              "\"%s\" does not have."),
                            row, joined(names), joined(shown), key.referencedTable);
}

// The row's state does not say which value is wrong, so each value is tried by itself with
// castState(), in column order, until one gives a state of class 22, the data exceptions. NULLs
// have no text to try.
wxString badValue(int row, const std::vector<RefusalColumn>& columns, const RefusedRow& values,
                  bool outOfRange, RefusalFacts& facts) {
    for (std::size_t c = 0; c < columns.size() && c < values.size(); ++c) {
        if (!values[c])
            continue;
        const std::string state = facts.castState(c, *values[c]);
        if (!startsWith(state, "22"))
            continue;
        const RefusalColumn& column = columns[c];
        // 22003 is a number out of range. The state of this one value decides, not that of the
        // row, so a row refused as out of range can still be reported as "not a number".
        if (state != "22003")
            return notOfTypeSentence(row, column, quotedFor(column, values[c]));
        if (column.serverType.empty())
            return wxString::Format(_("Row %i, column \"%s\": the number %s is out of the "
                                      "column's range."),
                                    row, column.name, fromUtf8(*values[c]));
        return wxString::Format(_("Row %i, column \"%s\": the number %s is out of the range "
                                  "of the type %s."),
                                row, column.name, fromUtf8(*values[c]),
                                fromUtf8(column.serverType));
    }
    // No value failed by itself, so the row's own state is all that is left to choose the wording.
    if (outOfRange)
        return wxString::Format(_("Row %i: a number is out of the range of its column's type."),
                                row);
    return wxString::Format(_("Row %i: a value is not of its column's type."), row);
}

wxString sentenceFor(long row, const std::vector<RefusalColumn>& columns, const RefusedRow& values,
                     const std::string& sqlState, const std::string& serverText,
                     RefusalFacts& facts) {
    const int r = static_cast<int>(row);
    // 22001, a text too long, must be tested before class 22 as a whole, or it would go to
    // badValue(). The 23 states are broken constraints: 23502 a missing value, 23505 a repeated
    // key, 23503 a reference to no row.
    if (sqlState == "22001")
        return tooLong(r, columns, values);
    if (sqlState == "23502")
        return missingValue(r, columns, values);
    if (sqlState == "23505" || sqlState == "23503")
        return brokenKey(r, columns, values, sqlState == "23505", serverText, facts);
    if (startsWith(sqlState, "22"))
        return badValue(r, columns, values, sqlState == "22003", facts);
    return wxString::Format(_("Row %i: the database refused the row."), r);
}

} // namespace

wxString refusalSentence(long row, const std::vector<RefusalColumn>& columns,
                         const RefusedRow& values, const std::string& sqlState,
                         const std::string& serverText, RefusalFacts& facts) {
    // Escaped here as a whole, which lets the helpers put file text, names and type names into the
    // sentence raw.
    return visible(sentenceFor(row, columns, values, sqlState, serverText, facts));
}

// Needs no SQLSTATE and no RefusalFacts: the caller has already found the text unreadable. For row
// 3, a column "amount" of type "integer" and the text 12a it gives: Row 3, column "amount": "12a"
// is not a number.
wxString unreadableValueSentence(long row, const RefusalColumn& column, const std::string& text) {
    return visible(notOfTypeSentence(static_cast<int>(row), column, quotedFor(column, text)));
}

wxString withDetails(const wxString& sentence, const wxString& serverText) {
    wxString details = serverText;
    // Trimmed at both ends, so server text of blanks alone counts as empty and adds no heading.
    details.Trim(true).Trim(false);
    if (details.empty())
        return sentence;
    // The sentence goes in as it is; only the server's words are escaped here, and they keep their
    // line breaks.
    return sentence + "\n\n" + _("Details:") + "\n" + visible(details, platform::LineBreaks::Kept);
}

wxString oneLine(const wxString& text) {
    wxString line = text;
    // The pair goes first, to count as one break: with "\n" replaced first, "a\r\nb" would become
    // "a |  | b". The escaping comes last, or it would reach the breaks before they are replaced.
    line.Replace("\r\n", " | ");
    line.Replace("\n", " | ");
    line.Replace("\r", " | ");
    return visible(line);
}

} // namespace tavelon::ui
