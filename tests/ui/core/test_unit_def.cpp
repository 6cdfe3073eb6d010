/*
 * Checks the descriptions of columns and fields: names, type, limits on numbers and strings, and
 * the search for an item by alias or display name. A UnitDef holds its restriction objects by
 * value, so much of the work is to change one object after a copy, an assignment or a setter call
 * and see that the other stays as it was. The helpers configured, expectConfigured and
 * changeEverything serve those checks together and have to be kept in step. The search tests then
 * use plain units and a derived class that overrides the display name.
 */
#include "ui/core/collection_item.h"
#include "ui/core/unit_def.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelon::ui;

namespace {

TEST(CollectionItem, HoldsTwoNames) {
    CollectionItem empty;
    EXPECT_EQ(empty.displayName(), "");
    EXPECT_EQ(empty.alias(), "");

    CollectionItem item(wxString::FromUTF8("Wartość"), "value");
    // The copy is changed and the source checked afterwards, so names shared between the two would
    // show.
    CollectionItem copy(item);
    copy.setDisplayName("Other");
    copy.setAlias("other");
    EXPECT_EQ(item.displayName(), wxString::FromUTF8("Wartość"));
    EXPECT_EQ(item.alias(), "value");
    EXPECT_EQ(copy.displayName(), "Other");
    EXPECT_EQ(copy.alias(), "other");
}

TEST(NumberRestrictions, DefaultsAndArgumentsAreKeptAsGiven) {
    NumberRestrictions defaults;
    EXPECT_FLOAT_EQ(defaults.min(), 0.0f);
    EXPECT_FLOAT_EQ(defaults.max(), 9999.0f);
    EXPECT_EQ(defaults.precision(), 2);

    // The constructor stores what it gets, so code that needs an ordered range has to check it
    // itself.
    NumberRestrictions reversed(10.5f, -3.25f, 4); // no check that min is below max
    EXPECT_FLOAT_EQ(reversed.min(), 10.5f);
    EXPECT_FLOAT_EQ(reversed.max(), -3.25f);
    EXPECT_EQ(reversed.precision(), 4);

    NumberRestrictions copy(reversed);
    copy.setMin(1);
    copy.setMax(2);
    copy.setPrecision(0);
    EXPECT_FLOAT_EQ(reversed.min(), 10.5f);
    EXPECT_FLOAT_EQ(reversed.max(), -3.25f);
    EXPECT_EQ(reversed.precision(), 4);

    // The target still holds its defaults, 0, 9999 and 2, and all three must be replaced.
    defaults = copy;
    EXPECT_FLOAT_EQ(defaults.min(), 1.0f);
    EXPECT_FLOAT_EQ(defaults.max(), 2.0f);
    EXPECT_EQ(defaults.precision(), 0);
}

TEST(StringRestrictions, DefaultIsUnlimited) {
    StringRestrictions r;
    // -1 stands for no limit, which keeps 0 free as a real length.
    EXPECT_EQ(r.minLength(), -1);
    EXPECT_EQ(r.maxLength(), -1);
    EXPECT_EQ(r.charRestrictions(), crNone);
    r.setMinLength(2);
    r.setMaxLength(40);
    r.setCharRestrictions(crLettersAndDigits);
    EXPECT_EQ(r.minLength(), 2);
    EXPECT_EQ(r.maxLength(), 40);
    // Compares with the plain number to pin the enumerator's value; renumbering the enumeration
    // fails here.
    EXPECT_EQ(r.charRestrictions(), 3);
}

// One row for a field type, with what the constructor is expected to derive from it.
struct TypeCase {
    FieldType type;
    bool number;
    int precision; // as the constructor leaves it
};

// Whole-number types start with precision 0, except ftAutoInc, which counts as a number but keeps
// 2. Types that are no numbers also keep the default 2.
TEST(UnitDef, TypeDecidesNumberAndStartingPrecision) {
    const std::vector<TypeCase> cases = {
        {ftNone, false, 2},   {ftString, false, 2}, {ftFileName, false, 2}, {ftShort, true, 0},
        {ftInteger, true, 0}, {ftFloat, true, 2},   {ftCurrency, true, 2},  {ftDate, false, 2},
        {ftTime, false, 2},   {ftAutoInc, true, 2}, {ftText, false, 2},     {ftBlob, false, 2},
    };
    ASSERT_EQ(cases.size(), 12u);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The rows stand in the order of the enumeration, so a row's index must equal its type's
        // value. The loop has to bind by reference: with a copy, the distance from the start of
        // the vector would mean nothing.
        EXPECT_EQ(static_cast<int>(c.type), &c - cases.data()) << "the numbers 0 to 11";
        UnitDef unit("Kolumna", c.type);
        EXPECT_EQ(unit.type(), c.type);
        EXPECT_EQ(unit.number(), c.number);
        EXPECT_EQ(unit.numberRestrictions().precision(), c.precision);
        EXPECT_FLOAT_EQ(unit.numberRestrictions().min(), 0.0f);
        EXPECT_FLOAT_EQ(unit.numberRestrictions().max(), 9999.0f);
        EXPECT_EQ(unit.stringRestrictions().minLength(), -1);
        EXPECT_EQ(unit.stringRestrictions().maxLength(), -1);
        EXPECT_EQ(unit.stringRestrictions().charRestrictions(), crNone);
        EXPECT_FALSE(unit.required());
        EXPECT_EQ(unit.displayName(), "Kolumna");
        EXPECT_EQ(unit.alias(), "");
    }
}

