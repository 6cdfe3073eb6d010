// The settings table against the real server through the data source "TAVELON".

#include "Kestrel/KestrelBase/ASUnitDef.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "log_text.h"
#include "program_database_fixture.h"
#include "read_witness.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::LogMark;

using tavelon::test::linesOf;

namespace {

using Lines = std::vector<std::string>;

class ITableIniTest : public tavelon::test::ProgramDatabaseTest {
protected:
    // The reads' own lines are the log's detailed level.
    const tavelon::test::DetailedLog detailed_;

    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        db().execute("CREATE TABLE IF NOT EXISTS \"_TESTINI\" (\"Section\" VARCHAR(64) NOT NULL, "
                     "\"Key\" VARCHAR(64) NOT NULL, \"Value\" VARCHAR(4000), "
                     "PRIMARY KEY (\"Section\", \"Key\"))");
        db().execute("DELETE FROM \"_TESTINI\"");
    }

    // The stored value of a row, "<none>" without a row, "<null>" for a null value.
    std::string stored(const std::string& section, const std::string& key,
                       const std::string& table = "_TESTINI") {
        auto rs = db().query("SELECT \"Value\" FROM " + Literal(table) +
                                 " WHERE \"Section\"=? AND \"Key\"=?",
                             {section, key});
        if (rs.empty())
            return "<none>";
        return rs.at(0, 0).isNull() ? "<null>" : rs.at(0, 0).toString();
    }
    void insertRow(const std::string& section, const std::string& key, const std::string& value) {
        db().execute("INSERT INTO \"_TESTINI\" VALUES (?, ?, ?)", {section, key, value});
    }
};

TEST_F(ITableIniTest, WritesInsertThenUpdateWithTheirStatementsAndLog) {
    ITableIni ini(database_.get(), "_TESTINI");
    EXPECT_EQ(ini.FileName(), "TAVELON._TESTINI");
    LogMark log;
    ini.WriteString("Other", "Kolor", "żółty");
    EXPECT_EQ(log.messages(),
              (Lines{"Writting string (5 characters)", "Open query requested",
                     "Creating new query object",
                     "Opening query SELECT * FROM \"_TESTINI\" WHERE (\"Section\"='Other') AND "
                     "(\"Key\"='Kolor')",
                     "Query successful.", "No results. Returning default value.",
                     "Creating exec query object",
                     "Executing query INSERT INTO \"_TESTINI\" VALUES('Other','Kolor','żółty') "
                     "ON CONFLICT DO NOTHING",
                     "Query successful."}));
    EXPECT_EQ(stored("Other", "Kolor"), "żółty");

    log.reset();
    ini.WriteString("Other", "Kolor", "zielony");
    EXPECT_EQ(log.messages(),
              (Lines{"Writting string (7 characters)", "Open query requested",
                     "Opening query SELECT * FROM \"_TESTINI\" WHERE (\"Section\"='Other') AND "
                     "(\"Key\"='Kolor')",
                     "Query successful.", "Returning value: żółty",
                     "Executing query UPDATE \"_TESTINI\" SET \"Value\"='zielony' WHERE "
                     "(\"Section\"='Other') AND (\"Key\"='Kolor')",
                     "Query successful."}));
    EXPECT_EQ(stored("Other", "Kolor"), "zielony");
    EXPECT_EQ(ini.ReadString("Other", "Kolor", "brak"), "zielony");
    EXPECT_EQ(ini.ReadString("Other", "Inny", "brak"), "brak");
    EXPECT_EQ(ini.Where("A'B"), "WHERE (\"Section\"='A''B')");
}

// Texts with quotes go in and come back alike in both editions (test_settings_editions_db.cpp).
TEST_F(ITableIniTest, ATableWhoseNameHoldsAQuoteIsStillOnlyThatTable) {
    db().execute("CREATE TABLE \"Dziwna\"\"Nazwa\" (\"Section\" VARCHAR(64), \"Key\" VARCHAR(64), "
                 "\"Value\" VARCHAR(200))");
    ITableIni odd(database_.get(), "Dziwna\"Nazwa");
    odd.WriteString("S", "K", "V");
    EXPECT_EQ(odd.ReadString("S", "K", ""), "V");
    EXPECT_EQ(stored("S", "K", "Dziwna\"Nazwa"), "V");
}

