// The one check of saved views' column expressions, over both editions: every expression the
// program's and the library's column builders make, in every dialect, passes; what a tampered
// view could hold does not. And the pieces the expressions are stored in join back exactly.
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelSqlGui/gridcolumns.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"
#include "platform/grid_expression.h"
#include "platform/utf8_text.h"
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/sql_unit_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel = tavelon::kestrel;
namespace ui = tavelon::ui;
using tavelon::platform::isGridExpression;
using tavelon::platform::storedSqlPieces;

namespace {

// The servers both editions adapt to, as their drivers name them.
const char* const kDrivers[] = {"SQL Server", "PostgreSQL Unicode", "Firebird", "Oracle"};

// Every form the program's column builders make in the dialect.
std::vector<std::string> programOutputs(const char* driver) {
    const kestrel::ISqlUnifier unifier(driver);
    kestrel::TtASCollection<kestrel::TSqlUnitDef> units(nullptr);
    auto add = [&](const char* name, const std::string& sql, kestrel::TFieldType type,
                   int maxLength) -> kestrel::TSqlUnitDef& {
        kestrel::TSqlUnitDef& unit = *units.Add();
        unit.setDisplayName(name);
        unit.Sql = sql;
        unit.type = type;
        unit.stringRestrictions().setMaxLength(maxLength);
        return unit;
    };
    auto& name = add("Nazwa", "\"Nazwa\"", kestrel::ftString, 60);
    // The SQL name here is Wartosc "Poczatkowa": quotes inside a quoted name are doubled, so the
    // check must not take the first of them as the name's end.
    auto& value = add("Wartosc", "\"Wartosc \"\"Poczatkowa\"\"\"", kestrel::ftFloat, -1);
    auto& date = add("Data", "\"Data Ewidencji\"", kestrel::ftDate, -1);
    // The quote, semicolon and comment marks must end up inside a literal; as bare SQL, text like
    // this is refused in WhatATamperedViewCouldHoldIsRefused.
    const std::string constant = kestrel::constantTextSql("it's'); DROP TABLE x; --", unifier);
    auto& fixed = add("Stala", constant, kestrel::ftString, 24);
    // The sum becomes a column of its own, so the outputs below also hold an aggregate inside
    // another, AVG over SUM, and a ratio with an aggregate as operand.
    const std::string sum = kestrel::aggregateSql("SUM", value);
    auto& summed = add("Suma", sum, kestrel::ftFloat, -1);
    const std::string ratio = kestrel::linkExpression({&value, &summed}, "/", false, unifier).sql;
    const std::string text =
        kestrel::linkExpression({&name, &value, &date, &fixed}, "||", true, unifier).sql;
    // Cutting the joined text, and then the cut itself in the list below, gives a substring nested
    // in a substring.
    const std::string cut = unifier.subString(text, 3, 5);
    return {name.Sql,
            value.Sql,
            constant,
            sum,
            kestrel::aggregateSql("AVG", summed),
            kestrel::aggregateSql("MIN", date),
            kestrel::aggregateSql("MAX", name),
            "COUNT(*)",
            ratio,
            text,
            cut,
            unifier.subString(cut, 1, 2),
            kestrel::linkExpression({&fixed, &fixed}, "+", false, unifier).sql};
}

// Every form the library's column builders make in the dialect.
std::vector<std::string> libraryOutputs(const char* driver) {
    const ui::SqlUnifier dialect(driver);
    ui::Database database("TAVELON");
    auto unit = [&](const char* name, const wxString& sql, ui::FieldType type, int maxLength) {
        ui::SqlUnitDef made(database);
        made.setDisplayName(name);
        made.setSql(sql);
        made.setType(type);
        made.stringRestrictions().setMaxLength(maxLength);
        return made;
    };
    const auto name = unit("Nazwa", "\"Nazwa\"", ui::ftString, 60);
    const auto value = unit("Kwota", "\"Kwota \"\"netto\"\"\"", ui::ftCurrency, -1);
    const auto date = unit("Data", "\"Data\"", ui::ftDate, -1);
    const auto constant = unit(
        "Stala", ui::constantTextExpression("it's'); DROP TABLE x; --", dialect), ui::ftString, 24);
    const auto sum = unit("Suma", ui::aggregateExpression("SUM", value), ui::ftCurrency, -1);
    const wxString text = ui::linkExpression({&name, &value, &date, &constant}, "||", dialect).sql;
    const wxString cut = dialect.subString(text, 3, 5);
    // Goes beyond the program's list with "-" and "*", a subtraction of three operands and a
    // substring taken straight from a currency column.
    std::vector<wxString> outputs = {
        name.sql(),
        value.sql(),
        constant.sql(),
        sum.sql(),
        ui::aggregateExpression("AVG", sum),
        ui::aggregateExpression("MIN", date),
        ui::aggregateExpression("MAX", name),
        "COUNT(*)",
        ui::linkExpression({&value, &sum}, "/", dialect).sql,
        ui::linkExpression({&value, &sum, &value}, "-", dialect).sql,
        ui::linkExpression({&value, &value}, "*", dialect).sql,
        ui::linkExpression({&value, &sum}, "+", dialect).sql,
        text,
        cut,
        dialect.subString(cut, 1, 2),
        dialect.subString(value.sql(), 2, 4),
    };
    std::vector<std::string> texts;
    for (const wxString& sql : outputs)
        texts.push_back(sql.utf8_string());
    return texts;
}

TEST(GridExpression, EveryBuilderOutputOfBothEditionsPassesInEveryDialect) {
    for (const char* driver : kDrivers) {
        SCOPED_TRACE(driver);
        // The explicit pair fixes the element type, which lets the second entry be written in bare
        // braces.
        for (const auto& [edition, outputs] :
             {std::pair{"program", programOutputs(driver)}, {"library", libraryOutputs(driver)}}) {
            SCOPED_TRACE(edition);
            for (const std::string& sql : outputs)
                EXPECT_TRUE(isGridExpression(sql)) << sql;
        }
    }
}

TEST(GridExpression, OracleCharacterLengthsPassOnlyInTheirOwnPlace) {
    // In Oracle, a length such as 5 CHAR counts characters rather than bytes. The word is accepted
    // right after the number in a VARCHAR length, in capitals or small letters.
    EXPECT_TRUE(isGridExpression("CAST((substring((\"a\") from 1 for 5)) as VARCHAR(5 CHAR))"));
    EXPECT_TRUE(isGridExpression("CAST(\"a\" AS varchar(7 char))"));
    // CHAR without a number, twice, as the target type, after a column and as a function call: the
    // word alone must not let an expression through.
    for (const char* sql : {"CAST(\"a\" AS VARCHAR(CHAR))", "CAST(\"a\" AS VARCHAR(5 CHAR CHAR))",
                            "CAST(\"a\" AS CHAR)", "\"a\" CHAR", "CHAR(65)"})
        EXPECT_FALSE(isGridExpression(sql)) << sql;
}

TEST(GridExpression, WhatATamperedViewCouldHoldIsRefused) {
    // A second statement after a closed name, a subquery, both comment styles, a function call the
    // builders do not make, an open literal and no text at all. "Nazwa" passes alone, so in the
    // first string it is what follows that must be caught.
    for (const char* sql : {
             "\"Nazwa\"); DELETE FROM \"_VIEWS\"; --",
             "(SELECT \"Value\" FROM \"_SETTINGS\")",
             "\"a\" -- rest",
             "\"a\" /* rest */",
             "pg_sleep(10)",
             "'unterminated",
             "",
         })
        EXPECT_FALSE(isGridExpression(sql)) << sql;
}

std::string blanks(int n) {
    // n must not be negative: the cast would turn -1 into a huge size and the constructor would
    // throw.
    return std::string(static_cast<std::size_t>(n), ' ');
}

// The expected pieces follow one rule: take up to 64 characters, but hand blanks at the end of a
// piece to the next one, unless the piece is blanks throughout. The quoted name with three blanks
// is only 10 characters long, yet gives two pieces.
TEST(StoredSqlPieces, SixtyFourCharactersAtMostAndJoinedBackExactly) {
    const std::string a64(64, 'a');
    const std::string a100 = std::string(64, 'a') + std::string(36, 'b');
    // 66 characters in all: a plain cut at 64 would leave three blanks at the end of the first
    // piece, so it stops at 61 and all four blanks move on.
    const std::string at62 = std::string(61, 'x') + blanks(4) + "y";
    struct Case {
        const char* what;
        std::string sql;
        std::vector<std::string> pieces;
    } cases[] = {
        {"empty", "", {}},
        {"64 characters", a64, {a64}},
        {"100 characters", a100, {a64, std::string(36, 'b')}},
        {"blanks at 62 to 65", at62, {std::string(61, 'x'), blanks(4) + "y"}},
        {"trailing blanks", "\"Nazwa\"" + blanks(3), {"\"Nazwa\"", blanks(3)}},
        {"64 blanks in a literal", "'x" + blanks(64) + "y'", {"'x", blanks(64), "y'"}},
        {"70 blanks in a literal", "'x" + blanks(70) + "y'", {"'x", blanks(64), blanks(6) + "y'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> pieces = storedSqlPieces(c.sql);
        EXPECT_EQ(pieces, c.pieces);
        std::string joined;
        for (const std::string& piece : pieces) {
            // Empty text must give no pieces rather than one empty piece.
            EXPECT_FALSE(piece.empty());
            EXPECT_LE(tavelon::platform::characterCount(piece), 64u);
            joined += piece;
        }
        // Wherever the cuts fall, the pieces must add up to the same text; a blank lost inside a
        // literal would change its value.
        EXPECT_EQ(joined, c.sql);
    }
}

} // namespace
