// Query result sets of the library's Database against the real server: one body for both forms,
// read from the connection (openQuery) and held in memory (fetchQuery).
#include "platform/row_refresh.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/wx_utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::OpenLibraryDatabaseTest;
using tavelon::test::utf8;

namespace {

class LibraryQuery : public OpenLibraryDatabaseTest,
                     public ::testing::WithParamInterface<std::string> {
protected:
    Query select(const wxString& sql) {
        if (GetParam() == "memory") {
            Query query = database().fetchQuery(sql);
            EXPECT_TRUE(query.isFetched());
            return query;
        }
        return database().openQuery(sql);
    }
    void SetUp() override {
        OpenLibraryDatabaseTest::SetUp();
        db().execute("CREATE TABLE \"Wiersze\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(20))");
        db().execute("INSERT INTO \"Wiersze\" VALUES (1, 'jeden'), (2, 'dwa'), (3, 'trzy'), "
                     "(4, 'cztery'), (5, NULL)");
    }
    Query rows() { return select("SELECT * FROM \"Wiersze\" ORDER BY \"ID\""); }
};

// One move and where it leaves the cursor: the ID of the current row, or 0 when the move fails.
struct Move {
    const char* what;
    long id;
};

TEST_P(LibraryQuery, NextGotoRowAndPrevMoveAsATable) {
    Query query = rows();
    ASSERT_TRUE(query.isValid()) << database().lastError();
    const std::vector<Move> moves = {
        {"next", 1},   {"next", 2},   {"next", 3}, {"prev", 2}, // the row before the current one
        {"next", 3},                  // next() goes on after the last next(), fetching row 3 again
        {"goto 0", 1},                // rows count from 0 here
        {"next", 4},                  // gotoRow leaves the next row of next() alone
        {"goto 4", 5}, {"goto 5", 0}, // past the last row
        {"next", 5},   {"next", 0},   // at the end
        {"goto 0", 1}, {"prev", 5},   // prev() steps back from the row after the last next()
        {"prev", 4},   {"prev", 3},   {"prev", 2}, {"prev", 1},
        {"prev", 0}, // there is no row before the first
        {"next", 1},
    };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::string what = moves[i].what;
        bool moved = false;
        if (what == "next")
            moved = query.next();
        else if (what == "prev")
            moved = query.prev();
        else
            moved = query.gotoRow(static_cast<unsigned>(std::stoi(what.substr(5))));
        SCOPED_TRACE("move " + std::to_string(i) + ": " + what);
        EXPECT_EQ(moved, moves[i].id != 0);
        if (moved) {
            EXPECT_EQ(query["ID"].GetLong(), moves[i].id);
        }
    }
    EXPECT_TRUE(database().errorHistory().IsEmpty()) << database().lastError();
}

TEST_P(LibraryQuery, AReadBeforeAnyMoveReadsRowOneAndALoopSeesEveryRow) {
    Query fresh = rows();
    EXPECT_EQ(fresh[1].GetLong(), 1);
    EXPECT_EQ(fresh[2].GetString(), "jeden");
    EXPECT_TRUE(fresh.next());
    EXPECT_EQ(fresh[1].GetLong(), 2) << "the first read counted as the first move";

    Query loop = rows();
    std::vector<long> ids;
    while (loop.next())
        ids.push_back(loop[1].GetLong());
    EXPECT_EQ(ids, std::vector<long>({1, 2, 3, 4, 5}));

    Query none = select("SELECT * FROM \"Wiersze\" WHERE false");
    EXPECT_TRUE(none.isValid());
    EXPECT_FALSE(none.next());
}

