// The property form's rules without a window: rows by unit, sizing, colours, starting texts
// and the OK check.
#include "ui/core/properties_dialog.h"
#include "ui/widgets/properties_dialog_rules.h"

#include "tavelon/test/polish_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// Checks the decisions behind the property form as plain functions on numbers, enums and variants,
// so no window is needed. They cover which row a unit gets, how many rows show and how large the
// form becomes, which colour a row takes, what text it starts with, and whether OK may close the
// form. Most tests run a table of cases through one function. In this first one the list flag
// outranks the type: ftNone and ftBlob have no row of their own, yet get a list row when the flag
// is set.
TEST(PropertiesForm, ARowPerUnitThatHasOneAndListsWhateverTheirType) {
    struct Case {
        bool list;
        FieldType type;
        RowKind row;
    };
    const Case cases[] = {
        {false, ftNone, RowKind::None},         {false, ftString, RowKind::String},
        {false, ftFileName, RowKind::FileName}, {false, ftShort, RowKind::Number},
        {false, ftInteger, RowKind::Number},    {false, ftFloat, RowKind::Number},
        {false, ftCurrency, RowKind::Number},   {false, ftDate, RowKind::Date},
        {false, ftTime, RowKind::Time},         {false, ftAutoInc, RowKind::None},
        {false, ftText, RowKind::None},         {false, ftBlob, RowKind::None},
        {true, ftNone, RowKind::List},          {true, ftBlob, RowKind::List},
        {true, ftDate, RowKind::List},          {true, ftInteger, RowKind::List},
    };
    for (const Case& c : cases) {
        PropertiesDialogUnit unit("x", c.type, wxVariant());
        unit.setList(c.list);
        EXPECT_EQ(rowKindOf(unit), c.row) << "type " << c.type << " list " << c.list;
    }
}

TEST(PropertiesForm, VisibleRowsCountEveryUnitBetweenThreeAndTen) {
    // The count is held between 3 and 10: 2 units still give 3 rows, and 11 or 500 units give 10.
    const std::pair<std::size_t, int> cases[] = {{0, 3}, {1, 3},   {2, 3},   {3, 3},   {4, 4},
                                                 {9, 9}, {10, 10}, {11, 10}, {12, 10}, {500, 10}};
    for (const auto& [units, rows] : cases)
        EXPECT_EQ(visibleRows(units), rows) << units << " units";
}

TEST(PropertiesForm, RowsCountWithTheirOwnHeightsAndWidthsAreAtLeast180) {
    // With no measured rows each one counts as 30, so 3 give 90.
    EXPECT_EQ(rowsHeight(3, {}), 90) << "the client height of a form without rows";
    // A list row taller than the text rows before it: each row with its own height.
    EXPECT_EQ(rowsHeight(3, {26, 26, 34}), 86);
    // Only the rows shown without scrolling; a unit without a row as high as the first row.
    EXPECT_EQ(rowsHeight(2, {34, 50, 50}), 84);
    // Two rows are measured and two are missing, and each missing one takes the height of the
    // first: 34 + 50 + 34 + 34 = 152.
    EXPECT_EQ(rowsHeight(4, {34, 50}), 152);
    EXPECT_EQ(commonValueWidth({}), 180);
    EXPECT_EQ(commonValueWidth({120, 179}), 180);
    // The widest row decides for the whole form once it exceeds the floor of 180.
    EXPECT_EQ(commonValueWidth({120, 260, 181}), 260);
}

