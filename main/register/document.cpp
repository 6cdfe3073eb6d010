/*
 * Gives a register operation its document type and number. assignDocument is the entry: it looks
 * the type up by category and operation type, has nextDocumentNumber find the number, and writes
 * both into the operation. Numbers run separately for each type and year, one above the highest in
 * the history. A lock row per type and year makes concurrent users take turns, and it is held by
 * the caller's transaction, so the numbered history row has to be written in that same
 * transaction.
 */
#include "document.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/texception.h"
#include "months.h"
#include "platform/lock_wait.h"
#include "platform/progress.h"
#include "platform/schema_names.h"

#include <exception>
#include <limits>
#include <memory>

namespace tavelon::assets {

using kestrel::IDatabase;
using kestrel::Literal;
using kestrel::sqlLiteral;
using kestrel::TDateTime;
using kestrel::TmQuery;

namespace {

const std::string kLockTable = "_DOCUMENT_LOCKS";
const std::string kTypeColumn(schema::colDocumentType);
const std::string kNumberColumn(schema::colDocumentNumber);
const std::string kDateColumn(schema::colDataDate);

// The condition that names one row of the lock table.
std::string lockRowCondition(const std::string& type, int year) {
    return " WHERE " + Literal(kTypeColumn) + "=" + sqlLiteral(type) + " AND " + Literal("Rok") +
           "=" + std::to_string(year);
}

} // namespace

std::string documentStrategySql(const std::string& category, const std::string& operationType) {
    return "SELECT \"Typ Dokumentu\" FROM \"StrategiaDokumentow\" WHERE \"Kategoria\"=" +
           sqlLiteral(category) + " AND \"Typ Operacji\"=" + sqlLiteral(operationType);
}

// The year is taken from the data date, so numbering starts anew with each year. MAX over no rows
// still returns one row, holding null.
std::string documentMaximumSql(const kestrel::ISqlUnifier& dialect, const std::string& type,
                               int year) {
    return "SELECT MAX(\"Nr Dokumentu\") AS max_nr FROM \"Historia\" WHERE \"Typ Dokumentu\"=" +
           sqlLiteral(type) + " AND " + dialect.extractYear("\"Data Danych\"") + "=" +
           std::to_string(year);
}

// Two statements, because a row must exist before it can be locked: the first document of a type
// in a new year has none yet. create makes sure of the row, lock then holds it. Both have to name
// the same type and year, hence the shared condition.
DocumentLockStatements documentLockStatements(const kestrel::ISqlUnifier& dialect,
                                              const std::string& type, int year) {
    const std::string table = Literal(kLockTable);
    const std::string columns = "(" + Literal(kTypeColumn) + "," + Literal("Rok") + ")";
    const std::string values = sqlLiteral(type) + "," + std::to_string(year);
    const std::string where = lockRowCondition(type, year);
    const std::string select = "SELECT " + Literal("Rok") + " FROM " + table;
    switch (dialect.dialect()) {
    case kestrel::ISqlUnifier::PostgreSql:
        // A second inserter of a new row waits for the first one's commit, then skips it.
        return {"INSERT INTO " + table + " " + columns + " VALUES (" + values + ")" +
                    dialect.skipDuplicateKey(),
                select + where + " FOR UPDATE"};
    case kestrel::ISqlUnifier::Firebird:
        // Writing the row takes its lock; the select keeps the same form as elsewhere.
        return {"UPDATE OR INSERT INTO " + table + " " + columns + " VALUES (" + values +
                    ") MATCHING " + columns,
                select + where + " FOR UPDATE WITH LOCK"};
    // Used for the remaining dialects, in SQL Server's syntax. The lock hints belong right after
    // the table name, so the condition follows them here instead of preceding a FOR UPDATE.
    default:
        // The range lock of the test keeps a second inserter out until the first commits.
        return {"INSERT INTO " + table + " " + columns + " SELECT " + values +
                    " WHERE NOT EXISTS (SELECT 1 FROM " + table + " WITH (UPDLOCK, HOLDLOCK)" +
                    where + ")",
                select + " WITH (UPDLOCK, HOLDLOCK)" + where};
    }
}

std::string numberingHeld(const std::string& type) {
    return "numeracji dokumentów " + type;
}

// Reserves the lock row, reads the highest number and answers the next one. The order is
// essential: a maximum read before the lock is held could be read by a second user too, and both
// would get the same number. Failures give nullopt; only a missing transaction is raised. A caller
// that passes wait can tell a cancelled wait from other failures.
std::optional<int> nextDocumentNumber(IDatabase& database, const std::string& type, int year,
                                      NumberingWait* wait) {
    // Outside a transaction the row lock would not last until the number is used.
    if (!database.InTransaction())
        throw kestrel::Exception("nextDocumentNumber: document numbers of " + type +
                                 " need the caller's transaction");
    const kestrel::ISqlUnifier* dialect = database.sqlUnifier();
    if (!dialect) {
        KESTREL_LOG("nextDocumentNumber: the database is not connected");
        return std::nullopt;
    }
    const DocumentLockStatements reserve = documentLockStatements(*dialect, type, year);
    // Both statements wait for another user numbering the same type and year: the wait is
    // shown, and its Cancel ends it.
    NumberingWait shown;
    // Without a caller's wait the local one serves, so the code below needs no null checks.
    NumberingWait& numbering = wait ? *wait : shown;
    const auto waited = [&](const std::string& statement) {
        const IDatabase::LockResult result =
            database.takeLock({statement, kLockTable, numbering.title, numberingHeld(type)},
                              platform::ProgressSink::current());
        // Overwritten by each call. As the function returns at the first statement that fails, the
        // flag left behind describes that failure.
        numbering.cancelled = result == IDatabase::LockResult::cancelled;
        return result == IDatabase::LockResult::taken;
    };
    if (!waited(reserve.create)) {
        KESTREL_LOG("Could not create the document lock of " + type + " " + std::to_string(year));
        return std::nullopt;
    }
    // Taken above; read again to see the row is there and held.
    if (!waited(reserve.lock))
        return std::nullopt;
    std::unique_ptr<TmQuery> lock = database.openRowQuery(reserve.lock);
    if (!lock || lock->Eof()) {
        KESTREL_LOG("Could not lock the documents of " + type + " " + std::to_string(year));
        return std::nullopt;
    }
    // Closing the query does not release the row: its lock belongs to the transaction.
    lock.reset();

    std::unique_ptr<TmQuery> query =
        database.openRowQuery(documentMaximumSql(*dialect, type, year));
    if (!query)
        return std::nullopt;
    int largest = 0;
    try {
        const kestrel::TField& field = query->FieldByName("max_nr");
        // Null means no document of this type and year yet, so the first number is 1; with 41 as
        // the highest the answer is 42.
        largest = field.IsNull() ? 0 : field.AsInteger();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The highest document number is unreadable: ") + e.what());
        return std::nullopt;
    }
    query.reset();
    // Adding one to the largest int would overflow, and a negative maximum would continue a series
    // that starts at 1.
    if (largest < 0 || largest == std::numeric_limits<int>::max()) {
        KESTREL_LOG("No document number follows " + std::to_string(largest));
        return std::nullopt;
    }
    KESTREL_LOG("Next document id will be " + std::to_string(largest + 1));
    return largest + 1;
}

// Answers true in two cases: a number was assigned, or the strategy names no document for the
// operation. In the second case type stays empty and number 0, which is how a caller tells them
// apart. Both pointers may be null. After a false answer the user has been told why, and the
// operation's document columns have not been touched.
bool assignDocument(kestrel::ITableUpdater& operation, const std::string& category,
                    const std::string& operationType, std::string* type, int* number) {
    if (type)
        type->clear();
    if (number)
        *number = 0;
    IDatabase* database = IDatabase::global();
    if (!database) {
        KESTREL_LOG("assignDocument: no database");
        kestrel::showInfoBox("Nie udało się odczytać rodzaju dokumentu operacji " + operationType +
                             ".");
        return false;
    }

    std::unique_ptr<TmQuery> strategy =
        database->openRowQuery(documentStrategySql(category, operationType));
    // A failed query is an error, unlike a query without rows, which below means that no document
    // is wanted.
    if (!strategy || strategy->FieldCount() == 0) {
        KESTREL_LOG("assignDocument: the document type cannot be read");
        kestrel::showInfoBox("Nie udało się odczytać rodzaju dokumentu operacji " + operationType +
                             ".");
        return false;
    }
    const std::string documentType =
        strategy->Eof() || strategy->Fields(0).IsNull() ? "" : strategy->Fields(0).AsString();
    strategy.reset();

    // Both columns are cleared so that an earlier type or number does not remain on an operation
    // that gets no document.
    if (documentType.empty()) {
        operation.clearColumnValue(kTypeColumn);
        operation.clearColumnValue(kNumberColumn);
        return true;
    }

    TDateTime date;
    try {
        // A date that is unassigned or cannot be read leaves the variable as constructed, for the
        // validity check below to refuse.
        if (operation.columnValueAssigned(kDateColumn))
            date = operation.columnValueAsDate(kDateColumn);
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("assignDocument: \"Data Danych\" is no date: ") + e.what());
    }
    if (!date.isValid()) {
        KESTREL_LOG("assignDocument: the operation has no \"Data Danych\" to number " +
                    documentType + " by");
        kestrel::showInfoBox("Nie można nadać numeru dokumentu " + documentType +
                             ": operacja nie ma daty danych.");
        return false;
    }

    // The operation's caption becomes the title of the wait shown while another user holds the
    // numbering.
    NumberingWait wait;
    wait.title = operation.caption();
    const std::optional<int> next =
        nextDocumentNumber(*database, documentType, dateYear(date), &wait);
    // A cancelled wait is also noted on the operation, and the message then names the numbering
    // that was held instead of reporting a failure.
    if (!next) {
        if (wait.cancelled)
            operation.noteCancelledWait();
        kestrel::showInfoBox(wait.cancelled
                                 ? platform::lockWaitCancelled(numberingHeld(documentType))
                                 : "Nie udało się nadać numeru dokumentu " + documentType + ".");
        return false;
    }
    // Written only once the number is certain, so the operation does not end up with a type but no
    // number.
    operation.setColumnValue(kTypeColumn, documentType);
    operation.setColumnValue(kNumberColumn, *next);
    if (type)
        *type = documentType;
    if (number)
        *number = *next;
    return true;
}

} // namespace tavelon::assets
