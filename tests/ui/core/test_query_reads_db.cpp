// How a library Query reads larger results: rows fetched in blocks, values longer than a
// block's buffers, dates and empty values, against the real server.
#include "tavelon/test/fetch_count.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/query.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::OpenLibraryDatabaseTest;
using tavelon::test::utf8;

namespace {

using QueryReads = OpenLibraryDatabaseTest;

// Sets the process's time zone for its life.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

// More rows than the cursor fetches at once (64), and than the driver fetches from the server
// at once (1000).
constexpr long manyRows = 1100;

wxString rowName(long id) {
    return wxString::Format(utf8("wiersz %ld: źdźbło"), id);
}

// One move and the ID of the row it leaves current, 0 when the move fails.
struct Move {
    const char* what;
    long id;
};

bool move(Query& query, const std::string& what) {
    if (what == "next")
        return query.next();
    if (what == "prev")
        return query.prev();
    return query.gotoRow(static_cast<unsigned>(std::stoul(what.substr(5))));
}

void expectMoves(Query& query, const std::vector<Move>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i) + ": " + moves[i].what);
        const bool moved = move(query, moves[i].what);
        EXPECT_EQ(moved, moves[i].id != 0);
        if (moved) {
            EXPECT_EQ(query[1].GetLong(), moves[i].id);
            EXPECT_EQ(query[2].GetString(), rowName(moves[i].id));
        }
    }
}

TEST_F(QueryReads, MovesAcrossTheBlocksOfALargeResult) {
    db().execute("CREATE TABLE \"Duzo\" AS SELECT n AS \"ID\", 'wiersz ' || n || ': źdźbło' "
                 "AS \"Nazwa\" FROM generate_series(1, " +
                 std::to_string(manyRows) + ") n");
    const wxString sql = "SELECT * FROM \"Duzo\" ORDER BY \"ID\"";

    Query query = database().openQuery(sql);
    ASSERT_TRUE(query.isValid()) << database().lastError();
    long seen = 0;
    while (query.next()) {
        ++seen;
        if (query[1].GetLong() != seen || query[2].GetString() != rowName(seen)) {
            ADD_FAILURE() << "row " << seen << " reads " << query[1].GetLong();
            break;
        }
    }
    EXPECT_EQ(seen, manyRows);
    expectMoves(query, {
                           {"prev", manyRows}, // back from past the end
                           {"goto 1050", 1051},
                           {"goto 3", 4},
                           {"goto 64", 65}, // either side of the cursor's first block
                           {"goto 63", 64},
                           {"goto 1000", 1001}, // either side of the driver's first fetch
                           {"goto 999", 1000},
                           {"goto 1099", manyRows},
                           {"goto 1100", 0},
                           {"next", 0}, // next() goes on past the end
                           {"next", 0},
                           {"next", 0},
                           {"prev", manyRows}, // several rows past the end: still the last row
                       });

    // prev() steps back over the edge of a block and of the driver's fetch, next() forward.
    for (long steps : {66L, 1001L}) {
        SCOPED_TRACE(steps);
        Query fresh = database().openQuery(sql);
        for (long i = 0; i < steps; ++i)
            ASSERT_TRUE(fresh.next());
        expectMoves(fresh, {{"prev", steps - 1},
                            {"prev", steps - 2},
                            {"prev", steps - 3},
                            {"next", steps - 2},
                            {"next", steps - 1}});
    }
    EXPECT_TRUE(database().errorHistory().IsEmpty()) << database().lastError();
}