TEST(PropertiesForm, ClientHeightHoldsTheButtonsAndStaysOnTheScreen) {
    struct Case {
        int rows, buttons, available, height;
    };
    // The larger of rows and buttons wins and is then capped by the available height, where 0
    // means no cap. For 340, 180 and 300 the larger is 340, cut to 300.
    const Case cases[] = {
        {90, 0, 0, 90},       // no buttons measured: the rows
        {87, 180, 868, 180},  // one or two units: the button column is taller than the rows
        {340, 180, 868, 340}, // ten rows are taller than the buttons
        {340, 180, 300, 300}, // a small screen: the rows scroll
        {90, 120, 0, 120},    // no screen known: no limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(formClientHeight(c.rows, c.buttons, c.available), c.height)
            << c.rows << " high rows, buttons " << c.buttons << ", screen " << c.available;
}

TEST(PropertiesForm, EachOperationColoursAsItSays) {
    EXPECT_EQ(colourWhenBuilt(true), RowColour::Required);
    EXPECT_EQ(colourWhenBuilt(false), RowColour::Normal);
    // setRequired ignores the enabled state and the change colour.
    EXPECT_EQ(colourAfterSetRequired(true), RowColour::Required);
    EXPECT_EQ(colourAfterSetRequired(false), RowColour::Normal);
    // The first argument is the enabled state, the second whether the row is required. Disabling
    // hides the required colour, and enabling brings it back.
    EXPECT_EQ(colourAfterSetEnabled(false, true), RowColour::Disabled);
    EXPECT_EQ(colourAfterSetEnabled(false, false), RowColour::Disabled);
    EXPECT_EQ(colourAfterSetEnabled(true, true), RowColour::Required);
    EXPECT_EQ(colourAfterSetEnabled(true, false), RowColour::Normal);
}

struct StartCase {
    RowKind row;
    FieldType type;
    wxVariant value;
    const char* text;
};

TEST(PropertiesForm, StartingTextsArePolishWhateverTheLocale) {
    tavelon::test::PolishLocale polish;
    // Numbers of the float and currency types get two decimals, a comma and no grouping, so
    // 1234567.891 becomes "1234567,89"; integer types round, so 41.6 becomes "42". A text that is
    // no number passes unchanged, which leaves "abc" for the later check to refuse. A date drops
    // its time of day, and "7:5" is completed to "07:05:00".
    const StartCase cases[] = {
        {RowKind::Number, ftCurrency, wxVariant(12.5), "12,50"},
        {RowKind::Number, ftFloat, wxVariant(1234567.891), "1234567,89"},
        {RowKind::Number, ftFloat, wxVariant(-3.5), "-3,50"},
        {RowKind::Number, ftCurrency, wxVariant(7L), "7,00"},
        {RowKind::Number, ftCurrency, wxVariant("3.5"), "3,50"},
        {RowKind::Number, ftCurrency, wxVariant("3,5"), "3,50"},
        {RowKind::Number, ftInteger, wxVariant(42L), "42"},
        {RowKind::Number, ftShort, wxVariant(41.6), "42"},
        {RowKind::Number, ftInteger, wxVariant("abc"), "abc"},
        {RowKind::Number, ftInteger, wxVariant(), ""},
        {RowKind::Date, ftDate, wxVariant(wxDateTime(5, wxDateTime::Mar, 2024, 13, 0)),
         "05.03.2024"},
        {RowKind::Date, ftDate, wxVariant("2024-03-05"), "05.03.2024"},
        {RowKind::Date, ftDate, wxVariant(""), ""},
        {RowKind::Time, ftTime, wxVariant(wxDateTime(7, 5, 9)), "07:05:09"},
        {RowKind::Time, ftTime, wxVariant("7:5"), "07:05:00"},
        {RowKind::String, ftString, wxVariant(wxString::FromUTF8("Łódź")), "Łódź"},
        {RowKind::List, ftString, wxVariant("02"), "02"},
        {RowKind::FileName, ftFileName, wxVariant("/tmp/a.txt"), "/tmp/a.txt"},
    };
    for (const StartCase& c : cases)
        EXPECT_EQ(initialText(c.row, c.type, c.value), wxString::FromUTF8(c.text))
            << c.value.GetType() << " " << c.value.MakeString();
}

// The row member is the index of the refused row, or the number of rows when the form is accepted:
// 0 for an empty form, 3 for three good rows.
struct OkCase {
    const char* what;
    std::vector<RowCheck> rows;
    OkOutcome::Kind kind;
    std::size_t row;
};

TEST(PropertiesForm, TheOkCheckStopsAtTheFirstRefusedEnabledRow) {
    // The four flags are, in order, required, enabled, empty and valid. They are set by position,
    // so reordering the fields of RowCheck would change these cases without a compile error.
    const RowCheck filled{true, true, false, true};
    const RowCheck optionalEmpty{false, true, true, true};
    const RowCheck requiredEmpty{true, true, true, true};
    const RowCheck disabledRequiredEmpty{true, false, true, true};
    const RowCheck invalid{false, true, false, false};
    const RowCheck disabledInvalid{false, false, false, false};
    // The order of the rows decides, not the kind of refusal: with an empty required row at index
    // 2 and an invalid one at 3 the result is MustFill at 2, while an invalid row at 1 is reported
    // before an empty required one at 2. Disabled rows are skipped in both respects.
    const OkCase cases[] = {
        {"no rows", {}, OkOutcome::Accepted, 0},
        {"all filled or optional", {filled, optionalEmpty, filled}, OkOutcome::Accepted, 3},
        {"a required row left empty",
         {filled, filled, requiredEmpty, invalid, filled},
         OkOutcome::MustFill,
         2},
        {"a disabled required row is never refused",
         {disabledRequiredEmpty, filled},
         OkOutcome::Accepted,
         2},
        {"an invalid text", {filled, invalid, requiredEmpty}, OkOutcome::Invalid, 1},
        {"a disabled invalid text", {disabledInvalid, filled}, OkOutcome::Accepted, 2},
    };
    for (const OkCase& c : cases) {
        const OkOutcome outcome = checkOk(c.rows);
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(outcome.row, c.row) << c.what;
    }
}

} // namespace
