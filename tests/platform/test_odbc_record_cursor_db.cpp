// Reading each row as the server's text of it, against the real server: the same columns and
// cells as the driver's own cursor gives for the statement, and every statement it cannot read
// so left to the driver untouched.

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/record_cursor.h"
#include "platform/odbc/statement.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

// A cell as one comparable line: its type and every part of it that type holds.
std::string describe(const CellView& cell) {
    char text[96];
    switch (cell.type) {
    case CellType::Null:
        return "null";
    case CellType::Integer:
        return "integer " + std::to_string(cell.integer);
    case CellType::Double:
        std::snprintf(text, sizeof text, "double %a", cell.real);
        return text;
    case CellType::Date:
        std::snprintf(text, sizeof text, "date %d-%d-%d", cell.date.year, cell.date.month,
                      cell.date.day);
        return text;
    case CellType::Time:
        std::snprintf(text, sizeof text, "time %d:%d:%d", cell.time.hour, cell.time.minute,
                      cell.time.second);
        return text;
    case CellType::Timestamp:
        std::snprintf(text, sizeof text, "timestamp %d-%d-%d %d:%d:%d %u", cell.timestamp.date.year,
                      cell.timestamp.date.month, cell.timestamp.date.day, cell.timestamp.time.hour,
                      cell.timestamp.time.minute, cell.timestamp.time.second,
                      cell.timestamp.nanoseconds);
        return text;
    case CellType::Decimal:
        return "decimal " + std::string(cell.text);
    case CellType::Text:
        return "text " + std::string(cell.text);
    case CellType::Binary:
        return "binary " + std::string(cell.text);
    }
    return "?";
}

std::string describe(const ResultColumn& column) {
    return column.name + " " + column.typeName + " " + std::to_string(column.sqlType) + " " +
           std::to_string(static_cast<int>(column.cellType));
}

struct Read {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// Every row of the cursor; the time columns as their text when asked, as the export reads them.
template <typename AnyCursor>
Read readAll(AnyCursor& cursor, bool timesAsText) {
    Read read;
    for (std::size_t c = 0; c < cursor.columnCount(); ++c)
        if (timesAsText && cursor.columns()[c].cellType == CellType::Time)
            cursor.setCellType(c, CellType::Text);
    for (const ResultColumn& column : cursor.columns())
        read.columns.push_back(describe(column));
    while (cursor.next()) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < cursor.columnCount(); ++c)
            row.push_back(describe(cursor.cell(c)));
        read.rows.push_back(std::move(row));
    }
    return read;
}

class OdbcRecordCursor : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute(
            "CREATE TEMPORARY TABLE rekordy (id integer PRIMARY KEY, maly smallint, duzy bigint, "
            "kwota numeric(15,2), dowolna numeric, podwojna double precision, "
            "pojedyncza real, data date, czas time, chwila timestamp, "
            "nazwa varchar(60), opis text, kod char(5))");
        // Every value the quoting of a record text must keep apart, the extremes of the
        // numbers, fractions of a second, and a text longer than the buffer of a row.
        db().execute(
            "INSERT INTO rekordy VALUES "
            "(1, -32768, -9223372036854775808, 1234567890123.45, 1.000000000000000000001, 0.1, "
            "0.1, '2024-02-29', '23:59:59.25', '2024-03-01 12:34:56.789', "
            "'Łódź, \"żółw\" (gęś)', E'back\\\\slash \\\\\\\\ two\\nline\\r\\ttab', 'a'), "
            "(2, 32767, 9223372036854775807, -0.01, -0, 'NaN', '-Infinity', '0001-01-01', "
            "'00:00:00', '1999-12-31 23:59:59.000001', '', '\"', 'abcde'), "
            "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            "(4, 0, 0, 0, 0.00, 1e300, 3.4e38, '9999-12-31', '24:00:00', "
            "'2000-01-01 00:00:00', 'NULL', '()', '  ,  '), "
            "(5, 1, 1, 0.5, 12345678901234567890.123456789, -2.5e-300, 1.17549435e-38, "
            "'1965-06-15', '12:00:00.000001', '1965-06-15 00:00:00.5', 'Ж''ё', "
            "repeat('ą\"\\,', 3000), NULL)");
        db().execute("INSERT INTO rekordy (id, nazwa, opis) SELECT i, 'wiersz ' || i, "
                     "CASE WHEN i % 2 = 0 THEN '' END FROM generate_series(10, 300) AS i");
    }

    Read throughDriver(const std::string& sql, bool timesAsText) {
        Cursor cursor = db().openCursor(sql, {}, {64, false});
        return readAll(cursor, timesAsText);
    }
};