TEST_F(QueryReads, TextLongerThanTheBuffersIsReadWholeOnEveryRow) {
    db().execute("CREATE TABLE \"Dlugie\" (\"id\" INTEGER, \"opis\" TEXT, \"nazwa\" "
                 "VARCHAR(2000))");
    // Two bytes a character: the pieces the driver hands out end inside characters.
    const wxString letters = utf8("ąćęłńóśźż");
    std::vector<wxString> texts;
    for (int row = 0; row < 3; ++row) {
        wxString text;
        for (int i = 0; i < 5000; ++i)
            text += letters[static_cast<std::size_t>((i + row) % 9)];
        texts.push_back(text);
        ASSERT_TRUE(
            database().execQuery("INSERT INTO \"Dlugie\" VALUES (?, ?, ?)",
                                 {{wxString::Format("%d", row)}, {text}, {text.Left(1500)}}))
            << database().lastError();
    }

    Query query = database().openQuery("SELECT * FROM \"Dlugie\" ORDER BY \"id\"");
    for (int row : {0, 1, 2, 1, 0}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(query.gotoRow(static_cast<unsigned>(row)));
        const wxString text = query["opis"].GetString();
        EXPECT_EQ(text.length(), 5000u);
        EXPECT_EQ(text, texts[static_cast<std::size_t>(row)]);
        EXPECT_EQ(query["opis"].GetString(), text) << "a second read of the same row";
        EXPECT_EQ(query["nazwa"].GetString(), texts[static_cast<std::size_t>(row)].Left(1500));
    }
    EXPECT_TRUE(database().errorHistory().IsEmpty()) << database().lastError();
}

TEST_F(QueryReads, DatesAreTheLocalMidnightsThatTheToolkitMakes) {
    // Days on which Polish clocks change, leap days, the epoch, days far from it and days of
    // one month.
    struct Day {
        int day;
        wxDateTime::Month month;
        int year;
    };
    const std::vector<Day> days = {
        {31, wxDateTime::Mar, 2024}, {27, wxDateTime::Oct, 2024},
        {29, wxDateTime::Feb, 2024}, {1, wxDateTime::Jan, 1970},
        {1, wxDateTime::Jan, 1900},  {31, wxDateTime::Dec, 2099},
        {29, wxDateTime::Feb, 2000}, {1, wxDateTime::Mar, 2024},
        {31, wxDateTime::Mar, 2024}, // the same day again
    };
    for (const char* zone : {"Europe/Warsaw", "UTC"}) {
        SCOPED_TRACE(zone);
        TimeZone timeZone(zone);
        db().execute("DROP TABLE IF EXISTS \"Daty\"");
        db().execute("CREATE TABLE \"Daty\" (\"n\" INTEGER, \"data\" DATE)");
        for (std::size_t i = 0; i < days.size(); ++i)
            db().execute(wxString::Format("INSERT INTO \"Daty\" VALUES (%zu, '%04d-%02d-%02d')", i,
                                          days[i].year, days[i].month + 1, days[i].day)
                             .utf8_string());
        db().execute("INSERT INTO \"Daty\" VALUES (99, NULL)");

        Query query = database().openQuery("SELECT \"data\" FROM \"Daty\" ORDER BY \"n\"");
        for (const Day& d : days) {
            ASSERT_TRUE(query.next()) << database().lastError();
            const wxDateTime expected(static_cast<wxDateTime::wxDateTime_t>(d.day), d.month, d.year,
                                      0, 0, 0, 0);
            const wxVariant value = query[1];
            ASSERT_EQ(value.GetType(), "datetime");
            EXPECT_EQ(value.GetDateTime().GetValue(), expected.GetValue())
                << expected.FormatISOCombined() << " read as "
                << value.GetDateTime().FormatISOCombined();
        }
        ASSERT_TRUE(query.next());
        EXPECT_TRUE(query[1].IsNull());
    }
}

TEST_F(QueryReads, NullEmptyAndShortValuesStayApartInOneBlock) {
    db().execute("CREATE TABLE \"Puste\" (\"n\" INTEGER, \"s\" VARCHAR(10), \"t\" TEXT, "
                 "\"b\" BYTEA, \"i\" INTEGER, \"d\" DATE)");
    db().execute("INSERT INTO \"Puste\" VALUES (1, NULL, NULL, NULL, NULL, NULL), "
                 "(2, '', '', '', 0, '2024-01-02'), (3, 'x', 'y', '\\x7a', 7, NULL), "
                 "(4, NULL, '', NULL, NULL, '2024-01-03')");
    // The cell of each column per row; nullptr for SQL NULL.
    const std::vector<std::vector<const char*>> rows = {
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {"", "", "", "0", "2024-01-02"},
        {"x", "y", "z", "7", nullptr},
        {nullptr, "", nullptr, nullptr, "2024-01-03"},
    };

    Query query = database().openQuery("SELECT \"s\", \"t\", \"b\", \"i\", \"d\" FROM \"Puste\" "
                                       "ORDER BY \"n\"");
    // Forward, then back over the rows already in the block.
    for (unsigned row : {0u, 1u, 2u, 3u, 2u, 1u, 0u}) {
        ASSERT_TRUE(query.gotoRow(row));
        for (unsigned c = 1; c <= 5; ++c) {
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(c));
            const char* expected = rows[row][c - 1];
            const wxVariant value = query[c];
            ASSERT_EQ(value.IsNull(), expected == nullptr);
            if (!expected)
                continue;
            if (c == 4)
                EXPECT_EQ(value.GetLong(), std::stol(expected));
            else if (c == 5)
                EXPECT_EQ(value.GetDateTime().FormatISODate(), expected);
            else
                EXPECT_EQ(value.GetString(), expected);
        }
    }
    EXPECT_TRUE(database().errorHistory().IsEmpty()) << database().lastError();
}

