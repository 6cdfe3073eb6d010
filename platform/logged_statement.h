#pragma once

// SQL statements as the debug logs of both editions write them: whole, so that support sees
// what ran, but never with a password in them.

#include <string>
#include <string_view>

namespace tavelon::platform {

// Whether a column holds a password, by its name: one that contains "haslo" or "hasło",
// "password" or "passwd", in any letter case, or is "pwd" ("Haslo" of the committees,
// "Password" of the users).
bool isPasswordColumn(std::string_view name);

// The statement with every constant given to a password column written as '***': the value an
// INSERT's column list puts in such a column, and a constant compared with or assigned to one
// (SET "Haslo"='…', WHERE "Password"='…', UPPER("Haslo") LIKE '…', "Haslo" IN ('…', '…')). An
// empty text stays '', as it tells only that there is no password. Everything else is kept as
// it stands, quoted names, comments and other values included.
std::string statementForLog(std::string_view sql);

} // namespace tavelon::platform
