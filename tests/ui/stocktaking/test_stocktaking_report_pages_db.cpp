// The shipped stocktaking and differences templates run by the engine on the fixture's history:
// what the pages show, and that data never becomes markup.

#include "tavelon/test/log_capture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tests/ui/stocktaking/stocktaking_history_fixture.h"
#include "ui/reports/scripted_report.h"
#include "ui/stocktaking/stocktaking_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace tavelon::ui;

namespace {

// U+00A0 as its two UTF-8 bytes. It is a std::string so that the string literals around it can be
// joined with +.
const std::string nbsp = "\xC2\xA0";
const char* const header = "<p class=\"firma\">Zakład \"Łąka\" & Syn</p>";

// Runs the reports without a window: a prepare function turns the names and filter into a script
// with its constants, runReportScript makes the page from them, and the tests search its HTML
// source. The folder given to the prepare functions is a temporary one, filled in SetUp with the
// shipped templates and a header of the test's own.
class StocktakingPages : public tavelon::test::StocktakingHistoryTest {
protected:
    void SetUp() override {
        StocktakingHistoryTest::SetUp();
        // copy_file does not create directories, so the templates' target has to exist first.
        std::filesystem::create_directories(folder_ / "resources/Reports");
        // Each constant serves as a path relative to both the source tree and the temporary
        // folder, so the copies keep the layout of the originals. A template that cannot be copied
        // throws here.
        for (const char* name : {inventoryReportTemplate, differencesReportTemplate})
            std::filesystem::copy_file(tavelon::test::sourcePath() / name, folder_ / name);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a report can read it.
        std::ofstream(folder_ / "resources/ReportHeader.txt") << header;
    }

    // Either stage can fail, in preparing or in running; both give nullopt, and the tests then
    // print errors() to tell why.
    std::optional<std::string> page(const std::optional<StocktakingReport>& report) {
        if (!report)
            return std::nullopt;
        tavelon::platform::SilentProgress progress;
        const auto made = runReportScript(report->script, wxString::FromUTF8(connectionString()),
                                          report->constants, report->arrayConstants, progress,
                                          tavelon::test::builtFile());
        if (!made)
            return std::nullopt;
        return made->utf8_string();
    }
    // The arguments are UTF-8. FromUTF8 gives an empty string for malformed bytes, so a badly
    // encoded literal would ask for an empty name and not raise an error here.
    std::optional<std::string> inventoryPage(const std::string& stocktaking,
                                             const std::string& filter,
                                             const std::string& commission) {
        return page(prepareInventoryReport(database(), folder(), wxString::FromUTF8(stocktaking),
                                           wxString::FromUTF8(filter),
                                           wxString::FromUTF8(commission)));
    }
    std::optional<std::string> differencesPage(const std::string& stocktaking,
                                               const std::string& filter) {
        return page(prepareDifferencesReport(database(), folder(), wxString::FromUTF8(stocktaking),
                                             wxString::FromUTF8(filter)));
    }

    wxString folder() const { return wxString::FromUTF8(folder_.path().string()); }
    // Keeps only records of level wxLOG_Error, one per line; warnings and messages do not appear
    // in the failure text.
    wxString errors() const {
        wxString all;
        for (const auto& [level, message] : log_.records())
            if (level == wxLOG_Error)
                all += message + "\n";
        return all;
    }