// A value as one comparable line: its type and its exact content.
std::string described(const wxVariant& value) {
    if (value.IsNull())
        return "null";
    const std::string type = value.GetType().utf8_string();
    char text[64];
    if (type == "double") {
        std::snprintf(text, sizeof text, "%a", value.GetDouble());
        return type + " " + text;
    }
    if (type == "datetime")
        return type + " " + value.GetDateTime().GetValue().ToString().utf8_string();
    return type + " " + value.MakeString().utf8_string();
}

// Every row of a result, each value described.
std::vector<std::vector<std::string>> describedRows(Query& query) {
    std::vector<std::vector<std::string>> rows;
    for (unsigned row = 0; query.gotoRow(row); ++row) {
        rows.emplace_back();
        for (unsigned c = 1; c <= query.columnsCount(); ++c)
            rows.back().push_back(described(query[c]));
    }
    return rows;
}

TEST_F(QueryReads, AResultReadInChunksHoldsTheValuesOfTheDriversRead) {
    db().execute("CREATE TABLE \"Brzegi\" (\"id\" INTEGER, \"krotka\" SMALLINT, "
                 "\"duza\" BIGINT, \"kwota\" NUMERIC(15,2), \"dluga\" NUMERIC, "
                 "\"podwojna\" DOUBLE PRECISION, \"data\" DATE, \"czas\" TIME, "
                 "\"chwila\" TIMESTAMP, \"nazwa\" VARCHAR(60), \"opis\" TEXT, "
                 "\"kod\" CHAR(5))");
    // What the quoting of a row's text must keep apart, numbers with many digits and their
    // extremes, and fractions of a second.
    db().execute("INSERT INTO \"Brzegi\" VALUES "
                 "(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                 "(2, 0, 0, 0, 0, 0, '2024-02-29', '00:00:00', '2024-03-31 02:30:00', '', '', ''), "
                 "(3, -32768, -9223372036854775808, 9999999999999.99, "
                 "12345678901234567890.123456789012345678901, 0.1, '1900-01-01', '23:59:59.999', "
                 "'1999-12-31 23:59:59.000001', 'Łódź, \"żółw\" (gęś)', "
                 "E'back\\\\slash\\nline\\r\\ttab', 'ąę, \"')"
                 ", (4, 32767, 9223372036854775807, -0.01, -0.000000000000000000001, 1e300, "
                 "'2099-12-31', '12:00:00', '2024-10-27 02:30:00.5', 'NULL', '()', '  ,  '), "
                 "(5, 1, 1, 1234567890123.45, 1.5, -2.5e-300, '1970-01-01', '08:15:30', "
                 "'1970-01-01 00:00:00', 'a\"\"b', repeat('ą\"\\,', 3000), 'x'), "
                 "(6, NULL, 2, NULL, 'NaN', 'NaN', NULL, NULL, NULL, ',', NULL, NULL), "
                 "(7, 7, 7, 0.5, 100, '-Infinity', '2000-01-01', '10:00:00', "
                 "'2000-01-01 10:00:00', 'Ж''ё\\', 'zwykły tekst', 'abcde')");
    // More rows than the driver takes from the server at once, so that the read is still under
    // way when its first rows are handed over.
    db().execute("INSERT INTO \"Brzegi\" (\"id\", \"kwota\", \"data\", \"nazwa\") SELECT i, "
                 "i / 100.0, DATE '2024-01-01' + i, 'wiersz ' || i FROM "
                 "generate_series(100, 2099) AS i");
    const wxString sql = "SELECT * FROM \"Brzegi\" ORDER BY \"id\"";
    Query whole = database().fetchQuery(sql);
    ASSERT_TRUE(whole.isValid()) << database().lastError();

    ChunkedFetch chunks;
    chunks.firstRows = 2;
    chunks.chunkRows = 3;
    // The rows come as the server's text of each row: its statement is the one the session ran.
    std::optional<bool> asRecords;
    chunks.rowsRead = [&](const Query&, bool) {
        if (!asRecords)
            asRecords = db().query("SELECT count(*) FROM pg_stat_activity WHERE pid <> "
                                   "pg_backend_pid() AND query LIKE '%ROW(tavelon_rows.*)%'")
                            .at(0, 0)
                            .integer() > 0;
        return true;
    };
    wxString failure;
    Query chunked = database().fetchQuery(sql, {}, &failure, &chunks);
    ASSERT_TRUE(chunked.isValid()) << failure;
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(asRecords, std::optional<bool>(true));

    ASSERT_EQ(chunked.columnsCount(), whole.columnsCount());
    for (unsigned c = 1; c <= whole.columnsCount(); ++c) {
        EXPECT_EQ(chunked.columnNameByNumber(c), whole.columnNameByNumber(c));
        EXPECT_EQ(chunked.columnTypeByNumber(c), whole.columnTypeByNumber(c));
    }
    const auto expected = describedRows(whole);
    const auto read = describedRows(chunked);
    ASSERT_EQ(read.size(), 2007u);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t r = 0; r < read.size(); ++r)
        EXPECT_EQ(read[r], expected[r]) << "row " << r;
    EXPECT_TRUE(database().errorHistory().IsEmpty()) << database().lastError();
}

