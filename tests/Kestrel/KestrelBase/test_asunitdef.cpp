/*
 * These tests check lookup by alias, the defaults and assignment of unit definitions, who deletes
 * collection items, and how values turn into plain text and SQL. Lookups are judged by the pointer
 * they return and by the lines they add to the shared program log, so a test notes where the log
 * stands before the call and turns the detailed level on first. Items are made by their
 * collection's Add, and the tests hold plain pointers to them that are good only while the
 * collection keeps them.
 */
#include "Kestrel/KestrelBase/ASUnitDef.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "log_text.h"
#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::messageOf;
using tavelon::test::splitLines;

namespace {

using Lines = std::vector<std::string>;

// The start is a value of logSize taken before the call under test. It must not lie past the end
// of the log, because substr throws there; at exactly the end it gives an empty text.
Lines logSince(std::size_t start) {
    Lines out;
    for (const auto& line : splitLines(tavelon::test::readProgramLog().substr(start)))
        out.push_back(messageOf(line));
    return out;
}

std::size_t logSize() {
    return tavelon::test::readProgramLog().size();
}

// The collection keeps the new unit. The returned pointer is for comparing and for setting further
// fields, and deleting it takes the unit out of the collection.
TASUnitDef* addUnit(TtASCollection<TASUnitDef>& units, const std::string& name,
                    const std::string& alias) {
    TASUnitDef* unit = units.Add();
    unit->setDisplayName(name);
    unit->setAlias(alias);
    return unit;
}

TEST(FindByAlias, AliasFirstThenNameExactly) {
    TtASCollection<TASUnitDef> units(nullptr);
    // The first two units have crossed texts: "X" is the alias of a and the name of b, "Y" the
    // other way round. A lookup that tried names first would return the wrong unit for both.
    TASUnitDef* a = addUnit(units, "Y", "X");
    TASUnitDef* b = addUnit(units, "X", "Y");
    TASUnitDef* c = addUnit(units, "Nazwa", "");
    TASUnitDef* d = addUnit(units, "", "Inna");
    ASSERT_EQ(units.Count(), 4);
    // The lookups' lines are the detailed level's: none at the default one.
    {
        tavelon::test::LogMark quiet;
        EXPECT_EQ(findByAlias(units, "Inna"), d);
        EXPECT_TRUE(quiet.messages().empty()) << ::testing::PrintToString(quiet.messages());
    }
    // Made only after the quiet block, which needs the default level. The cases below expect log
    // lines and so depend on it.
    const tavelon::test::DetailedLog detailed;

    struct Case {
        std::string text;
        TASUnitDef* found;
        Lines log;
    };
    // The logs show the two passes. A hit among the aliases logs the item's name and stops; a miss
    // starts a second pass over the names. "Nazwa" is nobody's alias, so it logs both searches and
    // then "found.", while "nazwa" fails both passes because case counts.
    const Case cases[] = {
        {"X", a, {"searching for collection item X in aliases", "found. item name: Y"}},
        {"Y", b, {"searching for collection item Y in aliases", "found. item name: X"}},
        {"Nazwa",
         c,
         {"searching for collection item Nazwa in aliases", "searching for collection item Nazwa",
          "found."}},
        {"nazwa",
         nullptr,
         {"searching for collection item nazwa in aliases", "searching for collection item nazwa",
          "item not found"}},
        {"x",
         nullptr,
         {"searching for collection item x in aliases", "searching for collection item x",
          "item not found"}},
        // The empty text matches the first item without an alias.
        {"", c, {"searching for collection item  in aliases", "found. item name: Nazwa"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("'" + k.text + "'");
        // Taken anew for each case, so the lines of earlier lookups stay out of the comparison.
        const std::size_t start = logSize();
        EXPECT_EQ(findByAlias(units, k.text), k.found);
        EXPECT_EQ(logSince(start), k.log);
    }
    (void)d;
}

TEST(UnitDefinition, DefaultsNumberTypesAndAssignment) {
    TtASCollection<TASUnitDef> units(nullptr);
    TASUnitDef* unit = units.Add();
    EXPECT_EQ(unit->DisplayName(), "");
    EXPECT_EQ(unit->alias(), "");
    EXPECT_EQ(unit->type, ftUnknown);
    EXPECT_FALSE(unit->required);
    EXPECT_EQ(unit->numberRestrictions().Min, 0.0f);
    EXPECT_EQ(unit->numberRestrictions().Max, 9999.0f);
    EXPECT_EQ(unit->numberRestrictions().Precision, 2);
    EXPECT_EQ(unit->stringRestrictions().minLength(), -1);
    EXPECT_EQ(unit->stringRestrictions().maxLength(), -1);
    EXPECT_EQ(unit->stringRestrictions().charRestrictions(), crNone);

    // The field type values that count as numbers. The loop compares every value from 0 to 16 with
    // this list: 4 is in it, so number() must be true, and 5 is not, so it must be false.
    // Renumbering the enumeration would break this.
    const std::vector<int> numbers = {2, 3, 4, 6, 7, 14};
    for (int type = 0; type <= 16; ++type) {
        SCOPED_TRACE(type);
        unit->type = static_cast<TFieldType>(type);
        const bool expected = std::find(numbers.begin(), numbers.end(), type) != numbers.end();
        EXPECT_EQ(unit->number(), expected);
    }

    TASUnitDef* source = addUnit(units, "Wartosc Poczatkowa", "Wartość");
    // Every setting given to the source differs from its default, for example precision 4 against
    // 2, so a field that Assign left out would show in the copy.
    source->type = ftCurrency;
    source->required = true;
    TASNumberRestrictions limits;
    limits.Min = -1.5f;
    limits.Max = 1e9f;
    limits.Precision = 4;
    source->setNumberRestrictions(limits);
    source->stringRestrictions().setMinLength(2);
    source->stringRestrictions().setMaxLength(40);
    source->stringRestrictions().setCharRestrictions(crDigits);

    TASUnitDef* copy = units.Add();
    copy->Assign(*source);
    EXPECT_EQ(copy->DisplayName(), "Wartosc Poczatkowa");
    EXPECT_EQ(copy->alias(), "Wartość");
    EXPECT_EQ(copy->type, ftCurrency);
    EXPECT_TRUE(copy->required);
    EXPECT_EQ(copy->numberRestrictions().Min, -1.5f);
    EXPECT_EQ(copy->numberRestrictions().Max, 1e9f);
    EXPECT_EQ(copy->numberRestrictions().Precision, 4);
    EXPECT_EQ(copy->stringRestrictions().minLength(), 2);
    EXPECT_EQ(copy->stringRestrictions().maxLength(), 40);
    EXPECT_EQ(copy->stringRestrictions().charRestrictions(), crDigits);
    // The unit keeps restrictions of its own.
    EXPECT_NE(&copy->numberRestrictions(), &source->numberRestrictions());

    // From a plain named item only the names come.
    TtASCollection<TASCollectionItem> items(nullptr);
    TASCollectionItem* item = items.Add();
    item->setDisplayName("Tylko nazwa");
    item->setAlias("alias");
    // The copy still has its currency type from the first assignment. Taking over a plain item
    // must replace both names and leave that type alone.
    copy->Assign(*item);
    EXPECT_EQ(copy->DisplayName(), "Tylko nazwa");
    EXPECT_EQ(copy->alias(), "alias");
    EXPECT_EQ(copy->type, ftCurrency);

    TASValue value;
    // A try block is used because the message is checked too: it has to name both the source and
    // the target class.
    try {
        copy->Assign(value);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TASValue to a TASUnitDef");
    }
    EXPECT_THROW(limits.Assign(value), EConvertError);
}

TEST(UnitDefinition, CollectionsOwnTheirItems) {
    auto units = std::make_unique<TtASCollection<TASUnitDef>>(nullptr);
    TASUnitDef* first = addUnit(*units, "a", "");
    TASUnitDef* second = addUnit(*units, "b", "");
    EXPECT_EQ(second->Index(), 1);
    // Deleting an item directly also removes it from its collection, and the later ones move down:
    // the second goes from index 1 to 0.
    delete first;
    EXPECT_EQ(units->Count(), 1);
    EXPECT_EQ(units->Items(0), second);
    EXPECT_EQ(second->Index(), 0);
    units->Clear();
    EXPECT_EQ(units->Count(), 0);
    addUnit(*units, "c", "");
    units.reset(); // deletes "c" (seen by a leak checker, not here)
}

TEST(Values, TextAndSqlForms) {
    // The format is set outside any value, so it is fixed here before the date case is compared.
    setSqlDateFormat("");
    struct Case {
        const char* what;
        TASValue value;
        std::string sql;
        std::string text;
        bool set;
    };
    // The cases are filled by index, so a new one needs a larger count here. A text that is not
    // set stays empty, which is what the unset, null, invalid date and empty text cases expect.
    std::vector<Case> cases(12);
    cases[0].what = "unset";
    cases[0].sql = "null";
    cases[1].what = "integer 5";
    cases[1].value.setInteger(5);
    // Integers are written to SQL in quotes, floats without them. Floats take a point in SQL and a
    // comma in the plain text: 1234.5 against 1234,5.
    cases[1].sql = "'5'";
    cases[1].text = "5";
    cases[2].what = "float 1234.5";
    cases[2].value.setFloat(1234.5);
    cases[2].sql = "1234.5";
    cases[2].text = "1234,5";
    cases[3].what = "float 1234567.891";
    cases[3].value.setFloat(1234567.891);
    cases[3].sql = "1234567.891";
    cases[3].text = "1234567,891";
    cases[4].what = "currency 1234.5";
    cases[4].value.setVariant(Variant::Currency(1234.5));
    // The currency amount gets two decimals in SQL, while its plain text drops the trailing zero.
    cases[4].sql = "1234.50";
    cases[4].text = "1234,5";
    cases[5].what = "text with a quote";
    cases[5].value.setString("O'Brien");
    // The quote is doubled, since a single one would end the SQL literal after the O.
    cases[5].sql = "'O''Brien'";
    cases[5].text = "O'Brien";
    cases[6].what = "date";
    cases[6].value.setDate(TDateTime::fromDate(2024, 3, 5));
    cases[6].sql = "'20240305'";
    cases[6].text = "2024-03-05";
    cases[7].what = "time";
    cases[7].value.setTime(TDateTime::fromTime(9, 4, 3));
    cases[7].sql = "'09:04:03'";
    cases[7].text = "09:04:03";
    cases[8].what = "date that is not valid";
    // A default date is not valid and acts like no value: null in SQL and not set. An empty text,
    // in contrast, is a real value.
    cases[8].value.setDate(TDateTime());
    cases[8].sql = "null";
    cases[9].what = "null";
    cases[9].value.setVariant(Variant::Null());
    cases[9].sql = "null";
    cases[10].what = "empty text";
    cases[10].value.setString("");
    cases[10].sql = "''";
    cases[11].what = "integer -12";
    cases[11].value.setVariant(Variant(-12));
    cases[11].sql = "'-12'";
    cases[11].text = "-12";
    // A value is expected to be set exactly when its SQL form is not the bare word null, so the
    // empty text with its two quotes counts as set.
    for (auto& c : cases)
        c.set = c.sql != "null";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.asSqlString(), c.sql);
        EXPECT_EQ(c.value.asString(), c.text);
        EXPECT_EQ(c.value.isSet(), c.set);
    }
}

// No connection is made in this program, so no server is known that reads 'NaN': a value that
// is not a finite number is refused, never written as a bare word that SQL reads as a name.
TEST(Values, NumbersThatAreNotFiniteHaveNoSqlTextWithoutAServerThatReadsThem) {
    for (double number : {NAN, INFINITY, -INFINITY}) {
        TASValue floating;
        floating.setFloat(number);
        // Storing such a number is accepted; the refusal comes when the SQL text is asked for, for
        // floats and currency alike.
        EXPECT_THROW(floating.asSqlString(), tavelon::platform::NumberNotWritable) << number;
        TASValue amount;
        amount.setVariant(Variant::Currency(number));
        EXPECT_THROW(amount.asSqlString(), tavelon::platform::NumberNotWritable) << number;
    }
    TASValue largest;
    // The largest finite double must still be written, with the 17 digits needed to read the same
    // number back.
    largest.setFloat(1.7976931348623157e308);
    EXPECT_EQ(largest.asSqlString(), "1.7976931348623157e+308");
}

TEST(Values, TimeFlagConversionsAndAssignment) {
    TASValue value;
    EXPECT_FALSE(value.isTime());
    value.setTime(TDateTime::fromTime(12, 0, 0));
    EXPECT_TRUE(value.isTime());
    // The time flag outlives the value: neither a new variant nor clear resets it, but setDate
    // does.
    value.setVariant(Variant("tekst"));
    EXPECT_TRUE(value.isTime());
    value.clear();
    EXPECT_TRUE(value.isTime());
    EXPECT_FALSE(value.isSet());
    value.setDate(TDateTime::fromDate(2024, 1, 2));
    EXPECT_FALSE(value.isTime());
    EXPECT_EQ(value.asDateTime(), TDateTime::fromDate(2024, 1, 2));
    EXPECT_EQ(value.asFloat(), TDateTime::fromDate(2024, 1, 2).serial());

    value.setString("12,5");
    EXPECT_EQ(value.asFloat(), 12.5);
    value.setString("abc");
    EXPECT_THROW(value.asFloat(), EVariantError);
    value.setString("2024-02-29");
    EXPECT_EQ(value.asDateTime(), TDateTime::fromDate(2024, 2, 29));
    // Null and unset differ here: a null value throws when read as a number, a cleared one gives
    // 0.
    value.setVariant(Variant::Null());
    EXPECT_THROW(value.asFloat(), EVariantError);
    value.clear();
    EXPECT_EQ(value.asFloat(), 0.0);

    TASValue source;
    source.setTime(TDateTime::fromTime(8, 30, 0));
    TASValue copy;
    // The time flag has to travel with the value, or the copy would not be known as a time.
    copy.Assign(source);
    EXPECT_TRUE(copy.isTime());
    EXPECT_EQ(copy.asSqlString(), "'08:30:00'");
    EXPECT_EQ(copy.asVariant(), source.asVariant());
    TASNumberRestrictions other;
    EXPECT_THROW(copy.Assign(other), EConvertError);
}

// The collections searched most, columns and dialog fields: an alias match wins over an
// earlier name match, exact and case-sensitive.
template <class T>
class FindByAliasTyped : public ::testing::Test {};
using Items = ::testing::Types<TASTableColumnDef, IPropertiesDialogUnit>;
// Runs the test below once for each of the two item classes.
TYPED_TEST_SUITE(FindByAliasTyped, Items);

TYPED_TEST(FindByAliasTyped, AliasFirstThenNameThenNone) {
    TtASCollection<TypeParam> items(nullptr);
    // This item comes first and has "Opis" as its name; the second has it as its alias. One pass
    // testing both texts per item would stop here, so the expected result proves that all aliases
    // are tried before any name.
    TypeParam* byName = items.Add();
    byName->setDisplayName("Opis");
    TypeParam* byAlias = items.Add();
    byAlias->setDisplayName("Nazwa");
    byAlias->setAlias("Opis");

    const tavelon::test::DetailedLog detailed;
    tavelon::test::LogMark log;
    EXPECT_EQ(findByAlias(items, "Opis"), byAlias);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"searching for collection item Opis in aliases",
                                        "found. item name: Nazwa"}));
    // Drops the lines of the first lookup, so the next list holds only the three of the second.
    log.reset();
    EXPECT_EQ(findByAlias(items, "Nazwa"), byAlias);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"searching for collection item Nazwa in aliases",
                                        "searching for collection item Nazwa", "found."}));
    EXPECT_EQ(findByAlias(items, "opis"), nullptr);
}

} // namespace
