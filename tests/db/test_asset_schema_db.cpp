// The schema of db/ on the real server: the columns the register works with, the history
// table, the column descriptions as both editions read them, and the starting rows.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "platform/schema_names.h"
#include "platform/sql_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tavelon/test/database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrel = tavelon::kestrel;
namespace odbc = tavelon::odbc;
namespace schema = tavelon::schema;
namespace ui = tavelon::ui;
using tavelon::platform::quoteIdentifier;

namespace {

using Strings = std::vector<std::string>;

// The switch in typeOf and the one that fills in the test item in the history test both go by
// these kinds. A new kind needs a case in each: without one, typeOf gives an empty type name and
// the item's value list comes out short.
enum class Kind { Text, Integer, Amount, Rate, Coefficient, Date, Time };

// Names are spelled exactly as on the server, Polish letters included, because column() compares
// them byte for byte. The rows of "Tavelon" do more than the others: their order is compared with
// the server's, and the history test builds its INSERT from them.
struct ColumnCase {
    const char* table;
    const char* column;
    Kind kind;
};

// The asset table's columns in their documented order, then the columns of the other tables
// that the register reads or writes by name.
const std::vector<ColumnCase> kColumns = {
    {"Tavelon", "ID Przedmiotu", Kind::Integer},
    {"Tavelon", "Ozn Inwent", Kind::Text},
    {"Tavelon", "Nazwa", Kind::Text},
    {"Tavelon", "Kategoria", Kind::Text},
    {"Tavelon", "Rodzaj", Kind::Text},
    {"Tavelon", "Wydzial", Kind::Text},
    {"Tavelon", "Budynek", Kind::Text},
    {"Tavelon", "Pomieszczenie", Kind::Text},
    {"Tavelon", "Symbol GUS", Kind::Text},
    {"Tavelon", "Konto Kosztow", Kind::Text},
    {"Tavelon", "Zrodlo Finans.", Kind::Text},
    {"Tavelon", "Dostawca", Kind::Text},
    {"Tavelon", "Wartosc Poczatkowa", Kind::Amount},
    {"Tavelon", "Metoda Naliczania", Kind::Text},
    {"Tavelon", "Stawka", Kind::Rate},
    {"Tavelon", "Podstawa Degr", Kind::Amount},
    {"Tavelon", "Wspolczynnik Degr", Kind::Coefficient},
    {"Tavelon", "Kwota amortyzacji", Kind::Amount},
    {"Tavelon", "Limit Kosztow", Kind::Amount},
    {"Tavelon", "Wartosc Pocz. Bil.", Kind::Amount},
    {"Tavelon", "Metoda Nal. Bil.", Kind::Text},
    {"Tavelon", "Stawka Bil.", Kind::Rate},
    {"Tavelon", "Podstawa Degr Bil.", Kind::Amount},
    {"Tavelon", "Wspolcz. Degr Bil.", Kind::Coefficient},
    {"Tavelon", "Kwota amortyzacji bil.", Kind::Amount},
    {"Tavelon", "Data Ewidencji", Kind::Date},
    {"Tavelon", "Data Rozp Uzytk", Kind::Date},
    {"Tavelon", "Data Nabycia", Kind::Date},
    {"Tavelon", "Data Peln Umorz", Kind::Date},
    {"Tavelon", "Amort Za Miesiac", Kind::Amount},
    {"Tavelon", "Umorz Za Miesiac", Kind::Amount},
    {"Tavelon", "Umorzenie Narast", Kind::Amount},
    {"Tavelon", "Data Ost Obliczen", Kind::Date},
    {"Tavelon", "Amort Za Miesiac Bil.", Kind::Amount},
    {"Tavelon", "Umorzenie Narast Bil.", Kind::Amount},
    {"Tavelon", "Uzyczenie", Kind::Text},
    {"Tavelon", "Kontrahent", Kind::Text},
    {"Tavelon", "Status", Kind::Text},
    {"Tavelon", "Data Wprowadzenia", Kind::Date},
    {"Tavelon", "Data Modyfikacji", Kind::Date},
    {"Tavelon", "Czas Modyfikacji", Kind::Time},
    {"Tavelon", "Typ Operacji", Kind::Text},
    {"Tavelon", "Typ Dokumentu", Kind::Text},
    {"Tavelon", "Nr Dokumentu", Kind::Integer},
    {"Tavelon", "Osoba Modyfikujaca", Kind::Text},
    {"Tavelon", "Zrodlo Danych", Kind::Text},
    {"Tavelon", "Data Danych", Kind::Date},
    {"Tavelon", "Dane Potwierdzone", Kind::Text},
    {"StrategiaDokumentow", "Kategoria", Kind::Text},
    {"StrategiaDokumentow", "Typ Operacji", Kind::Text},
    {"StrategiaDokumentow", "Typ Dokumentu", Kind::Text},
    {"Dokumenty", "Section", Kind::Text},
    {"Dokumenty", "Key", Kind::Text},
    {"Dokumenty", "Value", Kind::Text},
    {"Spisy", "Nazwa", Kind::Text},
    {"Spisy", "Data rozpoczęcia", Kind::Date},
    {"Spisy", "Czas rozpoczęcia", Kind::Time},
    {"Spisy", "Data zakończenia", Kind::Date},
    {"Spisy", "Czas zakończenia", Kind::Time},
    {"Komisje", "Nazwa Spisu", Kind::Text},
    {"Komisje", "Nazwa", Kind::Text},
    {"Komisje", "Haslo", Kind::Text},
    {"Komisje", "Czlonkowie", Kind::Text},
    {"RaportyBilansowe", "Kategoria", Kind::Text},
    {"RaportyBilansowe", "Tytul", Kind::Text},
    {"KontaKosztow", "Konto", Kind::Text},
    {"KontaKosztow", "Nazwa", Kind::Text},
    {"KontaKosztow", "Udzial", Kind::Integer},
};

// The driver's type name of each kind, and the precision and scale of the numeric kinds.
struct KindType {
    // Compared as it stands with the type name that the driver reports for the column.
    const char* typeName;
    // Total number of digits; 0 means that the kind has none and that the size and decimals are
    // not compared.
    int precision;
    // Digits after the decimal point, looked at only where precision is not 0.
    int scale;
};

// The expected server type of a kind. The numeric kinds differ just in their digits: an Amount of
// 15 digits with 2 decimals leaves 13 before the point, a Rate leaves 3 and a Coefficient 2. The
// history test stores the largest value of each.
KindType typeOf(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return {"varchar", 0, 0};
    case Kind::Integer:
        return {"int4", 0, 0};
    case Kind::Amount:
        return {"numeric", 15, 2};
    case Kind::Rate:
        return {"numeric", 5, 2};
    case Kind::Coefficient:
        return {"numeric", 4, 2};
    case Kind::Date:
        return {"date", 0, 0};
    case Kind::Time:
        return {"time", 0, 0};
    }
    // Reached only by a value outside the enumeration. The empty type name then fails the
    // comparison instead of letting the column through.
    return {"", 0, 0};
}

