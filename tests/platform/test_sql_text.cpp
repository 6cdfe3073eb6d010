/*
 * Checks the helpers that turn names, texts and numbers into pieces of SQL, and the two guards
 * that judge a name or a whole statement. Each helper is called on its own with literal input, so
 * no database is needed and the tests share no state. Numbers are covered both ways: written with
 * fixed decimals or in the shortest form, and read back from text. Most cases sit in tables whose
 * failure message prints the offending input.
 */
#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavelon::platform;

namespace {

TEST(SqlQuoting, QuotesAreDoubledSoNothingEndsEarly) {
    EXPECT_EQ(quoteIdentifier("Historia"), "\"Historia\"");
    // The inner quote becomes two, so the semicolon and dashes after it remain part of the
    // identifier.
    EXPECT_EQ(quoteIdentifier("a\"; DROP TABLE x; --"), "\"a\"\"; DROP TABLE x; --\"");
    EXPECT_EQ(quoteText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(quoteText(""), "''");
    EXPECT_EQ(quoteText("Łódź"), "'Łódź'");
}

TEST(NumberText, FixedShortestAndReading) {
    EXPECT_EQ(fixedNumber(1234.5, 2), "1234.50");
    // Rounding to two places leaves a negative zero, whose sign must be dropped.
    EXPECT_EQ(fixedNumber(-0.004, 2), "0.00");
    EXPECT_EQ(fixedNumber(2.675, 2), "2.67"); // the double below 2.675, as printf
    EXPECT_EQ(shortestNumber(1234567.5), "1234567.5");
    EXPECT_EQ(shortestNumber(-0.0), "0");
    EXPECT_EQ(shortestNumber(1e6), "1000000");
    EXPECT_EQ(shortestNumber(-250), "-250");
    EXPECT_EQ(shortestNumber(0.0001), "0.0001");
    EXPECT_EQ(shortestNumber(1e-7), "1e-07");
    EXPECT_EQ(shortestNumber(1e20), "1e+20");
    // All 17 significant digits are needed here: a shorter text would read back as a different
    // double.
    EXPECT_EQ(shortestNumber(0.1 + 0.2), "0.30000000000000004");
    struct Case {
        const char* text;
        // When true, the number must take up the entire text: "12abc" gives nothing, while with
        // false its leading 12 is returned.
        bool whole;
        std::optional<double> value;
    };
    // Leading space and a plus sign are accepted, but a trailing space fails a whole read. A comma
    // works as the decimal separator.
    const Case cases[] = {
        {"12.5", true, 12.5},  {"12,5", true, 12.5}, {" +3", true, 3.0},       {"12abc", false, 12},
        {"12abc", true, {}},   {"12 ", true, {}},    {"", true, {}},           {"nan", true, {}},
        {"1e3", true, 1000.0}, {"inf", true, {}},    {"-Infinity", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readNumber(c.text, c.whole), c.value) << c.text;
}

// Bare, "nan" and "inf" would be names of columns: a value that is not finite is either the
// server's quoted word or nothing at all.
TEST(NumberText, ConstantsOfNumbersThatAreNotFinite) {
    // A second argument of -1 asks for the shortest form instead of a count of decimals; it makes
    // no difference to the quoted words.
    EXPECT_EQ(numberConstant(NAN, 2, NonFiniteNumbers::QuotedWords, "PostgreSQL"), "'NaN'");
    EXPECT_EQ(numberConstant(-NAN, -1, NonFiniteNumbers::QuotedWords, "PostgreSQL"), "'NaN'");
    EXPECT_EQ(numberConstant(INFINITY, -1, NonFiniteNumbers::QuotedWords, "PostgreSQL"),
              "'Infinity'");
    EXPECT_EQ(numberConstant(-INFINITY, 2, NonFiniteNumbers::QuotedWords, "PostgreSQL"),
              "'-Infinity'");
    EXPECT_EQ(numberConstant(-0.001, 2, NonFiniteNumbers::Refused, "x"), "0.00");
    EXPECT_EQ(numberConstant(1e20, -1, NonFiniteNumbers::Refused, "x"), "1e+20");
    try {
        numberConstant(-INFINITY, 2, NonFiniteNumbers::Refused, "FirebirdSQL");
        // Without this, a call that returned normally would skip the message check and pass.
        ADD_FAILURE() << "written";
    } catch (const NumberNotWritable& e) {
        EXPECT_STREQ(e.what(), "the value -Infinity cannot be written for FirebirdSQL: its SQL "
                               "has no form for a number that is not finite");
    }
    EXPECT_THROW(numberConstant(NAN, -1, NonFiniteNumbers::Refused, ""), NumberNotWritable);
}

// Spaces, non-ASCII letters and a single dot pass; the empty name, quotes, slashes, a double dot
// and a line break do not.
TEST(SqlNames, NamesFitForATableOrFileAreChecked) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"L_Gr__1", true}, {"Słownik_ąę", true}, {"L B", true},   {"", false},
        {"L\"x", false},   {"L'x", false},       {"a/b", false},  {"a\\b", false},
        {"a..b", false},   {"a.b", true},        {"a\nb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeName(c.name), c.safe) << c.name;
}

TEST(SqlStatements, OneStatementOnlyWhereTheServerSeesOne) {
    struct Case {
        const char* sql;
        // False as soon as a semicolon stands outside quotes and comments, even a final one with
        // nothing after it. True does not mean the SQL is valid.
        bool single;
    };
    const Case cases[] = {
        {"SELECT \"ID\" AS \"ID\" FROM \"Tavelon\" WHERE \"Nazwa\" LIKE 'a;b' ESCAPE '^'", true},
        {"SELECT 1; DELETE FROM \"Tavelon\"", false},
        {"SELECT 1;", false},
        {"SELECT 'it''s; fine' AS \"a;\"\"b\"", true},
        {"SELECT 1 -- a comment; with a semicolon\n FROM x", true},
        {"SELECT 1 -- a comment\n; DELETE FROM x", false},
        {"SELECT /* outer /* inner; */ still; */ 1", true},
        {"SELECT /* one */ 1; /* two */", false},
        {"SELECT $$;$$, $tag$ a; $$ b; $tag$ AS x", true},
        {"SELECT $1; SELECT 2", false},
        {"SELECT a$b$c; DELETE FROM x", false},
        // Backslashes escape only in E'...': a plain '\' is one backslash.
        {"SELECT E'\\'; DELETE FROM x; --'", true},
        {"SELECT '\\'; DELETE FROM x; --'", false},
        {"SELECT e'\\';'", true},
        {"SELECT name'\\'; DELETE FROM x", false},
        {"SELECT 1; COMMIT; BEGIN TRANSACTION READ WRITE; INSERT INTO x VALUES (1)", false},
        // Unfinished: the server refuses the whole text.
        {"SELECT 'open; DELETE FROM x", true},
        {"SELECT /* open; DELETE FROM x", true},
        {"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(singleStatement(c.sql), c.single) << c.sql;
}

} // namespace
