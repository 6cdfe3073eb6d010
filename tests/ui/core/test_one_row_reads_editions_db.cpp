// What a read of one row costs across a network, in both editions: every connection reaches the
// server through a relay that counts its round trips and the statements each carried.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "tavelon/test/round_trip_relay.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/table_ini.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrel = tavelon::kestrel;
namespace ui = tavelon::ui;
using tavelon::test::LibraryDatabaseTest;
using tavelon::test::RoundTripRelay;

namespace {

class OneRowReads : public LibraryDatabaseTest {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        db().execute("DELETE FROM \"_SETTINGS\"");
        db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Other', 'Key', 'stored')");
        db().execute("CREATE TABLE \"Jeden\" (\"Nr\" INTEGER PRIMARY KEY, \"Nazwa\" VARCHAR(40))");
        db().execute("INSERT INTO \"Jeden\" SELECT i, 'wiersz ' || i FROM "
                     "generate_series(1, 5) AS i");
        relay_ = std::make_unique<RoundTripRelay>(db());
    }
    void TearDown() override {
        relay_.reset();
        LibraryDatabaseTest::TearDown();
    }

    std::unique_ptr<ui::Database> library() {
        auto database = std::make_unique<ui::Database>(
            wxString::FromUTF8(connectionString() + ";" + relay_->relayParameter()));
        EXPECT_TRUE(database->connect("", "")) << database->lastError();
        return database;
    }
    std::unique_ptr<kestrel::IDatabase> program() {
        auto database = std::make_unique<kestrel::IDatabase>();
        database->setDataBaseName("TAVELON");
        database->Params().Add("Database=" + databaseName());
        database->Params().Add(relay_->relayParameter());
        database->connect();
        return database;
    }

    // The round trips of the read, the first of its table on a connection made before it.
    void expectOneRoundTrip(const std::function<void()>& read) {
        relay_->clear();
        read();
        const auto trips = relay_->trips();
        EXPECT_EQ(trips.size(), 1u) << RoundTripRelay::describe(trips);
    }

    std::unique_ptr<RoundTripRelay> relay_;
};

// A key's value and a row read by its key take one round trip, the first read of their table on
// the connection included: the driver answers the columns' types from the result, never from a
// question to its catalogue, and no cursor is left on the server to close.
TEST_F(OneRowReads, ARowByItsKeyCostsOneRoundTripInEachEdition) {
    {
        SCOPED_TRACE("the library");
        const auto database = library();
        ui::TableIni settings(*database, "_SETTINGS");
        expectOneRoundTrip([&] { EXPECT_EQ(settings.Read("/Other/Key", "none"), "stored"); });
        expectOneRoundTrip([&] {
            ui::Query row = database->openRowQuery("SELECT * FROM \"Jeden\" WHERE \"Nr\" = ?",
                                                   {ui::Database::QueryParam("3")});
            ASSERT_TRUE(row.isValid() && row.next());
            EXPECT_EQ(row["Nazwa"].GetString(), "wiersz 3");
            EXPECT_FALSE(row.next());
        });
        expectOneRoundTrip([&] { EXPECT_EQ(database->countTableRows("Jeden"), 5); });
    }
    {
        SCOPED_TRACE("the program");
        const auto database = program();
        kestrel::ITableIni settings(database.get(), "_SETTINGS");
        expectOneRoundTrip(
            [&] { EXPECT_EQ(settings.ReadString("Other", "Key", "none"), "stored"); });
        expectOneRoundTrip([&] {
            const auto row = database->openRowQuery("SELECT * FROM \"Jeden\" WHERE \"Nr\" = 3");
            ASSERT_TRUE(row && !row->Eof());
            EXPECT_EQ(row->FieldByName("Nazwa").AsString(), "wiersz 3");
        });
        expectOneRoundTrip(
            [&] { EXPECT_EQ(database->countQueryRows("SELECT * FROM \"Jeden\""), 5); });
    }
}

// Described without the driver's catalogue, every kind of column keeps the SQL type the
// driver's catalogue gave it, and its cells are read as what they are.
TEST_F(OneRowReads, ColumnsAreDescribedByTheirTypesWithoutTheCatalogue) {
    db().execute("CREATE TABLE \"Typy\" (\"liczba\" INTEGER, \"duza\" BIGINT, \"mala\" SMALLINT, "
                 "\"kwota\" NUMERIC(15,2), \"real\" DOUBLE PRECISION, \"data\" DATE, "
                 "\"czas\" TIME, \"chwila\" TIMESTAMP, \"tekst\" VARCHAR(20), \"dlugi\" TEXT, "
                 "\"znak\" CHAR(3), \"bajty\" BYTEA, \"flaga\" BOOLEAN, \"numer\" SERIAL)");
    db().execute("INSERT INTO \"Typy\" VALUES (1, 2, 3, 4.5, 6.25, '2025-01-15', '10:20:30', "
                 "'2025-01-15 10:20:30', 'a', 'b', 'c', 'd', true, 7)");
    tavelon::odbc::Connection connection(environment());
    connection.connect(connectionString() + ";" + relay_->relayParameter());
    relay_->clear();
    tavelon::odbc::Statement statement(connection);
    statement.setWholeResult(true);
    statement.executeDirect("SELECT * FROM \"Typy\"");
    tavelon::odbc::Cursor cursor = statement.cursor(10);
    const auto trips = relay_->trips();
    EXPECT_EQ(trips.size(), 1u) << RoundTripRelay::describe(trips);
    struct Expected {
        const char* name;
        int sqlType;
        const char* typeName;
        tavelon::odbc::CellType cell;
    };
    using tavelon::odbc::CellType;
    const Expected expected[] = {
        {"liczba", SQL_INTEGER, "int4", CellType::Integer},
        {"duza", SQL_BIGINT, "int8", CellType::Integer},
        {"mala", SQL_SMALLINT, "int2", CellType::Integer},
        {"kwota", SQL_NUMERIC, "numeric", CellType::Decimal},
        {"real", SQL_FLOAT, "float8", CellType::Double},
        {"data", SQL_TYPE_DATE, "date", CellType::Date},
        {"czas", SQL_TYPE_TIME, "time", CellType::Time},
        {"chwila", SQL_TYPE_TIMESTAMP, "timestamp without time zone", CellType::Timestamp},
        {"tekst", SQL_VARCHAR, "varchar", CellType::Text},
        {"dlugi", SQL_LONGVARCHAR, "text", CellType::Text},
        {"znak", SQL_CHAR, "char", CellType::Text},
        {"bajty", SQL_LONGVARBINARY, "bytea", CellType::Binary},
        {"flaga", SQL_VARCHAR, "bool", CellType::Text},
        // Named by its stored type: "serial" is a column's default, read the same.
        {"numer", SQL_INTEGER, "int4", CellType::Integer},
    };
    ASSERT_EQ(cursor.columnCount(), std::size(expected));
    for (std::size_t c = 0; c < cursor.columnCount(); ++c) {
        const tavelon::odbc::ResultColumn& column = cursor.columns()[c];
        SCOPED_TRACE(column.name);
        EXPECT_EQ(column.name, expected[c].name);
        EXPECT_EQ(column.sqlType, expected[c].sqlType);
        EXPECT_EQ(column.typeName, expected[c].typeName);
        EXPECT_EQ(column.cellType, expected[c].cell);
    }
}

} // namespace