TEST_F(ITableIniTest, CacheIsASnapshotOfTheTable) {
    insertRow("Widok", "Pole", "1");
    insertRow("Widok", "pole", "2");
    ITableIni ini(database_.get(), "_TESTINI");
    LogMark log;
    ini.setLocalCached(true);
    EXPECT_EQ(log.messages(),
              (Lines{"Filling cache with server data", "Open query requested",
                     "Creating new query object", "Opening query SELECT * FROM \"_TESTINI\"",
                     "Query successful.", "Cache filled with data"}));
    log.reset();
    EXPECT_EQ(ini.ReadString("Widok", "Pole", "d"), "1");
    EXPECT_EQ(ini.ReadString("Widok", "pole", "d"), "2");
    EXPECT_EQ(ini.ReadString("Widok", "POLE", "d"), "d");
    EXPECT_EQ(ini.ReadString("Brak", "Pole", "d"), "d");
    EXPECT_EQ(log.messages(), (Lines{"Returning cached value: 1", "Returning cached value: 2",
                                     "No results in cache. Returning default value.",
                                     "No results in cache. Returning default value."}));

    // Rows written after the snapshot, by another connection or by this object, are not in it.
    insertRow("Widok", "Nowe", "x");
    ini.WriteString("Widok", "Moje", "y");
    ini.WriteString("Widok", "Pole", "zmienione");
    EXPECT_EQ(stored("Widok", "Moje"), "y");
    EXPECT_EQ(stored("Widok", "Pole"), "zmienione");
    EXPECT_EQ(ini.ReadString("Widok", "Nowe", "d"), "d");
    EXPECT_EQ(ini.ReadString("Widok", "Moje", "d"), "d");
    EXPECT_EQ(ini.ReadString("Widok", "Pole", "d"), "1");
    // A key the snapshot still holds but someone deleted is written again, not lost.
    db().execute("DELETE FROM \"_TESTINI\" WHERE \"Key\"='pole'");
    ini.WriteString("Widok", "pole", "3");
    EXPECT_EQ(stored("Widok", "pole"), "3");

    // A new snapshot sees them; off, the table is asked again.
    ini.setLocalCached(true);
    EXPECT_EQ(ini.ReadString("Widok", "Nowe", "d"), "x");
    EXPECT_EQ(ini.ReadString("Widok", "Pole", "d"), "zmienione");
    ini.setLocalCached(false);
    insertRow("Widok", "Później", "z");
    EXPECT_EQ(ini.ReadString("Widok", "Później", "d"), "z");
}

// The value is written all the same in both editions (test_settings_editions_db.cpp); the
// program logs the update that found no row.
TEST_F(ITableIniTest, AnUpdateThatFindsNoRowIsLoggedAsANotice) {
    // Another user deletes the row between the look-up and the UPDATE.
    db().execute("CREATE FUNCTION vanish() RETURNS trigger AS $$ BEGIN "
                 "DELETE FROM \"_TESTINI\" WHERE \"Section\"=OLD.\"Section\" AND "
                 "\"Key\"=OLD.\"Key\"; RETURN NULL; END $$ LANGUAGE plpgsql");
    db().execute("CREATE TRIGGER vanish BEFORE UPDATE ON \"_TESTINI\" FOR EACH ROW "
                 "EXECUTE FUNCTION vanish()");
    insertRow("S", "K", "stara");
    ITableIni ini(database_.get(), "_TESTINI");
    LogMark log;
    ini.WriteString("S", "K", "nowa");
    EXPECT_TRUE(log.saw("Query notice: SQL_NO_DATA"));
    db().execute("DROP TRIGGER vanish ON \"_TESTINI\"");
}

// Fast writing stores alike in both editions (test_settings_editions_db.cpp); the program logs
// it and throws on a key that is there already.
TEST_F(ITableIniTest, FastWritingIsLoggedAndARepeatedKeyThrows) {
    ITableIni ini(database_.get(), "_TESTINI");
    LogMark log;
    ini.setFastWritting(true);
    EXPECT_TRUE(ini.fastWritting());
    ini.WriteString("Widok1", "Field0Name", "Nazwa");
    EXPECT_EQ(log.messages(), (Lines{"Enabling fast writting", "Writting string (5 characters)",
                                     "Creating exec query object",
                                     "Executing query INSERT INTO \"_TESTINI\" "
                                     "VALUES('Widok1','Field0Name','Nazwa')",
                                     "Query successful."}));
    EXPECT_THROW(ini.WriteString("Widok1", "Field0Name", "Inna"), EIniFileException);
    log.reset();
    ini.setFastWritting(false);
    EXPECT_EQ(log.messages(), Lines{"Disabling fast writting"});
}