// A column type of each edition and the server's type that goes with it. Described columns
// use these five only: no float8 (read in single precision), no int2, bool, text or serial.
struct EditionType {
    // Type in the library edition; editionType searches by this field.
    ui::FieldType library;
    // The same type in the program edition. The two enumerations are separate types, so this table
    // is what relates their values.
    kestrel::TFieldType program;
    // Type name that the driver reports for a server column described with this type.
    const char* server;
};

// A description that uses a type without a row here fails the comparison of the editions, so a
// newly permitted type has to be added first.
const EditionType kEditionTypes[] = {
    {ui::ftString, kestrel::ftString, "varchar"},
    {ui::ftInteger, kestrel::ftInteger, "int4"},
    {ui::ftCurrency, kestrel::ftCurrency, "numeric"},
    {ui::ftDate, kestrel::ftDate, "date"},
    {ui::ftTime, kestrel::ftTime, "time"},
};

// Finds the row by the library edition's type; the caller then holds the other edition and the
// server to the same row. The pointer leads into the constant table, so it stays valid.
const EditionType* editionType(ui::FieldType type) {
    for (const EditionType& t : kEditionTypes)
        if (t.library == type)
            return &t;
    // Null means a type that descriptions may not use, and callers must test for it before they
    // read the row.
    return nullptr;
}

// Both overloads turn an edition's own list class into plain UTF-8 strings, order kept, so that
// lists of the two editions can be compared with one EXPECT_EQ. An empty list gives an empty
// vector.
Strings lines(const kestrel::TStringList& list) {
    Strings out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

Strings lines(const wxArrayString& array) {
    Strings out;
    for (const wxString& s : array)
        out.push_back(s.utf8_string());
    return out;
}

// The first n characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t n) {
    // Characters begun before byte i, not bytes.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In UTF-8 the second and later bytes of a character have the form 10xxxxxx, which the
        // mask turns into 0x80; any other byte begins a character. The cut falls where character n
        // + 1 begins, so no letter is split. For "Zażółć" and n = 3, the bytes 0, 1 and 2 begin Z,
        // a and ż; byte 4 begins ó with count at 3, and the first 4 bytes, "Zaż", are returned.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == n)
            return text.substr(0, i);
    }
    // The text has n characters or fewer and is returned whole.
    return text;
}

