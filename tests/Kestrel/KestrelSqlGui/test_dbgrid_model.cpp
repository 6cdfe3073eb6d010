// The data grid's menu and column actions without a window or a server: which items a pop-up
// shows for a selection, and what each action does to the producer's units, with the text
// input and the questions answered from a script.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/dbgridmodel.h"
#include "Kestrel/KestrelSqlGui/gridmenustate.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "grid_input.h"
#include "platform/prompter.h"
#include "units.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

using Names = std::vector<std::string>;

// The visible items under parent (null: top level), in menu order.
Names shown(const TGridMenuState& state, const char* parent = nullptr) {
    Names out;
    for (const TGridMenuItem& item : gridMenuItems()) {
        // A top-level item has a null parent, so that is tested before a std::string is built from
        // it, which a null pointer does not allow.
        const bool under =
            parent ? item.parent && std::string(item.parent) == parent : item.parent == nullptr;
        if (under && state.isVisible(item.name))
            out.push_back(item.name);
    }
    return out;
}

// Calls gridMenuState directly on a hand-filled input, with no producer or model, so each rule of
// the menu can be switched by one field.
class GridMenu : public ::testing::Test {
protected:
    TSqlUnitDef& unit(const std::string& name, const std::string& sql, TFieldType type) {
        return addUnit(units_, name, sql, type);
    }
    // Works on a copy of input_, so selections do not add up from one call to the next, while
    // flags a test set on input_ stay in force.
    TGridMenuState state(std::initializer_list<TSqlUnitDef*> selected) {
        TGridMenuInput in = input_;
        for (TSqlUnitDef* u : selected)
            in.selected.push_back({u->DisplayName(), u});
        return gridMenuState(in);
    }

    TtASCollection<TSqlUnitDef> units_{nullptr};
    // Adding is allowed from the start and the other fields keep their defaults; a test then turns
    // off the one flag it is about.
    TGridMenuInput input_ = [] {
        TGridMenuInput in;
        in.addAllowed = true;
        return in;
    }();
};

