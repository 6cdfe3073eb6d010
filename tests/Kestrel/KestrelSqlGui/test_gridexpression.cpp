// Stored column expressions: the grid's own forms in every dialect pass, anything else is
// refused; and the pieces a column's SQL text is stored in.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelSqlGui/gridcolumns.h"
#include "Kestrel/KestrelSqlGui/gridexpression.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "Kestrel/KestrelSqlGui/viewpanellayout.h"
#include "platform/sql_text.h"
#include "units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

// The forms are built with each dialect's unifier but checked by one isGridExpression, which is
// told no dialect, so a form added to any builder must be accepted there for all three.
TEST(GridExpression, EveryBuilderOutputPassesInEveryDialect) {
    TtASCollection<TSqlUnitDef> units(nullptr);
    TSqlUnitDef& name = addUnit(units, "Nazwa", "\"Nazwa\"", ftString, 60);
    // The column name itself contains quotes, written doubled inside the quoted name. A check that
    // ended the name at the first inner quote would refuse a valid column.
    TSqlUnitDef& value = addUnit(units, "Wartosc", "\"Wartosc \"\"Poczatkowa\"\"\"", ftFloat);
    TSqlUnitDef& date = addUnit(units, "Data", "\"Data Ewidencji\"", ftDate);
    for (const char* driver : {"SQL Server", "PostgreSQL Unicode", "Firebird"}) {
        SCOPED_TRACE(driver);
        const ISqlUnifier unifier(driver);
        // The quote, semicolon and comment dashes must all stay inside one text literal. The check
        // has to judge them as text, not as the start of something else.
        const std::string constant = constantTextSql("it's'); DROP TABLE x; --", unifier);
        TSqlUnitDef& fixed = addUnit(units, "Stala", constant, ftString, 24);
        const std::string sum = aggregateSql("SUM", value);
        TSqlUnitDef& summed = addUnit(units, "Suma", sum, ftFloat);
        // Each result goes into the next builder: the sum into the quotient, the quotient into the
        // joined text, the text into a substring, and that into another substring. Nested forms
        // are therefore checked as well as single ones.
        const std::string numbers = linkExpression({&value, &summed}, "/", false, unifier).sql;
        TSqlUnitDef& ratio = addUnit(units, "Iloraz", numbers, ftFloat);
        const std::string text =
            linkExpression({&name, &value, &date, &fixed, &ratio}, "||", true, unifier).sql;
        const std::string cut = unifier.subString(text, 3, 5);
        for (const std::string& sql :
             {name.Sql, value.Sql, constant, sum, aggregateSql("AVG", ratio),
              aggregateSql("MIN", date), aggregateSql("MAX", name), std::string("COUNT(*)"),
              numbers, text, cut, unifier.subString(cut, 1, 2),
              linkExpression({&fixed, &fixed}, "+", false, unifier).sql,
              std::string("(\"a\" - 2) * 10")}) {
            EXPECT_TRUE(isGridExpression(sql)) << sql;
        }
        // These three units hold text built for the current dialect and are made anew on the next
        // pass, while name, value and date serve all passes. They go only after the last
        // expression using them is built.
        delete &fixed;
        delete &summed;
        delete &ratio;
    }
}

TEST(GridExpression, AnythingElseIsRefused) {
    for (const char* sql : {
             "\"Nazwa\"); DELETE FROM \"_VIEWS\"; --",
             "(SELECT \"Value\" FROM \"_SETTINGS\")",
             "\"a\"; DROP TABLE \"Tavelon\"",
             "\"a\" -- rest",
             "\"a\" /* rest */",
             "pg_sleep(10)",
             "COUNT(\"a\")",
             "E'\\x41'",
             "$$x$$",
             "'unterminated",
             "\"unterminated",
             "(\"a\"",
             "\"a\")",
             "",
             "CAST(\"a\" AS INTEGER)",
             "SUBSTRING(\"a\", 1)",
             "\"a\" = \"b\"",
             "1.5",
             "-1",
             "\"a\" OR 1",
         }) {
        EXPECT_FALSE(isGridExpression(sql)) << sql;
    }
}

// The count must not be negative, since the cast would turn it into a huge length and the string
// constructor would throw.
std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// A piece holding other characters never ends in a blank here; the blanks move to the start of the
// next piece. For the 70 blanks, the first 64 characters are 'x and 62 blanks, cut back to 'x;
// then come 64 blanks as a piece of their own, and the last 6 with y'.
TEST(StoredSqlPieces, CutAtMostSixtyFourCharactersAndJoinBackExactly) {
    const std::string a64(64, 'a');
    std::string polish;
    // Each letter takes two bytes in UTF-8, so 70 letters are 140 bytes. The cut after 64 letters
    // falls at byte 128 and leaves 6 letters in 12 bytes.
    for (int i = 0; i < 70; ++i)
        polish += "ż";
    struct Case {
        const char* what;
        std::string sql;
        std::vector<std::string> pieces;
    } cases[] = {
        {"empty", "", {}},
        {"64 characters", a64, {a64}},
        {"65 characters", a64 + "b", {a64, "b"}},
        {"a blank at 64", std::string(63, 'a') + " bc", {std::string(63, 'a'), " bc"}},
        {"trailing blanks", "\"Nazwa\"" + blanks(3), {"\"Nazwa\"", blanks(3)}},
        {"64 blanks", blanks(64), {blanks(64)}},
        {"70 blanks inside a text", "'x" + blanks(70) + "y'", {"'x", blanks(64), blanks(6) + "y'"}},
        {"Polish letters count one each", polish, {polish.substr(0, 128), polish.substr(128)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> pieces = storedSqlPieces(c.sql);
        EXPECT_EQ(pieces, c.pieces);
        std::string joined;
        for (const std::string& piece : pieces) {
            EXPECT_FALSE(piece.empty());
            // Measured in characters, because the first Polish piece is 128 bytes long and still
            // within the limit.
            EXPECT_LE(tavelon::platform::characterCount(piece), 64u);
            joined += piece;
        }
        EXPECT_EQ(joined, c.sql);
    }
}

// The parts stand 3 apart: remove starts at 250 - 21 = 229, save at 229 - 3 - 21 = 205, and the
// list runs from 40 + 3 = 43 to 205 - 3 = 202, which is 159 wide. The label is centred at (21 -
// 13) / 2 = 4.
TEST(ViewPanelLayout, ButtonsAtTheRightAndTheListBetween) {
    const TViewPanelLayout at = viewPanelLayout(250, 21, 0, 40, 13);
    EXPECT_EQ(at.remove, (TViewPanelRect{229, 0, 21, 21}));
    EXPECT_EQ(at.save, (TViewPanelRect{205, 0, 21, 21}));
    EXPECT_EQ(at.combo, (TViewPanelRect{43, 0, 159, 21}));
    EXPECT_EQ(at.label, (TViewPanelRect{0, 4, 40, 13}));
    EXPECT_TRUE(at.fits);
}

// By the same sums a width of 91 leaves the list from 43 to 43, exactly nothing, and still counts
// as fitting; 90 would make it negative. The height must be at least the 21 of the buttons.
TEST(ViewPanelLayout, AStripGivenLessThanItsPartsNeedIsNotLaidOut) {
    const struct {
        int width;
        int height;
        bool fits;
    } cases[] = {
        {250, 21, true}, {250, 20, false}, {250, 1, false}, {250, 0, false},
        {91, 21, true},  {90, 21, false},  {10, 21, false}, {300, 34, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewPanelLayout(c.width, c.height, 0, 40, 13).fits, c.fits)
            << c.width << " by " << c.height;
}

} // namespace