TEST(UnitDef, DefaultConstructedIsAnUnnamedNone) {
    UnitDef unit;
    EXPECT_EQ(unit.type(), ftNone);
    EXPECT_FALSE(unit.number());
    EXPECT_EQ(unit.displayName(), "");
    EXPECT_EQ(unit.numberRestrictions().precision(), 2);
}

// The starting precision is chosen in the constructor alone. A unit built as ftShort has 0 and
// keeps it as ftFloat, although one built as ftFloat starts with 2.
TEST(UnitDef, SetTypeKeepsThePrecision) {
    UnitDef unit("Ilość", ftShort);
    unit.setType(ftFloat);
    EXPECT_EQ(unit.type(), ftFloat);
    EXPECT_EQ(unit.numberRestrictions().precision(), 0);
    EXPECT_TRUE(unit.number());
}

// Each value differs from its default, so a copy that forgets a member is noticed. Precision 3,
// for example, is neither the 2 a currency starts with nor the 0 of an integer.
UnitDef configured() {
    UnitDef unit(wxString::FromUTF8("Cena zakupu"), ftCurrency);
    unit.setAlias("price");
    unit.setRequired(true);
    unit.setNumberRestrictions(NumberRestrictions(0.01f, 100000.0f, 3));
    StringRestrictions text;
    text.setMinLength(1);
    text.setMaxLength(12);
    text.setCharRestrictions(crDigits);
    unit.setStringRestrictions(text);
    return unit;
}

// Repeats the values set in configured; a change there has to be made here too.
void expectConfigured(const UnitDef& unit) {
    EXPECT_EQ(unit.displayName(), wxString::FromUTF8("Cena zakupu"));
    EXPECT_EQ(unit.alias(), "price");
    EXPECT_EQ(unit.type(), ftCurrency);
    EXPECT_TRUE(unit.required());
    EXPECT_FLOAT_EQ(unit.numberRestrictions().min(), 0.01f);
    EXPECT_FLOAT_EQ(unit.numberRestrictions().max(), 100000.0f);
    EXPECT_EQ(unit.numberRestrictions().precision(), 3);
    EXPECT_EQ(unit.stringRestrictions().minLength(), 1);
    EXPECT_EQ(unit.stringRestrictions().maxLength(), 12);
    EXPECT_EQ(unit.stringRestrictions().charRestrictions(), crDigits);
}

// Gives each property a value other than the one from configured. The restrictions are changed in
// place through their getters, not replaced, because only that would reveal an object shared by
// two units.
void changeEverything(UnitDef& unit) {
    unit.setDisplayName("x");
    unit.setAlias("y");
    unit.setType(ftText);
    unit.setRequired(false);
    unit.numberRestrictions().setMin(-5);
    unit.numberRestrictions().setMax(5);
    unit.numberRestrictions().setPrecision(1);
    unit.stringRestrictions().setMinLength(0);
    unit.stringRestrictions().setMaxLength(3);
    unit.stringRestrictions().setCharRestrictions(crLetters);
}

TEST(UnitDef, CopyOwnsItsRestrictions) {
    const UnitDef original = configured();
    UnitDef copy(original);
    expectConfigured(copy);
    changeEverything(copy);
    expectConfigured(original);
    // Shows that the changes reached the copy; otherwise an unchanged original would prove
    // nothing.
    EXPECT_FLOAT_EQ(copy.numberRestrictions().min(), -5.0f);
    EXPECT_EQ(copy.stringRestrictions().charRestrictions(), crLetters);
}

// Works the other way round from the copy test: here the source is changed and the target must
// keep its values. The target starts with another name and type, so the assignment has something
// to overwrite.
TEST(UnitDef, AssignmentCopiesEveryMemberAndSharesNothing) {
    UnitDef source = configured();
    UnitDef target("Inna", ftDate);
    target = source;
    expectConfigured(target);
    changeEverything(source);
    expectConfigured(target);
}