// Each case gives a selection and the exact list of visible items in menu order, so an extra,
// missing or moved item fails it.
TEST_F(GridMenu, ShowsItemsByTheSelection) {
    TSqlUnitDef& id = unit("ID", "\"ID\"", ftInteger);
    TSqlUnitDef& value = unit("Wartosc", "\"Wartosc\"", ftFloat);
    TSqlUnitDef& name = unit("Nazwa", "\"Nazwa\"", ftString);
    TSqlUnitDef& sum = unit("SUM: Wartosc", "SUM(\"Wartosc\")", ftFloat);
    const Names always = {"mnuShowMasked", "mnuTotalsRow", "mnuAppearance"};
    // What the link submenu offers while no text column is selected. With Nazwa among the numbers
    // only mnuStringLink is left, as the four arithmetic operators do not apply to text.
    const Names arithmetic = {"mnuPlusLink", "mnuMinusLink", "mnuMulLink", "mnuDivLink",
                              "mnuStringLink"};
    // The title is compared only for a non-empty selection and link only where mnuLink is visible;
    // in the other cases those two values are not read.
    struct Case {
        const char* what;
        std::vector<TSqlUnitDef*> selected;
        std::string title;
        Names top;
        Names link;
    } cases[] = {
        {"nothing selected",
         {},
         "Zaznaczono Kolumn: 0",
         {"mnuAddCol", "mnuShowMasked", "mnuTotalsRow", "mnuAppearance"},
         arithmetic},
        {"one number",
         {&value},
         "Wartosc",
         {"mnuTitle", "mnuTitleSep", "mnuAddCol", "mnuShowMasked", "mnuTotalsRow", "mnuAppearance",
          "mnuSep2", "mnuSort", "mnuFilterAsParam", "mnuAgregate", "mnuFunctions", "mnuMask",
          "mnuRename", "mnuViewSql", "mnuDelSep", "mnuDelCol"},
         arithmetic},
        {"two numbers",
         {&id, &value},
         "Zaznaczono Kolumn: 2",
         {"mnuTitle", "mnuTitleSep", "mnuAddCol", "mnuShowMasked", "mnuTotalsRow", "mnuAppearance",
          "mnuSep2", "mnuMask", "mnuLink", "mnuDelSep", "mnuDelCol"},
         arithmetic},
        {"a text among numbers",
         {&id, &name, &value},
         "Zaznaczono Kolumn: 3",
         {"mnuTitle", "mnuTitleSep", "mnuAddCol", "mnuShowMasked", "mnuTotalsRow", "mnuAppearance",
          "mnuSep2", "mnuMask", "mnuLink", "mnuDelSep", "mnuDelCol"},
         {"mnuStringLink"}},
        {"one aggregate",
         {&sum},
         "SUM: Wartosc",
         {"mnuTitle", "mnuTitleSep", "mnuAddCol", "mnuShowMasked", "mnuTotalsRow", "mnuAppearance",
          "mnuSep2", "mnuSort", "mnuFilterAsParam", "mnuFunctions", "mnuMask", "mnuRename",
          "mnuViewSql", "mnuDelSep", "mnuDelCol"},
         arithmetic},
        // Linking an aggregate is not offered; the separator before delete goes with it.
        {"an aggregate among two",
         {&value, &sum},
         "Zaznaczono Kolumn: 2",
         {"mnuTitle", "mnuTitleSep", "mnuAddCol", "mnuShowMasked", "mnuTotalsRow", "mnuAppearance",
          "mnuSep2", "mnuMask", "mnuDelCol"},
         arithmetic},
    };
    for (const Case& c : cases) {
        // Puts the case's description into a failure message, which otherwise would point at the
        // same line for each of the cases.
        SCOPED_TRACE(c.what);
        TGridMenuInput in = input_;
        for (TSqlUnitDef* u : c.selected)
            in.selected.push_back({u->DisplayName(), u});
        const TGridMenuState s = gridMenuState(in);
        // With nothing selected mnuTitle is not among the visible items, so there is no title on
        // the menu to compare.
        if (!c.selected.empty()) {
            EXPECT_EQ(s.title, c.title);
        }
        EXPECT_EQ(shown(s), c.top);
        // A submenu's items have a visibility of their own even when the parent is hidden, so they
        // are checked only where the user could open it.
        if (s.isVisible("mnuLink")) {
            EXPECT_EQ(shown(s, "mnuLink"), c.link);
        }
    }
}

// One unmasked unit in the selection is enough for mnuMask and one masked unit for mnuShow, so a
// mixed selection offers both.
TEST_F(GridMenu, MaskAndShowFollowTheSelectedUnits) {
    TSqlUnitDef& a = unit("A", "a", ftString);
    TSqlUnitDef& b = unit("B", "b", ftString);
    b.Masked = true;
    EXPECT_TRUE(state({&a}).isVisible("mnuMask"));
    EXPECT_FALSE(state({&a}).isVisible("mnuShow"));
    EXPECT_FALSE(state({&b}).isVisible("mnuMask"));
    EXPECT_TRUE(state({&b}).isVisible("mnuShow"));
    EXPECT_TRUE(state({&a, &b}).isVisible("mnuMask"));
    EXPECT_TRUE(state({&a, &b}).isVisible("mnuShow"));
}

// Adding needs addAllowed and adding together: each is turned off while the other is on, and
// either one hides the item. Turning deleting off must take the separator along with the item.
TEST_F(GridMenu, AddingNeedsTheFunctionAndTheRightDeletingItsFunction) {
    TSqlUnitDef& a = unit("A", "a", ftString);
    input_.addAllowed = false;
    EXPECT_FALSE(state({}).isVisible("mnuAddCol"));
    input_.addAllowed = true;
    input_.adding = false;
    EXPECT_FALSE(state({}).isVisible("mnuAddCol"));
    input_.adding = true;
    input_.deleting = false;
    const TGridMenuState s = state({&a});
    EXPECT_FALSE(s.isVisible("mnuDelCol"));
    EXPECT_FALSE(s.isVisible("mnuDelSep"));
}

