// The data grid's column rules without a window or a server: which units become columns, the
// column-name rule, the expressions of aggregated, linked, cut and constant columns in each
// dialect, and the colour layers of the two appearances.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelSqlGui/gridappearance.h"
#include "Kestrel/KestrelSqlGui/gridcolumns.h"
#include "platform/prompter.h"
#include "units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

// Units are built in memory and SQL is compared as text, so no connection is opened. Messages
// meant for an information box land in the recording prompter, where refusal() picks them up.
class ColumnRules : public ::testing::Test {
protected:
    // The default length of -1 stands for a text without a known maximum; substringLimit answers
    // 21 for it.
    TSqlUnitDef& unit(const std::string& name, const std::string& sql, TFieldType type,
                      int maxLength = -1) {
        return addUnit(units_, name, sql, type, maxLength);
    }
    // The information box's text, or "" when none was shown; the prompter is cleared.
    std::string refusal() {
        // A copy, not a reference, because the recorder is cleared before the text is returned.
        // Clearing keeps one case's message from being taken for the next one's.
        const auto calls = prompter_.calls();
        prompter_.clear();
        return calls.empty() ? std::string() : calls.back().text;
    }

    TtASCollection<TSqlUnitDef> units_{nullptr};
    // Has to stand before scoped_, which is built from it and must be destroyed first.
    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    // The driver name selects the dialect. The tests see the difference in two places: SQL Server
    // joins text with + where the others use ||, and it takes a constant text without the CAST
    // that PostgreSQL and Firebird get.
    const ISqlUnifier postgres_{"PostgreSQL Unicode"};
    const ISqlUnifier msSql_{"SQL Server"};
    const ISqlUnifier firebird_{"Firebird/InterBase(r) driver"};
};

TEST_F(ColumnRules, MaskedUnitsBecomeColumnsOnlyWhenShownAndNoUnitLeavesOneEmptyColumn) {
    // The unit's width is passed on to its column; units that set none come out with 0.
    unit("ID", "\"ID\"", ftInteger).Width = 40;
    unit("Nazwa", "\"Nazwa\"", ftString, 60).Masked = true;
    unit("Kwota", "\"Kwota\"", ftFloat);

    EXPECT_EQ(gridColumns(units_, false), (std::vector<TGridColumnSpec>{{"ID", 40}, {"Kwota", 0}}));
    EXPECT_EQ(gridColumns(units_, true),
              (std::vector<TGridColumnSpec>{{"ID", 40}, {"Nazwa", 0}, {"Kwota", 0}}));

    // "Nazwa" is masked already, so now every unit is hidden. The grid still needs a column, and
    // gets one with an empty name and width 0.
    units_.Items(0)->Masked = true;
    units_.Items(2)->Masked = true;
    EXPECT_EQ(gridColumns(units_, false), (std::vector<TGridColumnSpec>{{"", 0}}));
    units_.Clear();
    // The same empty column appears for no units at all, even when masked ones are to be shown.
    EXPECT_EQ(gridColumns(units_, true), (std::vector<TGridColumnSpec>{{"", 0}}));
}

