// The properties dialog's rules without a window: the panel each unit gets, the rows shown, a
// panel's layout and colours, and the pass at OK over panels that a small fake stands for.

#include "Kestrel/KestrelSqlGui/propertiesdialoglogic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

using namespace tavelon::kestrel;

namespace {

// A dialog component just to own units.
class UnitOwner : public IPropertiesDialog {
public:
    UnitOwner()
        : IPropertiesDialog(nullptr) {}
    bool Execute() override { return false; }
    std::string getValue(const std::string&) override { return {}; }
    void setValue(const std::string&, const std::string&) override {}
    void setItems(const std::string&, const TStringList&) override {}
    bool isEnabled(const std::string&) override { return true; }
    void setEnabled(const std::string&, bool) override {}
    void setRequired(const std::string&, bool) override {}

    IPropertiesDialogUnit& add(const std::string& name, TFieldType type, bool required = false) {
        IPropertiesDialogUnit* unit = Units().Add();
        unit->setDisplayName(name);
        unit->type = type;
        unit->required = required;
        return *unit;
    }
};

TEST(PropertyPanelKind, ListFlagFirstThenTheType) {
    UnitOwner units;
    const std::vector<std::pair<TFieldType, TPropertyPanelKind>> cases = {
        {ftString, TPropertyPanelKind::String},  {ftSmallint, TPropertyPanelKind::Number},
        {ftInteger, TPropertyPanelKind::Number}, {ftWord, TPropertyPanelKind::Number},
        {ftFloat, TPropertyPanelKind::Number},   {ftCurrency, TPropertyPanelKind::Number},
        {ftDate, TPropertyPanelKind::Date},      {ftTime, TPropertyPanelKind::Time},
        {ftMemo, TPropertyPanelKind::None},      {ftBoolean, TPropertyPanelKind::None},
        {ftDateTime, TPropertyPanelKind::None},  {ftAutoInc, TPropertyPanelKind::None},
        {ftUnknown, TPropertyPanelKind::None},
    };
    for (const auto& [type, kind] : cases) {
        IPropertiesDialogUnit& unit = units.add("u", type);
        EXPECT_EQ(propertyPanelKind(unit), kind) << int(type);
        unit.setList(true);
        EXPECT_EQ(propertyPanelKind(unit), TPropertyPanelKind::List) << int(type);
    }
    EXPECT_TRUE(wholeNumberType(ftSmallint));
    EXPECT_TRUE(wholeNumberType(ftInteger));
    EXPECT_TRUE(wholeNumberType(ftWord));
    EXPECT_FALSE(wholeNumberType(ftFloat));
    EXPECT_FALSE(wholeNumberType(ftCurrency));
}

TEST(PropertyRows, FiveToTen) {
    const std::vector<std::pair<int, int>> cases = {{0, 5}, {3, 5},   {5, 5},
                                                    {7, 7}, {10, 10}, {12, 10}};
    for (const auto& [units, rows] : cases)
        EXPECT_EQ(propertyRows(units), rows) << units;
}

TEST(PropertyColours, DisabledGreyRequiredAquaElseWindow) {
    EXPECT_EQ(enabledColour(false, true), TPropertyColour::Disabled);
    EXPECT_EQ(enabledColour(false, false), TPropertyColour::Disabled);
    EXPECT_EQ(enabledColour(true, true), TPropertyColour::Required);
    EXPECT_EQ(enabledColour(true, false), TPropertyColour::Window);
    EXPECT_EQ(requiredColour(true), TPropertyColour::Required);
    EXPECT_EQ(requiredColour(false), TPropertyColour::Window);
}

TEST(PropertyPanelLayout, KeepsTheControlAndButtonAtTheRightEdge) {
    const TPropertyPanelLayout plain = propertyPanelLayout({295, 30}, {40, 14}, {80, 21}, false);
    EXPECT_EQ(plain.caption, (TLayoutRect{10, 8, 40, 14}));
    EXPECT_EQ(plain.control, (TLayoutRect{135, 5, 150, 21}));
    EXPECT_EQ(plain.button, TLayoutRect{});

    const TPropertyPanelLayout chooser = propertyPanelLayout({295, 30}, {40, 14}, {80, 21}, true);
    EXPECT_EQ(chooser.control, (TLayoutRect{135, 5, 120, 21}));
    EXPECT_EQ(chooser.button, (TLayoutRect{265, 5, 20, 20}));

    // A wider panel moves both along.
    const TPropertyPanelLayout wide = propertyPanelLayout({395, 30}, {40, 14}, {80, 21}, true);
    EXPECT_EQ(wide.control.left, 235);
    EXPECT_EQ(wide.button.left, 365);
}

// The panels of one form share one caption column and one value column: every control starts
// at one x whatever it asks for and whether a choose button stands beside it, and every row is
// as high as the tallest control needs.
TEST(PropertyPanelLayout, PanelsOfAFormLineTheirControlsUpInOneColumn) {
    struct Row {
        int caption, control, height;
        bool button;
    };
    const Row rows[] = {{90, 150, 27, false},
                        {60, 205, 34, false},
                        {130, 120, 27, true},
                        {40, 346, 34, false},
                        {75, 150, 34, true}};
    int column = 0;
    int caption = 0;
    int tallest = 0;
    for (const Row& r : rows) {
        column = std::max(column, propertyValueColumn(r.control, r.button));
        caption = std::max(caption, r.caption);
        tallest = std::max(tallest, r.height);
    }
    const int width = propertyPanelWidthFor(caption, column);
    const int height = propertyRowHeight(tallest);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(propertyRowHeight(21), 30) << "the standard row holds a small control";
    int left = -1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        const TPropertyPanelLayout layout = propertyPanelLayout(
            {width, height}, {r.caption, 14}, {r.control, r.height}, r.button, 26, column);
        if (left < 0)
            left = layout.control.left;
        EXPECT_EQ(layout.control.left, left);
        EXPECT_GE(layout.control.width, r.control);
        EXPECT_GE(layout.control.left, layout.caption.right() + 10);
        EXPECT_GE(layout.control.top, 0);
        EXPECT_LE(layout.control.top + layout.control.height, height);
        if (r.button) {
            EXPECT_LE(layout.control.right(), layout.button.left);
        }
        EXPECT_EQ((r.button ? layout.button : layout.control).right(), width - 10);
    }
}