// The sort and filter marks come from the selected unit, the others from the input, which stands
// in for the state of the producer and the grid.
TEST_F(GridMenu, CheckMarksFollowTheUnitTheProducerAndTheGrid) {
    TSqlUnitDef& a = unit("A", "a", ftFloat);
    a.SortType = sortDescending;
    a.setFilterAsParam(true);
    input_.showMasked = true;
    input_.totalsRow = true;
    input_.appearance = gaNew3D;
    const TGridMenuState s = state({&a});
    for (const char* on :
         {"mnuShowMasked", "mnuTotalsRow", "mnu3DApp", "mnuSortDescending", "mnuFilterAsParam"})
        EXPECT_TRUE(s.isChecked(on)) << on;
    // Sort order and appearance are choices of one: with descending and 3D marked, the other items
    // of those groups must be unmarked.
    for (const char* off : {"mnuStdApp", "mnuSortNone", "mnuSortAscending"})
        EXPECT_FALSE(s.isChecked(off)) << off;
}

// An entry carries the column's index in the definition, not its place in the menu. Tajne at index
// 2 is left out, yet Kwota, shown third, keeps 3, so a click still finds the right column.
TEST_F(GridMenu, TableColumnsHiddenForTheUserAreNotOffered) {
    ITableDefinition definition(nullptr);
    for (const char* name : {"ID", "Nazwa", "Tajne", "Kwota"}) {
        TASTableColumnDef& c = *definition.columns().Add();
        c.setDisplayName(name);
        c.setHiddenForUser(std::string(name) == "Tajne");
    }
    input_.tableDef = &definition;
    EXPECT_EQ(state({}).addColumnEntries,
              (std::vector<TGridMenuEntry>{{"ID", 0}, {"Nazwa", 1}, {"Kwota", 3}}));
}

// --- Actions ---

class GridActions : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected SQL is the form used without a connection, for example + to join texts, so
        // a global database left by another test must stop these tests at once.
        ASSERT_EQ(IDatabase::global(), nullptr) << "these tests run without a connection";
        definition_.setTableName("Przedmioty");
        // The last value is the text length, -1 for the numbers. Later results are derived from
        // it: Nazwa's 21 sets the ranges for a substring, and Symbol's 5 goes into the length of a
        // text link.
        for (auto [name, type, max] :
             {std::tuple{"ID", ftInteger, -1}, std::tuple{"Nazwa", ftString, 21},
              std::tuple{"Wartosc", ftFloat, -1}, std::tuple{"Symbol", ftString, 5}}) {
            TASTableColumnDef& c = *definition_.columns().Add();
            c.setDisplayName(name);
            c.type = type;
            c.stringRestrictions().setMaxLength(max);
        }
        // The definition is filled before the producer gets it, as the four units the tests start
        // from come from its columns.
        producer_.setTableDef(&definition_);
        // The statement is never run: updates are only announced.
        producer_.disableUpdating();
        producer_.BeforeUpdate.connect(this, &GridActions::updated);
        model_.setSqlProducer(&producer_);
        // The first update gives the model its columns. It is announced through BeforeUpdate too,
        // so the counter goes back to zero and tests count only what their own actions cause.
        producer_.Update();
        updates_ = 0;
    }

    void updated() { ++updates_; }
    // Gives the index among the columns the grid shows, which differs from the unit's index once a
    // unit before it is masked. A masked or unknown name gives -1.
    int column(const std::string& name) const {
        const auto& columns = model_.columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].fieldName == name)
                return static_cast<int>(i);
        return -1;
    }
    // A right click replaces the selection only if the column is not yet selected; inside a larger
    // selection the others would stay. A name that is not shown passes -1 and leaves nothing
    // selected.
    void selectAlone(const std::string& name) { model_.rightClicked(column(name)); }
    // Reads the producer's units, not the grid's columns, so masked units are listed as well, in
    // unit order.
    Names unitNames() const {
        Names out;
        for (int i = 0; i < producer_.Units().Count(); ++i)
            out.push_back(producer_.Units().Items(i)->DisplayName());
        return out;
    }
    // Throws on a missing name, so the test fails with that name instead of dereferencing null.
    // The call inside is qualified because this member hides the free function of the same name.
    TSqlUnitDef& unitNamed(const std::string& name) {
        TSqlUnitDef* u = tavelon::kestrel::unitNamed(producer_.Units(), name);
        if (!u)
            throw std::runtime_error("no unit " + name);
        return *u;
    }
    // Collects the texts of all recorded prompts since the prompter was last cleared, both
    // questions and refusals, in the order they were made.
    Names messages() {
        Names out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // The order of these members matters: scoped_ is built from prompter_ and model_ from input_.
    // Destruction runs backwards, so the model goes before the producer, and the producer before
    // the definition it points to.
    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    ScriptedInput input_;
    ITableDefinition definition_{nullptr};
    ISqlProducer producer_;
    TDbGridModel model_{input_};
    int updates_ = 0;
};