// Holds one test database open in three ways: db() of the base for plain queries, and one
// connection for each edition. The tests ask the same question through them and compare the
// answers.
class AssetSchema : public tavelon::test::DatabaseTest {
protected:
    // The base goes first, because the other two connections are opened on the database that it
    // names. An ASSERT that fails here keeps the test body from running.
    void SetUp() override {
        DatabaseTest::SetUp();
        program_ = tavelon::test::connectProgram(databaseName());
        // The tests give no connection to kestrel::ITableDefinition, so the process-wide one has
        // to be the connection just opened.
        ASSERT_EQ(kestrel::IDatabase::global(), program_.get());
        library_ = std::make_unique<ui::Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(library_->connect("", "")) << library_->lastError();
    }
    // Closes the connections of both editions before the base takes down its own part. It runs
    // after a failed SetUp too, where resetting an empty pointer does nothing.
    void TearDown() override {
        library_.reset();
        program_.reset();
        DatabaseTest::TearDown();
    }

    // Looks a column up by its exact name. The pointer leads into catalogue_ and stays good for
    // the rest of the test, since a list is not changed once it has been filled.
    const odbc::ColumnInfo* column(const std::string& table, const std::string& name) {
        // The first request for a table adds an empty list under its name, and the reference lets
        // the next lines fill that list in place.
        auto& columns = catalogue_[table];
        // Empty stands for "not read yet". A table for which the server reports no columns is
        // therefore asked for again on each call.
        if (columns.empty())
            columns = db().columns(table);
        for (const odbc::ColumnInfo& c : columns)
            if (c.name == name)
                return &c;
        // No such column, or no such table; the tests assert on this before they use the pointer.
        return nullptr;
    }

    // The data tables that have a description table "_<table>D", and those that have none.
    void describedTables(Strings& described, Strings& undescribed) {
        // Covers the tables of the database itself and appends to both lists, so callers pass them
        // in empty.
        const Strings tables = db().tables("TABLE");
        // The tables as a set, for the search for each table's description. "Spisy", for example,
        // counts as described if "_SpisyD" is among them.
        const std::set<std::string> names(tables.begin(), tables.end());
        for (const std::string& table : tables) {
            // A leading underscore marks the description tables themselves and others such as
            // "_SETTINGS", which need no description.
            if (table.front() == '_')
                continue;
            (names.count("_" + table + "D") ? described : undescribed).push_back(table);
        }
    }

    // Copies the result into plain vectors, so that whole rows can be compared with one another.
    // Without an ORDER BY in the query the order of the rows is up to the server.
    std::vector<std::vector<odbc::Value>> rows(const std::string& sql) {
        const odbc::ResultSet result = db().query(sql);
        std::vector<std::vector<odbc::Value>> out;
        for (std::size_t r = 0; r < result.rowCount(); ++r)
            out.push_back(result.row(r));
        return out;
    }

    // The program edition's connection, which is also the process-wide one while a test runs.
    std::unique_ptr<kestrel::IDatabase> program_;
    // The library edition's connection; its table definitions and its unifier are used while it is
    // open.
    std::unique_ptr<ui::Database> library_;
    // Column lists by table name, filled by column() on demand. Each test has its own fixture
    // object, so no list is carried into the next test.
    std::map<std::string, std::vector<odbc::ColumnInfo>> catalogue_;
};

// Checks the column list against the server in both directions: each listed column must exist with
// its type, and the asset table may hold no column beyond the list. The shared names and the NOT
// NULL columns are then checked on the same table.
TEST_F(AssetSchema, EveryColumnTheRegisterNamesHasAUsableType) {
    // The asset columns in the order of kColumns, gathered on the way for the comparison of the
    // whole table below.
    Strings documented;
    for (const ColumnCase& c : kColumns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        if (std::string(c.table) == "Tavelon")
            documented.push_back(c.column);
        const odbc::ColumnInfo* info = column(c.table, c.column);
        // Ends the test at the first missing column, since the checks below read through the
        // pointer.
        ASSERT_NE(info, nullptr);
        const KindType expected = typeOf(c.kind);
        EXPECT_EQ(info->typeName, expected.typeName);
        // A text column has to have a length limit: the descriptions repeat it, and the history
        // test cuts its text to it.
        if (c.kind == Kind::Text) {
            EXPECT_GT(info->size, 0);
        }
        if (expected.precision) {
            // For numeric columns the driver reports the total digits as the size and the digits
            // after the point as the decimals.
            EXPECT_EQ(info->size, expected.precision);
            EXPECT_EQ(info->decimals, expected.scale);
        }
    }

    // The asset table holds exactly these columns, in this order.
    Strings actual;
    for (const odbc::ColumnInfo& c : db().columns("Tavelon"))
        actual.push_back(c.name);
    // Comparing whole vectors finds an extra, a missing or a moved column alike.
    EXPECT_EQ(actual, documented);

    // Every shared name of an asset column (names 38 to 79, counted from 0) is a column; the
    // other columns are those that only the operations name.
    Strings others = documented;
    // These 42 names taken from the 48 asset columns leave the six that are listed below.
    // Inserting a name into allNames before or inside this range shifts it, and both bounds then
    // have to move.
    for (std::size_t i = 38; i < 80; ++i) {
        const std::string name(schema::allNames[i].text);
        EXPECT_NE(column("Tavelon", name), nullptr) << name;
        // Takes the name out of the remainder. A name that is no column changes nothing here and
        // is reported by the line above.
        others.erase(std::remove(others.begin(), others.end(), name), others.end());
    }
    // What remains is still in table order, so the expected names have to be written in that
    // order.
    EXPECT_EQ(others, (Strings{"Nazwa", "Budynek", "Pomieszczenie", "Zrodlo Finans.", "Dostawca",
                               "Limit Kosztow"}));

    // A value the register relies on is never missing.
    for (const char* table : {"Tavelon", "Historia"})
        for (const char* name : {"ID Przedmiotu", "Kategoria", "Status"}) {
            SCOPED_TRACE(std::string(table) + "." + name);
            const odbc::ColumnInfo* info = column(table, name);
            // The nullable flag is read next, so a missing column has to end the test here.
            ASSERT_NE(info, nullptr);
            EXPECT_FALSE(info->nullable);
        }
}

