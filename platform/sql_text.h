#pragma once

// SQL quoting, locale-free number texts and UTF-8 lengths shared by the program and the dialog
// library.

#include "platform/utf8_text.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavelon::platform {

// "name" with inner double quotes doubled: an identifier that can never end early.
std::string quoteIdentifier(std::string_view name);

// 'text' with inner single quotes doubled.
std::string quoteText(std::string_view text);

// The number with exactly this many decimals, "." as separator, no grouping, whatever the
// locale: fixedNumber(1234.5, 2) is "1234.50".
std::string fixedNumber(double value, int decimals);

// The shortest text that reads back as the same double, in plain digits from 0.0001 up to
// 1e16 ("0.1", "1234567.5", "1000000") and with an exponent beyond ("1e-07", "1e+20").
std::string shortestNumber(double value);

// A number that the server's SQL has no form for: one that is not finite, for a server that
// stores no such values. Nothing is written with it.
class NumberNotWritable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a server reads a float that is not a finite number, and in which form.
enum class NonFiniteNumbers { Refused, QuotedWords };

// The number as an SQL constant: fixedNumber with that many decimals, or shortestNumber when
// decimals is negative. A value that is not finite is written as the quoted words 'NaN',
// 'Infinity' and '-Infinity' where the server reads them (PostgreSQL); otherwise
// NumberNotWritable is thrown, its message naming the server.
std::string numberConstant(double value, int decimals, NonFiniteNumbers form,
                           std::string_view server);

// Reads a number written with "." or "," as decimal separator, after optional leading blanks
// and "+". With whole set, nothing may follow the number; otherwise what follows is ignored.
std::optional<double> readNumber(std::string_view text, bool whole = true);

// One past the closing quote of the piece quoted from i (sql[i] is the quote); npos when it
// never closes. A doubled quote stays inside; with backslashes, a backslash keeps the next
// character (PostgreSQL's E'...').
std::size_t quotedTextEnd(std::string_view sql, std::size_t i, char quote, bool backslashes);

// One past the end of the block comment opened at i ("/*"), nested comments included; npos
// when it never closes.
std::size_t blockCommentEnd(std::string_view sql, std::size_t i);

// Whether the text is at most one statement: no ";" outside quoted text, quoted names,
// comments (nested ones included) and dollar-quoted text, read as PostgreSQL reads them with
// standard_conforming_strings on (a backslash escapes only inside E'...'). A string that holds
// two statements can end the transaction it runs in and start another one.
bool singleStatement(std::string_view sql);

// A name that may become part of a table or file name: not empty, no quote of either kind, no
// path separator, no "..", no control character.
bool isSafeName(std::string_view name);

// How a server keeps the rows a SELECT reads from other writers until the transaction ends.
enum class RowLockForm {
    ForUpdate,         // PostgreSQL, Oracle
    ForUpdateWithLock, // Firebird
    UpdateLockHint,    // MS SQL Server
};

// "SELECT * FROM table where" that locks the rows it reads until the transaction ends, and
// waits for a writer that holds them; table is quoted already, where is "WHERE …".
std::string lockedRowsQuery(RowLockForm form, std::string_view quotedTable, std::string_view where);

} // namespace tavelon::platform