// A second click on a title takes the column out of the selection again. Masking Symbol leaves
// three of four columns after the update, and as indexes may then mean other columns, the
// selection is dropped.
TEST_F(GridActions, ColumnsFollowEveryUpdateAndLoseTheirSelection) {
    EXPECT_EQ(model_.columns().size(), 4u);
    model_.titleClicked(1);
    model_.titleClicked(2);
    EXPECT_EQ(model_.selectedCount(), 2);
    model_.titleClicked(1);
    EXPECT_FALSE(model_.selected(1));
    EXPECT_TRUE(model_.selected(2));
    unitNamed("Symbol").Masked = true;
    producer_.Update();
    EXPECT_EQ(model_.columns().size(), 3u);
    EXPECT_EQ(model_.selectedCount(), 0);
}

// Column 1 is already selected, so the click keeps both; column 3 is not, so it replaces them. An
// index of -1, a click on no column, empties the selection.
TEST_F(GridActions, RightClickKeepsASelectedColumnsSelectionAndReplacesAnyOther) {
    model_.titleClicked(0);
    model_.titleClicked(1);
    model_.rightClicked(1);
    EXPECT_EQ(model_.selectedCount(), 2);
    EXPECT_EQ(model_.clickedColumn(), 1);
    model_.rightClicked(3);
    EXPECT_EQ(model_.selectedCount(), 1);
    EXPECT_TRUE(model_.selected(3));
    model_.rightClicked(-1);
    EXPECT_EQ(model_.selectedCount(), 0);
    // Without an access manager nobody may add columns.
    EXPECT_FALSE(model_.menuState().isVisible("mnuAddCol"));
}

// Answers are scripted before the click because the action asks while menuItemClick runs: input_
// gives the new name, prompter_ the answer about the base column.
TEST_F(GridActions, AggregatingAsksForTheNameAndWhetherTheBaseGoes) {
    selectAlone("Wartosc");
    input_.script({std::string("SUM: Wartosc")});
    prompter_.script({Answer::Yes});
    model_.menuItemClick("mnuSumCol");
    ASSERT_EQ(input_.asked.size(), 1u);
    EXPECT_EQ(input_.asked[0].caption, "Agreguj Kolumnę - operator SUM");
    EXPECT_EQ(input_.asked[0].shown, "SUM: Wartosc");
    // The aggregate is put at the end and Yes takes Wartosc out; both changes together cause a
    // single update.
    EXPECT_EQ(unitNames(), (Names{"ID", "Nazwa", "Symbol", "SUM: Wartosc"}));
    TSqlUnitDef& sum = unitNamed("SUM: Wartosc");
    EXPECT_EQ(sum.Sql, "SUM(\"Wartosc\")");
    EXPECT_EQ(sum.type, ftFloat);
    EXPECT_FALSE(sum.Native);
    EXPECT_EQ(messages(), (Names{"Czy usunąć kolumnę podstawową?"}));
    EXPECT_EQ(updates_, 1);
}

// A nullopt answer is a cancel: the action stops before it touches a unit, so no update is
// announced either.
TEST_F(GridActions, ACancelledNameChangesNothing) {
    selectAlone("Wartosc");
    input_.script({std::nullopt});
    model_.menuItemClick("mnuMaxCol");
    EXPECT_EQ(unitNames(), (Names{"ID", "Nazwa", "Wartosc", "Symbol"}));
    EXPECT_EQ(updates_, 0);
}

