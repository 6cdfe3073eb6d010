// The statements of document numbering as each server's dialect writes them.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "main/register/document.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavelon::assets;
using tavelon::kestrel::ISqlUnifier;

namespace {

// The statements are compared as whole strings, so quoting, spacing and keyword order are fixed
// here along with the meaning.
TEST(DocumentStatements, StrategyLookupQuotesCategoryAndOperation) {
    EXPECT_EQ(documentStrategySql("tavelon", "zakup"),
              "SELECT \"Typ Dokumentu\" FROM \"StrategiaDokumentow\" WHERE "
              "\"Kategoria\"='tavelon' AND \"Typ Operacji\"='zakup'");
    // Each apostrophe inside a value is doubled: l'eau becomes 'l''eau', and x' OR '1'='1 stays
    // one literal to compare with instead of adding a condition that holds for every row.
    EXPECT_EQ(documentStrategySql("l'eau", "x' OR '1'='1"),
              "SELECT \"Typ Dokumentu\" FROM \"StrategiaDokumentow\" WHERE "
              "\"Kategoria\"='l''eau' AND \"Typ Operacji\"='x'' OR ''1''=''1'");
}

// The expected strings are written for the type O'T and the year 2024 that the test passes; a
// change there has to be made in each row too.
struct DialectCase {
    const char* driver;
    const char* maximum;
    const char* create;
    const char* lock;
};

// Each server's year function, and its way to make a missing row and hold it to the commit.
const DialectCase kDialects[] = {
    {"PostgreSQL Unicode",
     "SELECT MAX(\"Nr Dokumentu\") AS max_nr FROM \"Historia\" WHERE \"Typ Dokumentu\"='O''T' "
     "AND EXTRACT(YEAR FROM \"Data Danych\")=2024",
     "INSERT INTO \"_DOCUMENT_LOCKS\" (\"Typ Dokumentu\",\"Rok\") VALUES ('O''T',2024) "
     "ON CONFLICT DO NOTHING",
     "SELECT \"Rok\" FROM \"_DOCUMENT_LOCKS\" WHERE \"Typ Dokumentu\"='O''T' AND \"Rok\"=2024 "
     "FOR UPDATE"},
    {"Firebird/InterBase(r) driver",
     "SELECT MAX(\"Nr Dokumentu\") AS max_nr FROM \"Historia\" WHERE \"Typ Dokumentu\"='O''T' "
     "AND EXTRACT(YEAR FROM \"Data Danych\")=2024",
     "UPDATE OR INSERT INTO \"_DOCUMENT_LOCKS\" (\"Typ Dokumentu\",\"Rok\") VALUES ('O''T',2024) "
     "MATCHING (\"Typ Dokumentu\",\"Rok\")",
     "SELECT \"Rok\" FROM \"_DOCUMENT_LOCKS\" WHERE \"Typ Dokumentu\"='O''T' AND \"Rok\"=2024 "
     "FOR UPDATE WITH LOCK"},
    {"SQL Server",
     "SELECT MAX(\"Nr Dokumentu\") AS max_nr FROM \"Historia\" WHERE \"Typ Dokumentu\"='O''T' "
     "AND YEAR(\"Data Danych\")=2024",
     "INSERT INTO \"_DOCUMENT_LOCKS\" (\"Typ Dokumentu\",\"Rok\") SELECT 'O''T',2024 WHERE NOT "
     "EXISTS (SELECT 1 FROM \"_DOCUMENT_LOCKS\" WITH (UPDLOCK, HOLDLOCK) WHERE \"Typ "
     "Dokumentu\"='O''T' AND \"Rok\"=2024)",
     "SELECT \"Rok\" FROM \"_DOCUMENT_LOCKS\" WITH (UPDLOCK, HOLDLOCK) WHERE \"Typ "
     "Dokumentu\"='O''T' AND \"Rok\"=2024"},
};

TEST(DocumentStatements, YearConditionAndLockPerDialect) {
    for (const DialectCase& c : kDialects) {
        SCOPED_TRACE(c.driver);
        // The dialect follows from the driver name alone, without a connection, so the statements
        // of a server that is not at hand can be checked.
        const ISqlUnifier dialect(c.driver);
        EXPECT_EQ(documentMaximumSql(dialect, "O'T", 2024), c.maximum);
        // The two statements work as a pair: the first makes sure the row exists, the second reads
        // it under a lock. On PostgreSQL, ON CONFLICT DO NOTHING leaves an existing row unlocked,
        // so without FOR UPDATE a second user would not wait.
        const DocumentLockStatements lock = documentLockStatements(dialect, "O'T", 2024);
        EXPECT_EQ(lock.create, c.create);
        EXPECT_EQ(lock.lock, c.lock);
    }
}

} // namespace
