// What both editions' lookup lists promise alike: the library's TableDefinition and the
// program's ITableDefinition read one description through one small context each, so that every
// test body runs against both. Labels, sorting, letter case and logging differ and stay in each
// edition's own tests.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrel = tavelon::kestrel;
namespace ui = tavelon::ui;
using tavelon::test::DescriptionTest;

namespace {

using Strings = std::vector<std::string>;

// One edition's definition of one table, asked for the lookup lists of its columns.
class LookupEdition {
public:
    // Virtual because the tests own an edition through a pointer to this base and destroy it
    // there.
    virtual ~LookupEdition() = default;
    virtual Strings list(const std::string& column, const std::string& suffix) = 0;
    virtual Strings fullList(const std::string& column) = 0;
    virtual Strings suffixes(const std::string& column) = 0;
    // Acts on the opened definition: a later list() on the same object goes by the new table, and
    // "" leaves the column without a fallback.
    virtual void setFallbackTable(const std::string& column, const std::string& table) = 0;
    virtual void setSuffixField(const std::string& column, const std::string& field) = 0;
};

// Brings the library's calls to plain UTF-8 strings. Labels are collected because the calls ask
// for an array, then dropped, as the editions are compared by values alone.
class LibraryLookups : public LookupEdition {
public:
    LibraryLookups(ui::Database& database, const std::string& table)
        : definition_(database, wxString::FromUTF8(table)) {}

    Strings list(const std::string& column, const std::string& suffix) override {
        wxArrayString values;
        wxArrayString labels;
        find(column).GetLookupList(values, labels, wxString::FromUTF8(suffix));
        return strings(values);
    }
    Strings fullList(const std::string& column) override {
        wxArrayString values;
        wxArrayString labels;
        definition_.GetFullLookupList(find(column), values, labels);
        return strings(values);
    }
    Strings suffixes(const std::string& column) override {
        wxArrayString found;
        definition_.getAllLookupTableSuffixes(find(column), found);
        return strings(found);
    }
    void setFallbackTable(const std::string& column, const std::string& table) override {
        // Capturing table by reference is sound here: change() runs the lambda before it returns
        // and does not keep it.
        change(column,
               [&](ui::TableColumnDef& c) { c.setLookupFallbackTable(wxString::FromUTF8(table)); });
    }
    void setSuffixField(const std::string& column, const std::string& field) override {
        change(column, [&](ui::TableColumnDef& c) {
            c.setLookupTableSuffixField(wxString::FromUTF8(field));
        });
    }

private:
    static Strings strings(const wxArrayString& array) {
        Strings out;
        for (const wxString& s : array)
            out.push_back(s.utf8_string());
        return out;
    }
    // The result is dereferenced unchecked, so a test may only name columns the opened table has.
    const ui::TableColumnDef& find(const std::string& column) {
        return *ui::findByAlias(definition_.columns(), wxString::FromUTF8(column));
    }
    // Applies one edit to one column of the definition. find() hands out const references, so the
    // edit goes by way of a copy.
    template <typename Change>
    void change(const std::string& column, Change how) {
        // The whole column list is copied, changed and set again; without the setColumns() at the
        // end the edit would be lost with the copy.
        std::vector<ui::TableColumnDef> columns = definition_.columns();
        how(*ui::findByAlias(columns, wxString::FromUTF8(column)));
        definition_.setColumns(columns);
    }

    ui::TableDefinition definition_;
};

class ProgramLookups : public LookupEdition {
public:
    // Takes no connection, unlike the library's side: the fixture connects the program in SetUp
    // and holds that connection while the test runs. The table is named before any column is asked
    // for.
    explicit ProgramLookups(const std::string& table)
        : definition_(nullptr) {
        definition_.setTableName(table);
    }

    Strings list(const std::string& column, const std::string& suffix) override {
        kestrel::TStringList found;
        find(column).GetLookupList(&found, suffix);
        return tavelon::test::linesOf(found);
    }
    Strings fullList(const std::string& column) override {
        kestrel::TStringList found;
        // Here the column itself answers for its full list and suffixes, where the library asks
        // the table's definition and passes the column in.
        find(column).GetFullLookupList(&found);
        return tavelon::test::linesOf(found);
    }
    Strings suffixes(const std::string& column) override {
        kestrel::TStringList found;
        find(column).getAllLookupTableSuffixes(&found);
        return tavelon::test::linesOf(found);
    }
    void setFallbackTable(const std::string& column, const std::string& table) override {
        // Changes the definition's own column through a reference, so nothing has to be set back
        // as in LibraryLookups.
        find(column).setLookupFallbackTable(table);
    }
    void setSuffixField(const std::string& column, const std::string& field) override {
        find(column).setLookupTableSuffixField(field);
    }

private:
    kestrel::TASTableColumnDef& find(const std::string& column) {
        // Unqualified on purpose of lookup: the program's findByAlias is found through the
        // namespace of its argument types.
        return *findByAlias(definition_.columns(), column);
    }

