// The demonstration data of db/sample/, loaded over db/ as scripts/run loads it.
#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "platform/schema_names.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/test_paths.h"
#include "ui/core/database.h"
#include "ui/core/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel = tavelon::kestrel;
namespace schema = tavelon::schema;
namespace ui = tavelon::ui;

namespace {

// The demonstration rows are loaded once and shared by the tests below. These only read them,
// which keeps the tests independent of their order; a test that writes has to undo its changes.
class SampleData : public tavelon::test::DatabaseTest {
protected:
    // Hides the base's function of the same name, so it has to call that one itself, and first:
    // the sample rows go into the tables that are set up there.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadSampleData();
    }

    // First column of the first row, as text. Meant for queries that give one row, such as
    // COUNT(*); a true condition reads as "1".
    std::string scalar(const std::string& sql) { return db().query(sql).at(0, 0).toString(); }
};

// The order matters: the test of the category names relies on the first two being the ones whose
// items have the tax columns enabled.
constexpr std::string_view kCategories[] = {schema::catTavelon, schema::catIntangible,
                                            schema::catOtherTavelon, schema::catOtherIntangible,
                                            schema::catLowValue};

// The program's own connection with the translations loaded as start-up loads them; the maps
// are process-wide, so they are emptied again afterwards.
class ProgramWithTranslations {
public:
    // The connection is a member and so is open before the body runs. Clearing first removes
    // whatever an earlier user of the process-wide maps left in them.
    explicit ProgramWithTranslations(const std::string& databaseName)
        : database_(tavelon::test::connectProgram(databaseName)) {
        kestrel::clearTranslations();
        kestrel::loadTranslations();
    }
    // Runs before database_ is destroyed, so the maps are emptied while the connection is still
    // open.
    ~ProgramWithTranslations() { kestrel::clearTranslations(); }
    // A second object would empty the shared maps at its end while the first still needed them.
    ProgramWithTranslations(const ProgramWithTranslations&) = delete;
    ProgramWithTranslations& operator=(const ProgramWithTranslations&) = delete;

    kestrel::IDatabase& database() { return *database_; }

private:
    std::unique_ptr<kestrel::IDatabase> database_;
};

// Copies the program's list into a vector, so that it can be sorted and compared.
std::vector<std::string> linesOf(const kestrel::TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// Checks the stored documents against the rules by which the program gives them: numbering by type
// and year, the strategy table, and a history that includes the current state of each item.
TEST_F(SampleData, DocumentNumbersAreUniquePerTypeAndYearAsTheProgramGivesThem) {
    // No number twice in a type and year, and each type's numbers run from 1 without a gap.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT 1 FROM \"Historia\" WHERE \"Typ Dokumentu\" "
                     "IS NOT NULL GROUP BY \"Typ Dokumentu\", EXTRACT(YEAR FROM \"Data Danych\"), "
                     "\"Nr Dokumentu\" HAVING COUNT(*) > 1) d"),
              "0");
    // One row for each type and year, with the count and the lowest and highest number.
    const tavelon::odbc::ResultSet numbering = db().query(
        "SELECT \"Typ Dokumentu\", COUNT(*), MIN(\"Nr Dokumentu\"), MAX(\"Nr Dokumentu\") FROM "
        "\"Historia\" WHERE \"Typ Dokumentu\" IS NOT NULL GROUP BY \"Typ Dokumentu\", "
        "EXTRACT(YEAR FROM \"Data Danych\") ORDER BY 1");
    // Keeps the loop from passing on an empty or nearly empty result.
    ASSERT_GE(numbering.rowCount(), 5u);
    for (std::size_t r = 0; r < numbering.rowCount(); ++r) {
        SCOPED_TRACE(numbering.at(r, 0).toString());
        EXPECT_EQ(numbering.at(r, 2).toString(), "1");
        // With no number repeated, a lowest number of 1 and a highest equal to the count leave no
        // room for a gap: four documents have to be 1, 2, 3 and 4. Without the check for repeats,
        // 1, 2, 2, 4 would pass as well.
        EXPECT_EQ(numbering.at(r, 3).toString(), numbering.at(r, 1).toString());
    }
    // Each version carries the document that the strategy gives its category and operation,
    // and none where the strategy gives none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\" h LEFT JOIN \"StrategiaDokumentow\" s "
                     "ON s.\"Kategoria\" = h.\"Kategoria\" AND s.\"Typ Operacji\" = "
                     "h.\"Typ Operacji\" WHERE h.\"Typ Dokumentu\" IS DISTINCT FROM "
                     "s.\"Typ Dokumentu\" OR (h.\"Typ Dokumentu\" IS NULL) <> "
                     "(h.\"Nr Dokumentu\" IS NULL)"),
              "0");
    // Every item's current row is also its last history version.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT * FROM \"Tavelon\" EXCEPT "
                     "SELECT * FROM \"Historia\") c"),
              "0");
    // Looks at the ID alone, so a failure here means an item with no version at all, while the
    // query above also counts an item whose versions differ from it in some column.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Tavelon\" t WHERE NOT EXISTS (SELECT 1 FROM "
                     "\"Historia\" h WHERE h.\"ID Przedmiotu\" = t.\"ID Przedmiotu\")"),
              "0");
}

