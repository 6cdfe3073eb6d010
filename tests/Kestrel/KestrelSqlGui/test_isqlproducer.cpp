// The SQL producer without a server: its units from a table definition, copies, single units,
// and its statement in the dialect taken when no connection is open (MS SQL Server).

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "units.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using tavelon::test::LogMark;

namespace {

using Lines = std::vector<std::string>;

// Keeps the collection's order, so comparing the result checks the order of the units as well as
// their names.
Lines names(const TtASCollection<TSqlUnitDef>& units) {
    Lines out;
    for (int i = 0; i < units.Count(); ++i)
        out.push_back(units.Items(i)->DisplayName());
    return out;
}

Lines expressions(const TtASCollection<TSqlUnitDef>& units) {
    Lines out;
    for (int i = 0; i < units.Count(); ++i)
        out.push_back(units.Items(i)->Sql);
    return out;
}

// Signals are given the counter's address, so it has to stay alive while the signal can still be
// emitted.
struct SignalCounter {
    int count = 0;
    void fired() { ++count; }
};

// Turns the process-wide setting back off however a test ends.
struct CaseSensitiveFilters {
    explicit CaseSensitiveFilters(bool on) { ISqlProducer::setCaseSensitiveFilters(on); }
    // Sets the value to false instead of restoring the one found, so an inner scope would also end
    // the effect of an outer one.
    ~CaseSensitiveFilters() { ISqlProducer::setCaseSensitiveFilters(false); }
};

// GoogleTest makes a new fixture object for each test, so a test may add columns to the definition
// or destroy it without affecting the next.
class SqlProducerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. With a connection open, the
        // expected statements could come out in another dialect.
        ASSERT_EQ(IDatabase::global(), nullptr) << "these tests run without a connection";
        // Without a connection the description stays empty; the columns are made here.
        definition_ = makeDefinition("Tavelon");
        // The columns differ on purpose: one has an alias unlike its name, one is hidden and must
        // get no unit, and one has a lookup table that must reach its unit.
        column(*definition_, "ID Przedmiotu", "ID", ftInteger);
        column(*definition_, "Nazwa", "", ftString, 60);
        column(*definition_, "Nazwa Spisu", "", ftString, 40).setHiddenForUser(true);
        column(*definition_, "Kategoria", "", ftString, 50).LookupTable = "Kategorie";
    }

    static std::unique_ptr<ITableDefinition> makeDefinition(const std::string& table) {
        auto definition = std::make_unique<ITableDefinition>(nullptr);
        definition->setTableName(table);
        return definition;
    }

    // Returns the column held by the definition, so a caller can set further properties in the
    // same statement. The reference is good only while the definition keeps that column.
    static TASTableColumnDef& column(ITableDefinition& definition, const std::string& name,
                                     const std::string& alias, TFieldType type,
                                     int maxLength = -1) {
        TASTableColumnDef& c = *definition.columns().Add();
        c.setDisplayName(name);
        c.setAlias(alias);
        c.type = type;
        c.stringRestrictions().setMaxLength(maxLength);
        return c;
    }

    // Held by pointer so that a test can destroy it before the producer. Otherwise the producer, a
    // local of the test body, goes first.
    std::unique_ptr<ITableDefinition> definition_;
};

TEST_F(SqlProducerTest, StartsEmptyWithBothColumnFunctions) {
    ISqlProducer producer;
    EXPECT_EQ(producer.TableDef(), nullptr);
    EXPECT_EQ(producer.Units().Count(), 0);
    EXPECT_EQ(producer.ProducerFuncs, pfAdding | pfDeleting);
    EXPECT_EQ(producer.AdditionalFilter, "");
    EXPECT_FALSE(producer.totalsRowEnabled());
    // The setting is static, so this also fails if an earlier test in the same process left it on.
    EXPECT_FALSE(ISqlProducer::caseSensitiveFilters());
}

