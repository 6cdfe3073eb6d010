// Lookup lists of the library's table columns on the real server.
#include "tests/Kestrel/KestrelBase/read_witness.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;
using tavelon::test::utf8;

namespace {

std::vector<std::string> strings(const wxArrayString& array) {
    std::vector<std::string> result;
    for (const wxString& s : array)
        result.push_back(s.utf8_string());
    return result;
}

using Strings = std::vector<std::string>;

class LibraryLookupList : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Przedmioty\" (\"Grupa\" VARCHAR(20), \"Miejsce\" "
                     "VARCHAR(20), \"Kategoria\" VARCHAR(20), \"Stawka\" VARCHAR(20))");
        // Values in an order no sort would give, with duplicates that differ in case only.
        db().execute("CREATE TABLE \"Kategorie\" (\"Nazwa\" VARCHAR(20), \"Opis\" VARCHAR(40))");
        db().execute("INSERT INTO \"Kategorie\" VALUES ('środki trwałe', 'ŚT'), ('X', 'duże'), "
                     "('x', 'małe'), ('X', 'drugie duże'), ('archiwalne', NULL)");
        db().execute("CREATE TABLE \"Grupy\" (\"Kod\" VARCHAR(20))");
        db().execute("INSERT INTO \"Grupy\" VALUES ('Gr. 1'), ('B'), ('Brak')");
        db().execute("CREATE TABLE \"Miejsca_Gr__1\" (\"Pokoj\" VARCHAR(20), \"Pietro\" INTEGER)");
        db().execute("INSERT INTO \"Miejsca_Gr__1\" VALUES ('101', 1), ('102', 1)");
        db().execute("CREATE TABLE \"Miejsca_B\" (\"Pokoj\" VARCHAR(20), \"Pietro\" INTEGER)");
        db().execute("INSERT INTO \"Miejsca_B\" VALUES ('B1', 0), ('101', 1)");
        db().execute("CREATE TABLE \"MiejscaInne\" (\"Pokoj\" VARCHAR(20))");
        db().execute("INSERT INTO \"MiejscaInne\" VALUES ('magazyn')");
        db().execute("CREATE TABLE \"Ofiara\" (\"A\" INTEGER)");
        db().execute("INSERT INTO \"Ofiara\" VALUES (1)");

        describe("Przedmioty", "Grupa", "LookupTable", "Grupy");
        describe("Przedmioty", "Miejsce", "LookupTable", "Miejsca");
        describe("Przedmioty", "Miejsce", "LookupTableSuffixField", "Grupa");
        describe("Przedmioty", "Miejsce", "LookupFallbackTable", "MiejscaInne");
        describe("Przedmioty", "Kategoria", "LookupTable",
                 "SELECT \"Nazwa\", \"Opis\" FROM \"Kategorie\"");
        describe("Przedmioty", "Stawka", "LookupTable", "SELECT \"Nazwa\" FROM \"Kategorie\"");
        def_ = std::make_unique<TableDefinition>(database(), "Przedmioty");
    }
    void TearDown() override {
        def_.reset();
        DescriptionTest::TearDown();
    }

    const TableColumnDef& column(const char* name) { return *findByAlias(def_->columns(), name); }
    Strings lookup(const char* name, const char* suffix, wxArrayString* labels = nullptr) {
        wxArrayString values;
        wxArrayString scratch;
        column(name).GetLookupList(values, labels ? *labels : scratch, utf8(suffix));
        return strings(values);
    }

    std::unique_ptr<TableDefinition> def_;
};

TEST_F(LibraryLookupList, ASelectGivesValuesAndLabelsCaseSensitivelyAndUnsorted) {
    wxArrayString labels;
    labels.Add("earlier");
    // The suffix plays no part for a statement.
    EXPECT_EQ(lookup("Kategoria", "ignored", &labels),
              (Strings{"środki trwałe", "X", "x", "archiwalne"}));
    // The second X adds no label either; a null label is an empty text.
    EXPECT_EQ(strings(labels), (Strings{"earlier", "ŚT", "duże", "małe", ""}));

    // One column: values only, labels untouched.
    wxArrayString untouched;
    untouched.Add("kept");
    EXPECT_EQ(lookup("Stawka", "", &untouched), (Strings{"środki trwałe", "X", "x", "archiwalne"}));
    EXPECT_EQ(strings(untouched), (Strings{"kept"}));
}

// Suffix tables, the fallback and hostile suffixes read alike in both editions
// (test_lookup_list_editions_db.cpp); the lookup field is the library's own.
// A lookup table's every row goes into the list: read whole as it runs, one round trip, where a
// cursor of the driver's on the server would take a second to close.
TEST_F(LibraryLookupList, ALookupTableIsReadWholeWithoutACursor) {
    struct Case {
        const char* column;
        const char* suffix;
        const char* table;
        Strings values;
    };
    const Case cases[] = {
        {"Grupa", "", "Grupy", {"Gr. 1", "B", "Brak"}},
        {"Miejsce", "Nie ma", "MiejscaInne", {"magazyn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const tavelon::test::ReadWitness witness(db(), c.table);
        database().openQuery("SELECT set_config('tavelon.read_by', 'nothing read', false)");
        wxArrayString values, labels;
        column(c.column).GetLookupList(values, labels, wxString::FromUTF8(c.suffix));
        EXPECT_EQ(strings(values), c.values);
        Query asked =
            database().openQuery(wxString::FromUTF8(tavelon::test::ReadWitness::question()));
        ASSERT_TRUE(asked.next());
        const std::string sent = asked[1].MakeString().utf8_string();
        EXPECT_NE(sent.find(c.table), std::string::npos) << sent;
        EXPECT_EQ(sent.find("declare"), std::string::npos) << sent;
    }
}

TEST_F(LibraryLookupList, TheLookupFieldPicksAnotherColumnOfTheTable) {
    TableColumnDef floors(column("Miejsce"));
    floors.setLookupField(1);
    wxArrayString values;
    wxArrayString labels;
    floors.GetLookupList(values, labels, "Gr. 1");
    EXPECT_EQ(strings(values), (Strings{"1"}));
    EXPECT_TRUE(labels.IsEmpty());
}

TEST_F(LibraryLookupList, FullListsAndSuffixes) {
    wxArrayString suffixes;
    suffixes.Add("old");
    def_->getAllLookupTableSuffixes(column("Miejsce"), suffixes);
    EXPECT_EQ(strings(suffixes), (Strings{"Gr. 1", "B", "Brak"}));
    def_->getAllLookupTableSuffixes(column("Grupa"), suffixes);
    EXPECT_TRUE(suffixes.IsEmpty());

    // The union over all suffixes in the order first met, without labels.
    wxArrayString values;
    wxArrayString labels;
    labels.Add("kept");
    def_->GetFullLookupList(column("Miejsce"), values, labels);
    EXPECT_EQ(strings(values), (Strings{"101", "102", "B1", "magazyn"}));
    EXPECT_EQ(strings(labels), (Strings{"kept"}));

    // A column without suffixes, and a statement, give their one list with labels.
    def_->GetFullLookupList(column("Kategoria"), values, labels);
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(labels.size(), 5u);
}

} // namespace
