// The statements of the stocktaking and differences reports, run on the fixture's history: the
// rows they give, not their text.

#include "tavelon/test/log_capture.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/stocktaking/stocktaking_history_fixture.h"
#include "ui/core/sql_unifier.h"
#include "ui/stocktaking/stocktaking_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

using Lines = std::vector<std::string>;

const SqlUnifier postgres("PostgreSQL Unicode");
// The default column list of found(), and also the text expected in LOC_SQL below, so it has to
// match the location columns of the suite's asset table in order and quoting.
const wxString locations = "\"Budynek\", \"Pomieszczenie\"";

wxString utf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

class StocktakingStatements : public tavelon::test::StocktakingHistoryTest {
protected:
    // Runs the inventory statement and gives one text per row, its columns joined with "|". SELECT
    // is added here because the builder leaves it out. Inside this method the parameter
    // locationList hides the library function of that name.
    Lines found(const std::string& stocktaking, const std::string& filter,
                const std::string& commission, const wxString& locationList = locations) {
        return rows("SELECT " + inventoryItemsSql(utf8(stocktaking), utf8(filter), "Historia",
                                                  "ID Przedmiotu", "Nazwa", locationList,
                                                  utf8(commission), postgres)
                                    .utf8_string());
    }
    // Rows read key, inventory number, name, then two marks: X in the first means the item is
    // short, X in the second that it is surplus. The mark that does not apply is a single blank,
    // not an empty text.
    Lines differences(const std::string& stocktaking, const std::string& filter) {
        return rows("SELECT " + differencesSql(utf8(stocktaking), utf8(filter), "Historia",
                                               "ID Przedmiotu", "Nazwa", postgres)
                                    .utf8_string());
    }
};

const char* const inA = "\"Budynek\" = 'A'";
const char* const inB = "\"Budynek\" = 'B'";