    kestrel::ITableDefinition definition_;
};

// Builds the tables and descriptions both editions read. A test body sees only LookupEdition and
// runs once for each parameter, so an expected value written in it binds both editions.
class LookupListEditions : public DescriptionTest,
                           public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        // After the base's SetUp, which provides the database whose name is passed on. The program
        // thus reads the same tables and descriptions as the library.
        program_ = tavelon::test::connectProgram(databaseName());
        db().execute("CREATE TABLE \"Przedmioty\" (\"Grupa\" VARCHAR(20), \"Miejsce\" "
                     "VARCHAR(20))");
        db().execute("CREATE TABLE \"Grupy\" (\"Kod\" VARCHAR(20))");
        db().execute("INSERT INTO \"Grupy\" VALUES ('Gr. 1'), ('B'), ('Brak')");
        // The second column shows that a list takes the first one only: the tests expect 101 and
        // 102, never the floor 1.
        db().execute("CREATE TABLE \"Miejsca_Gr__1\" (\"Pokoj\" VARCHAR(20), \"Pietro\" INTEGER)");
        db().execute("INSERT INTO \"Miejsca_Gr__1\" VALUES ('101', 1), ('102', 1)");
        db().execute("CREATE TABLE \"Miejsca_B\" (\"Pokoj\" VARCHAR(20))");
        // 101 stands in Miejsca_Gr__1 as well, so the full list has a duplicate to leave out.
        db().execute("INSERT INTO \"Miejsca_B\" VALUES ('B1'), ('101')");
        // A table whose name holds a quote: a typed suffix must not reach it.
        db().execute("CREATE TABLE \"Miejsca_B'\" (\"Pokoj\" VARCHAR(20))");
        // No test expects this value; its turning up would mean that the suffix B' had reached the
        // table.
        db().execute("INSERT INTO \"Miejsca_B'\" VALUES ('cytat')");
        db().execute("CREATE TABLE \"MiejscaInne\" (\"Pokoj\" VARCHAR(20))");
        db().execute("INSERT INTO \"MiejscaInne\" VALUES ('magazyn')");
        db().execute("CREATE TABLE \"Ofiara\" (\"A\" INTEGER)");
        db().execute("INSERT INTO \"Ofiara\" VALUES (1)");
        describe("Przedmioty", "Grupa", "LookupTable", "Grupy");
        // No table is called just Miejsca: the name is a stem, joined by "_" to a suffix taken
        // from the values of Grupa's lookup list.
        describe("Przedmioty", "Miejsce", "LookupTable", "Miejsca");
        describe("Przedmioty", "Miejsce", "LookupTableSuffixField", "Grupa");
        describe("Przedmioty", "Miejsce", "LookupFallbackTable", "MiejscaInne");

        // X takes its suffixes from Y and Y from X; Z from no column; W from Z.
        db().execute("CREATE TABLE \"Petla\" (\"X\" VARCHAR(10), \"Y\" VARCHAR(10), "
                     "\"Z\" VARCHAR(10), \"W\" VARCHAR(10))");
        describe("Petla", "X", "LookupTable", "Miejsca");
        describe("Petla", "X", "LookupTableSuffixField", "Y");
        describe("Petla", "Y", "LookupTable", "Grupy");
        describe("Petla", "Y", "LookupTableSuffixField", "X");
        describe("Petla", "Z", "LookupTable", "Miejsca");
        describe("Petla", "Z", "LookupTableSuffixField", "Nieznana");
        describe("Petla", "W", "LookupTable", "Miejsca");
        describe("Petla", "W", "LookupTableSuffixField", "Z");
    }
    void TearDown() override {
        // The reverse of SetUp: the program's connection goes before the base takes down what it
        // was opened on.
        program_.reset();
        DescriptionTest::TearDown();
    }

    // The edition under test over the table's description.
    std::unique_ptr<LookupEdition> open(const std::string& table) {
        // Any parameter other than "library" opens the program's edition, so a further edition
        // needs a branch here as well as a value in the instantiation.
        if (GetParam() == "library")
            return std::make_unique<LibraryLookups>(database(), table);
        return std::make_unique<ProgramLookups>(table);
    }

