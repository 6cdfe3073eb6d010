// What the table picker offers, on the real server: every ordinary table, or the editable
// lookup tables of one table's columns, each once and only when it exists.
#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"
#include "ui/grids/table_picker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;

namespace {

using Strings = std::vector<std::string>;

Strings strings(const wxArrayString& names) {
    Strings result;
    for (const wxString& name : names)
        result.push_back(name.utf8_string());
    return result;
}

bool has(const Strings& names, const std::string& name) {
    for (const std::string& known : names)
        if (known == name)
            return true;
    return false;
}

// "Srodki": Grupa looks up in Grupy; Miejsce in K_<Grupa> with the fallback F; Pokoj in
// K_<Grupa> too, without a fallback; Stan through a statement over Stany.
class TablePicker : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Srodki\" (\"Grupa\" VARCHAR(20), \"Miejsce\" VARCHAR(20), "
                     "\"Pokoj\" VARCHAR(20), \"Stan\" VARCHAR(20))");
        db().execute("CREATE TABLE \"Grupy\" (\"Kod\" VARCHAR(20))");
        // These values become table names behind the prefix K_, with blanks and dots replaced:
        // K_A_1, K_B and K_C_2. None of them, nor F, is created here, so that a test decides which
        // exist.
        db().execute("INSERT INTO \"Grupy\" VALUES ('A 1'), ('B'), ('C.2')");
        db().execute("CREATE TABLE \"Stany\" (\"Kod\" VARCHAR(5), \"Opis\" VARCHAR(20))");
        describe("Srodki", "Grupa", "LookupTable", "Grupy");
        describe("Srodki", "Miejsce", "LookupTable", "K");
        describe("Srodki", "Miejsce", "LookupTableSuffixField", "Grupa");
        describe("Srodki", "Miejsce", "LookupFallbackTable", "F");
        describe("Srodki", "Pokoj", "LookupTable", "K");
        describe("Srodki", "Pokoj", "LookupTableSuffixField", "Grupa");
    }
    void TearDown() override {
        // The definition was built over the fixture's database, so it goes before the base class
        // tears down.
        definition_.reset();
        DescriptionTest::TearDown();
    }

    void create(const char* table) {
        db().execute("CREATE TABLE " + quoted(table) + " (\"Nazwa\" VARCHAR(20))");
    }
    // A fresh definition is built at each call, so lookups described since the last call are taken
    // into account.
    Strings picked() {
        definition_ = std::make_unique<TableDefinition>(database(), "Srodki");
        return strings(pickableTables(database(), definition_.get()));
    }

private:
    std::unique_ptr<TableDefinition> definition_;
};

TEST_F(TablePicker, FallbackFirstThenOneTablePerSuffixValueBlanksAndDotsMadeUnderscores) {
    // The result follows the columns: Grupa's own table, then for Miejsce the fallback and one
    // table for each row of Grupy.
    for (const char* table : {"F", "K_A_1", "K_B", "K_C_2"})
        create(table);
    // Pokoj names the same tables as Miejsce: they stay where Miejsce put them.
    EXPECT_EQ(picked(), (Strings{"Grupy", "F", "K_A_1", "K_B", "K_C_2"}));
}

TEST_F(TablePicker, OnlyTablesThatExistInTheSameCaseAndAreEditable) {
    create("K_A_1");
    // Quoted identifiers keep their case, so this table is not the K_B that the value B asks for.
    create("k_b");
    create("F");
    create("K_C_2");
    // The section # speaks of the table itself, where the other sections carry a column's name. F
    // exists but is switched off, K_C_2 is expressly on.
    describe("F", "#", "EditableTable", "0");
    describe("K_C_2", "#", "EditableTable", "1");
    // K_A_1 has no description at all: nothing says it is not editable.
    EXPECT_EQ(picked(), (Strings{"Grupy", "K_A_1", "K_C_2"}));
}

TEST_F(TablePicker, ALookupStatementGivesItsTableOnlyAfterAnUpperCaseFrom) {
    struct Case {
        const char* statement;
        Strings expected;
    };
    // Stan is the last column, so its table follows Grupy. The F and K_ tables do not exist here
    // and drop out. A lower-case from or a name without quotes yields no table.
    const Case cases[] = {
        {"SELECT \"Kod\", \"Opis\" FROM \"Stany\" ORDER BY 1", {"Grupy", "Stany"}},
        {"select \"Kod\", \"Opis\" from \"Stany\"", {"Grupy"}},
        {"SELECT \"Kod\" FROM Stany", {"Grupy"}},
    };
    for (const Case& c : cases) {
        // The rows of the case before go first, so that Stan has this statement alone.
        db().execute("DELETE FROM \"_SrodkiD\" WHERE \"Section\" = 'Stan'");
        describe("Srodki", "Stan", "LookupTable", c.statement);
        EXPECT_EQ(picked(), c.expected) << c.statement;
    }
}

TEST_F(TablePicker, WithoutATableEveryTableButTheUnderscoredOnes) {
    create("F");
    describeTable("F");
    const Strings all = strings(pickableTables(database(), nullptr));
    for (const char* table : {"Srodki", "Grupy", "Stany", "F"})
        EXPECT_TRUE(has(all, table)) << table;
    // The description table _SrodkiD is there to be left out, so this loop does have something to
    // catch.
    for (const std::string& name : all)
        EXPECT_NE(name.front(), '_') << name;
    // Every table the catalogue has and no other.
    Strings ordinary;
    for (const std::string& name : db().tables("TABLE"))
        if (name.front() != '_')
            ordinary.push_back(name);
    EXPECT_EQ(all, ordinary);
}

TEST(LookupStatementTable, TheNameBetweenTheQuotesAfterFrom) {
    struct Case {
        const char* statement;
        const char* table;
    };
    // The name is found behind FROM, a single blank and a double quote, and ends at the next
    // double quote. Two blanks or a missing closing quote give an empty answer, and of two joined
    // tables the first one counts.
    const Case cases[] = {
        {"SELECT a FROM \"Stany\"", "Stany"},
        {"SELECT a FROM \"Stany\" JOIN \"Inne\" ON 1=1", "Stany"},
        {"SELECT a FROM \"Pół Roku\" WHERE b = 1", "Pół Roku"},
        {"SELECT a from \"Stany\"", ""},
        {"SELECT a FROM  \"Stany\"", ""},
        {"SELECT a FROM \"Stany", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookupStatementTable(wxString::FromUTF8(c.statement)).utf8_string(), c.table)
            << c.statement;
}

} // namespace
