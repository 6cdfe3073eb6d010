// The run's chunked read against the real server: every cell of the rows read as record texts,
// chunk by chunk, is the cell the driver gives for the same statement, whatever the text or
// amount, and a column the records cannot give is read as the driver reads it.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/depreciation_reader.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::TDataSet;
using tavelon::kestrel::TmQuery;

namespace {

// One row's cells by column name, with the column's type.
struct Cell {
    tavelon::odbc::Value value;
    int type = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};
using Row = std::map<std::string, Cell>;
using RowsById = std::map<std::string, Row>;

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    return out << (cell.value.isNull() ? std::string("<null>") : "'" + cell.value.toString() + "'")
               << " type " << cell.type;
}

// The data set's rows from its current one on, by the item's ID.
void takeRows(TDataSet& rows, RowsById& into) {
    for (; !rows.Eof(); rows.Next()) {
        Row row;
        for (int i = 0; i < rows.FieldCount(); ++i)
            row[rows.Fields(i).FieldName()] = {rows.Fields(i).value(),
                                               static_cast<int>(rows.Fields(i).DataType())};
        const std::string id = rows.FieldByName("ID Przedmiotu").AsString();
        EXPECT_EQ(into.count(id), 0u) << "item " << id << " read twice";
        into[id] = row;
    }
}

class DepreciationReaderDb : public tavelon::test::ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon"});
    }

    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }

    // The step's columns of the table, read whole by the driver.
    RowsById driverRows(const std::string& table) {
        RowsById rows;
        std::unique_ptr<TmQuery> query = database_->openQuery(stepColumnsSelect(*database_, table));
        EXPECT_NE(query, nullptr);
        if (query)
            takeRows(*query, rows);
        return rows;
    }

    // The same through the run's reader in chunks of at most largest rows; every chunk but the
    // last full.
    RowsById readerRows(const std::string& table, int largest, bool& records) {
        RowsById rows;
        const std::string select = stepColumnsSelect(*database_, table);
        std::unique_ptr<ChunkReader> reader =
            ChunkReader::open(*database_, select, table, ChunkSizes(largest), -1);
        EXPECT_NE(reader, nullptr);
        if (!reader)
            return rows;
        records = reader->readsRecords();
        for (;;) {
            std::unique_ptr<TmQuery> chunk = reader->next();
            EXPECT_NE(chunk, nullptr);
            if (!chunk)
                break;
            const std::size_t got = static_cast<std::size_t>(chunk->RecordCount());
            EXPECT_LE(got, reader->asked());
            chunk->First();
            takeRows(*chunk, rows);
            if (got < reader->asked())
                break;
        }
        EXPECT_EQ(static_cast<std::size_t>(reader->total()), rows.size());
        return rows;
    }

    void expectSameRows(const RowsById& driver, const RowsById& reader) {
        ASSERT_EQ(driver.size(), reader.size());
        for (const auto& [id, row] : driver) {
            const auto found = reader.find(id);
            ASSERT_NE(found, reader.end()) << "item " << id;
            ASSERT_EQ(row.size(), found->second.size()) << "item " << id;
            for (const auto& [column, cell] : row)
                EXPECT_EQ(cell, found->second.at(column)) << "item " << id << ", " << column;
        }
    }
};

