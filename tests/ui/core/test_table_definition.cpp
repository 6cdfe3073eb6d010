// Table definitions without a server: readable names and the value lists of conditions.
#include "tests/ui/core/library_database_fixture.h"
#include "tests/ui/core/memory_catalogue.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>
#include <wx/translation.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::utf8;

namespace {

TEST(TableDefinitionDescription, NamesBecomeReadable) {
    struct Case {
        const char* name;
        const char* readable;
    };
    const std::vector<Case> cases = {
        {"lastModificationTime", "last modification time"},
        {"Data_Nabycia", "Data  nabycia"},
        {"ID", "I d"},
        {"X", "X"},
        {"", ""},
        {"_a", "_a"},
        {"Wartosc Poczatkowa", "Wartosc  poczatkowa"},
        // Polish capitals start words too; the first character never changes.
        {"ŚrodekŁatwyŻółty", "Środek łatwy żółty"},
    };
    // The name goes in as UTF-8 and is compared as UTF-8, so "Ś", "Ł" and "Ż" are handled as
    // characters and not as bytes.
    for (const Case& c : cases)
        EXPECT_EQ(TableDefinition::description(utf8(c.name)).utf8_string(), c.readable) << c.name;
}

TEST(TableDefinitionDescription, ATranslatedNameIsTakenAsItIs) {
    {
        // The catalogue applies while this object lives, so the inner block sets how long "Nazwa"
        // has a translation.
        const tavelon::test::MemoryTranslations translations({{"Nazwa", "Nazwa przedmiotu"}});
        ASSERT_TRUE(translations.loaded());
        EXPECT_EQ(TableDefinition::description("Nazwa"), "Nazwa przedmiotu");
        // Without an entry in the catalogue the name falls back to the capital rule.
        EXPECT_EQ(TableDefinition::description("DataNabycia"), "Data nabycia");
    }
    EXPECT_EQ(TableDefinition::description("Nazwa"), "Nazwa");
}

// Empty values in the middle count and those at the end are dropped, yet ",," still gives one
// empty value. Spaces are kept.
TEST(TableColumnDefValues, ConditionValuesSplitAtCommasAndAppend) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {"a,,b", {"a", "", "b"}},  {"a,,", {"a"}},   {"", {}}, {",,", {""}},
        {" a , b", {" a ", " b"}}, {"tak", {"tak"}},
    };
    Database database("TAVELON");
    for (const Case& c : cases) {
        // The setters append, so each case needs a fresh column.
        TableColumnDef column(database);
        column.setCondEnblVal(c.text);
        column.setCondReqVal(c.text);
        EXPECT_EQ(
            std::vector<std::string>(column.condEnblVal().begin(), column.condEnblVal().end()),
            c.values)
            << "\"" << c.text << "\"";
        EXPECT_EQ(column.condReqVal().size(), c.values.size());
    }
    TableColumnDef column(database);
    column.setCondEnblVal("a,b");
    column.setCondEnblVal("c");
    // Two values from "a,b" and one from "c": the second call did not replace the first.
    EXPECT_EQ(column.condEnblVal().size(), 3u);
    EXPECT_EQ(column.condEnblVal()[2], "c");
}

} // namespace