// A control or button that asks for more than the standard room gets it, and the panel that
// holds it is as wide as its caption and control need.
TEST(PropertyPanelLayout, GivesAControlTheWidthItAsksAndThePanelRoomForIt) {
    const TPropertyPanelLayout list = propertyPanelLayout({420, 30}, {130, 14}, {250, 34}, false);
    // Taller than 5 from the top leaves room for: centred, as far as the row allows.
    EXPECT_EQ(list.control, (TLayoutRect{160, 0, 250, 34}));
    const TPropertyPanelLayout chooser =
        propertyPanelLayout({420, 30}, {130, 14}, {200, 27}, true, 26);
    EXPECT_EQ(chooser.control, (TLayoutRect{180, 1, 200, 27}));
    EXPECT_EQ(chooser.button, (TLayoutRect{390, 2, 20, 26}));

    struct Case {
        int caption, control;
        bool button;
        int width;
    };
    const Case cases[] = {
        {40, 80, false, 295},   // short words: the standard width
        {130, 150, false, 310}, // a long caption beside a standard control
        {130, 354, false, 514}, // a list as wide as its longest entry
        {130, 200, true, 390},  // the button's room on top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption * 1000 + c.control);
        EXPECT_EQ(propertyPanelWidth(c.caption, c.control, c.button), c.width);
        // The panel of that width shows both whole, the caption left of the control.
        const TPropertyPanelLayout layout =
            propertyPanelLayout({c.width, 30}, {c.caption, 14}, {c.control, 21}, c.button);
        EXPECT_GE(layout.control.width, c.control);
        EXPECT_GE(layout.control.left, layout.caption.right() + 10);
    }
}

