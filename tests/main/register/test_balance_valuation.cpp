// The balance-valuation check over the asset table's column definitions.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "main/register/balance_valuation.h"
#include "main/register/register_context.h"
#include "tests/Kestrel/KestrelBase/log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;

namespace {

using Names = std::vector<std::pair<std::string, std::string>>; // name, alias

// A definition made by code, without a database.
class Definition {
public:
    // Adds one column for each pair in the given order, so a position in the list is also the
    // column's position in the definition.
    explicit Definition(const Names& columns) {
        for (const auto& [name, alias] : columns) {
            TASTableColumnDef* column = definition_.columns().Add();
            column->setDisplayName(name);
            column->setAlias(alias);
        }
    }
    // The reference points into this object. The tests may pass it from a temporary because that
    // lives until the end of the whole expression, past the call that uses it.
    ITableDefinition& get() { return definition_; }

private:
    ITableDefinition definition_{nullptr};
};

// Puts an unrelated column first, so the balance column at index n of kBalanceColumns stands at n
// + 1 here. The tests that erase or replace entries count on this shift.
Names allBalanceColumns() {
    Names out = {{"Nazwa", ""}};
    for (std::string_view column : kBalanceColumns)
        out.emplace_back(std::string(column), "");
    return out;
}

// Only what the balance check reads: the asset table's definition.
class DefinitionContext : public RegisterContext {
public:
    explicit DefinitionContext(ITableDefinition& definition)
        : definition_(definition) {}
    // Throws so that a check that began to read the settings would fail the test at once.
    ITableIni& settings() override { throw Exception("no settings here"); }
    ITableDefinition& tavelonDef() override { return definition_; }
    TDataSource* keyDataSource() override { return nullptr; }
    std::string currentItemId() const override { return {}; }
    std::unique_ptr<TmQuery> openCurrentItem() override { return nullptr; }
    void refreshMainWindow() override {}
    const TStringList& locationColumns() const override { return locations_; }
    std::string userName() const override { return {}; }

private:
    // Not owned: the definition must outlive the context.
    ITableDefinition& definition_;
    TStringList locations_;
};

TEST(BalanceDepreciation, OnOnlyWithAllEightColumnsByAliasOrName) {
    EXPECT_TRUE(isBalanceDepreciationOn(Definition(allBalanceColumns()).get()));

    // Each column missing in turn: off.
    for (std::size_t missing = 1; missing <= kBalanceColumns.size(); ++missing) {
        Names seven = allBalanceColumns();
        // Counting from 1 steps over "Nazwa": missing = 1 erases kBalanceColumns[0], and the
        // message below subtracts the 1 again.
        seven.erase(seven.begin() + static_cast<long>(missing));
        EXPECT_FALSE(isBalanceDepreciationOn(Definition(seven).get()))
            << kBalanceColumns[missing - 1];
    }

    // A column known only by its alias still counts.
    Names aliased = allBalanceColumns();
    // Index 3 is the place of kBalanceColumns[2]. Its display name becomes a different one, so
    // only the alias can match.
    aliased[3] = {"Stawka bilansowa", std::string(kBalanceColumns[2])};
    EXPECT_TRUE(isBalanceDepreciationOn(Definition(aliased).get()));

    // The search stops at the first column missing: nothing after it is looked for.
    Names withoutFirst = allBalanceColumns();
    withoutFirst.erase(withoutFirst.begin() + 1);
    const tavelon::test::DetailedLog detailed;
    tavelon::test::LogMark log;
    EXPECT_FALSE(isBalanceDepreciationOn(Definition(withoutFirst).get()));
    // Two searches are spent on the first balance column. Going on to the next one would raise the
    // count.
    EXPECT_EQ(log.countStarting("searching for collection item"), 2);
    EXPECT_TRUE(log.saw("item not found"));
}

TEST(BalanceDepreciation, ReadsTheAssetTableOfTheInstalledContext) {
    Definition on(allBalanceColumns());
    Definition off(Names{{"Nazwa", ""}});
    // With no context installed the check throws rather than answering "off".
    EXPECT_THROW(isBalanceDepreciationOn(), Exception);
    DefinitionContext withColumns(on.get());
    ScopedRegisterContext outer(withColumns);
    EXPECT_TRUE(isBalanceDepreciationOn());
    {
        // Installations nest: the inner one hides the outer, and the end of the block brings the
        // outer one back, as the checks after it confirm.
        DefinitionContext without(off.get());
        ScopedRegisterContext inner(without);
        EXPECT_EQ(registerContext(), &without);
        EXPECT_FALSE(isBalanceDepreciationOn());
    }
    EXPECT_EQ(registerContext(), &withColumns);
    EXPECT_TRUE(isBalanceDepreciationOn());
}

} // namespace