// Rows reach the history through INSERT with SELECT * and no column list, which pairs columns by
// position. The test therefore first proves that both tables have the same layout, then copies a
// real row and compares what arrived.
TEST_F(AssetSchema, HistoryRepeatsTheAssetTableAndTakesItsCopies) {
    // The position is selected along with the name and type, so that swapping two columns of the
    // same type is noticed as well.
    const std::string columnsOf =
        "SELECT column_name, ordinal_position, data_type, character_maximum_length, "
        "numeric_precision, numeric_scale, datetime_precision FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position";
    const odbc::ResultSet assets = db().query(columnsOf, {"Tavelon"});
    const odbc::ResultSet history = db().query(columnsOf, {"Historia"});
    // One row for each "Tavelon" entry of kColumns; a new asset column changes this number too.
    ASSERT_EQ(assets.rowCount(), 48u);
    // The loop reads both results by the same row number, so it may start only when their lengths
    // agree.
    ASSERT_EQ(history.rowCount(), assets.rowCount());
    for (std::size_t r = 0; r < assets.rowCount(); ++r)
        EXPECT_EQ(history.row(r), assets.row(r)) << assets.at(r, 0).text();

    // Many versions of one item: no key, only the two indexes that numbering and the
    // history window search by.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM information_schema.table_constraints WHERE "
                         "table_schema = current_schema() AND table_name = 'Historia' AND "
                         "constraint_type IN ('PRIMARY KEY', 'UNIQUE')")
                  .at(0, 0)
                  .toString(),
              "0");
    // One text for each index: its columns in index order, joined with commas.
    Strings indexes;
    // WITH ORDINALITY numbers the columns of an index so that they can be joined in their own
    // order, which decides what the index can search by. The quotes inside the regclass text keep
    // the capital H, which the server would otherwise fold to lower case.
    const odbc::ResultSet indexed = db().query(
        "SELECT array_to_string(ARRAY(SELECT a.attname FROM unnest(i.indkey) WITH ORDINALITY "
        "AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
        "ORDER BY k.n), ',') FROM pg_index i WHERE i.indrelid = '\"Historia\"'::regclass "
        "ORDER BY 1");
    for (std::size_t r = 0; r < indexed.rowCount(); ++r)
        indexes.push_back(indexed.at(r, 0).text());
    // Comparing the complete list means that an index added to the history table has to be entered
    // here as well.
    EXPECT_EQ(indexes, (Strings{"ID Przedmiotu", "Typ Dokumentu,Data Danych"}));

    // An item with a value in every column, at the edge of each type; undone at the end.
    odbc::Transaction undo(db());
    // Thirty characters, many of them two bytes long in UTF-8. "Nazwa" must hold the text whole,
    // as the last check of this test shows; narrower columns get its beginning.
    const std::string text = "Zażółć gęślą jaźń, łódź i żółw";
    std::string names;
    std::string values;
    for (const ColumnCase& c : kColumns) {
        if (std::string(c.table) != "Tavelon")
            continue;
        // Names and values grow in the same pass, so the value at a position belongs to the name
        // at that position.
        names += (names.empty() ? "" : ", ") + quoteIdentifier(c.column);
        // Puts the comma before every value but the first. This works because each kind below adds
        // some text, so values is empty only on the first pass.
        values += values.empty() ? "" : ", ";
        switch (c.kind) {
        case Kind::Text:
            // A varchar limit counts characters, not bytes, so the text is cut by characters. A
            // column of size 5 gets "Zażół", which fills it exactly although it takes 8 bytes.
            values += kestrel::sqlLiteral(
                firstCharacters(text, static_cast<std::size_t>(column("Tavelon", c.column)->size)));
            break;
        case Kind::Integer:
            // The largest int4. It also becomes the item's ID, by which the copy and the queries
            // below find the row.
            values += "2147483647";
            break;
        case Kind::Amount:
            // The largest numeric(15,2): 13 digits before the point and 2 after it.
            values += "9999999999999.99";
            break;
        case Kind::Rate:
            values += "999.99";
            break;
        case Kind::Coefficient:
            values += "99.99";
            break;
        case Kind::Date:
            // A day that exists in leap years only.
            values += "DATE '2024-02-29'";
            break;
        case Kind::Time:
            // The last full second of the day.
            values += "TIME '23:59:59'";
            break;
        }
    }
    db().execute("INSERT INTO \"Tavelon\" (" + names + ") VALUES (" + values + ")");
    // A second item, so that the WHERE of the copy matters: without it, the copy would take two
    // rows and the count of 1 below would fail. Just two columns are named, so the server has to
    // fill in the rest, including "Status", which may not be null.
    db().execute(
        "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\") VALUES (1, 'tavelon')");

    // As the table updaters copy a written row version, twice over.
    const std::string copy = "INSERT INTO " + kestrel::Literal("Historia") + " SELECT * FROM " +
                             kestrel::Literal("Tavelon") + " WHERE " +
                             kestrel::Literal("ID Przedmiotu") + "=" +
                             kestrel::sqlLiteral("2147483647");
    // execute returns the number of rows written. Running the same copy twice proves that the
    // history accepts equal versions of one item, which a unique key would refuse.
    EXPECT_EQ(db().execute(copy), 1);
    EXPECT_EQ(db().execute(copy), 1);

    const auto item = rows("SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 2147483647");
    // The order of the two versions does not matter, because both have to equal the item.
    const auto versions = rows("SELECT * FROM \"Historia\"");
    ASSERT_EQ(item.size(), 1u);
    // Both versions are read by index below, so there have to be two of them.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0], item[0]);
    EXPECT_EQ(versions[1], item[0]);
    // Amounts keep every grosz; texts keep their letters.
    const odbc::ResultSet stored =
        db().query("SELECT \"Wartosc Poczatkowa\", \"Nazwa\" FROM \"Historia\"");
    // Compared as text, so that a digit lost to rounding on the way would show.
    EXPECT_EQ(stored.at(0, "Wartosc Poczatkowa").toString(), "9999999999999.99");
    EXPECT_EQ(stored.at(0, "Nazwa").toString(), text);
}

