/*
 * Writes the pieces SQL statements are put together from and scans finished SQL text. Numbers pass
 * through to_chars and from_chars, which take no notice of the locale; numberConstant picks one of
 * the two number writers and quotes the words for values that are not finite. singleStatement
 * walks a text once and hands each quoted piece or block comment to an end finder, which returns
 * the index to go on from, or npos. Nothing is kept between calls.
 */
#include "sql_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tavelon::platform {

namespace {

// Only the quote given is doubled: O'Neil in single quotes becomes 'O''Neil', while a double quote
// or a backslash in it is copied as it stands.
std::string quoted(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (char c : text) {
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return out;
}

} // namespace

std::string quoteIdentifier(std::string_view name) {
    return quoted(name, '"');
}

std::string quoteText(std::string_view text) {
    return quoted(text, '\'');
}

std::string fixedNumber(double value, int decimals) {
    // The largest double has 309 digits before the point, so with sign and point there is room for
    // 201 decimals.
    char buffer[512];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // A value that rounds to zero is written without a sign: 0.00, never -0.00.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string shortestNumber(double value) {
    // The bounds for plain digits keep the text short: at most 16 digits before the point or 20
    // after it.
    char buffer[64];
    // Plain digits where people write them so (1000000, not 1e+06), the exponent form only
    // for very large or very small magnitudes; both read back as the same double.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    auto result =
        plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Only negative zero gives "-0", because the shortest form does not round small values away.
    return text == "-0" ? "0" : text;
}

std::string numberConstant(double value, int decimals, NonFiniteNumbers form,
                           std::string_view server) {
    if (std::isfinite(value))
        return decimals < 0 ? shortestNumber(value) : fixedNumber(value, decimals);
    // Bare, "nan" and "inf" would be read as names of columns.
    const char* word = std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    if (form == NonFiniteNumbers::QuotedWords)
        return quoteText(word);
    throw NumberNotWritable("the value " + std::string(word) + " cannot be written for " +
                            std::string(server.empty() ? "an unknown server" : server) +
                            ": its SQL has no form for a number that is not finite");
}

std::optional<double> readNumber(std::string_view text, bool whole) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string s(text.substr(start));
    // from_chars accepts a minus sign but no plus.
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    // Every comma becomes a point, and from_chars stops at the second one: "1,234.5" is refused
    // with whole set and read as 1.234 without it.
    for (char& c : s)
        if (c == ',')
            c = '.';
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "inf" and "nan" are words, not numbers: written back they would be SQL names.
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    // Blanks after the number count as something left over, so "12 " is refused here.
    if (whole && end != s.data() + s.size())
        return std::nullopt;
    return value;
}

namespace {

bool identifierCharacter(char c) {
    // isalnum is undefined for negative values, hence the cast. Bytes from 0x80 up count as
    // letters, which keeps UTF-8 names in one piece.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// A digit starts no tag, so $1 does not open dollar-quoted text.
bool tagStart(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

} // namespace

std::size_t quotedTextEnd(std::string_view sql, std::size_t i, char quote, bool backslashes) {
    for (std::size_t k = i + 1; k < sql.size(); ++k) {
        if (backslashes && sql[k] == '\\') {
            ++k;
        } else if (sql[k] == quote) {
            // In 'it''s' the quote at 3 is followed by another, so both are passed; the one at 6
            // closes and 7 is returned.
            if (k + 1 < sql.size() && sql[k + 1] == quote)
                ++k;
            else
                return k + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t blockCommentEnd(std::string_view sql, std::size_t i) {
    int depth = 1;
    i += 2;
    while (i < sql.size()) {
        if (sql.compare(i, 2, "/*") == 0) {
            ++depth;
            i += 2;
        } else if (sql.compare(i, 2, "*/") == 0) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

bool singleStatement(std::string_view sql) {
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        // A $ inside a name, as in a$b$, belongs to the name and opens no quoted text.
        const bool afterWord = i > 0 && identifierCharacter(sql[i - 1]);
        // A semicolon at the very end counts too: "SELECT 1;" gives false.
        if (c == ';') {
            return false;
        } else if (c == '\'') {
            // E'...' (also e'...'), the E standing alone, takes backslash escapes.
            const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 !(i > 1 && identifierCharacter(sql[i - 2]));
            i = quotedTextEnd(sql, i, '\'', escapes);
        } else if (c == '"') {
            i = quotedTextEnd(sql, i, '"', false);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // A line comment that runs to the end of the text gives npos as well, and true is
            // returned below, since nothing can follow it.
            i = sql.find('\n', i);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            i = blockCommentEnd(sql, i);
            if (i == std::string_view::npos)
                return true; // an unfinished comment: the server refuses the text
        } else if (c == '$' && !afterWord) {
            // $tag$...$tag$, the tag empty or a name; $1 is a parameter.
            std::size_t k = i + 1;
            if (k < n && tagStart(sql[k]))
                while (k < n && identifierCharacter(sql[k]) && sql[k] != '$')
                    ++k;
            if (k < n && sql[k] == '$') {
                // The tag keeps both dollar signs, so in $a$ x; $b$ y $a$ the inner $b$ closes
                // nothing. The search starts past the opening tag, which therefore cannot match
                // itself.
                const std::string_view tag = sql.substr(i, k - i + 1);
                const std::size_t close = sql.find(tag, k + 1);
                i = close == std::string_view::npos ? close : close + tag.size();
            } else {
                ++i;
            }
        } else {
            ++i;
        }
        if (i == std::string_view::npos)
            return true; // an unfinished quote: the server refuses the whole text
    }
    return true;
}

std::string lockedRowsQuery(RowLockForm form, std::string_view quotedTable,
                            std::string_view where) {
    std::string sql = "SELECT * FROM ";
    sql += quotedTable;
    // The hint belongs to the table and must stand before the condition, while the FOR UPDATE
    // forms close the statement.
    if (form == RowLockForm::UpdateLockHint)
        sql += " WITH (UPDLOCK, ROWLOCK, HOLDLOCK)";
    sql += ' ';
    sql += where;
    if (form == RowLockForm::ForUpdate)
        sql += " FOR UPDATE";
    else if (form == RowLockForm::ForUpdateWithLock)
        sql += " FOR UPDATE WITH LOCK";
    return sql;
}

bool isSafeName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    // As unsigned values, UTF-8 bytes from 0x80 up do not fall below 0x20, so names with Polish
    // letters pass.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '/' || c == '\\')
            return false;
    return true;
}

} // namespace tavelon::platform