TEST_F(GridActions, TextLinksCarryTheirLengthAndConstFlagAndKeepTheBasesOnNo) {
    model_.titleClicked(column("Symbol"));
    model_.titleClicked(column("Wartosc"));
    input_.script({std::string("Razem")});
    prompter_.script({Answer::No});
    model_.menuItemClick("mnuStringLink");
    TSqlUnitDef& linked = unitNamed("Razem");
    // Grid order, not the order of the clicks; MS SQL Server without a connection.
    EXPECT_EQ(linked.Sql, "CAST((\"Wartosc\") AS VARCHAR(7)) + (\"Symbol\")");
    EXPECT_EQ(linked.type, ftString);
    // The number cast to VARCHAR(7) brings 7 characters and Symbol at most 5, which makes 12.
    EXPECT_EQ(linked.stringRestrictions().maxLength(), 12);
    EXPECT_FALSE(linked.isConst());
    EXPECT_EQ(input_.asked.at(0).caption, "Połącz Kolumny Operatorem ||");
    // Two bases get the plural question, where aggregating a single column asks in the singular.
    // After No both stay and the new unit is put behind them.
    EXPECT_EQ(messages(), (Names{"Czy usunąć kolumny podstawowe?"}));
    EXPECT_EQ(unitNames(), (Names{"ID", "Nazwa", "Wartosc", "Symbol", "Razem"}));
    EXPECT_EQ(updates_, 1);
}

TEST_F(GridActions, NumberLinksAreFloatsAndYesRemovesTheBases) {
    model_.titleClicked(column("ID"));
    model_.titleClicked(column("Wartosc"));
    input_.script({std::string("Suma")});
    prompter_.script({Answer::Yes});
    model_.menuItemClick("mnuPlusLink");
    EXPECT_EQ(unitNamed("Suma").Sql, "(\"ID\") + (\"Wartosc\")");
    // The sum is a float even though ID is an integer column.
    EXPECT_EQ(unitNamed("Suma").type, ftFloat);
    EXPECT_EQ(unitNames(), (Names{"Nazwa", "Symbol", "Suma"}));
}

// The ranges come from Nazwa's length of 21: the first index may be 1 to 20 (21 - 1), and after a
// start at 5 the length may be 1 to 16 (21 - 5). Both upper limits are shown in the prompts.
TEST_F(GridActions, SubstringOffersPositionsWithinTheTextsLength) {
    selectAlone("Nazwa");
    input_.script({std::string("5"), std::string("16"), std::string("SUBSTR: Nazwa")});
    prompter_.script({Answer::No});
    model_.menuItemClick("mnuSubStr");
    EXPECT_EQ(input_.prompts(), (Names{"Indeks pierwszego znaku (1-20):",
                                       "Dlugość podciągu (1-16):", "Wpisz nazwę nowej kolumny:"}));
    TSqlUnitDef& cut = unitNamed("SUBSTR: Nazwa");
    EXPECT_EQ(cut.Sql, "SUBSTRING(CAST(\"Nazwa\" AS VARCHAR),5,16)");
    EXPECT_EQ(cut.stringRestrictions().maxLength(), 16);
    EXPECT_EQ(cut.type, ftString);
    EXPECT_EQ(updates_, 1);
}