// Reads each table's description through both editions and from the server's catalogue, then
// compares the three column by column. The descriptions and the tables are separate data, so a
// change to a table needs the same change in its description.
TEST_F(AssetSchema, BothEditionsReadEveryDescriptionAlike) {
    Strings described;
    Strings undescribed;
    describedTables(described, undescribed);
    // Every data table is described.
    EXPECT_EQ(undescribed, Strings{});
    // Names the tables that must be among the described ones; with an empty list the loop below
    // would check nothing and still pass.
    for (const char* table : {"Tavelon", "Historia", "Spisy", "Komisje", "StrategiaDokumentow",
                              "Dokumenty", "RaportyBilansowe", "Wydzialy", "KontaKosztow"})
        EXPECT_NE(std::find(described.begin(), described.end(), table), described.end()) << table;
    // This list includes tables with a leading underscore, since a lookup may point to any
    // existing table.
    const Strings tables = db().tables("TABLE");

    for (const std::string& table : described) {
        SCOPED_TRACE(table);
        ui::TableDefinition library(*library_, wxString::FromUTF8(table));
        kestrel::ITableDefinition program(nullptr);
        program.setTableName(table);
        const std::vector<odbc::ColumnInfo> server = db().columns(table);

        // The editions are held to each other first and then, on the next line, to the fixed
        // answer that "Tavelon" alone has a history table.
        EXPECT_EQ(library.historyTable().utf8_string(), program.historyTable());
        EXPECT_EQ(program.historyTable(), table == "Tavelon" ? "Historia" : "");
        EXPECT_EQ(library.editable(), program.editable());
        // Holds for "Historia" too: its description marks key columns although the server table
        // has no key. That is why the comparison with the server's key leaves this table out.
        EXPECT_TRUE(library.keyExists());
        EXPECT_EQ(library.keyExists(), program.hasPrimaryKey());

        // The key columns of the description are the server's key.
        Strings serverKey;
        if (table != "Historia") {
            // Joined on the table as well as on the constraint name, because PostgreSQL lets two
            // tables of a schema use the same constraint name. Ordering by position keeps the
            // columns of a compound key in key order.
            const odbc::ResultSet key = db().query(
                "SELECT k.column_name FROM information_schema.table_constraints c JOIN "
                "information_schema.key_column_usage k ON k.constraint_name = c.constraint_name "
                "AND k.table_schema = c.table_schema AND k.table_name = c.table_name WHERE "
                "c.table_schema = current_schema() AND c.table_name = ? AND c.constraint_type = "
                "'PRIMARY KEY' ORDER BY k.ordinal_position",
                {table});
            for (std::size_t r = 0; r < key.rowCount(); ++r)
                serverKey.push_back(key.at(r, 0).text());
        }

        // The three lists are walked with one index below, so their lengths have to agree first.
        ASSERT_EQ(library.columns().size(), server.size());
        ASSERT_EQ(program.columns().Count(), static_cast<int>(server.size()));
        Strings describedKey;
        // Columns are paired by position, so a description has to list them in the order of the
        // server table.
        for (std::size_t i = 0; i < server.size(); ++i) {
            const ui::TableColumnDef& l = library.columns()[i];
            const kestrel::TASTableColumnDef& p = *program.columns().Items(static_cast<int>(i));
            SCOPED_TRACE(server[i].name);
            EXPECT_EQ(l.displayName().utf8_string(), server[i].name);
            EXPECT_EQ(p.DisplayName(), server[i].name);

            const EditionType* type = editionType(l.type());
            // Has to end the test here, because type is read on the next lines.
            ASSERT_NE(type, nullptr) << "type word of an unusable type";
            EXPECT_EQ(p.type, type->program);
            EXPECT_EQ(server[i].typeName, type->server);
            // The length in the description must be the server's limit. A larger one would admit
            // text that the column refuses, a smaller one would refuse text that fits.
            if (l.type() == ui::ftString) {
                EXPECT_EQ(l.stringRestrictions().maxLength(), server[i].size);
                EXPECT_EQ(p.stringRestrictions().maxLength(), server[i].size);
            }
            // Precision here means the digits after the point: 2 for a numeric(15,2) column, not
            // 15.
            if (l.type() == ui::ftCurrency) {
                EXPECT_EQ(l.numberRestrictions().precision(), server[i].decimals);
                EXPECT_EQ(p.numberRestrictions().Precision, server[i].decimals);
            }

            EXPECT_EQ(l.key(), p.PrimaryKey);
            // Gathers the described key in column order, to be compared with the server's key
            // after the loop.
            if (l.key())
                describedKey.push_back(server[i].name);
            // Compared between the editions only; whether the server column takes nulls is not
            // looked at here.
            EXPECT_EQ(l.required(), p.required);
            EXPECT_EQ(l.lookupTable().utf8_string(), p.LookupTable);
            // Descriptions name a lookup by its table, and none may bring an SQL text of its own.
            EXPECT_TRUE(l.GetLookupSQL().empty());
            // An empty name means a column without a lookup; any other has to be a table of this
            // database.
            if (!p.LookupTable.empty()) {
                EXPECT_NE(std::find(tables.begin(), tables.end(), p.LookupTable), tables.end())
                    << "lookup table " << p.LookupTable;
            }
            EXPECT_EQ(l.attribs().utf8_string(), p.Attributes);
            EXPECT_EQ(l.calculated(), p.calculated());
            EXPECT_EQ(l.condEnblField().utf8_string(), p.condEnblField());
            EXPECT_EQ(lines(l.condEnblVal()), lines(p.condEnblVal()));
        }
        if (table != "Historia") {
            EXPECT_EQ(describedKey, serverKey);
        }
    }
}