TEST_F(ITableIniTest, ListingsAndDuplicateSections) {
    insertRow("B", "k1", "v1");
    insertRow("A", "k1", "1");
    insertRow("B", "k2", "v2");
    insertRow("a", "k9", "9");
    insertRow("C", "", "bez klucza");
    insertRow("C", "pusta", "");
    insertRow("A", "k2", "2");
    ITableIni ini(database_.get(), "_TESTINI");
    TStringList sections;
    sections.Add("stale");
    ini.ReadSections(sections);
    // Each once, at its first row; names that differ only in case count as one.
    EXPECT_EQ(linesOf(sections), (Lines{"B", "A", "C"}));

    TStringList keys;
    keys.Add("stale");
    ini.ReadSection("B", keys);
    EXPECT_EQ(linesOf(keys), (Lines{"k1", "k2"}));
    TStringList values;
    ini.ReadSectionValues("C", values);
    EXPECT_EQ(linesOf(values), (Lines{"bez klucza", "pusta="}));
    EXPECT_EQ(ini.ReadString("C", "", "d"), "bez klucza");
    EXPECT_EQ(ini.ReadString("C", "pusta", "d"), "");
    ini.ReadSection("Brak", keys);
    EXPECT_EQ(keys.Count(), 0);
}

// A key's own row is read whole, in one round trip, where a cursor of the driver's would cost a
// second one to close; a listing keeps its cursor, whose rows have no bound.
TEST_F(ITableIniTest, AKeysRowIsReadWholeAndAListingThroughACursor) {
    insertRow("S", "k", "v");
    const tavelon::test::ReadWitness witness(db(), "_TESTINI");
    ITableIni ini(database_.get(), "_TESTINI");
    const auto readBy = [&] {
        auto asked = database_->openQuery(tavelon::test::ReadWitness::question());
        return asked && !asked->Eof() ? asked->Fields(0).AsString() : std::string("<none>");
    };
    struct Case {
        const char* name;
        std::function<void()> read;
        bool cursor;
    };
    const Case cases[] = {
        {"a key's value", [&] { EXPECT_EQ(ini.ReadString("S", "k", "d"), "v"); }, false},
        {"a key looked for before it is written, the table cached",
         [&] {
             ini.setLocalCached(true);
             ini.WriteString("S", "k", "w");
             ini.setLocalCached(false);
         },
         false},
        {"a section's keys and values",
         [&] {
             TStringList values;
             ini.ReadSectionValues("S", values);
             EXPECT_EQ(values.Count(), 1);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database_->openQuery("SELECT set_config('tavelon.read_by', 'nothing read', false)");
        c.read();
        const std::string sent = readBy();
        EXPECT_NE(sent.find("_TESTINI"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("declare") != std::string::npos, c.cursor) << sent;
    }
}

// The stored forms of flags, integers and reals are tested with both editions
// (test_settings_editions_db.cpp); here what only the program reads and writes: hexadecimal
// integers, any nonzero integer as true, dates and times.
TEST_F(ITableIniTest, HexadecimalFlagsDatesAndTimes) {
    ITableIni ini(database_.get(), "_TESTINI");
    insertRow("T", "hex", "0x1F");
    insertRow("T", "HEX", "0X10");
    insertRow("T", "short", "0x");
    insertRow("T", "two", "2");
    insertRow("T", "word", "true");
    EXPECT_EQ(ini.ReadInteger("T", "hex", -1), 31);
    EXPECT_EQ(ini.ReadInteger("T", "HEX", -1), 16);
    EXPECT_EQ(ini.ReadInteger("T", "short", -1), -1);
    EXPECT_TRUE(ini.ReadBool("T", "two", false));
    EXPECT_TRUE(ini.ReadBool("T", "hex", false));
    EXPECT_FALSE(ini.ReadBool("T", "word", false));
    EXPECT_TRUE(ini.ReadBool("T", "word", true));

    const TDateTime date = TDateTime::fromDate(2024, 2, 29);
    ini.WriteDate("T", "date", date);
    ini.WriteTime("T", "time", TDateTime::fromTime(9, 4, 3));
    EXPECT_EQ(stored("T", "date"), "2024-02-29");
    EXPECT_EQ(stored("T", "time"), "09:04:03");
    EXPECT_EQ(ini.ReadDate("T", "date", TDateTime()), date);
    EXPECT_EQ(ini.ReadTime("T", "time", TDateTime()), TDateTime::fromTime(9, 4, 3));
    auto rs = db().query("SELECT CAST(\"Value\" AS DATE) FROM \"_TESTINI\" WHERE \"Key\"='date'");
    EXPECT_EQ(rs.at(0, 0).date(), (tavelon::odbc::Date{2024, 2, 29}));
}

TEST_F(ITableIniTest, FailuresAndAClosedConnection) {
    ITableIni missing(database_.get(), "Brak tabeli");
    LogMark log;
    EXPECT_EQ(missing.ReadString("S", "K", "domyślna"), "domyślna");
    EXPECT_EQ(log.messages().back(), "Returning default value.");
    log.reset();
    EXPECT_EQ(missing.ReadString("S", "K", "d"), "d");
    // The failed statement took the read query with it: the next one makes a new one.
    EXPECT_TRUE(log.saw("Creating new query object"));
    EXPECT_THROW(missing.WriteString("S", "K", "V"), EIniFileException);
    EXPECT_THROW(missing.EraseSection("S"), EIniFileException);
    missing.setLocalCached(true);
    EXPECT_EQ(missing.ReadString("S", "K", "d"), "d");

    ITableIni ini(database_.get(), "_TESTINI");
    insertRow("S", "K", "V");
    // A missing key runs no DELETE; a missing section runs its DELETE and succeeds.
    log.reset();
    ini.DeleteKey("S", "Brak");
    for (const auto& m : log.messages())
        EXPECT_EQ(m.find("DELETE"), std::string::npos) << m;
    log.reset();
    ini.EraseSection("Brak");
    EXPECT_TRUE(log.saw("Executing query DELETE FROM \"_TESTINI\" WHERE (\"Section\"='Brak')"));
    EXPECT_TRUE(log.saw("Query notice: SQL_NO_DATA"));

    database_->Close();
    TStringList list;
    list.Add("zostaje");
    ini.ReadSections(list);
    EXPECT_EQ(linesOf(list), Lines{"zostaje"});
    ini.ReadSection("S", list);
    EXPECT_EQ(list.Count(), 0);
    list.Add("x");
    ini.ReadSectionValues("S", list);
    EXPECT_EQ(list.Count(), 0);
    ini.DeleteKey("S", "K");
    ini.EraseSection("S");
    EXPECT_EQ(stored("S", "K"), "V");
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
}

// Values written into SQL by their own SQL text, and read back through the server.
TEST_F(ITableIniTest, ValuesGoIntoSqlAsTheirTypes) {
    db().execute("CREATE TABLE \"Wartosci\" (\"Tekst\" VARCHAR(40), \"Calk\" INTEGER, "
                 "\"Kwota\" NUMERIC(15,2), \"Liczba\" DOUBLE PRECISION, \"Dzien\" DATE, "
                 "\"Czas\" TIME, \"Pusta\" DATE)");
    TASValue text, whole, amount, number, day, time, none;
    text.setString("O'Brien");
    whole.setInteger(5);
    amount.setVariant(Variant::Currency(1234.5));
    number.setFloat(1234567.891);
    day.setDate(TDateTime::fromDate(2024, 2, 29));
    time.setTime(TDateTime::fromTime(9, 4, 3));
    none.setDate(TDateTime());
    // The connected dialect's date form.
    EXPECT_EQ(day.asSqlString(), "'20240229'");
    ASSERT_TRUE(database_->execQuery("INSERT INTO \"Wartosci\" VALUES (" + text.asSqlString() +
                                     "," + whole.asSqlString() + "," + amount.asSqlString() + "," +
                                     number.asSqlString() + "," + day.asSqlString() + "," +
                                     time.asSqlString() + "," + none.asSqlString() + ")"));
    auto rs = db().query("SELECT * FROM \"Wartosci\"");
    EXPECT_EQ(rs.at(0, 0).text(), "O'Brien");
    EXPECT_EQ(rs.at(0, 1).integer(), 5);
    EXPECT_EQ(rs.at(0, 2).toString(), "1234.50");
    EXPECT_EQ(rs.at(0, 3).real(), 1234567.891);
    EXPECT_EQ(rs.at(0, 4).date(), (tavelon::odbc::Date{2024, 2, 29}));
    EXPECT_EQ(rs.at(0, 5).time(), (tavelon::odbc::Time{9, 4, 3}));
    EXPECT_TRUE(rs.at(0, 6).isNull());

    // Firebird's month/day/year would be a division without its quotes.
    setSqlDateFormat("mm/dd/yyyy");
    EXPECT_EQ(day.asSqlString(), "'02/29/2024'");
    setSqlDateFormat("");
}

} // namespace