// Makes sure that the demonstration has something to show for each state, category and method.
// Every case is a counting query with a lowest and a highest permitted result.
TEST_F(SampleData, ShowsEveryKindOfItemAndState) {
    struct Case {
        std::string what;
        std::string sql;
        // Both bounds are included; equal bounds ask for an exact count.
        int atLeast;
        int atMost;
    };
    auto items = [](const std::string& condition) {
        return "SELECT COUNT(*) FROM \"Tavelon\" WHERE " + condition;
    };
    // The bound of 45 is the most items there may be, so for a category or method the range 1 to
    // 45 really asks for at least one.
    std::vector<Case> cases = {
        {"items", items("TRUE"), 35, 45},
        {"liquidated", items("\"Status\" = 'zlikwidowany'"), 1, 1},
        {"lent", items("\"Uzyczenie\" = " + kestrel::sqlLiteral(std::string(schema::loanLent))), 1,
         1},
        {"borrowed",
         items("\"Uzyczenie\" = " + kestrel::sqlLiteral(std::string(schema::loanBorrowed))), 1, 1},
        {"items with more than one version",
         "SELECT COUNT(*) FROM (SELECT 1 FROM \"Historia\" GROUP BY \"ID Przedmiotu\" "
         "HAVING COUNT(*) > 1) v",
         3, 45},
        {"open stocktakes", "SELECT COUNT(*) FROM \"Spisy\" WHERE \"Data zakończenia\" IS NULL", 1,
         1},
        {"committees of a stocktake",
         "SELECT COUNT(*) FROM \"Komisje\" k JOIN \"Spisy\" s ON s.\"Nazwa\" = k.\"Nazwa Spisu\"",
         2, 10},
        {"operations confirmed at once",
         "SELECT COUNT(*) FROM \"_SETTINGS\" WHERE \"Section\" = 'Other' AND \"Key\" = "
         "'Operations confirmation method' AND \"Value\" = 'No confirmation'",
         1, 1},
        {"value changes before depreciation",
         "SELECT COUNT(*) FROM \"_SETTINGS\" WHERE \"Section\" = 'Calculations' AND \"Key\" = "
         "'ValChangeOnlyAfterCalc' AND \"Value\" = '0'",
         1, 1},
    };
    // Has to exist before the categories are translated below, since translate works from the maps
    // that it loads.
    ProgramWithTranslations program(databaseName());
    for (std::string_view constant : kCategories) {
        // The sample stores categories under their translated names, so the constant itself would
        // find nothing. The methods further down are stored as the constants and are not
        // translated.
        const std::string category = kestrel::translate(std::string(constant));
        cases.push_back(
            {category, items("\"Kategoria\" = " + kestrel::sqlLiteral(category)), 1, 45});
    }
    for (std::string_view method :
         {schema::methodLinear, schema::methodDegressive, schema::methodOneOff,
          schema::methodLinear30, schema::methodFixedAmount, schema::methodNone})
        cases.push_back(
            {std::string(method),
             items("\"Metoda Naliczania\" = " + kestrel::sqlLiteral(std::string(method))), 1, 45});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int count = std::stoi(scalar(c.sql));
        EXPECT_GE(count, c.atLeast);
        EXPECT_LE(count, c.atMost);
    }
}