TEST_P(LibraryQuery, ColumnsByNumberAndByExactName) {
    Query query = rows();
    EXPECT_EQ(query.columnsCount(), 2u);
    EXPECT_EQ(query.countColumns(), 2);
    EXPECT_EQ(query.columnNameByNumber(1), "ID");
    EXPECT_EQ(query.columnNameByNumber(2), "Nazwa");
    EXPECT_EQ(query.columnNameByNumber(3), "");
    EXPECT_EQ(query.columnTypeByNumber(1), ftInteger);
    EXPECT_EQ(query.columnTypeByNumber(2), ftString);
    EXPECT_EQ(query.columnTypeByNumber(3), ftNone);
    EXPECT_EQ(query.columnNumberByName("Nazwa"), 2u);
    EXPECT_TRUE(query.hasColumn("ID"));
    EXPECT_FALSE(query.hasColumn("id")) << "names are compared case-sensitively";
    EXPECT_EQ(query.columnNumberByName("id"), static_cast<unsigned>(-1));

    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query["id"].IsNull());
    EXPECT_EQ(query["ID"].GetLong(), 1);
    EXPECT_TRUE(query[3].IsNull()) << "no third column";
    EXPECT_TRUE(database().errorHistory().IsEmpty()) << database().lastError();
}

TEST_P(LibraryQuery, ValuesAreReadByTheirFieldType) {
    db().execute("CREATE TABLE \"Typy\" (\"f8\" DOUBLE PRECISION, \"f4\" REAL, "
                 "\"kwota\" NUMERIC(15,2), \"i2\" SMALLINT, \"i4\" INTEGER, \"i8\" BIGINT, "
                 "\"data\" DATE, \"czas\" TIME, \"znacznik\" TIMESTAMP, \"nazwa\" VARCHAR(40))");
    db().execute("INSERT INTO \"Typy\" VALUES (1234567.89, 0.1, 1234567.89, -32768, -2147483648, "
                 "5000000000, '2010-03-15', '10:20:30', '2010-03-15 10:20:30.5', 'Łódź')");
    Query query = select("SELECT * FROM \"Typy\"");
    ASSERT_TRUE(query.next()) << database().lastError();

    // Floating-point columns are read in double precision: 1234567.89, not 1234567.875. The
    // second read of a column comes from the row's values: the driver hands a value out once.
    EXPECT_EQ(query["f8"].GetType(), "double");
    EXPECT_EQ(query["f8"].GetDouble(), 1234567.89);
    EXPECT_EQ(query["f4"].GetDouble(), 0.1);
    EXPECT_EQ(query["kwota"].GetDouble(), 1234567.89);
    EXPECT_EQ(query["i2"].GetLong(), -32768);
    EXPECT_EQ(query["i4"].GetLong(), -2147483648L);
    EXPECT_EQ(query["i8"].GetLong(), 5000000000L);

    const wxDateTime date = query["data"].GetDateTime();
    EXPECT_EQ(date, wxDateTime(15, wxDateTime::Mar, 2010));
    const wxDateTime time = query["czas"].GetDateTime();
    EXPECT_EQ(time, wxDateTime(10, 20, 30)) << "a time of day is set on today";
    // The library has no time-stamp type: it comes as the driver's text.
    EXPECT_EQ(query["znacznik"].GetString(), "2010-03-15 10:20:30.5");
    EXPECT_EQ(query["nazwa"].GetString(), utf8("Łódź"));
}

TEST_P(LibraryQuery, LongTextAndBinaryValuesAreReadWhole) {
    db().execute("CREATE TABLE \"Opisy\" (\"opis\" TEXT, \"skan\" BYTEA, \"krotki\" TEXT)");
    wxString text;
    while (text.length() < 3000)
        text += utf8("Zażółć gęślą jaźń. ");
    text.Truncate(3000); // 3,000 characters, over 3,000 bytes
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    ASSERT_TRUE(database().execQuery("INSERT INTO \"Opisy\" VALUES (?, ?, ?)",
                                     {{text}, {binaryString(bytes), true}, {utf8("krótki")}}));

    Query query = select("SELECT * FROM \"Opisy\"");
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.columnTypeByNumber(1), ftText);
    const wxString read = query[1].GetString();
    EXPECT_EQ(read.length(), 3000u);
    EXPECT_EQ(read, text);
    std::string back;
    ASSERT_TRUE(binaryBytes(query[2].GetString(), back));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(query[3].GetString(), utf8("krótki"));
}