TEST_F(SqlProducerTest, TableDefGivesAUnitPerShownColumnAndAnUpdateAppendsAgain) {
    ISqlProducer producer;
    SignalCounter updates;
    // Connected before the definition is set, so that the first emission is counted too.
    producer.AfterTableDefUpdate.connect(&updates, &SignalCounter::fired);

    LogMark log;
    producer.setTableDef(definition_.get());
    EXPECT_EQ(producer.TableDef(), definition_.get());
    // The hidden column gets no unit.
    EXPECT_EQ(names(producer.Units()), (Lines{"ID Przedmiotu", "Nazwa", "Kategoria"}));
    // The SQL is the column's name in quotes; the alias ID is kept on the unit but does not enter
    // the expression.
    EXPECT_EQ(expressions(producer.Units()),
              (Lines{"\"ID Przedmiotu\"", "\"Nazwa\"", "\"Kategoria\""}));
    const TSqlUnitDef& first = *producer.Units().Items(0);
    EXPECT_EQ(first.NativeName, "ID Przedmiotu");
    EXPECT_EQ(first.alias(), "ID");
    EXPECT_EQ(producer.Units().Items(2)->LookupTable, "Kategorie");
    EXPECT_EQ(updates.count, 1);
    EXPECT_TRUE(log.saw("Emitting signal ISqlProducer::AfterTableDefUpdate"));
    EXPECT_TRUE(log.saw("Finished emitting signal ISqlProducer::AfterTableDefUpdate"));

    // The definition read again: its columns are appended, the units present stay.
    definition_->OnUpdate.emit(definition_.get());
    EXPECT_EQ(names(producer.Units()), (Lines{"ID Przedmiotu", "Nazwa", "Kategoria",
                                              "ID Przedmiotu", "Nazwa", "Kategoria"}));
    EXPECT_EQ(updates.count, 2);
    // Repeated units are not merged: the select list names each column once for every unit
    // present.
    EXPECT_EQ(producer.generateSelectParams(),
              "\"ID Przedmiotu\" AS \"ID Przedmiotu\",\"Nazwa\" AS \"Nazwa\",\"Kategoria\" AS "
              "\"Kategoria\",\"ID Przedmiotu\" AS \"ID Przedmiotu\",\"Nazwa\" AS "
              "\"Nazwa\",\"Kategoria\" AS \"Kategoria\"");
}

TEST_F(SqlProducerTest, TableDefNoneEmptiesTheUnitsWithoutTheSignalAndStopsFollowing) {
    ISqlProducer producer;
    producer.setTableDef(definition_.get());
    // Connected after the first setTableDef, so a count of zero speaks only for the call with
    // nullptr.
    SignalCounter updates;
    producer.AfterTableDefUpdate.connect(&updates, &SignalCounter::fired);

    producer.setTableDef(nullptr);
    EXPECT_EQ(producer.Units().Count(), 0);
    EXPECT_EQ(updates.count, 0);
    EXPECT_EQ(definition_->OnUpdate.size(), 0u);
    EXPECT_EQ(definition_->OnDestroy.size(), 0u);
    // With the producer still alive, an emission that reached it would append the columns again.
    definition_->OnUpdate.emit(definition_.get());
    EXPECT_EQ(producer.Units().Count(), 0);
}

TEST_F(SqlProducerTest, ADestroyedDefinitionIsLetGo) {
    ISqlProducer producer;
    producer.setTableDef(definition_.get());
    SignalCounter updates;
    producer.AfterTableDefUpdate.connect(&updates, &SignalCounter::fired);

    // The producer is connected to the definition's OnDestroy and must drop both its pointer and
    // its units here, or it would go on pointing at a destroyed object.
    definition_.reset();
    EXPECT_EQ(producer.TableDef(), nullptr);
    EXPECT_EQ(producer.Units().Count(), 0);
    EXPECT_EQ(updates.count, 0);
}

TEST_F(SqlProducerTest, ADestroyedProducerLeavesTheDefinitionsSignals) {
    {
        ISqlProducer producer;
        producer.setTableDef(definition_.get());
        EXPECT_EQ(definition_->OnUpdate.size(), 1u);
        EXPECT_EQ(definition_->OnDestroy.size(), 1u);
    }
    EXPECT_EQ(definition_->OnUpdate.size(), 0u);
    EXPECT_EQ(definition_->OnDestroy.size(), 0u);
    // A connection left behind would make this emission call into the destroyed producer.
    definition_->OnUpdate.emit(definition_.get());
}