// What one panel holds.
struct Field : IPropertyField {
    TPropertyPanelKind fieldKind = TPropertyPanelKind::String;
    bool on = true;
    std::string shown;
    TASNumberRestrictions restrictions;
    std::vector<std::string> entries;
    int selected = -1;
    TDateTime when;
    std::string typed;

    TPropertyPanelKind kind() const override { return fieldKind; }
    bool enabled() const override { return on; }
    std::string text() const override { return shown; }
    const TASNumberRestrictions& numberRestrictions() const override { return restrictions; }
    int itemIndex() const override { return selected; }
    std::string entry(int index) const override { return entries.at(index); }
    TDateTime dateTime() const override { return when; }
    std::string typedDate() const override { return typed; }
};

class PropertyPass : public ::testing::Test {
protected:
    std::string pass() { return refusal().message; }
    TPropertyRefusal refusal() {
        return collectPropertyValues(units.Units(), [this](int i) -> const IPropertyField* {
            const auto found = fields.find(i);
            return found == fields.end() ? nullptr : &found->second;
        });
    }
    Field& field(int index, TPropertyPanelKind kind) {
        Field& f = fields[index];
        f.fieldKind = kind;
        return f;
    }

    UnitOwner units;
    std::map<int, Field> fields;
};

TEST_F(PropertyPass, TakesEveryKindOfField) {
    units.add("Nazwa", ftString);
    units.add("Ilosc", ftInteger);
    units.add("Kat", ftString).setList(true);
    units.add("Data", ftDate);
    units.add("Godz", ftTime);
    field(0, TPropertyPanelKind::String).shown = "Szafa";
    field(1, TPropertyPanelKind::Number).shown = "1\xC2\xA0"
                                                 "234,5";
    Field& list = field(2, TPropertyPanelKind::List);
    list.entries = {"A", "B"};
    list.selected = 1;
    field(3, TPropertyPanelKind::Date).when = TDateTime::fromDate(2024, 2, 29);
    field(4, TPropertyPanelKind::Time).when = TDateTime::fromTime(8, 30, 0);

    EXPECT_EQ(pass(), "");
    EXPECT_EQ(units.Units().Items(0)->Val().asString(), "Szafa");
    EXPECT_DOUBLE_EQ(units.Units().Items(1)->Val().asFloat(), 1234.5);
    EXPECT_EQ(units.Units().Items(2)->Val().asString(), "B");
    EXPECT_EQ(units.Units().Items(3)->Val().asDateTime(), TDateTime::fromDate(2024, 2, 29));
    EXPECT_FALSE(units.Units().Items(3)->Val().isTime());
    EXPECT_TRUE(units.Units().Items(4)->Val().isTime());
}

TEST_F(PropertyPass, StopsAtTheFirstRequiredEnabledFieldLeftEmpty) {
    struct Case {
        TPropertyPanelKind kind;
        TFieldType type;
    };
    for (const Case& c :
         {Case{TPropertyPanelKind::String, ftString}, Case{TPropertyPanelKind::Number, ftFloat},
          Case{TPropertyPanelKind::List, ftString}}) {
        UnitOwner fresh;
        std::map<int, Field> some;
        fresh.add("Przed", ftString);
        fresh.add("Pole", c.type, true);
        fresh.add("Po", ftString);
        some[0].shown = "wpisane";
        some[1].fieldKind = c.kind;
        some[2].shown = "nie dotarło";
        const TPropertyRefusal refusal = collectPropertyValues(
            fresh.Units(), [&](int i) -> const IPropertyField* { return &some[i]; });
        EXPECT_EQ(refusal.message, "Musisz wypełnić pole Pole");
        // The form goes back to the field named.
        EXPECT_EQ(refusal.unit, "Pole");
        // Units before the stop keep what the pass wrote; those after it are untouched.
        EXPECT_EQ(fresh.Units().Items(0)->Val().asString(), "wpisane");
        EXPECT_FALSE(fresh.Units().Items(2)->Val().isSet());

        // Disabled, the same field passes.
        some[1].on = false;
        EXPECT_FALSE(collectPropertyValues(fresh.Units(), [&](int i) -> const IPropertyField* {
                         return &some[i];
                     }).refused());
    }
}