private:
    std::unique_ptr<kestrel::IDatabase> program_;
};

TEST_P(LookupListEditions, SuffixTablesAndTheFallback) {
    auto items = open("Przedmioty");
    struct Case {
        const char* suffix;
        Strings values;
    };
    const std::vector<Case> cases = {
        {"Gr. 1", {"101", "102"}}, // blank and point become "_": Miejsca_Gr__1
        {"B", {"B1", "101"}},
        {"Brak", {"magazyn"}}, // no Miejsca_Brak: the fallback
        {"", {}},              // no suffix, no list
    };
    for (const Case& c : cases)
        EXPECT_EQ(items->list("Miejsce", c.suffix), c.values) << c.suffix;

    // Without a fallback a missing table gives nothing.
    items->setFallbackTable("Miejsce", "");
    // The same suffix gave magazyn a moment ago, so the empty list comes from the removed fallback
    // alone.
    EXPECT_EQ(items->list("Miejsce", "Brak"), Strings{});
}

// A suffix that fits no table of the family must end at the fallback, just as the harmless Brak
// does. Among the rows, "b" differs from an existing table's suffix in case only, and "B'" names a
// table that does exist.
TEST_P(LookupListEditions, ASuffixNeverChangesTheStatement) {
    auto items = open("Przedmioty");
    // Such a value would end the table name early and run a statement of its own, or leave the
    // family of tables.
    for (const char* suffix : {"B\";DELETE/**/FROM\"Ofiara\";--", "B\"", "../B", "B/..", "B/../B",
                               "B\\x", "Gr__1\"\"", "b", "B'"}) {
        EXPECT_EQ(items->list("Miejsce", suffix), (Strings{"magazyn"})) << suffix;
    }
    // Ofiara was given one row; a count of 0 would mean that the DELETE in the first suffix had
    // run.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Ofiara\"").at(0, 0).integer(), 1);
}

// Traced: "Gr. 1" gives 101 and 102, "B" adds B1 while its 101 is already there, and "Brak" has no
// table and adds the fallback's magazyn.
TEST_P(LookupListEditions, TheFullListIsTheUnionOverAllSuffixes) {
    auto items = open("Przedmioty");
    EXPECT_EQ(items->suffixes("Miejsce"), (Strings{"Gr. 1", "B", "Brak"}));
    // Grupa has a lookup table but no suffix field, so it has no suffixes, though its own values
    // serve as those of Miejsce.
    EXPECT_EQ(items->suffixes("Grupa"), Strings{});
    // In the order first met, the fallback's values for the suffix without a table.
    EXPECT_EQ(items->fullList("Miejsce"), (Strings{"101", "102", "B1", "magazyn"}));
}

TEST_P(LookupListEditions, SuffixFieldsThatLoopOrNameNoColumnGiveNoSuffixes) {
    auto loops = open("Petla");
    // X needs the values of Y, and Y those of X. The search has to stop and give an empty list
    // instead of going round for ever.
    EXPECT_EQ(loops->fullList("X"), Strings{});
    EXPECT_EQ(loops->suffixes("Y"), Strings{});
    EXPECT_EQ(loops->fullList("Z"), Strings{});
    EXPECT_EQ(loops->suffixes("Z"), Strings{});
    // W names a real column, but that column, Z, gets no suffixes from Nieznana and so has no
    // values to pass on.
    EXPECT_EQ(loops->suffixes("W"), Strings{});
    // The columns still work afterwards.
    EXPECT_EQ(loops->list("X", "B"), (Strings{"B1", "101"}));

    auto items = open("Przedmioty");
    // The field is broken after opening: the three suffixes Miejsce had from Grupa are gone, with
    // no error raised.
    items->setSuffixField("Miejsce", "Nieznana");
    EXPECT_EQ(items->suffixes("Miejsce"), Strings{});
}

// The lambda makes the parameter the end of the test's name, as in
// SuffixTablesAndTheFallback/library. gtest wants such names unique and made of letters, digits
// and underscores, which binds any value added here.
INSTANTIATE_TEST_SUITE_P(Editions, LookupListEditions, ::testing::Values("library", "program"),
                         [](const auto& info) { return info.param; });

} // namespace
