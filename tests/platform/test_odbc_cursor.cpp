// Block reads through the cursor and the compact result set, against the real server.

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

// Fetches rows from a live database in blocks and checks that each value comes out right wherever
// the block edges fall. Tests open a cursor, move it with next(), previous() or moveTo(), and read
// the current row with cell() or value(); result sets read whole are compared with literals or
// with such cell reads. The options give the block size and whether the cursor scrolls, so a small
// block puts edges inside a short result. Row indexes start at 0, and row() must be -1 after a
// move that finds no row. The later tests close connections under open cursors, count the server's
// own cursors and ask for converted cell types.
class OdbcCursor : public DatabaseTest {
protected:
    // Rows 1..n of (n, 'wiersz n', n * 1.25 as NUMERIC(15,2)).
    Cursor numbers(int n, CursorOptions options) {
        // The ORDER BY ties position to content: the row at index r holds r + 1 in column 0, which
        // the tests use to tell where a cursor stands. With n = 0 the series is empty and the
        // cursor has no rows.
        return db().openCursor("SELECT i, 'wiersz ' || i, (i * 1.25)::NUMERIC(15,2) "
                               "FROM generate_series(1, ?) AS i ORDER BY i",
                               {Value(n)}, options);
    }

    // Builds text whose length in characters differs from its length in bytes: nine of the ten
    // letters take two bytes in UTF-8, so 10 characters are 19 bytes and 5000 are 9500. A read
    // that mixed up the two lengths would cut or overrun the value.
    static std::string polish(std::size_t characters) {
        static const char* const letters[] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż", "a"};
        std::string text;
        for (std::size_t i = 0; i < characters; ++i)
            text += letters[i % 10];
        return text;
    }
};

TEST_F(OdbcCursor, ForwardReadCrossesBlockEdges) {
    // Counts around a block of 64: one row, the block less one, the block, the block and one.
    for (int n : {0, 1, 63, 64, 65, 200}) {
        Cursor cursor = numbers(n, {64, false});
        std::vector<std::int64_t> seen;
        while (cursor.next()) {
            // Compared before the push, while the count of rows already seen still equals the
            // 0-based index of the current one.
            EXPECT_EQ(cursor.row(), static_cast<std::int64_t>(seen.size()));
            seen.push_back(cursor.cell(0).integer);
            EXPECT_EQ(cursor.value(1).text(), "wiersz " + std::to_string(seen.back()));
        }
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(n)) << n << " rows";
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(seen[static_cast<std::size_t>(i)], i + 1);
        EXPECT_EQ(cursor.row(), -1);
        EXPECT_FALSE(cursor.next()) << "a cursor past its end stays there";
    }
}

TEST_F(OdbcCursor, ScrollableCursorMovesToAbsoluteRowsAndBack) {
    Cursor cursor = numbers(200, {64, true});
    struct Move {
        enum { To, Back, Next } kind;
        std::int64_t row; // target for To
        bool found;
        std::int64_t expected; // value of column 0 when found
    };
    // The moves run in order on one cursor, so each starts where the last one ended. Rows 63 and
    // 64 are the two sides of the first block edge: To 63 gives 64, Next gives 65 from the second
    // block, and Back returns to 64. Moves that find nothing, past either end, are followed by
    // further moves to show that the cursor can still be used.
    const Move moves[] = {
        {Move::To, 0, true, 1},    {Move::To, 63, true, 64},   {Move::Next, 0, true, 65},
        {Move::Back, 0, true, 64}, {Move::Back, 0, true, 63},  {Move::To, 199, true, 200},
        {Move::Next, 0, false, 0}, {Move::To, 150, true, 151}, {Move::To, 3, true, 4},
        {Move::Back, 0, true, 3},  {Move::To, 200, false, 0},  {Move::To, 64, true, 65},
        {Move::Back, 0, true, 64}, {Move::To, 0, true, 1},     {Move::Back, 0, false, 0},
        {Move::To, -1, false, 0},
    };
    int step = 0;
    for (const Move& move : moves) {
        bool found = false;
        switch (move.kind) {
        case Move::To:
            found = cursor.moveTo(move.row);
            break;
        case Move::Back:
            found = cursor.previous();
            break;
        case Move::Next:
            found = cursor.next();
            break;
        }
        // Stops the test at the first wrong outcome, because the later relative moves would start
        // from the wrong row.
        ASSERT_EQ(found, move.found) << "step " << step;
        if (found) {
            EXPECT_EQ(cursor.cell(0).integer, move.expected) << "step " << step;
            EXPECT_EQ(cursor.row(), move.expected - 1) << "step " << step;
        } else {
            EXPECT_EQ(cursor.row(), -1) << "step " << step;
        }
        ++step;
    }
}