TEST_F(ColumnRules, ColumnNamesAreCheckedInOrderAgainstEveryUnitMaskedOnesIncluded) {
    unit("Nazwa", "\"Nazwa\"", ftString, 60);
    unit("Ukryta", "\"Ukryta\"", ftString, 60).Masked = true;
    const std::string thirty(30, 'k');
    // The letter ż takes two bytes in UTF-8, so a limit counted in bytes would refuse this name at
    // sixty.
    const std::string polishThirty = [] {
        std::string s;
        for (int i = 0; i < 30; ++i)
            s += "ż";
        return s;
    }();
    struct Case {
        std::string name;
        const char* message; // null: accepted
    } cases[] = {
        {"", "Kolumna musi miec nazwe!"},
        {"1kolumna", "Pierwszy znak nazwy kolumny musi byc litera!"},
        {" kolumna", "Pierwszy znak nazwy kolumny musi byc litera!"},
        {"_kolumna", "Pierwszy znak nazwy kolumny musi byc litera!"},
        {thirty, nullptr},
        {thirty + "k", "Dlugosc nazwy kolumny nie moze przekraczac 30 znakow"},
        // Thirty Polish letters are sixty bytes and still thirty characters.
        {polishThirty, nullptr},
        {"Żaba", nullptr},
        {"ćma", nullptr},
        {"Nazwa", "Kolumna o tej nazwie już istnieje!"},
        // Letter case makes another name.
        {"nazwa", nullptr},
        // A masked unit hidden from the grid still owns its name.
        {"Ukryta", "Kolumna o tej nazwie już istnieje!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer and the message are checked together: a refused name must show its own text,
        // and an accepted one must leave the prompter empty.
        EXPECT_EQ(checkColumnName(c.name, units_), c.message == nullptr);
        EXPECT_EQ(refusal(), c.message ? c.message : "");
    }
}

TEST_F(ColumnRules, AnAggregateWrapsTheBaseExpressionAndNamesItselfAfterTheFunction) {
    const TSqlUnitDef& base = unit("Wartosc", "\"Wartosc\"", ftFloat);
    EXPECT_EQ(aggregateSql("SUM", base), "SUM(\"Wartosc\")");
    EXPECT_EQ(aggregateName("SUM", base), "SUM: Wartosc");
    EXPECT_EQ(aggregateSql("MAX", base), "MAX(\"Wartosc\")");
}

// The parentheses keep each part whole. With a = 8 and B = 2, (a) / ("B" * 2) gives 2, while a /
// "B" * 2 would be worked out from the left as 8.
TEST_F(ColumnRules, NumbersLinkWithTheOperatorBetweenParenthesisedParts) {
    const TSqlUnitDef& a = unit("a", "a", ftFloat);
    const TSqlUnitDef& b = unit("b", "\"B\" * 2", ftInteger);
    const TSqlUnitDef& c = unit("c", "c", ftFloat);
    EXPECT_EQ(linkExpression({&a, &b}, "+", false, postgres_).sql, "(a) + (\"B\" * 2)");
    EXPECT_EQ(linkExpression({&a, &b, &c}, "/", false, msSql_).sql, "(a) / (\"B\" * 2) / (c)");
}

TEST_F(ColumnRules, TextModeCastsEachPartThatIsNoTextToItsLength) {
    TSqlUnitDef& number = unit("Kwota", "\"Kwota\"", ftFloat);
    // The longer bound, "9999", has four characters; two decimals and one separator make the 7
    // expected below.
    number.numberRestrictions().Min = 0;
    number.numberRestrictions().Max = 9999;
    number.numberRestrictions().Precision = 2;
    TSqlUnitDef& negative = unit("Saldo", "\"Saldo\"", ftInteger);
    // Here the lower bound is the longer text, so the length has to come from whichever of Min and
    // Max is wider when written out, sign included.
    negative.numberRestrictions().Min = -100000.7f;
    negative.numberRestrictions().Max = 50;
    negative.numberRestrictions().Precision = 0;
    struct Case {
        const TSqlUnitDef* unit;
        int length;
    } cases[] = {
        {&number, 7},
        // "-100000" is seven characters, the fraction cut off, no decimals, one separator.
        {&negative, 8},
        {&unit("Data", "\"Data\"", ftDate), 10},
        {&unit("Godzina", "\"Godzina\"", ftTime), 10},
        // A date with its time of day keeps all of it.
        {&unit("Zmieniono", "\"Zmieniono\"", ftDateTime), 19},
        {&unit("Symbol", "\"Symbol\"", ftString, 5), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit->DisplayName());
        // The lengths become the sizes of the VARCHAR casts in linked text columns, so one that is
        // too small would cut values or make the cast fail.
        EXPECT_EQ(textModeLength(*c.unit), c.length);
    }
}

TEST_F(ColumnRules, TextModeLinksSumTheLengthsAndStayConstantOnlyWhenEveryPartIs) {
    TSqlUnitDef& text = unit("Symbol", "\"Symbol\"", ftString, 5);
    TSqlUnitDef& number = unit("Kwota", "\"Kwota\"", ftFloat);
    TSqlUnitDef& date = unit("Data", "\"Data\"", ftDate);
    TSqlUnitDef& fixed = unit("Stala", "CAST('ab' as varchar(2))", ftString, 2);
    fixed.setConst(true);

    // Only the number and the date are cast; the text part is used as it is. "Kwota" keeps its
    // default restrictions and gets 7 characters, so the total is 5 + 7 + 10 = 22.
    const TLinkedColumn linked = linkExpression({&text, &number, &date}, "||", true, postgres_);
    EXPECT_EQ(linked.sql, "(\"Symbol\") || CAST((\"Kwota\") AS VARCHAR(7)) || "
                          "CAST((\"Data\") AS VARCHAR(10))");
    EXPECT_EQ(linked.totalLength, 22);
    EXPECT_FALSE(linked.isConst);

    // The operator passed in is still ||; the SQL Server dialect replaces it with +.
    EXPECT_EQ(linkExpression({&text, &number}, "||", true, msSql_).sql,
              "(\"Symbol\") + CAST((\"Kwota\") AS VARCHAR(7))");

    TSqlUnitDef& other = unit("Inna", "'x'", ftString, 1);
    other.setConst(true);
    // Both parts are text marked constant, so nothing more is cast, the length is 2 + 1 = 3 and
    // the result is constant. One part that is not constant would be enough to lose the mark.
    const TLinkedColumn constant = linkExpression({&fixed, &other}, "||", true, firebird_);
    EXPECT_EQ(constant.sql, "(CAST('ab' as varchar(2))) || ('x')");
    EXPECT_EQ(constant.totalLength, 3);
    EXPECT_TRUE(constant.isConst);
}

// A text's own maximum counts only when it is positive, so -1 and 0 both fall back to 21. A number
// falls back too, even with a length of 60 set.
TEST_F(ColumnRules, SubstringsReachTheTextsMaximumLengthOrTwentyOne) {
    EXPECT_EQ(substringLimit(unit("Nazwa", "n", ftString, 21)), 21);
    EXPECT_EQ(substringLimit(unit("Symbol", "s", ftString, 5)), 5);
    EXPECT_EQ(substringLimit(unit("Opis", "o", ftString, -1)), 21);
    EXPECT_EQ(substringLimit(unit("Pusty", "p", ftString, 0)), 21);
    EXPECT_EQ(substringLimit(unit("Kwota", "k", ftFloat, 60)), 21);
}

// Each quote in the text is doubled, so it cannot end the literal and the rest stays plain data.
// The cast length counts the doubled form: the long PostgreSQL case has 23 characters and one
// doubled quote, which makes 24.
TEST_F(ColumnRules, AConstantTextIsAQuotedLiteralWhateverItHolds) {
    EXPECT_EQ(constantTextSql("abc", msSql_), "'abc'");
    EXPECT_EQ(constantTextSql("it's", msSql_), "'it''s'");
    EXPECT_EQ(constantTextSql("x'); DROP TABLE \"T\"; --", postgres_),
              "CAST('x''); DROP TABLE \"T\"; --' as varchar(24))");
    // Four characters although the text takes seven bytes in UTF-8; the length is counted in
    // characters.
    EXPECT_EQ(constantTextSql("Żółw", firebird_), "CAST('Żółw' as varchar(4))");
}

// --- Appearances ---

constexpr TGridColour kWhite{255, 255, 255};
constexpr TGridColour kBlack{0, 0, 0};
constexpr TGridColour kSilver{192, 192, 192};
constexpr TGridColour kGrey{128, 128, 128};
constexpr TGridColour kTeal{0, 128, 128};
constexpr TGridColour kNavy{0, 0, 128};
constexpr TGridColour kRed{255, 0, 0};

// The wider of header and value wins, then the margin is added, and the result stops at the cap,
// so one very long value cannot take over the grid.
TEST(ColumnWidths, AColumnFitsItsHeaderAndWidestValueUpToTheCap) {
    EXPECT_EQ(measuredColumnWidth(40, 90), 90 + kCellTextMargin);
    EXPECT_EQ(measuredColumnWidth(120, 30), 120 + kCellTextMargin);
    EXPECT_EQ(measuredColumnWidth(40, 5000), kMeasuredColumnWidthCap);
}

// Each character 7 pixels wide, the ellipsis too.
int sevenPerCharacter(const std::string& text) {
    int characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
    // once: "Łódź" is seven bytes but four characters, 28 pixels. The unsigned type keeps bytes
    // above 127 from turning negative.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    return 7 * characters;
}

TEST(ColumnWidths, AValueThatDoesNotFitIsNeverCutSilently) {
    struct Case {
        const char* text;
        bool number;
        int width;
        const char* shown;
    };
    // The number has twelve characters and needs 84 pixels. One pixel less gives "###", which
    // takes 21, and at 20 nothing is shown. For the text at 55 pixels, seven characters fit: the
    // ellipsis and the six of "Główny".
    const Case cases[] = {
        {"1 850 000,00", true, 84, "1 850 000,00"}, // fits exactly
        {"1 850 000,00", true, 83, "###"},          // never "850 000,00"
        {"1 850 000,00", true, 20, ""},             // not even the marks fit
        {"Zakład Główny", false, 91, "Zakład Główny"},
        {"Zakład Główny", false, 55, "\u2026Główny"}, // the end stays, cut between characters
        {"Łódź", false, 6, ""},
        {"", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" in ") + std::to_string(c.width));
        EXPECT_EQ(fittedCellText(c.text, c.number, c.width, sevenPerCharacter), c.shown);
    }
}