TEST_F(SqlProducerTest, ANewDefinitionReplacesTheOldOnesConnections) {
    // Declared before the producer, so it is destroyed after it.
    auto other = makeDefinition("Spisy");
    column(*other, "Nazwa Spisu", "", ftString, 40);
    ISqlProducer producer;
    producer.setTableDef(definition_.get());
    producer.setTableDef(other.get());
    // If the old connections stayed, a later update of the first definition would still reach this
    // producer.
    EXPECT_EQ(definition_->OnUpdate.size(), 0u);
    EXPECT_EQ(definition_->OnDestroy.size(), 0u);
    EXPECT_EQ(other->OnUpdate.size(), 1u);
    // Units already present stay; the new definition's columns follow.
    EXPECT_EQ(names(producer.Units()),
              (Lines{"ID Przedmiotu", "Nazwa", "Kategoria", "Nazwa Spisu"}));
    // FROM takes the new table alone, while the select list still holds the columns of the old
    // one. A caller that wants only the new columns has to clear the units first.
    EXPECT_EQ(producer.generateSelectCommand(),
              "SELECT \"ID Przedmiotu\" AS \"ID Przedmiotu\",\"Nazwa\" AS "
              "\"Nazwa\",\"Kategoria\" AS \"Kategoria\",\"Nazwa Spisu\" AS \"Nazwa Spisu\" FROM "
              "\"Spisy\"");
}

TEST_F(SqlProducerTest, SettingUnitsCopiesEachUnitByAssign) {
    TtASCollection<TSqlUnitDef> saved(nullptr);
    TSqlUnitDef& count = addUnit(saved, "Ilość", "COUNT(*)", ftInteger);
    // The sort here and the filter on the next unit are set only so that their absence from the
    // copies can be seen.
    count.SortType = sortDescending;
    select(addUnit(saved, "Nazwa", "\"Nazwa\"", ftString, 60), {"a*"});

    ISqlProducer producer;
    producer.setTableDef(definition_.get());
    producer.setUnits(saved);
    EXPECT_EQ(names(producer.Units()), (Lines{"Ilość", "Nazwa"}));
    // The copy does not carry over COUNT(*): its SQL is the quoted name "Ilość" instead.
    EXPECT_EQ(expressions(producer.Units()), (Lines{"\"Ilość\"", "\"Nazwa\""}));
    // Copies are new units: no sort, no filter.
    EXPECT_EQ(producer.Units().Items(0)->SortType, sortNone);
    EXPECT_EQ(producer.Units().Items(1)->FilterSettings().ListSelected().Count(), 0);
    EXPECT_NE(producer.Units().Items(0), &count);

    // The argument is the producer's own collection. Emptying the target before reading the source
    // would lose both units.
    producer.setUnits(producer.Units());
    EXPECT_EQ(names(producer.Units()), (Lines{"Ilość", "Nazwa"}));
}