// Puts together for each described table the kind of UNION that a grid with a totals row needs,
// once with each edition's type names, and has the server run it. A type name that does not go
// with its column makes the server refuse the query.
TEST_F(AssetSchema, TotalsRowCastsEveryColumnToAServerType) {
    Strings described;
    Strings undescribed;
    describedTables(described, undescribed);
    // Both unifiers are reached through plain pointers from their connections, so they are used
    // only while the fixture keeps those open.
    const ui::SqlUnifier* libraryUnifier = library_->sqlUnifier();
    const kestrel::ISqlUnifier* programUnifier = program_->sqlUnifier();
    ASSERT_NE(libraryUnifier, nullptr);
    ASSERT_NE(programUnifier, nullptr);

    for (const std::string& table : described) {
        SCOPED_TRACE(table);
        ui::TableDefinition library(*library_, wxString::FromUTF8(table));
        kestrel::ITableDefinition program(nullptr);
        program.setTableName(table);
        ASSERT_EQ(library.columns().size(), static_cast<std::size_t>(program.columns().Count()));

        // Each edition's totals row under the table's rows: every non-aggregate column is a
        // typed NULL, and the server must accept each type against the column's own.
        std::string selected;
        // The totals row in the library edition's type names; the next string is the same row in
        // the program edition's.
        std::string libraryTotals;
        std::string programTotals;
        for (std::size_t i = 0; i < library.columns().size(); ++i) {
            const ui::TableColumnDef& l = library.columns()[i];
            const kestrel::TASTableColumnDef& p = *program.columns().Items(static_cast<int>(i));
            // The length is passed for every column, whatever its type; what the unifier makes of
            // it is checked just below.
            const std::string libraryType =
                libraryUnifier->typeName(l.type(), l.stringRestrictions().maxLength())
                    .utf8_string();
            const std::string programType =
                programUnifier->typeName(p.type, p.stringRestrictions().maxLength());
            SCOPED_TRACE(p.DisplayName());
            // Both marks are looked for here, where the trace names the column; a refused query
            // below would tell only the table.
            for (const std::string& t : {libraryType, programType}) {
                EXPECT_EQ(t.find("VARCHAR(-1)"), std::string::npos);
                EXPECT_EQ(t.find("<incorrect_type>"), std::string::npos);
            }
            // Each piece begins with a comma because "union_order" stands before it in both halves
            // of the query.
            selected += "," + kestrel::Literal(p.DisplayName());
            libraryTotals += ",CAST(NULL AS " + libraryType + ")";
            programTotals += ",CAST(NULL AS " + programType + ")";
        }
        // This local text hides the fixture's rows() for the rest of the loop body. The constant 1
        // in front, against 2 in the totals, makes ORDER BY 1 put the totals last.
        const std::string rows =
            "SELECT 1 AS \"union_order\"" + selected + " FROM " + kestrel::Literal(table);
        for (const std::string& totals : {libraryTotals, programTotals}) {
            // For columns a and b the query is SELECT 1, a, b FROM the table UNION SELECT 2, NULL,
            // NULL FROM the table, each NULL cast to its column's type. UNION drops equal rows, so
            // the totals come out once however many rows the table has. The server matches the
            // types even for an empty table.
            const std::string sql = rows + " UNION SELECT 2 AS \"union_order\"" + totals +
                                    " FROM " + kestrel::Literal(table) + " ORDER BY 1";
            // Acceptance by the server is the whole check; the returned rows are not looked at.
            EXPECT_NO_THROW(db().query(sql)) << sql;
        }
    }
}