TEST_P(LibraryQuery, OnlySqlNullReadsAsNullSoARowWrittenBackIsUnchanged) {
    db().execute("CREATE TABLE \"Puste\" (\"id\" INTEGER, \"s\" VARCHAR(10), \"t\" TEXT, "
                 "\"b\" BYTEA)");
    db().execute("INSERT INTO \"Puste\" VALUES (1, '', '', ''), (2, NULL, NULL, NULL)");

    Query query = select("SELECT * FROM \"Puste\" ORDER BY \"id\"");
    ASSERT_TRUE(query.next());
    for (unsigned c = 2; c <= 4; ++c) {
        EXPECT_FALSE(query[c].IsNull()) << "column " << c;
        EXPECT_EQ(query[c].GetString(), "") << "column " << c;
    }
    // Written back as read, with NULL for a null value: row 1 keeps its empty texts.
    std::vector<Database::QueryParam> params;
    for (unsigned c = 2; c <= 4; ++c)
        params.emplace_back(query[c].GetString(), c == 4);
    ASSERT_TRUE(database().execQuery(
        "UPDATE \"Puste\" SET \"s\" = ?, \"t\" = ?, \"b\" = ? WHERE \"id\" = 1", params));

    ASSERT_TRUE(query.next());
    for (unsigned c = 2; c <= 4; ++c)
        EXPECT_TRUE(query[c].IsNull()) << "column " << c;

    const auto stored = db().query("SELECT \"s\" IS NULL, \"t\" IS NULL, \"b\" IS NULL, "
                                   "\"s\" || \"t\" FROM \"Puste\" WHERE \"id\" = 1");
    EXPECT_EQ(stored.at(0, 0).toString(), "0");
    EXPECT_EQ(stored.at(0, 1).toString(), "0");
    EXPECT_EQ(stored.at(0, 2).toString(), "0");
    EXPECT_EQ(stored.at(0, 3).text(), "");
}

TEST_P(LibraryQuery, ANullValueReadIsWrittenBackAsNull) {
    db().execute("CREATE TABLE \"Puste\" (\"id\" INTEGER, \"s\" VARCHAR(10), \"t\" TEXT, "
                 "\"b\" BYTEA)");
    db().execute("INSERT INTO \"Puste\" VALUES (1, NULL, NULL, NULL), (2, '', '', ''), "
                 "(3, 'x', 'y', 'z'), (4, 'x', 'y', 'z')");
    Query query = select("SELECT \"s\", \"t\", \"b\" FROM \"Puste\" ORDER BY \"id\"");
    // Rows 1 and 2 as read go into rows 3 and 4.
    for (unsigned row : {0u, 1u}) {
        ASSERT_TRUE(query.gotoRow(row));
        std::vector<Database::QueryParam> params;
        for (unsigned c = 1; c <= 3; ++c)
            params.push_back(Database::QueryParam::fromVariant(query[c], c == 3));
        params.emplace_back(wxString::Format("%u", row + 3));
        ASSERT_TRUE(database().execQuery("UPDATE \"Puste\" SET \"s\" = ?, \"t\" = ?, \"b\" = ? "
                                         "WHERE \"id\" = CAST(? AS INTEGER)",
                                         params))
            << database().lastError();
    }
    const auto stored = db().query("SELECT \"id\", \"s\" IS NULL, \"t\" IS NULL, \"b\" IS NULL, "
                                   "COALESCE(\"s\" || \"t\" || encode(\"b\", 'hex'), '-') "
                                   "FROM \"Puste\" WHERE \"id\" > 2 ORDER BY \"id\"");
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < stored.rowCount(); ++r)
        rows.push_back(stored.at(r, 0).toString() + " " + stored.at(r, 1).toString() +
                       stored.at(r, 2).toString() + stored.at(r, 3).toString() + " " +
                       stored.at(r, 4).toString());
    EXPECT_EQ(rows, (std::vector<std::string>{"3 111 -", "4 000 "}));
}

