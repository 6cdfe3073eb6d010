#pragma once

// The document of an operation: its type, looked up per asset category and operation type in
// "StrategiaDokumentow", and its number, the highest number of that type in that calendar year
// in "Historia" plus one. The number is taken while the row of the type and year in
// "_DOCUMENT_LOCKS" is locked by the operation's transaction, so that a second operation of the
// same type and year waits until the first has written its history row and committed.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/itableupdater.h"

#include <optional>
#include <string>

namespace tavelon::assets {

// The document type of a category and an operation type.
std::string documentStrategySql(const std::string& category, const std::string& operationType);
// The highest number of a type in a year, as max_nr.
std::string documentMaximumSql(const kestrel::ISqlUnifier& dialect, const std::string& type,
                               int year);

// The two statements that reserve a type and year: create makes its row when it is missing
// (and leaves an existing one alone), lock holds the row to the end of the transaction.
struct DocumentLockStatements {
    std::string create;
    std::string lock;
};
DocumentLockStatements documentLockStatements(const kestrel::ISqlUnifier& dialect,
                                              const std::string& type, int year);

// How the wait for another user's numbering of the same type and year is shown: under the
// operation's title; cancelled is set when the user ended the wait.
struct NumberingWait {
    std::string title = "Numer dokumentu";
    bool cancelled = false;
};

// The next free number of a type in a year, the type and year held locked until the caller's
// transaction ends; null when a statement fails (logged) or the user cancelled the wait for
// another user numbering the same type and year (wait->cancelled). Raises kestrel::Exception
// when the database is in no transaction: a number taken outside one would not stay reserved.
std::optional<int> nextDocumentNumber(kestrel::IDatabase& database, const std::string& type,
                                      int year, NumberingWait* wait = nullptr);

// What the numbering of a type waits for, as the wait names it.
std::string numberingHeld(const std::string& type);

// Gives the operation its document on the global database: "Typ Dokumentu" and "Nr Dokumentu"
// set, or both cleared (written as null) when the category and operation type produce no
// document. The year is that of the operation's "Data Danych". type and number, when given,
// receive the type ("" when none) and the number (0 when none). False, after telling the user
// why, when the type cannot be read, when the operation has no "Data Danych" to number by, or
// when no number can be taken; the caller then fails its operation, and the transaction is
// rolled back. Raises kestrel::Exception as nextDocumentNumber does.
bool assignDocument(kestrel::ITableUpdater& operation, const std::string& category,
                    const std::string& operationType, std::string* type = nullptr,
                    int* number = nullptr);

} // namespace tavelon::assets