TEST(UnitDef, RestrictionSettersCopyTheArgument) {
    UnitDef unit("n", ftFloat);
    NumberRestrictions numbers(1, 2, 5);
    unit.setNumberRestrictions(numbers);
    // Changing the argument after the call must not reach the unit, which still answers 5.
    numbers.setPrecision(9);
    EXPECT_EQ(unit.numberRestrictions().precision(), 5);

    StringRestrictions text;
    text.setMaxLength(8);
    unit.setStringRestrictions(text);
    text.setMaxLength(99);
    EXPECT_EQ(unit.stringRestrictions().maxLength(), 8);

    // The getters give the held objects themselves.
    unit.numberRestrictions().setMax(7);
    // The value is read through a second getter call, so it would still be the old 2 if the getter
    // returned a copy.
    EXPECT_FLOAT_EQ(unit.numberRestrictions().max(), 7.0f);
}

// A unit class with its own display name, as the library's column classes may have.
class RenamedUnit : public UnitDef {
public:
    // The name goes to the base class while the shown text is kept apart, so the two can differ
    // and a test can tell which one was used.
    RenamedUnit(const wxString& name, const wxString& alias, const wxString& shown)
        : UnitDef(name, ftString)
        , shown_(shown) {
        setAlias(alias);
    }
    // Hides the stored name: setDisplayName still changes the base, but this answer stays the
    // same.
    wxString displayName() const override { return shown_; }

    int restrictionsSet = 0;
    // Counts the call and then passes it on, so the base still stores the restrictions.
    void setNumberRestrictions(const NumberRestrictions& r) override {
        ++restrictionsSet;
        UnitDef::setNumberRestrictions(r);
    }

private:
    wxString shown_;
};

TEST(UnitDef, SetNumberRestrictionsIsVirtual) {
    RenamedUnit unit("a", "b", "c");
    // Calling through a base reference reaches the counter only if the method is virtual. The
    // maximum is checked as well, to see that the value was stored.
    UnitDef& base = unit;
    base.setNumberRestrictions(NumberRestrictions(1, 2, 0));
    EXPECT_EQ(unit.restrictionsSet, 1);
    EXPECT_FLOAT_EQ(unit.numberRestrictions().max(), 2.0f);
}

// Takes the display name first and the alias second, the reverse of the order in which the search
// tries them.
UnitDef named(const char* displayName, const char* alias) {
    UnitDef unit(wxString::FromUTF8(displayName), ftString);
    unit.setAlias(wxString::FromUTF8(alias));
    return unit;
}

struct FindCase {
    const char* text;
    int expected; // index into the items, -1 for none
};

TEST(FindByAlias, AliasFirstThenDisplayNameExactly) {
    std::vector<UnitDef> items = {
        named("Y", "X"),                // 0: A
        named("X", "Y"),                // 1: B
        named("Wartość", ""),           // 2
        named("Nazwa", "nazwa"),        // 3
        named("Duplikat", "dup"),       // 4
        named("Duplikat", "dup"),       // 5
        named("Data Nabycia", "Datan"), // 6
    };
    // The alias of every item is tried before any display name. "Y" shows it: item 0 is named Y,
    // but item 1 has it as alias, so the answer is 1; a single pass testing both per item would
    // stop at 0. The empty text finds item 2, the one item without an alias.
    const std::vector<FindCase> cases = {
        {"X", 0},              // A by alias, although B is named X
        {"Y", 1},              // B by alias, although A is named Y
        {"x", -1},             // case counts, for aliases and names
        {"Wartość", 2},        // by display name, Polish letters included
        {"WARTOŚĆ", -1},       //
        {"nazwa", 3},          // alias
        {"Nazwa", 3},          // display name
        {"dup", 4},            // the first of equal items
        {"Duplikat", 4},       //
        {"Data", -1},          // no prefix matching
        {"Data Nabycia ", -1}, // nor trailing blanks
        {"", 2},               // an empty alias is an alias like any other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The result is compared by address, which tells items 4 and 5 apart although their
        // contents are equal.
        const UnitDef* found = findByAlias(items, wxString::FromUTF8(c.text));
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, &items[c.expected]);
    }
}

TEST(FindByAlias, UsesTheItemClassesOwnDisplayNameAndPointsIntoTheVector) {
    std::vector<RenamedUnit> items = {RenamedUnit("stored", "a", "shown")};
    // The name stored in the base is not found, because the search asks the item's own
    // displayName.
    EXPECT_EQ(findByAlias(items, "stored"), nullptr);
    RenamedUnit* found = findByAlias(items, "shown");
    ASSERT_EQ(found, &items[0]);
    // Writing through the result changes the item in the vector. As with any pointer into a
    // vector, it is valid only until the items are moved or removed.
    found->setRequired(true);
    EXPECT_TRUE(items[0].required());

    // A const vector can be searched too, and the result again points at the element itself.
    const std::vector<RenamedUnit>& constant = items;
    EXPECT_EQ(findByAlias(constant, "a"), &constant[0]);

    std::vector<RenamedUnit> none;
    EXPECT_EQ(findByAlias(none, "a"), nullptr);
}

} // namespace