TEST_F(QueryReads, ADateNoTimestampCanHoldEndsAChunkedReadWithTheRowsBeforeIt) {
    // The driver gave today's date for "infinity": no cell is made up, the read stops there.
    db().execute("CREATE TABLE \"Koniec\" (\"id\" INTEGER, \"data\" DATE)");
    db().execute("INSERT INTO \"Koniec\" SELECT i, DATE '2024-01-01' + i FROM "
                 "generate_series(1, 3000) AS i");
    db().execute("UPDATE \"Koniec\" SET \"data\" = 'infinity' WHERE \"id\" = 1500");
    ChunkedFetch chunks;
    chunks.firstRows = 256;
    chunks.chunkRows = 500;
    chunks.rowsRead = [](const Query&, bool) { return true; };
    wxString failure;
    Query read =
        database().fetchQuery("SELECT * FROM \"Koniec\" ORDER BY \"id\"", {}, &failure, &chunks);
    ASSERT_TRUE(read.isValid()) << failure;
    EXPECT_TRUE(failure.Contains("infinity")) << failure;
    ASSERT_EQ(read.fetchedRowCount(), 1499u);
    ASSERT_TRUE(read.gotoRow(1498));
    EXPECT_EQ(read[1].GetLong(), 1499);
    EXPECT_EQ(read[2].GetDateTime().FormatISODate(), "2028-02-08");
}

// A large result is read in blocks that the driver's own fetch (a thousand rows a round trip,
// the data source's Fetch) divides: a block straddling two of its fetches made the driver ask
// the server for the few rows it lacked, a further round trip for every thousand rows.
TEST_F(QueryReads, EveryRoundTripOfAChunkedReadBringsAThousandRows) {
    const tavelon::test::FetchCountingView view(db(), 3000);
    ChunkedFetch chunks;
    chunks.firstRows = 100;
    chunks.chunkRows = 1000;
    chunks.rowsRead = [](const Query&, bool) { return true; };
    wxString failure;
    Query read = database().fetchQuery("SELECT * FROM \"Wiersze widziane\"", {}, &failure, &chunks);
    ASSERT_TRUE(read.isValid()) << failure;
    EXPECT_EQ(read.fetchedRowCount(), 3000u);
    // The session that read the rows is the one whose setting counts them.
    Query fetches = database().fetchQuery(tavelon::test::FetchCountingView::kFetchesRead);
    ASSERT_TRUE(fetches.isValid()) << database().lastError();
    ASSERT_TRUE(fetches.gotoRow(0));
    EXPECT_EQ(fetches[1].GetString(), "3");
}

} // namespace