// Compares the rows that a new database starts with to the constants in the code and to the
// defaults listed here. Each part checks both ways, so neither a missing nor a surplus category,
// method or setting gets by.
TEST_F(AssetSchema, StartingRowsGiveTheDocumentsAndSettingsTheProgramsExpect) {
    // Categories and methods are the shared constants, byte for byte.
    Strings categories;
    const odbc::ResultSet storedCategories =
        db().query("SELECT \"Kategoria\" FROM \"KategorieSrodkow\" ORDER BY 1");
    for (std::size_t r = 0; r < storedCategories.rowCount(); ++r)
        categories.push_back(storedCategories.at(r, 0).text());
    Strings constants = {std::string(schema::catTavelon), std::string(schema::catIntangible),
                         std::string(schema::catOtherTavelon),
                         std::string(schema::catOtherIntangible), std::string(schema::catLowValue)};
    // Both sides are sorted here, by bytes, because the server's ORDER BY follows its own
    // collation and may place Polish letters differently.
    std::sort(constants.begin(), constants.end());
    std::sort(categories.begin(), categories.end());
    EXPECT_EQ(categories, constants);
    Strings methods;
    const odbc::ResultSet storedMethods =
        db().query("SELECT \"Metoda\" FROM \"MetodyAmortyzacji\"");
    for (std::size_t r = 0; r < storedMethods.rowCount(); ++r)
        methods.push_back(storedMethods.at(r, 0).text());
    Strings methodNames(schema::methodNames.begin(), schema::methodNames.end());
    std::sort(methods.begin(), methods.end());
    std::sort(methodNames.begin(), methodNames.end());
    // Duplicates count as well: a method stored twice makes the lists unequal.
    EXPECT_EQ(methods, methodNames);

    // The document of each operation, as the document assignment looks it up, in every
    // category; "" for an operation that gives none.
    const std::vector<std::pair<std::string_view, const char*>> documents = {
        {schema::opPurchase, "OT"},       {schema::opTakeOver, "OT"},
        {schema::opOpeningBalance, "BO"}, {schema::opRelocation, "MT"},
        {schema::opLiquidation, "LT"},    {schema::opPartialLiquidation, "LT"},
        {schema::opHandOver, "PT"},       {schema::opPartialHandOver, "PT"},
        {schema::opValueIncrease, "MW"},  {schema::opAccountingCorrection, "KK"},
        {schema::opReturnToOwner, "ZW"},  {schema::opBorrowing, ""},
        {schema::opLending, ""},          {schema::opReturnFromContractor, ""},
        {schema::opSetChange, ""},        {schema::opPropertyChange, ""},
        {schema::opMarkAsError, ""},
    };
    // Five categories with 17 operations each give 85 lookups.
    for (const std::string& category : constants)
        for (const auto& [operation, document] : documents) {
            SCOPED_TRACE(category + " / " + std::string(operation));
            // Asked through the program's own connection, so its handling of the Polish names in
            // the condition is tested too.
            auto query = program_->openQuery(
                "SELECT \"Typ Dokumentu\" FROM \"StrategiaDokumentow\" WHERE \"Kategoria\"=" +
                kestrel::sqlLiteral(category) +
                " AND \"Typ Operacji\"=" + kestrel::sqlLiteral(std::string(operation)));
            ASSERT_NE(query, nullptr);
            // An operation without a document may simply have no row: the query is then at its end
            // and "" is compared. Fields counts from 0.
            EXPECT_EQ(query->Eof() ? "" : query->Fields(0).AsString(), document);
        }

    // Every key both programs read, stored as its default and read the same by both.
    struct Setting {
        const char* section;
        const char* key;
        // The text exactly as stored, numbers included.
        const char* value;
    };
    // A setting added to the starting rows has to be entered here too, since the number of rows is
    // compared with this list.
    const std::vector<Setting> settings = {
        {"Reports", "InwentNoID", "0"},
        {"Reports", "SysPrintDialog", "1"},
        {"Other", "Operations confirmation method", ""},
        {"Other", "SortedLookups", "0"},
        {"Other", "CaseSensitiveFilters", "0"},
        {"Other", "UpdateLookups", "0"},
        {"Other", "CheckUpdates", "1"},
        {"Labels", "Label comm type", "ink_laser"},
        {"Labels", "Item label type", "Ink or laser default"},
        {"Labels", "Place label type", "Ink or laser default"},
        {"Labels", "CommSettings", ""},
        {"Labels", "Labels printer name", ""},
        {"Labels", "Labels in row", "3"},
        {"Labels", "Rows in page", "6"},
        {"Labels", "Label width", "52.5"},
        {"Labels", "Label height", "29.7"},
        {"Labels", "Horizontal space", "10"},
        {"Labels", "Vertical space", "5"},
        {"Labels", "Label border", "1"},
        {"Labels", "Barcode module width", "0.3"},
        {"Labels", "Barcode height", "15"},
        {"Labels", "Barcode human readable", "1"},
        {"CPT", "Type", ""},
        {"CPT", "LeadingZeros", "1"},
        {"CPT", "Transmisja", "COM2,115200,N,8,1,Brak,IR"},
        {"Scanner", "ScannerPrefix", "120"},
        {"Scanner", "ItemCodePrefix", "it"},
        {"Scanner", "PlaceCodePrefix", "pl"},
        {"Scanner", "LeadingZeros", "1"},
        {"Calculations", "CalculationDay", "1"},
        {"Calculations", "OnceDeprMonths", "0"},
        {"Calculations", "ValChangeOnlyAfterCalc", "1"},
        {"Documents", "ChangeLocDocFields", ""},
        {"Documents", "ChangeOtherDocFields", ""},
        {"Documents", "ShowDocAfterGen", "0"},
        {"SqlServer", "DateFormat", ""},
    };
    // Finds settings that are stored but not listed; the loop below finds those that are listed
    // but not stored.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"_SETTINGS\"").at(0, 0).toString(),
              std::to_string(settings.size()));
    kestrel::ITableIni programSettings(program_.get(), "_SETTINGS");
    ui::TableIni librarySettings(*library_, "_SETTINGS");
    for (const Setting& s : settings) {
        SCOPED_TRACE(std::string(s.section) + "/" + s.key);
        // The default is a word that no setting has as its value, so an absent key cannot pass for
        // one stored empty.
        EXPECT_EQ(programSettings.ReadString(s.section, s.key, "missing"), s.value);
        wxString text;
        // This edition takes the section and key as one path: "Labels" and "Label width" become
        // /Labels/Label width.
        ASSERT_TRUE(librarySettings.Read(
            wxString::Format("/%s/%s", s.section, wxString::FromUTF8(s.key)), &text, "missing"));
        EXPECT_EQ(text.utf8_string(), s.value);
        // Numbers read as numbers, whatever the workstation's locale.
        if (const auto number = tavelon::platform::readNumber(s.value)) {
            // Done just for values that readNumber accepts, such as 52.5. No setting holds -1, so
            // falling back to the default is noticed.
            EXPECT_DOUBLE_EQ(programSettings.ReadFloat(s.section, s.key, -1), *number);
            // Starts at -1 as well, so a Read that leaves the variable alone fails the comparison.
            double read = -1;
            librarySettings.Read(wxString::Format("/%s/%s", s.section, wxString::FromUTF8(s.key)),
                                 &read, -1.0);
            EXPECT_DOUBLE_EQ(read, *number);
        }
    }
}

} // namespace