TEST_F(PropertyPass, AnEmptyNumberLeavesTheValueUnset) {
    units.add("Kwota", ftCurrency).Val().setFloat(5);
    field(0, TPropertyPanelKind::Number).shown = "";
    EXPECT_EQ(pass(), "");
    EXPECT_FALSE(units.Units().Items(0)->Val().isSet());
}

// A refused number is reported with its reason and its field, never thrown and never put in
// the unit; the units after it are not reached.
TEST_F(PropertyPass, ANumberBreakingItsRestrictionsIsRefusedWithTheReason) {
    units.add("Kwota", ftCurrency).Val().setFloat(5);
    units.add("Po", ftString);
    const std::pair<const char*, const char*> cases[] = {
        {"10000", "Wartość w polu „Kwota” nie może być większa niż 9\xC2\xA0"
                  "999,00."},
        {"-1", "Wartość w polu „Kwota” nie może być ujemna."},
        {"-10", "Wartość w polu „Kwota” nie może być ujemna."},
        {"1,", "Wartość w polu „Kwota” nie jest liczbą."},
        {"1,234", "Wartość w polu „Kwota” może mieć najwyżej 2 miejsca po przecinku."},
    };
    for (const auto& [bad, message] : cases) {
        field(0, TPropertyPanelKind::Number).shown = bad;
        field(1, TPropertyPanelKind::String).shown = "dalej";
        TPropertyRefusal refused;
        EXPECT_NO_THROW(refused = refusal()) << bad;
        EXPECT_EQ(refused.message, message) << bad;
        EXPECT_EQ(refused.unit, "Kwota") << bad;
        EXPECT_DOUBLE_EQ(units.Units().Items(0)->Val().asFloat(), 5) << bad;
        EXPECT_FALSE(units.Units().Items(1)->Val().isSet()) << bad;
    }
}

// A date typed that does not exist is refused with the reason, never replaced by the
// calendar's date; one that exists is taken.
TEST_F(PropertyPass, ADateThatDoesNotExistIsRefusedWithTheReason) {
    units.add("Data Nabycia", ftDate).Val().setDate(TDateTime::fromDate(2026, 1, 5));
    const std::pair<const char*, const char*> cases[] = {
        {"31.02.2026",
         "Data „31.02.2026” w polu „Data Nabycia” nie istnieje: luty 2026 ma 28 dni."},
        {"29.02.2025",
         "Data „29.02.2025” w polu „Data Nabycia” nie istnieje: luty 2025 ma 28 dni."},
        {"31.04.2026",
         "Data „31.04.2026” w polu „Data Nabycia” nie istnieje: kwiecień 2026 ma 30 dni."},
        {"15.13.2026", "Data „15.13.2026” w polu „Data Nabycia” nie istnieje: rok ma 12 miesięcy."},
        {"00.01.2026",
         "Data „00.01.2026” w polu „Data Nabycia” nie jest zapisana w postaci dd.mm.rrrr."},
        {"1.2.26", "Data „1.2.26” w polu „Data Nabycia” nie jest zapisana w postaci dd.mm.rrrr."},
    };
    for (const auto& [typed, message] : cases) {
        Field& date = field(0, TPropertyPanelKind::Date);
        date.typed = typed;
        date.when = TDateTime::fromDate(2026, 12, 17);
        const TPropertyRefusal refused = refusal();
        EXPECT_EQ(refused.message, message) << typed;
        EXPECT_EQ(refused.unit, "Data Nabycia") << typed;
        EXPECT_EQ(units.Units().Items(0)->Val().asDateTime(), TDateTime::fromDate(2026, 1, 5))
            << typed;
    }
}