TEST_F(OdbcCursor, ForwardCursorRefusesOtherMoves) {
    Cursor cursor = numbers(5, {64, false});
    ASSERT_TRUE(cursor.next());
    EXPECT_THROW(cursor.moveTo(3), Error);
    EXPECT_THROW(cursor.previous(), Error);
    // The refused moves must leave the cursor on its row, with the cells still readable.
    EXPECT_EQ(cursor.cell(0).integer, 1);
}

TEST_F(OdbcCursor, LongValuesAreReadWholeWhereverTheyStandInTheBlock) {
    db().execute("CREATE TABLE \"Long\" (\"id\" INTEGER, \"t\" TEXT, \"v\" VARCHAR(10), "
                 "\"b\" BYTEA)");
    // As 7 is odd, i * 7 % 256 runs through all 256 byte values before repeating, zero included
    // (at i = 0, 256, 512 and so on). A read that took a zero byte for the end would come back
    // short.
    Bytes large;
    for (int i = 0; i < 20000; ++i)
        large.push_back(static_cast<std::uint8_t>(i * 7 % 256));
    // Short and long values side by side, in rows of two blocks of 4.
    const std::vector<std::vector<Value>> rows = {
        {Value(1), Value("krótki"), Value("ąęółśżźćńŁ"), Value(Bytes{1, 2, 3})},
        {Value(2), Value(polish(5000)), Value(""), Value(large)},
        {Value(3), Value(), Value(), Value()},
        {Value(4), Value(""), Value("x"), Value(Bytes{})},
        {Value(5), Value(polish(300)), Value("Źdźbło"), Value(large)},
    };
    Statement insert(db());
    insert.prepare("INSERT INTO \"Long\" VALUES (?, ?, ?, ?)");
    // Row 3 is all NULL and row 4 has empty values in two columns, so the comparison below also
    // fails if NULL and empty are confused. Row 5 is the one that falls in the second block.
    for (const auto& row : rows)
        insert.execute(row);

    for (bool scrollable : {false, true}) {
        Cursor cursor =
            db().openCursor("SELECT * FROM \"Long\" ORDER BY \"id\"", {}, {4, scrollable});
        std::size_t r = 0;
        while (cursor.next()) {
            // Guards rows[r] against a surplus row; the check after the loop catches missing ones.
            ASSERT_LT(r, rows.size());
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                // Read twice: the second read of a long value comes from what the first kept.
                EXPECT_EQ(cursor.value(c), rows[r][c]) << "row " << r << " column " << c;
                EXPECT_EQ(cursor.value(c), rows[r][c]) << "row " << r << " column " << c;
            }
            ++r;
        }
        EXPECT_EQ(r, rows.size());
    }
    ResultSet whole = db().query("SELECT * FROM \"Long\" ORDER BY \"id\"");
    ASSERT_EQ(whole.rowCount(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(whole.row(r), rows[r]) << "row " << r;
}

TEST_F(OdbcCursor, ResultSetReadsTheRestOfTheCursorAsCellByCellReadsDo) {
    // Blocks of 4 over 11 rows: NULLs, amounts, dates, short texts and texts longer than the
    // buffer (several in one block, read column by column), from any row a cursor stands on.
    const std::string sql =
        "SELECT i, CASE WHEN i % 3 = 0 THEN NULL ELSE (i * 1.25)::NUMERIC(15,2) END, "
        "DATE '2024-02-27' + i, CASE WHEN i % 2 = 0 THEN repeat('żółw ', 40 + i) END, "
        "('ąę' || i)::VARCHAR(10), CASE WHEN i % 4 = 1 THEN NULL ELSE i * 0.5 END "
        "FROM generate_series(1, 11) AS i ORDER BY i";
    for (bool scrollable : {false, true}) {
        std::vector<std::vector<Value>> expected;
        // The reference: each row read cell by cell from the start, once for each kind of cursor,
        // before any result set is built.
        Cursor each = db().openCursor(sql, {}, {4, scrollable});
        while (each.next()) {
            expected.emplace_back();
            for (std::size_t c = 0; c < each.columnCount(); ++c)
                expected.back().push_back(each.value(c));
        }
        ASSERT_EQ(expected.size(), 11u);
        // At index 1, i is 2, so the five-character piece is repeated 42 times. It takes 8 bytes
        // in UTF-8, three letters of two bytes and two of one, which makes 336 bytes.
        EXPECT_EQ(expected[1][3].text().size(), 42u * 8); // beyond the 256 bytes of the buffer
        // Standing on no row, on a block's first row, inside a block and on its last row.
        for (int before : {0, 1, 2, 4, 11}) {
            // A fresh cursor for each starting point, since readAll() uses up the one it is given.
            // The row the cursor stands on is not read again: after 4 steps the rest starts at
            // expected[4], and after 11 it is empty.
            Cursor cursor = db().openCursor(sql, {}, {4, scrollable});
            for (int i = 0; i < before; ++i)
                ASSERT_TRUE(cursor.next());
            const ResultSet rest = ResultSet::readAll(cursor);
            ASSERT_EQ(rest.rowCount(), expected.size() - static_cast<std::size_t>(before))
                << before << (scrollable ? " scrollable" : " forward");
            for (std::size_t r = 0; r < rest.rowCount(); ++r)
                EXPECT_EQ(rest.row(r), expected[r + static_cast<std::size_t>(before)])
                    << "row " << r + static_cast<std::size_t>(before) << " after " << before;
            EXPECT_FALSE(cursor.next());
        }
    }
}

TEST_F(OdbcCursor, CellsKeepTheirExactValues) {
    ResultSet rs = db().query(
        "SELECT -1234.50::NUMERIC(15,2), 0.00::NUMERIC(15,2), 99999999999999.99::NUMERIC(16,2), "
        "1.123456789012345678901234567890::NUMERIC, NULL::NUMERIC(15,2), "
        "'Zażółć gęślą jaźń'::VARCHAR(40), ''::TEXT, NULL::TEXT, ''::BYTEA, NULL::BYTEA, "
        "DATE '2024-02-29', DATE '0001-01-01', TIME '23:59:58', "
        "TIMESTAMP '2026-03-29 02:30:00.123456', 9223372036854775807::BIGINT, "
        "(-32768)::SMALLINT, 0.1::DOUBLE PRECISION");
    ASSERT_EQ(rs.rowCount(), 1u);
    // Decimals are compared as text, so the scale counts ("0.00") and so do digits a double cannot
    // hold, as in 99999999999999.99. The largest BIGINT would likewise be rounded by a trip
    // through a double. The timestamp's .123456 s becomes 123456000 ns, and its 02:30 falls in the
    // hour central European clocks skip that night, so a conversion through such a local time
    // would shift it.
    const std::vector<Value> expected = {
        Value(Decimal{"-1234.50"}),
        Value(Decimal{"0.00"}),
        Value(Decimal{"99999999999999.99"}),
        Value(Decimal{"1.123456789012345678901234567890"}),
        Value(),
        Value("Zażółć gęślą jaźń"),
        Value(""),
        Value(),
        Value(Bytes{}),
        Value(),
        Value(Date{2024, 2, 29}),
        Value(Date{1, 1, 1}),
        Value(Time{23, 59, 58}),
        Value(Timestamp{{2026, 3, 29}, {2, 30, 0}, 123456000}),
        Value(std::int64_t{9223372036854775807}),
        Value(-32768),
        Value(0.1),
    };
    ASSERT_EQ(rs.columnCount(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c)
        EXPECT_EQ(rs.at(0, c), expected[c]) << "column " << c;
}

TEST_F(OdbcCursor, ResultSetKeepsLargeResultsCompact) {
    // 20,000 rows of a whole number, an amount, a date and a short text: the cells' own data
    // is 8 + 8 + 8 + 10 bytes a row; one heap object a cell would take several times that.
    ResultSet rs = db().query("SELECT i, (i / 100.0)::NUMERIC(15,2), DATE '2000-01-01' + i % 9000, "
                              "lpad(i::TEXT, 10, '0') FROM generate_series(1, 20000) AS i");
    ASSERT_EQ(rs.rowCount(), 20000u);
    // Counts the payload only: 8 bytes each for the number and the date, plus the actual length of
    // the two texts. The last row gives 8 + 6 + 8 + 10 = 32 bytes, so the limit below allows it
    // 64, index and spare capacity included.
    std::size_t dataBytes = 0;
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        dataBytes += 8 + rs.cell(r, 1).text.size() + 8 + rs.cell(r, 3).text.size();
    EXPECT_LE(rs.memoryBytes(), 2 * dataBytes);
    EXPECT_EQ(rs.at(19999, 1).decimal().text, "200.00");
    EXPECT_EQ(rs.at(0, 2).date(), (Date{2000, 1, 2}));
    EXPECT_EQ(rs.at(19999, 3).text(), "0000020000");

    // A copy owns its cells: it reads the same after the original is gone.
    auto original = std::make_unique<ResultSet>(std::move(rs));
    const ResultSet copy = *original;
    original.reset();
    ASSERT_EQ(copy.rowCount(), 20000u);
    EXPECT_EQ(copy.at(19999, 1).decimal().text, "200.00");
    EXPECT_EQ(copy.at(123, 3).text(), "0000000124");
    EXPECT_EQ(copy.at(5, 2).date(), (Date{2000, 1, 7}));
}

TEST_F(OdbcCursor, CursorOfAClosedConnectionSaysSo) {
    auto other = connect();
    // With blocks of 64, row 400 lies outside the block just fetched, while cell(0) asks for a row
    // already read. Both must fail after the disconnect, so a cursor may not go on answering from
    // its buffer.
    Cursor cursor = other->openCursor("SELECT i FROM generate_series(1, 500) AS i", {}, {64, true});
    ASSERT_TRUE(cursor.next());
    Statement statement(*other);
    other->disconnect();
    for (auto read : std::vector<std::function<void()>>{
             [&] { cursor.next(); }, [&] { cursor.moveTo(400); }, [&] { cursor.cell(0); },
             [&] { statement.executeDirect("SELECT 1"); }}) {
        try {
            read();
            ADD_FAILURE() << "a closed connection answered";
        } catch (const Error& e) {
            // 08003 is the standard SQLSTATE for a connection that does not exist.
            EXPECT_EQ(e.sqlstate(), "08003");
        }
    }
    EXPECT_FALSE(cursor.isOpen());
    // A reconnect does not bring the old session's statements back to life.
    other->connect(connectionString());
    EXPECT_THROW(cursor.cell(0), Error);
    // Cancelling reports false here instead of throwing, unlike the reads above.
    EXPECT_FALSE(cursor.canceller().cancel());
}

// A result read whole holds no cursor on the server, also when its statement fails; the
// connection's next statement is read through a cursor as before.
TEST_F(OdbcCursor, WholeResultHoldsNoServerCursorAndTheNextStatementDoesAgain) {
    const std::string rows =
        "SELECT i, 'wiersz ' || i FROM generate_series(1, 5000) AS i ORDER BY i";
    // The server's cursors of this session that read those rows.
    const auto cursors = [&] {
        // pg_cursors lists the cursors of the current session, so this has to run on the same
        // connection. The query's own text contains the pattern it looks for; the second condition
        // keeps it from counting itself.
        return db()
            .query("SELECT count(*) FROM pg_cursors WHERE statement LIKE "
                   "'%generate_series(1, 5000)%' AND statement NOT LIKE '%pg_cursors%'")
            .at(0, 0)
            .integer();
    };
    ASSERT_EQ(cursors(), 0);
    {
        Statement statement(db());
        // Set before executing, as the choice decides how the statement is run.
        statement.setWholeResult(true);
        statement.executeDirect(rows);
        Cursor cursor = statement.cursor(64);
        ASSERT_TRUE(cursor.next());
        EXPECT_EQ(cursors(), 0) << "the whole result is read through a server cursor";
        // Starts at 1 because the first row was already taken by the assertion above.
        std::int64_t read = 1;
        while (cursor.next()) {
            ++read;
            ASSERT_EQ(cursor.cell(0).integer, read);
            ASSERT_EQ(cursor.value(1).text(), "wiersz " + std::to_string(read));
        }
        EXPECT_EQ(read, 5000);
    }
    {
        // The division by zero makes the statement fail on the server. The block then destroys it,
        // so whatever state it left on the connection would show in the count of exactly one
        // cursor below.
        Statement failing(db());
        failing.setWholeResult(true);
        EXPECT_THROW(failing.executeDirect("SELECT 1 / (i - i) FROM generate_series(1, 5) AS i"),
                     Error);
    }
    Statement later(db());
    later.executeDirect(rows);
    Cursor cursor = later.cursor(64);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursors(), 1) << "the connection stays without server cursors";
}

TEST_F(OdbcCursor, CursorOutlivingItsConnectionObjectIsHarmless) {
    // Declared outside the block so that it survives the connection object, which is destroyed at
    // the closing brace. The next read must then throw, not reach into the destroyed object.
    Cursor cursor;
    {
        auto other = connect();
        cursor = other->openCursor("SELECT 1", {}, {});
    }
    EXPECT_THROW(cursor.next(), Error);
}

TEST_F(OdbcCursor, CellTypeAsksTheDriverToConvert) {
    Cursor cursor = db().openCursor("SELECT DATE '2026-12-12', 12.5::NUMERIC(5,1), 42");
    // Cell types are chosen before the first next(). Once a row has been read the choice is fixed,
    // and the last line expects even the column's own type to be refused.
    cursor.setCellType(0, CellType::Timestamp);
    cursor.setCellType(1, CellType::Double);
    cursor.setCellType(2, CellType::Text);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0), Value(Timestamp{{2026, 12, 12}, {0, 0, 0}, 0}));
    EXPECT_EQ(cursor.value(1), Value(12.5));
    EXPECT_EQ(cursor.value(2), Value("42"));
    EXPECT_THROW(cursor.setCellType(0, CellType::Date), Error);
}