TEST(GridAppearance, LayersLaidOverTheBaseInOrderKeepWhatTheyLeaveUnset) {
    struct Case {
        const char* what;
        TGridAppearanceType type;
        // Read the braces as background, font colour, masked, column selected, cell selected. An
        // unset colour leaves the layer below visible.
        TGridCellState state;
        // Frame, background and font colour. In the 3D look a selection changes only the frame,
        // raised for the column and sunken for the cell, so a masked cell keeps its grey and
        // silver there.
        TGridCellStyle expected;
    } cases[] = {
        {"standard plain", gaStandard, {}, {gfNone, kWhite, kBlack}},
        {"standard column colours",
         gaStandard,
         {kRed, kGrey, false, false, false},
         {gfNone, kRed, kGrey}},
        {"standard masked",
         gaStandard,
         {std::nullopt, std::nullopt, true, false, false},
         {gfNone, kGrey, kSilver}},
        // The selected column's teal keeps the masked font colour.
        {"standard masked, column selected",
         gaStandard,
         {std::nullopt, std::nullopt, true, true, false},
         {gfNone, kTeal, kSilver}},
        {"standard selected cell",
         gaStandard,
         {std::nullopt, std::nullopt, false, true, true},
         {gfNone, kNavy, kWhite}},
        {"3D plain", gaNew3D, {}, {gfNone, kSilver, kBlack}},
        {"3D column selected",
         gaNew3D,
         {std::nullopt, std::nullopt, false, true, false},
         {gfRaised, kSilver, kBlack}},
        {"3D masked, selected cell",
         gaNew3D,
         {std::nullopt, std::nullopt, true, true, true},
         {gfSunken, kGrey, kSilver}},
        {"3D column colour",
         gaNew3D,
         {kRed, std::nullopt, false, false, false},
         {gfNone, kRed, kBlack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cellStyle(c.type, c.state), c.expected);
    }
    // Only the 3D appearance sets a grid line colour; the standard one leaves it unset.
    EXPECT_EQ(gridAppearance(gaNew3D).gridLine, kGrey);
    EXPECT_FALSE(gridAppearance(gaStandard).gridLine.has_value());
}

TEST(GridAppearance, TitleIconsGoRightToLeftSortFirst) {
    using Boxes = std::vector<std::pair<TTitleIcon, int>>;
    // Reduces each box to its icon and left edge. The first icon starts 13 pixels before the right
    // edge, 100 - 13 = 87, and the next one 12 further left, at 75. Without a sort icon the filter
    // takes the first place, 80 - 13 = 67.
    auto boxes = [](int width, int sort, bool filtered) {
        Boxes out;
        for (const TTitleIconBox& b : titleIcons(width, sort, filtered))
            out.push_back({b.icon, b.left});
        return out;
    };
    EXPECT_EQ(boxes(100, 0, false), Boxes{});
    EXPECT_EQ(boxes(100, 1, false), (Boxes{{tiSortDown, 87}}));
    EXPECT_EQ(boxes(100, 2, true), (Boxes{{tiSortUp, 87}, {tiFilter, 75}}));
    EXPECT_EQ(boxes(80, 0, true), (Boxes{{tiFilter, 67}}));
}

} // namespace