// Reads the same texts on the server and through both editions. The number of letters is checked
// besides the text, because wrongly decoded text usually differs in length.
TEST_F(SampleData, PolishTextsReadBackLetterForLetterInBothEditions) {
    auto program = tavelon::test::connectProgram(databaseName());
    ui::Database library(wxString::FromUTF8(connectionString()));
    ASSERT_TRUE(library.connect("", "")) << library.lastError();

    struct Case {
        std::string sql;
        std::string expected;
        // Characters, not bytes: "Wózek widłowy" has 13, though it takes 15 bytes in UTF-8.
        std::size_t letters;
    };
    const std::vector<Case> cases = {
        {"SELECT \"Typ Operacji\" FROM \"Historia\" WHERE \"ID Przedmiotu\" = 17",
         std::string(schema::opTakeOver), 9},
        {"SELECT \"Kategoria\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 24",
         "Pozostałe środki trwałe", 23},
        {"SELECT \"Uzyczenie\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 14",
         std::string(schema::loanLent), 11},
        {"SELECT \"Nazwa\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 11", "Wózek widłowy", 13},
        {"SELECT \"Dostawca\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 7",
         "Auto-Serwis Żuraw sp.j.", 23},
        {"SELECT \"Value\" FROM \"Dokumenty\" WHERE \"Key\" = 'Na podstawie'",
         "Protokół likwidacji nr 1/2024 - urządzenie nienaprawialne", 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The server holds letters, not the bytes of some other encoding.
        EXPECT_EQ(scalar("SELECT char_length(v) FROM (" + c.sql + ") AS t(v)"),
                  std::to_string(c.letters));
        auto query = program->openQuery(c.sql);
        ASSERT_NE(query, nullptr);
        // The field is read next, so the query has to stand on a row.
        ASSERT_FALSE(query->Eof());
        EXPECT_EQ(query->Fields(0).AsString(), c.expected);
        ui::Query read = library.openQuery(wxString::FromUTF8(c.sql));
        // Fields are counted from 1 in this edition and from 0 in the program's.
        EXPECT_EQ(read[1].GetString().utf8_string(), c.expected);
        // A text taken byte by byte would come out longer here, 15 instead of 13 for "Wózek
        // widłowy".
        EXPECT_EQ(read[1].GetString().length(), c.letters);
    }
}

// Follows the translated category names through the tables that store them and the register's
// definition. Strategy rows are counted too: 11 operations give a document, so five categories
// make 55.
TEST_F(SampleData, CategoriesAreStoredUnderThePolishNamesOfTheirConstants) {
    ProgramWithTranslations program(databaseName());
    std::vector<std::string> names;
    std::string constants;
    for (std::string_view constant : kCategories) {
        SCOPED_TRACE(std::string(constant));
        const std::string name = kestrel::translate(std::string(constant));
        // An equal text would mean that the constant has no translation.
        EXPECT_NE(name, constant);
        // The way back has to lead to the same constant, so no two categories may share a name.
        EXPECT_EQ(kestrel::untranslate(name), constant);
        // A name is a stored category: it fits the column and starts with a capital letter.
        EXPECT_LE(std::stoi(scalar("SELECT char_length(" + kestrel::sqlLiteral(name) + ")")), 30);
        // Left to the server, since the first letter may be a Polish one of two bytes. The
        // comparison is true, and reads as "1", if upper case changes nothing.
        EXPECT_EQ(scalar("SELECT upper(left(" + kestrel::sqlLiteral(name) + ", 1)) = left(" +
                         kestrel::sqlLiteral(name) + ", 1)"),
                  "1");
        // Keeps the order of kCategories, on which names[0] and names[1] below depend.
        names.push_back(name);
        // Grows into a comma-separated list of literals for the IN condition below.
        constants += (constants.empty() ? "" : ", ") + kestrel::sqlLiteral(std::string(constant));
    }

    // Wherever a category is stored, it is one of the names, never a constant.
    for (const char* table :
         {"Tavelon", "Historia", "KategorieSrodkow", "StrategiaDokumentow", "RaportyBilansowe"}) {
        SCOPED_TRACE(table);
        const std::string from = std::string(" FROM \"") + table + "\"";
        EXPECT_EQ(scalar("SELECT COUNT(*)" + from + " WHERE \"Kategoria\" IN (" + constants + ")"),
                  "0");
        // Any other spelling counts as a fault too, not just the constants. For "KategorieSrodkow"
        // itself this holds by definition; the check above is the one that matters there.
        EXPECT_EQ(scalar("SELECT COUNT(*)" + from +
                         " WHERE \"Kategoria\" NOT IN (SELECT \"Kategoria\" FROM "
                         "\"KategorieSrodkow\")"),
                  "0");
    }
    // Every operation of every category still has its document.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"StrategiaDokumentow\""),
              std::to_string(11 * names.size()));

    // The register's definition offers the names and enables the tax columns for the items
    // of the fixed-asset and intangible categories as stored.
    kestrel::ITableDefinition tavelon(nullptr);
    tavelon.setTableName("Tavelon");
    kestrel::TASTableColumnDef* category =
        kestrel::findByAlias(tavelon.columns(), std::string(schema::colCategory));
    ASSERT_NE(category, nullptr);
    kestrel::TStringList offered;
    category->GetFullLookupList(&offered);
    // Sorted copies, because the order of the offered list is not what is tested and names has to
    // keep its own order for the checks below.
    std::vector<std::string> sorted = linesOf(offered), expected = names;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    kestrel::TASTableColumnDef* gus =
        kestrel::findByAlias(tavelon.columns(), std::string(schema::colClassSymbol));
    ASSERT_NE(gus, nullptr);
    // Compared unsorted, so the definition has to give the fixed-asset name first and the
    // intangible one second.
    EXPECT_EQ(linesOf(gus->condEnblVal()), (std::vector<std::string>{names[0], names[1]}));
    EXPECT_EQ(scalar("SELECT \"Kategoria\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 1"),
              names[0]);
}

// A loader that passed over an unreadable file would leave the tables without their rows, and the
// cause would show only in unrelated checks.
TEST_F(SampleData, AScriptThatCannotBeReadFailsInsteadOfLoadingNothing) {
    const std::filesystem::path missing =
        std::filesystem::path(tavelon::test::sourcePath("db/sample")) / "no_such_script.sql";
    // Makes sure that the exception below comes from a file that is really absent.
    ASSERT_FALSE(std::filesystem::exists(missing));
    EXPECT_THROW(loadScript(missing.string()), std::runtime_error);
}

} // namespace