TEST_F(PropertyPass, AUnitWithoutAPanelKeepsItsValue) {
    units.add("Opis", ftMemo).Val().setString("długi opis");
    units.add("Nazwa", ftString);
    field(1, TPropertyPanelKind::String).shown = "Szafa";
    EXPECT_EQ(pass(), "");
    EXPECT_EQ(units.Units().Items(0)->Val().asString(), "długi opis");
    EXPECT_EQ(units.Units().Items(1)->Val().asString(), "Szafa");
}

TEST_F(PropertyPass, AnEmptyListSelectionIsAnEmptyText) {
    units.add("Kat", ftString).setList(true);
    field(0, TPropertyPanelKind::List).entries = {"A"};
    EXPECT_EQ(pass(), "");
    EXPECT_TRUE(units.Units().Items(0)->Val().isSet());
    EXPECT_EQ(units.Units().Items(0)->Val().asString(), "");
}

// A text the list does not hold is refused naming the field and its dictionary, never taken
// as an empty value; the value the field opened with stays as the row holds it.
TEST_F(PropertyPass, AListFieldNeverTakesATypedTextItsListLacksAsEmpty) {
    struct Case {
        const char* what;
        const char* opened; // nullptr: the unit starts unset
        bool offersNewValue;
        bool enabled;
        const char* refusal;
        const char* stored;
    };
    const Case cases[] = {
        {"typed, a dictionary edited in the settings", nullptr, false, true,
         "„Piwnica” nie ma na liście pola „Budynek”: wybierz wartość z listy lub dopisz ją do "
         "słownika „Budynki” (Ustawienia, „Edycja tabel pomocniczych”).",
         nullptr},
        {"typed, the list offers a new value", "Biurowiec", true, true,
         "„Piwnica” nie ma na liście pola „Budynek”: wybierz wartość z listy lub dopisz ją do "
         "słownika „Budynki” (na końcu listy „<nowa wartość>”).",
         nullptr},
        {"the value the row holds", "Piwnica", false, true, "", "Piwnica"},
        {"the row's value in a disabled field", "Piwnica", false, false, "", "Piwnica"},
    };
    struct NewValue {
        void added(std::string) {}
    } listener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitOwner owner;
        IPropertiesDialogUnit& unit = owner.add("Budynek", ftString);
        unit.setList(true);
        unit.ListSource = "Budynki";
        if (c.offersNewValue)
            unit.newValueClicked.connect(&listener, &NewValue::added);
        if (c.opened)
            unit.Val().setString(c.opened);
        Field field;
        field.fieldKind = TPropertyPanelKind::List;
        field.entries = {"Biurowiec", "Magazyn centralny"};
        field.shown = "Piwnica";
        field.on = c.enabled;
        const TPropertyRefusal refusal =
            collectPropertyValues(owner.Units(), [&](int) { return &field; });
        EXPECT_EQ(refusal.message, c.refusal);
        if (c.stored) {
            EXPECT_EQ(unit.Val().asString(), c.stored);
        } else {
            EXPECT_EQ(refusal.unit, "Budynek");
            // Nothing taken: the unit keeps what it opened with.
            EXPECT_EQ(unit.Val().asString(), c.opened ? c.opened : "");
        }
    }
}

// A string that reaches the pass with a tab or a line break is taken as one line.
TEST_F(PropertyPass, AStringFieldIsTakenAsOneLine) {
    units.add("Nazwa", ftString);
    field(0, TPropertyPanelKind::String).shown = "Biurko\tdębowe\r\nnowe\x07";
    EXPECT_EQ(pass(), "");
    EXPECT_EQ(units.Units().Items(0)->Val().asString(), "Biurko dębowe nowe");
}

} // namespace