// Texts with the record's separators, quotes, backslashes, parentheses, blanks and line
// breaks, empty texts beside nulls, the largest and smallest amounts of the columns and a
// grosz below zero, dates at month ends and in a leap year: read as record texts in chunks
// that end on every kind of row, each cell is the driver's, of the same type.
TEST_F(DepreciationReaderDb, RecordTextsGiveTheDriversCellsOfAwkwardRows) {
    exec("DELETE FROM \"Tavelon\"");
    struct Case {
        const char* inventory;
        const char* name;
        const char* amount;
        const char* date;
    };
    const Case cases[] = {
        {"NULL", "NULL", "NULL", "NULL"},
        {"''", "''", "0", "'2024-02-29'"},
        {"'a,b'", "'(nawias)'", "9999999999999.99", "'2025-12-31'"},
        {"'\"'", "'\"\"'", "-9999999999999.99", "'2025-01-31'"},
        {"E'\\\\'", "E'koniec\\\\'", "-0.01", "'2025-02-28'"},
        {"' '", "' spacja na brzegach '", "0.10", "'2000-02-29'"},
        {"E'wiersz\\ndrugi'", "E'tab\\tpo'", "1234.50", "'1999-12-31'"},
        {"'NULL'", "'()'", "1", "'2025-04-30'"},
        {"'zażółć'", "E'\"a\",\\\\b\\\\,(c)'", "100000.00", "'2025-06-30'"},
    };
    // Each row twice, under IDs i and 100 + i: enough rows for several chunks.
    for (const int first : {0, 100}) {
        int id = first;
        for (const Case& c : cases)
            exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Dane Potwierdzone\","
                 "\"Ozn Inwent\",\"Nazwa\",\"Status\",\"Metoda Naliczania\","
                 "\"Wartosc Poczatkowa\",\"Umorzenie Narast\",\"Stawka\",\"Data Ewidencji\","
                 "\"Data Ost Obliczen\",\"Wartosc Pocz. Bil.\") VALUES (" +
                 std::to_string(++id) + ",'tavelon','tak'," + c.inventory + "," + c.name +
                 ",COALESCE(" + c.name + ",'')," + c.inventory + "," + c.amount + "," + c.amount +
                 ",10," + c.date + "," + c.date + "," + c.amount + ")");
    }
    const RowsById driver = driverRows("Tavelon");
    ASSERT_EQ(driver.size(), 18u);
    // The driver's own cells are what the run computed from so far: the awkward values are there.
    EXPECT_TRUE(driver.at("1").at("Nazwa").value.isNull());
    EXPECT_EQ(driver.at("2").at("Nazwa").value.toString(), "");
    EXPECT_FALSE(driver.at("2").at("Nazwa").value.isNull());
    EXPECT_EQ(driver.at("7").at("Ozn Inwent").value.toString(), "wiersz\ndrugi");
    EXPECT_EQ(driver.at("3").at("Wartosc Poczatkowa").value.toString(), "9999999999999.99");
    for (const int largest : {1, 4, 16, 1000}) {
        SCOPED_TRACE(largest);
        bool records = false;
        const RowsById reader = readerRows("Tavelon", largest, records);
        EXPECT_TRUE(records);
        expectSameRows(driver, reader);
    }
}

// A table whose step column is of a type the records do not give as the driver does is read
// through the driver's cells, in the same chunks, with the same values.
TEST_F(DepreciationReaderDb, AColumnTheRecordsCannotGiveIsReadByTheDriver) {
    exec("DROP TABLE IF EXISTS \"Odczyt\"");
    exec("CREATE TABLE \"Odczyt\" (\"ID Przedmiotu\" INTEGER PRIMARY KEY, \"Nazwa\" JSON,"
         "\"Wartosc Poczatkowa\" NUMERIC(15,2), \"Data Ewidencji\" DATE)");
    exec("INSERT INTO \"Odczyt\" SELECT i, CASE WHEN i % 3 = 0 THEN NULL ELSE "
         "json_build_object('n', i, 't', 'a,\"b\"') END, i * 1.01 - 50, DATE '2024-01-31' + i "
         "FROM generate_series(1, 40) AS i");
    const RowsById driver = driverRows("Odczyt");
    ASSERT_EQ(driver.size(), 40u);
    bool records = true;
    const RowsById reader = readerRows("Odczyt", 8, records);
    EXPECT_FALSE(records);
    expectSameRows(driver, reader);
    exec("DROP TABLE \"Odczyt\"");
}

} // namespace