TEST_P(LibraryQuery, CopiedHandlesShareOneResult) {
    Query first = rows();
    Query second(first);
    ASSERT_TRUE(first.next());
    ASSERT_TRUE(second.next()) << "one cursor: the copy moves it on";
    EXPECT_EQ(first["ID"].GetLong(), 2);

    Query third;
    third = second;
    first.release();
    EXPECT_FALSE(first.isValid());
    EXPECT_TRUE(second.isValid());
    ASSERT_TRUE(third.next());
    EXPECT_EQ(second["ID"].GetLong(), 3);

    // Assigning another result lets go of this one.
    second = rows();
    EXPECT_TRUE(second.next());
    EXPECT_EQ(second["ID"].GetLong(), 1);
    EXPECT_EQ(third["ID"].GetLong(), 3);
    third = third;
    EXPECT_EQ(third["ID"].GetLong(), 3);

    // refresh() re-reads the column count without running the statement again.
    third.refresh();
    EXPECT_EQ(third.columnsCount(), 2u);
    EXPECT_TRUE(database().errorHistory().IsEmpty()) << database().lastError();
}

// Rows read again by their keys, applied to the held rows of a result that two handles share:
// a row replaced in place, one that no longer passes the filter gone, a new one put where the
// sort puts it, and the current row still on its record.
TEST_P(LibraryQuery, HeldRowsTakeRowsReadAgainInPlaceAndTheCurrentRowStaysOnItsRecord) {
    Query shown = rows();
    Query other(shown);
    ASSERT_TRUE(shown.gotoRow(2));
    ASSERT_EQ(shown["ID"].GetLong(), 3);
    db().execute("UPDATE \"Wiersze\" SET \"Nazwa\" = 'dwie' WHERE \"ID\" = 2");
    db().execute("INSERT INTO \"Wiersze\" VALUES (0, 'zero')");
    // Row 4 is read again with a 0: it no longer passes the view's filter.
    const wxString again = "SELECT \"ID\", \"Nazwa\", CASE WHEN \"ID\" = 4 THEN 0 ELSE 1 END "
                           "FROM \"Wiersze\" WHERE \"ID\" IN (0, 2, 4)";
    const Query fresh = database().fetchQuery(again);
    ASSERT_TRUE(fresh.isValid()) << database().lastError();
    const std::vector<tavelon::platform::SortField> byId{{0, false}};
    const auto changes = shown.applyFreshRows(fresh, 0, {"2", "4", "0"}, byId);
    if (GetParam() == "connection") {
        // Rows read from the connection are not held: nothing to apply to.
        EXPECT_FALSE(changes.has_value());
        return;
    }
    ASSERT_TRUE(changes.has_value());
    EXPECT_EQ(changes->replaced, 1);
    EXPECT_EQ(changes->removed, 1);
    EXPECT_EQ(changes->inserted, 1);
    EXPECT_EQ(changes->firstKeyRow, 2);
    EXPECT_EQ(shown["ID"].GetLong(), 3) << "the current row left its record";
    std::vector<std::string> seen;
    for (unsigned row = 0; other.gotoRow(row); ++row)
        seen.push_back(
            std::to_string(other["ID"].GetLong()) + " " +
            toUtf8(other["Nazwa"].IsNull() ? wxString("-") : other["Nazwa"].GetString()));
    EXPECT_EQ(seen, (std::vector<std::string>{"0 zero", "1 jeden", "2 dwie", "3 trzy", "5 -"}));
    EXPECT_EQ(shown.fetchedRowCount(), 5u);

    // Rows of other columns change nothing.
    const Query narrow = database().fetchQuery("SELECT \"ID\", 1 FROM \"Wiersze\"");
    EXPECT_FALSE(shown.applyFreshRows(narrow, 0, {"1"}, byId).has_value());
    EXPECT_EQ(shown.fetchedRowCount(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Forms, LibraryQuery, ::testing::Values("connection", "memory"),
                         [](const auto& info) { return info.param; });

} // namespace