    // GoogleTest builds a new fixture object for each test, so the tests share neither the folder
    // nor the captured log.
    tavelon::test::TemporaryFolder folder_{"tavelon-stocktaking-pages"};
    tavelon::test::LogCapture log_;
};

// Searches the HTML source, so a piece spanning several cells also fixes their order, their
// attributes and the absence of whitespace between them.
bool contains(const std::string& page, const std::string& piece) {
    return page.find(piece) != std::string::npos;
}

TEST_F(StocktakingPages, TheStocktakingReportListsTheItemsFoundEscaped) {
    // Item 2 gets markup in two columns: the name, which is printed in its row, and "Zrodlo
    // Danych", which the second page below selects on by asking for the commission "<script>".
    db().execute("UPDATE \"Historia\" SET \"Nazwa\" = '<b>Stół & \"krzesło\"</b>', "
                 "\"Zrodlo Danych\" = '<script>' WHERE \"ID Przedmiotu\" = 2");
    const auto all = inventoryPage("Spis 2024", "", "");
    ASSERT_TRUE(all) << errors();
    // The header is expected unchanged, with its tag, quotes and bare ampersand: it is markup
    // supplied with the program, while values from the database are escaped.
    EXPECT_TRUE(contains(*all, std::string(header))) << *all;
    EXPECT_TRUE(contains(*all, "<b>Spis 2024</b>")) << *all;
    EXPECT_TRUE(contains(*all, "Rozpoczęty: 05.03.2024 08:00:00")) << *all;
    EXPECT_TRUE(contains(*all, "Zakończony: 15.03.2024 15:30:00")) << *all;
    EXPECT_TRUE(contains(*all, "Komisja: wszystkie")) << *all;
    EXPECT_TRUE(contains(*all, "<td>1</td><td>Krzesło</td><td>INW/1</td>"
                               "<td class=\"amount\">100,00</td><td>A</td><td>101</td>"))
        << *all;
    // The whole name is escaped: < becomes &lt;, & becomes &amp; and the double quote becomes
    // &quot;. The amount 1234.50 has a no-break space after the thousands.
    EXPECT_TRUE(contains(*all, "<td>&lt;b&gt;Stół &amp; &quot;krzesło&quot;&lt;/b&gt;</td>"
                               "<td>INW/2</td><td class=\"amount\">1" +
                                   nbsp + "234,50</td><td>B</td><td>201</td>"))
        << *all;
    EXPECT_FALSE(contains(*all, "<b>Stół")) << *all;
    EXPECT_TRUE(contains(*all, "Liczba spisanych pozycji: <b>3</b>")) << *all;

    const auto one = inventoryPage("Spis 2024", "", "<script>");
    ASSERT_TRUE(one) << errors();
    EXPECT_TRUE(contains(*one, "Komisja: <b>&lt;script&gt;</b>")) << *one;
    // This holds for the whole page, so a template that put a plain script element of its own into
    // the output would fail here too.
    EXPECT_FALSE(contains(*one, "<script>")) << *one;
    EXPECT_FALSE(contains(*one, "Krzesło")) << *one;
    // Of the three items only the updated one carries this commission, so the count drops from 3
    // to 1.
    EXPECT_TRUE(contains(*one, "Liczba spisanych pozycji: <b>1</b>")) << *one;
}

TEST_F(StocktakingPages, TheDifferencesReportMarksAndCountsShortagesAndSurpluses) {
    // The doubled quotes are SQL escaping, so the stored name holds single ones and matches the
    // name passed below, which also takes a quote through the report's own lookup.
    db().execute("UPDATE \"Spisy\" SET \"Nazwa\" = '<i>Spis</i> & ''zimowy''' "
                 "WHERE \"Nazwa\" = 'Spis 2024'");
    const auto made = differencesPage("<i>Spis</i> & 'zimowy'", "\"Budynek\" = 'B'");
    ASSERT_TRUE(made) << errors();
    EXPECT_TRUE(contains(*made, std::string(header))) << *made;
    EXPECT_TRUE(contains(*made, "<b>&lt;i&gt;Spis&lt;/i&gt; &amp; &#39;zimowy&#39;</b>")) << *made;
    EXPECT_TRUE(contains(*made, "Miejsca według kolumn: Budynek, Pomieszczenie")) << *made;
    // The mark cells stand in the order shortage, surplus: Stół has its X in the second, Szafa
    // below in the first. The leading cell is not a running number, as the two rows carry 2 and 3.
    EXPECT_TRUE(contains(*made, "<td>2</td><td>INW/2</td><td>Stół</td>"
                                "<td class=\"mark\"></td><td class=\"mark\">X</td>"))
        << *made;
    EXPECT_TRUE(contains(*made, "<td>3</td><td>INW/3</td><td>Szafa</td>"
                                "<td class=\"mark\">X</td><td class=\"mark\"></td>"))
        << *made;
    EXPECT_TRUE(contains(*made, "Niedobory: <b>1</b>, nadwyżki: <b>1</b>")) << *made;

    // An open stocktaking: no end yet, nothing missing from building A.
    const auto open = differencesPage("Bieżący", "\"Budynek\" = 'Q'");
    ASSERT_TRUE(open) << errors();
    EXPECT_TRUE(contains(*open, "Zakończony: spis w toku")) << *open;
    // A filter that leaves no differences still gives a page, with both counts at zero, and not
    // nullopt.
    EXPECT_TRUE(contains(*open, "Niedobory: <b>0</b>, nadwyżki: <b>0</b>")) << *open;
}

} // namespace