TEST_F(OdbcRecordCursor, EveryStatementGivesTheDriversColumnsAndCells) {
    const char* statements[] = {
        "SELECT * FROM rekordy ORDER BY id",
        // The statement's own order, its expressions and names.
        "SELECT id * 2 AS podwojone, nazwa || '|' AS \"Nazwa, z przecinkiem\", kwota, chwila "
        "FROM rekordy WHERE id < 200 ORDER BY id DESC",
        "SELECT opis, opis FROM rekordy WHERE id IN (1, 2, 5)",
        "SELECT 1 AS jeden",
        "SELECT * FROM rekordy WHERE id < 0",
    };
    for (const char* sql : statements) {
        for (const bool timesAsText : {true, false}) {
            SCOPED_TRACE(std::string(sql) + (timesAsText ? " (times as text)" : ""));
            const Read expected = throughDriver(sql, timesAsText);
            std::optional<RecordCursor> records = RecordCursor::open(db(), sql, 64);
            ASSERT_TRUE(records.has_value()) << testing::PrintToString(expected.columns);
            const Read read = readAll(*records, timesAsText);
            EXPECT_EQ(read.columns, expected.columns);
            ASSERT_EQ(read.rows.size(), expected.rows.size());
            for (std::size_t r = 0; r < read.rows.size(); ++r)
                EXPECT_EQ(read.rows[r], expected.rows[r]) << "row " << r;
        }
    }
}

// The cell types a reader may ask of a column beside its own and its text, each as the driver
// converts it.
CellType widened(CellType own) {
    switch (own) {
    case CellType::Integer:
    case CellType::Decimal:
        return CellType::Double;
    case CellType::Date:
        return CellType::Timestamp;
    default:
        return own;
    }
}

TEST_F(OdbcRecordCursor, EveryColumnAskedAsAnotherTypeGivesTheDriversCells) {
    const char* sql = "SELECT * FROM rekordy ORDER BY id";
    const std::vector<std::pair<const char*, CellType (*)(CellType)>> asked = {
        {"as text", [](CellType) { return CellType::Text; }},
        {"widened", widened},
    };
    for (const auto& [what, typeOf] : asked) {
        SCOPED_TRACE(what);
        Cursor cursor = db().openCursor(sql, {}, {64, false});
        for (std::size_t c = 0; c < cursor.columnCount(); ++c)
            cursor.setCellType(c, typeOf(cursor.columns()[c].cellType));
        const Read expected = readAll(cursor, false);
        RecordOptions options;
        options.cellType = [typeOf](const ResultColumn& column) { return typeOf(column.cellType); };
        std::optional<RecordCursor> records = RecordCursor::open(db(), sql, 64, options);
        ASSERT_TRUE(records.has_value());
        const Read read = readAll(*records, false);
        EXPECT_EQ(read.columns, expected.columns);
        ASSERT_EQ(read.rows.size(), expected.rows.size());
        for (std::size_t r = 0; r < read.rows.size(); ++r)
            EXPECT_EQ(read.rows[r], expected.rows[r]) << "row " << r;
    }
    // Any other type is left to the driver, and so is a type the records cannot give later.
    RecordOptions narrowed;
    narrowed.cellType = [](const ResultColumn& column) {
        return column.cellType == CellType::Double ? CellType::Integer : column.cellType;
    };
    EXPECT_FALSE(RecordCursor::open(db(), sql, 64, narrowed).has_value());
    std::optional<RecordCursor> records = RecordCursor::open(db(), "SELECT data FROM rekordy", 64);
    ASSERT_TRUE(records.has_value());
    EXPECT_THROW(records->setCellType(0, CellType::Integer), Error);
}

TEST_F(OdbcRecordCursor, WhatItCannotReadAsTheDriverDoesIsLeftToTheDriver) {
    db().execute(
        "CREATE TEMPORARY TABLE inne (id integer, tak boolean, dane bytea, okres interval, "
        "liczby integer[], json jsonb, czas timetz)");
    db().execute("INSERT INTO inne VALUES (1, true, '\\x00ff', '1 day', '{1,2}', '{}', "
                 "'12:00:00+01')");
    const char* statements[] = {
        "SELECT id, tak FROM inne",  "SELECT id, dane FROM inne", "SELECT okres FROM inne",
        "SELECT liczby FROM inne",   "SELECT json FROM inne",     "SELECT czas FROM inne",
        "SELECT * FROM rekordy;",    "SELECT FROM rekordy",       "DELETE FROM rekordy",
        "SELECT * FROM brak_tabeli",
    };
    for (const char* sql : statements)
        EXPECT_FALSE(RecordCursor::open(db(), sql, 64).has_value()) << sql;
    // Nothing ran but the reads, and the connection still works.
    EXPECT_EQ(db().query("SELECT count(*) FROM rekordy").at(0, 0).integer(), 296);

    // A refused statement would end an open transaction: the driver reads it then.
    Transaction transaction(db());
    db().execute("UPDATE rekordy SET nazwa = 'w transakcji' WHERE id = 10");
    EXPECT_FALSE(RecordCursor::open(db(), "SELECT * FROM rekordy", 64).has_value());
    EXPECT_EQ(db().query("SELECT nazwa FROM rekordy WHERE id = 10").at(0, 0).text(),
              "w transakcji");
}

} // namespace