TEST_F(SqlProducerTest, AddColFromTableDefFindsByAliasBeforeName) {
    // A column named as another column's alias.
    column(*definition_, "ID", "", ftInteger);
    struct Case {
        const char* asked;
        const char* unitName;
        const char* sql; // "" when no unit is made
        const char* alias;
        const char* logged;
    };
    const Case cases[] = {
        {"ID", "Identyfikator", "\"ID Przedmiotu\"", "ID", nullptr},
        {"Nazwa", "Nazwa przedmiotu", "\"Nazwa\"", "", nullptr},
        {"Kategoria", "Kategoria", "\"Kategoria\"", "", nullptr},
        {"Usunięta", "Usunięta", "", "",
         "Column Usunięta not found in table Tavelon: no unit added"},
        {"nazwa", "nazwa", "", "", "Column nazwa not found in table Tavelon: no unit added"},
    };
    ISqlProducer producer;
    producer.setTableDef(definition_.get());
    // Setting the definition has already made units; they are removed so that expectedCount can
    // start at zero.
    producer.Units().Clear();
    int expectedCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        LogMark log;
        TSqlUnitDef* unit = producer.addColFromTableDef(c.asked, c.unitName);
        // An empty sql marks a case where no unit may be made. Only those cases have a logged
        // text; in the others it is null and is not read. The case "nazwa" shows that the lookup
        // minds letter case.
        if (std::string(c.sql).empty()) {
            EXPECT_EQ(unit, nullptr);
            EXPECT_TRUE(log.saw(c.logged));
        } else {
            ++expectedCount;
            ASSERT_NE(unit, nullptr);
            // The returned pointer is the unit at the end of the collection, not a separate copy.
            EXPECT_EQ(unit, producer.Units().Items(producer.Units().Count() - 1));
            EXPECT_EQ(unit->DisplayName(), c.unitName);
            EXPECT_EQ(unit->Sql, c.sql);
            EXPECT_EQ(unit->alias(), c.alias);
        }
        EXPECT_EQ(producer.Units().Count(), expectedCount);
    }
    // Three cases succeed, in order, so index 2 is Kategoria. Index 0 is shown as Identyfikator
    // but keeps the column's own name as NativeName.
    EXPECT_EQ(producer.Units().Items(2)->LookupTable, "Kategorie");
    EXPECT_EQ(producer.Units().Items(0)->NativeName, "ID Przedmiotu");

    ISqlProducer withoutDefinition;
    EXPECT_EQ(withoutDefinition.addColFromTableDef("Nazwa", "Nazwa"), nullptr);
    EXPECT_EQ(withoutDefinition.Units().Count(), 0);
}