TEST_F(OdbcCursor, ARowTheDriverCannotConvertIsAnErrorNotAZero) {
    Cursor cursor = db().openCursor("SELECT t, t FROM (VALUES (1, ' 10 '), (2, 'abc'), "
                                    "(3, '-2.5e1'), (4, '')) AS v(n, t) ORDER BY n");
    // The same text is read as two types, so each cell succeeds or fails on its own: "-2.5e1" is
    // refused as an integer but gives -25.0 as a double. Spaces around 10 are accepted, while
    // "abc" and the empty text must throw and not turn into 0.
    cursor.setCellType(0, CellType::Integer);
    cursor.setCellType(1, CellType::Double);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0), Value(10));
    EXPECT_EQ(cursor.value(1), Value(10.0));
    // next() still succeeds on a row that cannot be converted; the error appears when the cell is
    // read, and the rows after it stay reachable.
    ASSERT_TRUE(cursor.next());
    EXPECT_THROW(cursor.cell(0), Error);
    EXPECT_THROW(cursor.cell(1), Error);
    ASSERT_TRUE(cursor.next());
    EXPECT_THROW(cursor.cell(0), Error);
    EXPECT_EQ(cursor.value(1), Value(-25.0));
    ASSERT_TRUE(cursor.next());
    EXPECT_THROW(cursor.cell(0), Error);
}

} // namespace
