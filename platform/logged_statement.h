#pragma once

// SQL statements as the debug logs of both editions write them, and the server's messages as
// the user and the logs see them: whole, so that support sees what ran and what failed, but
// never with a password in them.

#include <string>
#include <string_view>

namespace tavelon::platform {

// Whether a column holds a password, by its name: one that contains "haslo" or "hasło",
// "password" or "passwd", in any letter case, or is "pwd" ("Haslo" of the committees,
// "Password" of the users).
bool isPasswordColumn(std::string_view name);

// Whether a table has a password column: the committees' "Komisje" and the users' "USERS",
// in any letter case.
bool isPasswordTable(std::string_view name);

// The statement with every constant written as '***' when it names a password column or a
// table with one (isPasswordTable), whatever the form: a constant may reach a password through
// a row without a column list, a sub-select, a function or a text in parts. An empty text
// stays '', as it tells only that there is no password. Other statements, and everything but
// the constants, are kept as they stand.
std::string statementForLog(std::string_view sql);

// A server's message without the details that may echo a row's values ("DETAIL: Failing row
// contains (...)", "Key (...)=(...)") when it names a password column or a table with one; the
// rest of it kept as it stands. Other messages are kept whole.
std::string serverMessageForShow(std::string_view message);
// The same for one part (a diagnostic record) of a whole message, which decides.
std::string serverMessageForShow(std::string_view message, std::string_view whole);

} // namespace tavelon::platform
