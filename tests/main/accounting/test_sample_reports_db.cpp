// The yearly depreciation table over the demonstration data, whose categories are stored
// under the Polish names of the program's constants.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "main/accounting/balance_reports.h"
#include "main/register/dialog_library.h"
#include "platform/prompter.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/main/accounting/balance_settings.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::TDateTime;

namespace {

// Lives at file scope because showPage is a plain function and cannot reach the fixture.
// yearlyTable empties it before a run, so pages of an earlier run are not counted.
std::vector<std::string> pages;

void createProgress(const char*, const char*, int) {}
void sizeProgress(int, int) {}
int updateProgress(int, const char*) {
    return 1;
}
void deleteProgress() {}
// Copies the text, so the page outlives the buffer the report passes in.
void showPage(const char* page, int) {
    pages.emplace_back(page);
}

class SampleReports : public tavelon::test::ProgramDatabaseTest {
protected:
    // This hides the base's static function of the same name, so the base must be called by hand,
    // and first: the sample data goes into the database it prepares.
    static void SetUpTestSuite() {
        ProgramDatabaseTest::SetUpTestSuite();
        loadSampleData();
    }

    // The yearly table of the year after the sample's first, identified by inventory marks.
    std::string yearlyTable() {
        library_.create_progress_dialog = createProgress;
        library_.set_progress_dialog_size = sizeProgress;
        library_.update_progress_dialog = updateProgress;
        library_.delete_progress_dialog = deleteProgress;
        library_.report_dialog_html = showPage;
        settings_.values["Reports/InwentNoID"] = "1";
        pages.clear();
        BalanceReports reports(settings_, library_, *database_->sqlUnifier(),
                               [](const std::string& name) { return name; });
        reports.setFrom(TDateTime::fromDate(2025, 1, 1));
        reports.setTo(TDateTime::fromDate(2025, 12, 31));
        reports.setHeaderFile("/nonexistent/ReportHeader.txt");
        reports.yearlyTable();
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // With no page the result is an empty string instead of a read past the end.
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? std::string() : pages[0];
    }

    tavelon::test::BalanceSettings settings_;
    tavelon::assets::DialogLibraryFunctions library_;
    tavelon::platform::RecordingPrompter prompter_;
    // Declared after prompter_, which it is built from; members are destroyed in reverse, so it
    // goes first.
    tavelon::platform::ScopedPrompter installed_{prompter_};
};

TEST_F(SampleReports, TheYearlyTableListsTheFixedAssetsUnderTheirPolishCategory) {
    tavelon::kestrel::loadTranslations();
    const std::string page = yearlyTable();
    EXPECT_NE(page.find("Tabela amortyzacji i umorzenia za okres roczny"), std::string::npos);
    struct Case {
        const char* mark;
        bool listed;
    };
    // The angle brackets make a mark match a cell's whole text: ">ST-001<" is not found in a cell
    // holding "ST-0011".
    const Case cases[] = {
        {">ST-001<", true},    {">ST-007<", true},   {">ST-015<", true},
        {">WNiP-001<", false}, {">PST-001<", false}, {">N-001<", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.find(c.mark) != std::string::npos, c.listed) << c.mark;
    EXPECT_EQ(prompter_.calls().size(), 0u);

    // Without the names the constant finds no stored item: the table is empty.
    tavelon::kestrel::clearTranslations();
    // yearlyTable also expects exactly one page, so the mark is missing from a page that was
    // shown, not because no report came out.
    EXPECT_EQ(yearlyTable().find(">ST-001<"), std::string::npos);
}

} // namespace
