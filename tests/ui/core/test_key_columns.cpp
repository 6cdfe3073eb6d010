// The asset table's special columns found by their attribute letters.
#include "tavelon/test/log_capture.h"
#include "ui/core/database.h"
#include "ui/core/key_columns.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::LogCapture;

namespace {

const wxString missingColumn = wxString::FromUTF8("Nie znaleziono kolumny z atrybutem K, N lub U.");

// A definition of a connection that is never opened, holding the columns given as name and
// attribute letters.
class Columns : public ::testing::Test {
protected:
    // Builds the list afresh for each call. The reference to the new column is used only until the
    // next emplace_back, which may move the elements.
    void set(const std::vector<std::pair<const char*, const char*>>& namesAndLetters) {
        std::vector<TableColumnDef> columns;
        for (const auto& [name, letters] : namesAndLetters) {
            TableColumnDef& column = columns.emplace_back(database);
            column.setDisplayName(wxString::FromUTF8(name));
            column.setAttribs(letters);
        }
        table.setColumns(columns);
    }

    // Must stay declared before table, whose constructor takes it: members are built in the order
    // of declaration.
    Database database{"TAVELON"};
    TableDefinition table{database, "Tavelon"};
};

// Counts errors with exactly this text, so other records in the log do not disturb the result.
std::size_t errorsSaying(const LogCapture& log, const wxString& text) {
    std::size_t count = 0;
    for (const auto& [level, message] : log.records())
        if (level == wxLOG_Error && message == text)
            ++count;
    return count;
}

} // namespace

// When several columns carry a letter the last one wins: Nazwa and Opis both have N, and Opis is
// returned. One column may also fill two roles, as Osoba does with "US". S is optional, but
// without K, N or U the search fails, still giving the names it did find.
TEST_F(Columns, KeyColumnsAreTheLastOfEachLetter) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> columns;
        bool found;
        const char* k;
        const char* s;
        const char* n;
        const char* u;
    };
    const std::vector<Case> cases = {
        {"one column, several letters",
         {{"Numer", "KL"}, {"Nazwa", "N"}, {"Osoba", "US"}},
         true,
         "Numer",
         "Osoba",
         "Nazwa",
         "Osoba"},
        {"the later N",
         {{"Numer", "K"}, {"Nazwa", "N"}, {"Opis", "N"}, {"Osoba", "U"}},
         true,
         "Numer",
         "",
         "Opis",
         "Osoba"},
        {"no S",
         {{"Numer", "K"}, {"Nazwa", "N"}, {"Osoba", "U"}},
         true,
         "Numer",
         "",
         "Nazwa",
         "Osoba"},
        {"no N",
         {{"Numer", "K"}, {"Miejsce", "SL"}, {"Osoba", "U"}},
         false,
         "Numer",
         "Miejsce",
         "",
         "Osoba"},
        {"no columns", {}, false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.columns);
        // The old values show that a letter without a column empties its output; with no columns
        // at all, "stare" would otherwise remain.
        wxString k = "stare", s = "stare", n = "stare", u = "stare";
        LogCapture log;
        EXPECT_EQ(findKeyColumns(table, k, s, n, u), c.found);
        EXPECT_EQ(k.utf8_string(), c.k);
        EXPECT_EQ(s.utf8_string(), c.s);
        EXPECT_EQ(n.utf8_string(), c.n);
        EXPECT_EQ(u.utf8_string(), c.u);
        // A missing S is not reported; a failed search logs the error once, however many letters
        // are missing.
        EXPECT_EQ(errorsSaying(log, missingColumn), c.found ? 0u : 1u);
    }
}

TEST_F(Columns, LocationColumnsInColumnOrder) {
    set({{"Numer", "KL"}, {"Nazwa", "N"}, {"Budynek", "L"}, {"Pokój", "lL"}});
    // The capital L alone counts. "lL" qualifies through its second letter, while the lone "l" in
    // the second list gives an empty result.
    const wxArrayString names = locationColumns(table);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Numer");
    EXPECT_EQ(names[1], "Budynek");
    EXPECT_EQ(names[2], wxString::FromUTF8("Pokój"));

    set({{"Numer", "K"}, {"Nazwa", "l"}});
    EXPECT_TRUE(locationColumns(table).empty());
}