TEST_F(StocktakingStatements, ItemsFoundAreTheLatestVersionsWithinThePeriod) {
    struct Case {
        const char* name;
        const char* stocktaking;
        const char* filter;
        const char* commission;
        Lines expected;
    };
    // Columns are key, name, inventory number, value, then the two location columns, building and
    // room. The lists are compared as vectors, so the order of the rows is checked as well.
    const Lines all = {"1|Krzesło|INW/1|100.00|A|101", "2|Stół|INW/2|1234.50|B|201",
                       "3|Szafa|INW/3|99.99|A|101"};
    // The filter and the commission narrow the result together: item 2 is the only one of Komisja
    // 2 and stands in B, so asking for building A with that commission gives nothing. A
    // stocktaking missing from Spisy has no period and must give no rows rather than the whole
    // history.
    const Case cases[] = {
        // The unconfirmed version counts; the one after the period does not.
        {"every item", "Spis 2024", "", "", all},
        {"one commission",
         "Spis 2024",
         "",
         "Komisja 1",
         {"1|Krzesło|INW/1|100.00|A|101", "3|Szafa|INW/3|99.99|A|101"}},
        {"another commission", "Spis 2024", "", "Komisja 2", {"2|Stół|INW/2|1234.50|B|201"}},
        {"a building",
         "Spis 2024",
         inA,
         "",
         {"1|Krzesło|INW/1|100.00|A|101", "3|Szafa|INW/3|99.99|A|101"}},
        {"a building and a commission", "Spis 2024", inA, "Komisja 2", {}},
        {"a name with an apostrophe", "Spis O'Brien", "", "", all},
        {"a name not in Spisy", "Spis 1999", "", "", {}},
        {"a commission with an apostrophe", "Spis 2024", "", "Komisja 'A'", {}},
        // Open: the period ends at the server's date, so the version dated later is not seen.
        {"an open stocktaking",
         "Bieżący",
         "",
         "",
         {"1|Krzesło|INW/1|100.00|B|202", "2|Stół|INW/2|1234.50|A|101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(c.stocktaking, c.filter, c.commission), c.expected);
    }
}

TEST_F(StocktakingStatements, WithoutLocationColumnsTheItemsStillList) {
    // The rows end at the value, four columns instead of six: an empty list must not leave a comma
    // before FROM. The filter may still use a building column that is not selected.
    EXPECT_EQ(found("Spis 2024", inB, "", wxString()), (Lines{"2|Stół|INW/2|1234.50"}));
}

TEST_F(StocktakingStatements, DifferencesCountConfirmedVersionsOnly) {
    struct Case {
        const char* name;
        const char* stocktaking;
        const char* filter;
        Lines expected;
    };
    // One confirmed move shows from both sides: item 2 went from A to B, so it is short in A and
    // surplus in B. Without a condition the same move makes no difference, since the item is still
    // somewhere.
    const Case cases[] = {
        // 1 was and is in A; 3 moved to A only by an unconfirmed version: neither is listed.
        {"building A", "Spis 2024", inA, {"2|INW/2|Stół|X| "}},
        {"building B", "Spis 2024", inB, {"2|INW/2|Stół| |X", "3|INW/3|Szafa|X| "}},
        // Without a condition only an item without a confirmed version in the period is short.
        {"anywhere", "Spis 2024", "", {"3|INW/3|Szafa|X| "}},
        {"a name with an apostrophe",
         "Spis O'Brien",
         inB,
         {"2|INW/2|Stół| |X", "3|INW/3|Szafa|X| "}},
        {"a name not in Spisy", "Spis 1999", inB, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differences(c.stocktaking, c.filter), c.expected);
    }
}

// A filter whose own OR would otherwise take in unconfirmed versions.
TEST_F(StocktakingStatements, AFilterWithOrKeepsTheConfirmationCondition) {
    // AND binds tighter than OR, so the filter needs its own brackets when the confirmation
    // condition is joined to it. The version added here puts item 2 in A on 7 March, within the
    // period of 5 to 15 March, yet the item has to stay listed as short there.
    version(2, "Stół", "INW/2", "1234.50", "A", "102", "'2024-03-07'", "NULL", "Komisja 1");
    EXPECT_EQ(differences("Spis 2024", "\"Budynek\" = 'Z' OR \"Budynek\" = 'A'"),
              (Lines{"2|INW/2|Stół|X| "}));
}

// The constants as the report hands them to its template, on the suite's asset table.
class StocktakingReportConstants : public tavelon::test::StocktakingHistoryTest {
protected:
    // Builds a program folder with both templates and the page header, so that each test starts
    // from a state in which a report can be prepared. The directories come first because ofstream
    // does not create them.
    void SetUp() override {
        StocktakingHistoryTest::SetUp();
        std::filesystem::create_directories(folder_ / "resources/Reports");
        for (const char* name : {inventoryReportTemplate, differencesReportTemplate})
            std::ofstream(folder_ / name) << "{HEADER}";
        std::ofstream(folder_ / "resources/ReportHeader.txt") << "<p>Nagłówek</p>";
    }
    wxString folder() const { return wxString::FromUTF8(folder_.path().string()); }

    // The value of the first constant with this name. A missing one gives "(none)", which keeps it
    // apart from a constant that is there but empty, as LOC_SQL may be.
    static wxString value(const std::vector<ReportConstant>& constants, const wxString& name) {
        for (const ReportConstant& constant : constants)
            if (constant.name == name)
                return constant.value;
        return "(none)";
    }

    tavelon::test::TemporaryFolder folder_{"tavelon-stocktaking"};
};

TEST_F(StocktakingReportConstants, ConstantsComeInTheirOrderWithTheStocktakingsRow) {
    const auto report =
        prepareInventoryReport(database(), folder(), utf8("Spis 2024"), inA, "Komisja 1");
    ASSERT_TRUE(report);
    // The template comes back as it was read: {HEADER} is still in it, and its value travels
    // separately among the constants.
    EXPECT_EQ(report->script, "{HEADER}");
    // ASSERT, not EXPECT: the lines below index the vector and must not run if it is shorter.
    ASSERT_EQ(report->constants.size(), 3u);
    EXPECT_EQ(report->constants[0].name, "HEADER");
    EXPECT_EQ(report->constants[0].value, utf8("<p>Nagłówek</p>"));
    EXPECT_EQ(report->constants[1].name, "COMMISSION_NAME");
    EXPECT_EQ(report->constants[1].value, "Komisja 1");
    EXPECT_EQ(report->constants[2].name, "INVENTORY_ITEMS_SQL");
    // The statement is run rather than compared as text, which also shows that the filter and the
    // commission given above went into it: A with Komisja 1 leaves items 1 and 3.
    EXPECT_EQ(rows("SELECT " + report->constants[2].value.utf8_string()),
              (Lines{"1|Krzesło|INW/1|100.00|A|101", "3|Szafa|INW/3|99.99|A|101"}));

    // Each entry is flattened to "array/key=value", so a single comparison covers names, values,
    // order and count.
    std::vector<std::string> inventory;
    for (const ReportArrayConstant& item : report->arrayConstants)
        inventory.push_back((item.array + "/" + item.key + "=" + item.value).utf8_string());
    EXPECT_EQ(inventory,
              (Lines{"INVENTORY/Nazwa=Spis 2024", "INVENTORY/Data rozpoczęcia=05.03.2024",
                     "INVENTORY/Czas rozpoczęcia=08:00:00", "INVENTORY/Data zakończenia=15.03.2024",
                     "INVENTORY/Czas zakończenia=15:30:00"}));

    // A stocktaking without an end keeps all five entries; its end date and time, the last two,
    // are empty texts rather than left out.
    const auto open = prepareDifferencesReport(database(), folder(), utf8("Bieżący"), inB);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->constants.size(), 3u);
    EXPECT_EQ(open->constants[0].name, "HEADER");
    EXPECT_EQ(open->constants[1].name, "DIFFERENCES_SQL");
    EXPECT_EQ(open->constants[2].name, "LOC_SQL");
    EXPECT_EQ(open->constants[2].value, locations);
    ASSERT_EQ(open->arrayConstants.size(), 5u);
    EXPECT_EQ(open->arrayConstants[3].key, utf8("Data zakończenia"));
    EXPECT_EQ(open->arrayConstants[3].value, "");
    EXPECT_EQ(open->arrayConstants[4].value, "");
}

TEST_F(StocktakingReportConstants, AnAssetTableWithoutLocationColumnsGivesAnEmptyList) {
    // Takes the location mark away from every column of the asset table, so the list of locations
    // has nothing to hold.
    db().execute("DELETE FROM \"_TavelonD\" WHERE \"Key\" = 'Attributes' AND \"Value\" = 'L'");
    const auto differencesReport =
        prepareDifferencesReport(database(), folder(), utf8("Spis 2024"), "");
    ASSERT_TRUE(differencesReport);
    EXPECT_EQ(value(differencesReport->constants, "LOC_SQL"), "");
    const auto found = prepareInventoryReport(database(), folder(), utf8("Spis 2024"), inB, "");
    ASSERT_TRUE(found);
    EXPECT_EQ(rows("SELECT " + value(found->constants, "INVENTORY_ITEMS_SQL").utf8_string()),
              (Lines{"2|Stół|INW/2|1234.50"}));
}

// Each case breaks one thing, expects no report and a logged error, then puts the thing back. The
// checks are EXPECT, so a failed one does not skip the undo and spoil the cases after it.
TEST_F(StocktakingReportConstants, NoReportWithoutItsColumnsFilesOrStocktakingRow) {
    struct Case {
        const char* name;
        const char* change; // SQL run first, or ""
        const char* undo;
        const char* removed; // file of the program folder removed first, or ""
        const char* message;
    };
    // The first undo finds its rows by the value '-' alone, so it restores the table only as long
    // as no other row holds '-'.
    const Case cases[] = {
        {"no U column", "UPDATE \"_TavelonD\" SET \"Value\" = '-' WHERE \"Value\" = 'U'",
         "UPDATE \"_TavelonD\" SET \"Value\" = 'U' WHERE \"Value\" = '-'", "",
         "Nie znaleziono kolumny z atrybutem K, N lub U."},
        {"no history table",
         "UPDATE \"_TavelonD\" SET \"Value\" = '' WHERE \"Key\" = 'HistoryTable'",
         "UPDATE \"_TavelonD\" SET \"Value\" = 'Historia' WHERE \"Key\" = 'HistoryTable'", "",
         "no history table"},
        {"no template", "", "", differencesReportTemplate, "differences_report.html.zrv"},
        {"no header", "", "", "resources/ReportHeader.txt", "ReportHeader.txt"},
        {"no Spisy table", "ALTER TABLE \"Spisy\" RENAME TO \"Spisy_x\"",
         "ALTER TABLE \"Spisy_x\" RENAME TO \"Spisy\"", "", "Spis 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message logged by an earlier one cannot satisfy the
        // check.
        tavelon::test::LogCapture log;
        if (*c.change)
            db().execute(c.change);
        std::string kept;
        if (*c.removed) {
            std::ifstream in(folder_ / c.removed);
            // With '\0' as the delimiter getline reads across line ends, so a text file is kept
            // whole.
            std::getline(in, kept, '\0');
            in.close();
            std::filesystem::remove(folder_ / c.removed);
        }
        EXPECT_FALSE(prepareDifferencesReport(database(), folder(), utf8("Spis 2024"), ""));
        EXPECT_TRUE(log.contains(wxLOG_Error, utf8(c.message)));
        if (*c.undo)
            db().execute(c.undo);
        if (*c.removed)
            std::ofstream(folder_ / c.removed) << kept;
        // The same call has to succeed once all is restored: this ties the failure above to the
        // one change and shows that the next case starts from a working state.
        EXPECT_TRUE(prepareDifferencesReport(database(), folder(), utf8("Spis 2024"), ""));
    }
}

} // namespace