// The argument says whether masked units count as active. With no units the answer is false either
// way.
TEST_F(SqlProducerTest, HasActiveUnits) {
    const struct {
        const char* name;
        std::vector<bool> masked;
        bool withMasked;
        bool withoutMasked;
    } cases[] = {
        {"no units", {}, false, false},
        {"only masked units", {true, true}, true, false},
        {"one shown unit", {true, false}, true, true},
        {"all shown", {false}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ISqlProducer producer;
        // One unit is made for each element, so an empty list leaves the producer without units.
        for (bool masked : c.masked)
            addUnit(producer.Units(), "A", "\"A\"", ftInteger).Masked = masked;
        EXPECT_EQ(producer.hasActiveUnits(true), c.withMasked);
        EXPECT_EQ(producer.hasActiveUnits(false), c.withoutMasked);
    }
}

TEST_F(SqlProducerTest, StatementWithoutAConnectionIsInTheMsSqlServerForm) {
    ISqlProducer producer;
    producer.setTableDef(definition_.get());
    producer.Units().Clear();
    addUnit(producer.Units(), "Kategoria", "\"Kategoria\"", ftString, 50);
    addUnit(producer.Units(), "Ilość", "COUNT(*)", ftInteger);
    TSqlUnitDef& sum =
        addUnit(producer.Units(), "Wartosc Poczatkowa", "SUM(\"Wartosc Poczatkowa\")", ftCurrency);
    // Only the lower bound is switched on, so the 0 given for the upper one does not appear.
    // Because the unit is a SUM, the condition goes into HAVING and not WHERE.
    range(sum, true, 10000, false, 0);
    sum.SortType = sortDescending;
    producer.setTotalsRowEnabled(true);

    // The union_order column, 1 for the groups and 2 for the total, is sorted first and so keeps
    // the total at the end. It also moves the sum from position 3 to 4. The total's label is cast
    // to the 50 characters of the Kategoria unit, and its half has neither GROUP BY nor HAVING.
    EXPECT_EQ(producer.generateSelectCommand(),
              "SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",COUNT(*) AS "
              "\"Ilość\",SUM(\"Wartosc Poczatkowa\") AS \"Wartosc Poczatkowa\" FROM \"Tavelon\" "
              "GROUP BY \"Kategoria\" HAVING SUM(\"Wartosc Poczatkowa\") >= 10000.00 UNION ALL "
              "SELECT 2 AS \"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",COUNT(*) AS "
              "\"sum_1\",SUM(\"Wartosc Poczatkowa\") AS \"sum_2\" FROM \"Tavelon\" ORDER BY 1,4 "
              "DESC");
    EXPECT_EQ(producer.generateGroupByParams(), "\"Kategoria\"");
    EXPECT_EQ(producer.generateOrderByParams(), "1,4 DESC");
    EXPECT_EQ(producer.generateWhereOrHavingParams(true),
              "SUM(\"Wartosc Poczatkowa\") >= 10000.00");
    EXPECT_EQ(producer.generateWhereParams(), "");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(producer.generateUnionStatement().rfind("UNION ALL SELECT 2", 0), 0u);

    // The additional filter is put into WHERE as it stands and leaves the HAVING part unchanged.
    producer.AdditionalFilter = "\"Status\" <> 'zlikwidowany'";
    EXPECT_EQ(producer.generateWhereParams(), "\"Status\" <> 'zlikwidowany'");
    EXPECT_EQ(producer.generateWhereOrHavingParams(false), producer.generateWhereParams());
    EXPECT_EQ(producer.generateWhereOrHavingParams(true),
              "SUM(\"Wartosc Poczatkowa\") >= 10000.00");

    producer.setTotalsRowEnabled(false);
    EXPECT_EQ(producer.generateUnionStatement(), "");
    // Without union_order the sum is the third column again, so the sort position must follow the
    // totals setting.
    EXPECT_EQ(producer.generateOrderByParams(), "3 DESC");
    // The percent sign is escaped to ^% so that it matches itself, and ? becomes _, the mark for
    // one character. The ^ fits the ESCAPE '^' written after each LIKE.
    EXPECT_EQ(ISqlProducer::convertMask("50%?"), "50^%_");
}

TEST_F(SqlProducerTest, CaseSensitivityIsOneSettingForEveryProducer) {
    ISqlProducer first;
    ISqlProducer second;
    select(addUnit(first.Units(), "Nazwa", "\"Nazwa\"", ftString, 60), {"żółw*"});
    select(addUnit(second.Units(), "Nazwa", "\"Nazwa\"", ftString, 60), {"it's"});
    // With the setting off, both sides are put in capitals, Polish letters included, and the * of
    // the mask becomes %.
    EXPECT_EQ(first.generateWhereParams(), "((UPPER(\"Nazwa\") LIKE 'ŻÓŁW%' ESCAPE '^'))");
    {
        // Both producers and their filters exist before the switch, so the text must be built from
        // the setting at each call and not kept from an earlier one.
        CaseSensitiveFilters on(true);
        EXPECT_TRUE(ISqlProducer::caseSensitiveFilters());
        EXPECT_EQ(first.generateWhereParams(), "((\"Nazwa\" LIKE 'żółw%' ESCAPE '^'))");
        EXPECT_EQ(second.generateWhereParams(), "((\"Nazwa\" LIKE 'it''s' ESCAPE '^'))");
    }
    // The setting is off again once the scope ends. The quote in it's is doubled in either mode so
    // that it does not end the literal.
    EXPECT_EQ(second.generateWhereParams(), "((UPPER(\"Nazwa\") LIKE 'IT''S' ESCAPE '^'))");
}

TEST_F(SqlProducerTest, DateBoundsFollowTheSetDateFormat) {
    ISqlProducer producer;
    // The upper bound is switched off, so its empty date is not written into the condition.
    dates(addUnit(producer.Units(), "Data", "\"Data\"", ftDate), true,
          TDateTime::fromDate(2024, 1, 1), false, TDateTime());
    EXPECT_EQ(producer.generateWhereParams(), "\"Data\" >= '20240101'");
    // The format is set by a free function and not on the producer. The unit is left as it is, and
    // the next call already writes the date in the new form.
    setSqlDateFormat("mm/dd/yyyy");
    EXPECT_EQ(producer.generateWhereParams(), "\"Data\" >= '01/01/2024'");
    // The format outlives this producer, so it must be set back before the test ends. The checks
    // above do not stop the test when they fail, so this line is still reached.
    setSqlDateFormat("");
    EXPECT_EQ(producer.generateWhereParams(), "\"Data\" >= '20240101'");
}

} // namespace