// The cases sit just outside the limits: 0 and 21 for the index, 0 and 17 for the length after a
// start at 5. A number out of range ends the action with a message, while a text that is no number
// is asked for again.
TEST_F(GridActions, SubstringRefusesPositionsOutsideTheRangeAndAsksAgainForANonNumber) {
    struct Case {
        std::vector<std::optional<std::string>> answers;
        Names messages;
    } cases[] = {
        {{std::string("0")}, {"Indeks pierszego znaku musi byc w podanym zakresie"}},
        {{std::string("21")}, {"Indeks pierszego znaku musi byc w podanym zakresie"}},
        {{std::string("5"), std::string("17")}, {"Dlugosc musi byc w podanym zakresie"}},
        {{std::string("5"), std::string("0")}, {"Dlugosc musi byc w podanym zakresie"}},
        {{std::string("pięć"), std::nullopt}, {"Musisz wprowadzic prawidlowe wyrazenie liczbowe."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.front());
        // Both records are emptied for each case, so messages do not pile up and, after the loop,
        // asked holds the questions of the last case only.
        prompter_.clear();
        input_.asked.clear();
        selectAlone("Nazwa");
        input_.script(c.answers);
        model_.menuItemClick("mnuSubStr");
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(unitNames(), (Names{"ID", "Nazwa", "Wartosc", "Symbol"}));
    }
    // A text that is no number is asked for again, starting from the value before.
    EXPECT_EQ(input_.asked.size(), 2u);
    EXPECT_EQ(input_.asked.at(1).shown, "1");
    EXPECT_EQ(updates_, 0);
}

// The quote is doubled in the SQL, but the length counts what was typed: it's has 4 characters,
// while the quoted literal has 7. An empty text is not accepted and the same question comes again.
TEST_F(GridActions, ConstantTextIsAskedAgainWhileEmptyAndStoredAsAQuotedConstant) {
    input_.script({std::string(""), std::string("it's"), std::string("Stała")});
    model_.menuItemClick("mnuAddString");
    EXPECT_EQ(input_.prompts(),
              (Names{"Wpisz stały tekst dla kolumny:", "Wpisz stały tekst dla kolumny:",
                     "Wpisz nazwę nowej kolumny:"}));
    EXPECT_EQ(input_.asked.at(2).caption, "Dodaj Kolumnę Ze Stałym Tekstem");
    TSqlUnitDef& constant = unitNamed("Stała");
    EXPECT_EQ(constant.Sql, "'it''s'");
    EXPECT_EQ(constant.type, ftString);
    EXPECT_EQ(constant.stringRestrictions().maxLength(), 4);
    EXPECT_TRUE(constant.isConst());
    EXPECT_FALSE(constant.Native);
    EXPECT_EQ(updates_, 1);
}

// The suggested name is read from what the input box showed, apart from the answer, so a wrong
// suggestion is caught even though the script answers with the same text.
TEST_F(GridActions, CountingColumnIsSuggestedAsIlosc) {
    input_.script({std::string("Ilość")});
    model_.menuItemClick("mnuAddCount");
    EXPECT_EQ(input_.asked.at(0).shown, "Ilość");
    EXPECT_EQ(unitNamed("Ilość").Sql, "COUNT(*)");
    EXPECT_EQ(unitNamed("Ilość").type, ftInteger);
}

TEST_F(GridActions, RenamingRefusesTheCurrentNameAndAMaskedUnitsName) {
    unitNamed("Symbol").Masked = true;
    // The update takes the masked Symbol off the grid, so its name is refused because of the unit
    // and not of a visible column. The counter is reset as this update belongs to the preparation.
    producer_.Update();
    updates_ = 0;
    selectAlone("Nazwa");
    input_.script({std::string("Nazwa"), std::string("Symbol"), std::string("Opis")});
    model_.menuItemClick("mnuRename");
    EXPECT_EQ(messages(),
              (Names{"Kolumna o tej nazwie już istnieje!", "Kolumna o tej nazwie już istnieje!"}));
    // The renamed unit keeps its place. Two refused names cause no update, only the accepted third
    // one does.
    EXPECT_EQ(unitNames(), (Names{"ID", "Opis", "Wartosc", "Symbol"}));
    EXPECT_EQ(updates_, 1);
}

// The 1 is the index in the table definition, which is Nazwa. Only the display name must be new;
// the SQL still reads the same table column, so it may appear twice in a view.
TEST_F(GridActions, AddingATableColumnUnderItsOwnNameIsRefusedUntilRenamed) {
    input_.script({std::string("Nazwa"), std::string("Nazwa 2")});
    model_.menuItemClick(kAddColumnEntryName, 1);
    EXPECT_EQ(input_.asked.at(0).shown, "Nazwa");
    EXPECT_EQ(input_.asked.at(0).caption, "Dodaj Kolumnę Z Bazy Danych");
    EXPECT_EQ(messages(), (Names{"Kolumna o tej nazwie już istnieje!"}));
    EXPECT_EQ(unitNamed("Nazwa 2").Sql, "\"Nazwa\"");
    EXPECT_EQ(updates_, 1);
}

TEST_F(GridActions, SortFilterMaskTotalsAndDeleteChangeTheUnitsAndUpdate) {
    unitNamed("ID").SortType = sortAscending;
    selectAlone("Wartosc");
    model_.menuItemClick("mnuSortDescending");
    EXPECT_EQ(unitNamed("Wartosc").SortType, sortDescending);
    // Sorting by one column from the menu takes the sort off the others, here off ID.
    EXPECT_EQ(unitNamed("ID").SortType, sortNone);
    // The update after the sort has already cleared the selection, yet the item still acts on
    // Wartosc, the column last right-clicked.
    model_.menuItemClick("mnuFilterAsParam");
    EXPECT_TRUE(unitNamed("Wartosc").filterAsParam());
    model_.menuItemClick("mnuTotalsRow");
    EXPECT_TRUE(producer_.totalsRowEnabled());
    EXPECT_EQ(updates_, 3);

    // The updates before this left nothing selected, so the two title clicks select exactly ID and
    // Symbol, and masking them leaves 4 - 2 = 2 columns.
    model_.titleClicked(column("ID"));
    model_.titleClicked(column("Symbol"));
    model_.menuItemClick("mnuMask");
    EXPECT_TRUE(unitNamed("ID").Masked);
    EXPECT_TRUE(unitNamed("Symbol").Masked);
    EXPECT_EQ(model_.columns().size(), 2u);
    model_.menuItemClick("mnuShowMasked");
    EXPECT_EQ(model_.columns().size(), 4u);

    model_.titleClicked(column("Nazwa"));
    model_.titleClicked(column("Symbol"));
    model_.menuItemClick("mnuDelCol");
    EXPECT_EQ(unitNames(), (Names{"ID", "Wartosc"}));
    // One update for each menu click: sort, filter and totals make three, then masking, showing
    // the masked columns and deleting. Acting on two columns at once still counts as one.
    EXPECT_EQ(updates_, 6);
}

// The expression is shown through the prompter, so it is found among the messages, and the units
// stay as they are.
TEST_F(GridActions, ViewSqlShowsTheExpressionWithoutAnUpdate) {
    selectAlone("Symbol");
    model_.menuItemClick("mnuViewSql");
    EXPECT_EQ(messages(), (Names{"\"Symbol\""}));
    EXPECT_EQ(updates_, 0);
}

TEST_F(GridActions, AppearanceChangesWithoutAnUpdate) {
    model_.menuItemClick("mnu3DApp");
    EXPECT_EQ(model_.Appearance(), gaNew3D);
    model_.menuItemClick("mnuStdApp");
    EXPECT_EQ(model_.Appearance(), gaStandard);
    // A name the menu does not know is ignored: it neither throws nor causes an update.
    model_.menuItemClick("mnuNoSuchItem");
    EXPECT_EQ(updates_, 0);
}

// The dragged unit is taken out and put in at the target's index, the rest closing up. Moving 0 to
// 2 sets ID behind Wartosc; moving 3 to 0 sets Symbol in front of all.
TEST_F(GridActions, ADraggedColumnTakesTheTargetsPlaceWithOneUpdate) {
    model_.columnMoved(0, 2);
    EXPECT_EQ(unitNames(), (Names{"Nazwa", "Wartosc", "ID", "Symbol"}));
    model_.columnMoved(3, 0);
    EXPECT_EQ(unitNames(), (Names{"Symbol", "Nazwa", "Wartosc", "ID"}));
    EXPECT_EQ(updates_, 2);
    // Index 1 is read in the order after both moves, where Nazwa stands second, and the new width
    // is kept in that column's unit.
    model_.columnResized(1, 123);
    EXPECT_EQ(unitNamed("Nazwa").Width, 123);
}

} // namespace
