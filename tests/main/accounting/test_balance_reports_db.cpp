// Balance report figures read from history versions on the real server, rows written with
// explicit modification times; the planned simulation through the built library's
// depreciation; sections with a recording progress dialog and report window.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/accounting/balance_reports.h"
#include "platform/dynamic_library.h"
#include "platform/prompter.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/main/accounting/balance_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::TDateTime;
using tavelon::kestrel::TmQuery;
using tavelon::platform::DynamicLibrary;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

// What the report asked of the dialog library.
std::vector<std::string> calls;
std::vector<std::string> pages;
int updatesBeforeAbort = -1;
int created = 0, deleted = 0;

void createProgress(const char*, const char*, int maximum) {
    ++created;
    calls.push_back("create " + std::to_string(maximum));
}
void sizeProgress(int, int) {}
int updateProgress(int position, const char*) {
    calls.push_back("update " + std::to_string(position));
    if (updatesBeforeAbort == 0)
        return 0;
    if (updatesBeforeAbort > 0)
        --updatesBeforeAbort;
    return 1;
}
void deleteProgress() {
    ++deleted;
    calls.push_back("delete");
}
void showPage(const char* page, int) {
    pages.emplace_back(page);
}

TMoney zl(std::int64_t grosze) {
    return TMoney::fromCount(grosze);
}

struct Version {
    int id;
    const char* data;    // "Data Danych"
    const char* written; // "Data Modyfikacji" and "Czas Modyfikacji"
    std::optional<double> value, accumulated;
    const char* calculated = nullptr; // "Data Ost Obliczen"
    const char* status = "nie wyróżniony";
    const char* type = "PT";
    std::optional<double> valueBal = std::nullopt, accumulatedBal = std::nullopt;
};

std::string num(std::optional<double> v) {
    return v ? std::to_string(*v) : "NULL";
}
std::string date(const char* d) {
    return d ? "'" + std::string(d) + "'" : "NULL";
}

class BalanceFigures : public tavelon::test::ProgramDatabaseTest {
protected:
    BalanceFigures()
        : uiLibrary_(TAVELON_UI_LIBRARY) {
        library_.depreciation = uiLibrary_.function<decltype(&::depreciation)>("depreciation");
        library_.create_progress_dialog = createProgress;
        library_.set_progress_dialog_size = sizeProgress;
        library_.update_progress_dialog = updateProgress;
        library_.delete_progress_dialog = deleteProgress;
        library_.report_dialog_html = showPage;
        calls.clear();
        pages.clear();
        updatesBeforeAbort = -1;
        created = deleted = 0;
    }

    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        exec("DELETE FROM \"Historia\"");
        exec("DELETE FROM \"Tavelon\"");
        reports_ = std::make_unique<BalanceReports>(settings_, library_, *database_->sqlUnifier(),
                                                    [](const std::string& name) { return name; });
        reports_->setFrom(TDateTime::fromDate(2026, 1, 1));
        reports_->setTo(TDateTime::fromDate(2026, 5, 31));
        reports_->setHeaderFile("/nonexistent/ReportHeader.txt");
    }
    void TearDown() override {
        reports_.reset();
        ProgramDatabaseTest::TearDown();
    }

    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }

    // A linear item of 1200.00 at 10 % a year (10.00 a month) in the tax valuation and 2400.00
    // at 10 % in the balance valuation, registered in December 2025.
    void asset(int id, const char* status = "nie wyróżniony", const char* lastCalculated = nullptr,
               const char* kind = "Komputer", const char* department = "A",
               double accumulated = 0) {
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Rodzaj\", \"Wydzial\", "
             "\"Status\", \"Metoda Naliczania\", \"Stawka\", \"Wartosc Poczatkowa\", "
             "\"Metoda Nal. Bil.\", \"Stawka Bil.\", \"Wartosc Pocz. Bil.\", \"Data Ewidencji\", "
             "\"Data Rozp Uzytk\", \"Data Ost Obliczen\", \"Umorzenie Narast\", \"Data Danych\", "
             "\"Dane Potwierdzone\") VALUES (" +
             std::to_string(id) + ", 'Środek trwały', '" + kind + "', '" + department + "', '" +
             status + "', 'liniowa', 10, 1200, 'liniowa', 10, 2400, '2025-12-15', '2025-12-15', " +
             date(lastCalculated) + ", " + std::to_string(accumulated) + ", '2025-12-15', 'tak')");
    }

    void history(const Version& v) {
        std::string written = v.written;
        const std::string day = written.substr(0, 10);
        const std::string time = written.size() > 11 ? written.substr(11) : "12:00:00";
        exec("INSERT INTO \"Historia\" (\"ID Przedmiotu\", \"Kategoria\", \"Status\", "
             "\"Wartosc Poczatkowa\", \"Umorzenie Narast\", \"Wartosc Pocz. Bil.\", "
             "\"Umorzenie Narast Bil.\", \"Data Ost Obliczen\", \"Data Danych\", "
             "\"Data Modyfikacji\", \"Czas Modyfikacji\", \"Typ Dokumentu\", "
             "\"Dane Potwierdzone\") VALUES (" +
             std::to_string(v.id) + ", 'Środek trwały', '" + v.status + "', " + num(v.value) +
             ", " + num(v.accumulated) + ", " + num(v.valueBal ? v.valueBal : v.value) + ", " +
             num(v.accumulatedBal ? v.accumulatedBal : v.accumulated) + ", " + date(v.calculated) +
             ", '" + v.data + "', '" + day + "', '" + time + "', '" + v.type + "', 'tak')");
    }

    std::unique_ptr<TmQuery> item(int id) {
        auto q = database_->openQuery("SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" +
                                      std::to_string(id));
        EXPECT_TRUE(q && !q->IsEmpty());
        return q;
    }

    BalanceValues figures(int id, int mask = rcValue | rcDepreciation | rcMonths) {
        auto q = item(id);
        return reports_->itemValues(*q, mask);
    }

    static constexpr int kFull = rcItem | rcValue | rcDepreciation | rcMonths;

    tavelon::test::BalanceSettings settings_;
    tavelon::assets::DialogLibraryFunctions library_;
    RecordingPrompter prompter_;
    ScopedPrompter installed_{prompter_};
    std::unique_ptr<BalanceReports> reports_;

private:
    DynamicLibrary uiLibrary_;
};

TEST_F(BalanceFigures, OpeningBalanceRowInsideThePeriodGivesTheOpeningAmounts) {
    asset(1, "nie wyróżniony", "2025-12-01");
    history({1, "2026-01-02", "2026-01-02 09:00:00", 1000.00, 200.00, "2025-12-01",
             "nie wyróżniony", "BO"});
    const BalanceValues v = figures(1);
    EXPECT_EQ(v.bo, zl(100000));
    EXPECT_EQ(v.umorz_bo, zl(20000));
    EXPECT_EQ(v.inc, zl(0));
    EXPECT_EQ(v.val, zl(100000));
    EXPECT_EQ(v.umorz_nar, zl(20000));
    EXPECT_EQ(v.net, zl(80000));
    EXPECT_EQ(v.count, 1);
}

TEST_F(BalanceFigures, BoughtWithinThePeriodIsAnIncrease) {
    asset(2);
    history({2, "2026-02-10", "2026-02-10 10:00:00", 5000.55, std::nullopt});
    const BalanceValues v = figures(2);
    EXPECT_EQ(v.bo, zl(0));
    EXPECT_EQ(v.inc, zl(500055));
    EXPECT_EQ(v.val, zl(500055));
    EXPECT_EQ(v.count, 1);
}

TEST_F(BalanceFigures, LiquidatedWithinThePeriodIsADecreaseAndCountsNoItem) {
    asset(3, "zlikwidowany");
    history({3, "2025-06-01", "2025-06-01 08:00:00", 3000.00, 500.00, "2025-12-01"});
    history({3, "2026-03-15", "2026-03-15 08:00:00", 3000.00, 500.00, "2025-12-01", "zlikwidowany",
             "LT"});
    const BalanceValues v = figures(3);
    EXPECT_EQ(v.bo, zl(300000));
    EXPECT_EQ(v.dec, zl(300000));
    EXPECT_EQ(v.val, zl(0));
    EXPECT_EQ(v.count, 0);
    BalanceValues totals;
    EXPECT_NE(reports_->itemRow(*item(3), 1, totals, kFull), "");
    EXPECT_EQ(totals.count, 0);
    EXPECT_EQ(totals.dec, zl(300000));
}

TEST_F(BalanceFigures, GoneBeforeThePeriodGivesNoRowAndIsNotSelected) {
    asset(4, "zlikwidowany");
    history({4, "2025-06-01", "2025-06-01 08:00:00", 700.00, 0.0});
    history({4, "2025-11-01", "2025-11-01 08:00:00", 700.00, 0.0, nullptr, "zlikwidowany", "LT"});
    exec("UPDATE \"Tavelon\" SET \"Data Danych\"='2025-11-01' WHERE \"ID Przedmiotu\"=4");
    EXPECT_EQ(figures(4).bo, zl(0));
    BalanceValues totals;
    EXPECT_EQ(reports_->itemRow(*item(4), 1, totals, kFull), "");
    EXPECT_EQ(totals.count, 0);
    auto q = database_->openQuery("SELECT * FROM \"Tavelon\" WHERE " + reports_->itemSelection());
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->IsEmpty());
}

TEST_F(BalanceFigures, VersionsSortByWritingTimeNotByTheirDate) {
    asset(5);
    history({5, "2026-02-01", "2026-02-01 10:00:00", 1000.00, std::nullopt});
    // Written later, dated earlier: it is the item's last version.
    history({5, "2026-01-15", "2026-02-05 09:00:00", 1200.00, std::nullopt});
    const BalanceValues v = figures(5);
    EXPECT_EQ(v.val, zl(120000));
    EXPECT_EQ(v.inc, zl(120000));
    EXPECT_EQ(v.dec, zl(0));
}

TEST_F(BalanceFigures, ComparisonOfEqualValuationsGivesNoRowAndDifferencesOtherwise) {
    asset(6);
    history({6, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    asset(7);
    history({7, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0, nullptr, "nie wyróżniony", "PT",
             1500.00, 0.0});
    reports_->setKind(4);
    BalanceValues totals;
    EXPECT_EQ(reports_->itemRow(*item(6), 1, totals, kFull), "");
    EXPECT_EQ(totals.bo, zl(0));
    EXPECT_EQ(totals.count, 0);
    EXPECT_NE(reports_->itemRow(*item(7), 2, totals, kFull), "");
    EXPECT_EQ(totals.bo, zl(30000));
    EXPECT_EQ(totals.val, zl(30000));
    EXPECT_EQ(totals.count, 1);
}

TEST_F(BalanceFigures, DepreciationWithoutValueGivesNoRow) {
    asset(8);
    history({8, "2026-02-01", "2026-02-01 08:00:00", std::nullopt, 100.00, "2026-02-01"});
    BalanceValues totals;
    EXPECT_EQ(reports_->itemRow(*item(8), 1, totals, kFull), "");
    EXPECT_EQ(totals.umorz_calc, zl(0));
}

TEST_F(BalanceFigures, PlannedDepreciationFromANullLastCalculationAndWhenCalculatedToTheEnd) {
    reports_->setPlanned(true);
    asset(9);
    history({9, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    BalanceValues v = figures(9);
    EXPECT_EQ(v.umorz_nar, zl(0));
    EXPECT_EQ(v.umorz_plan, zl(5000)) << "January to May at 10.00 a month";

    asset(10, "nie wyróżniony", "2026-05-01", "Komputer", "A", 50);
    history({10, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    history({10, "2026-05-01", "2026-05-01 08:00:00", 1200.00, 50.00, "2026-05-01"});
    v = figures(10);
    EXPECT_EQ(v.umorz_nar, zl(5000));
    EXPECT_EQ(v.umorz_plan, v.umorz_nar);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(BalanceFigures, StepRefusalsAreShownOnceAfterTheReportOneLinePerItem) {
    reports_->setPlanned(true);
    asset(11);
    exec("UPDATE \"Tavelon\" SET \"Data Ewidencji\"=NULL WHERE \"ID Przedmiotu\"=11");
    history({11, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    ASSERT_EQ(pages.size(), 1u);
    const auto shown = prompter_.calls();
    ASSERT_EQ(shown.size(), 1u) << "one message, not one per month";
    EXPECT_NE(shown[0].text.find("brak daty ewidencji"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("ID 11"), std::string::npos) << shown[0].text;
}

TEST_F(BalanceFigures, BrokenIdentityIsReportedAfterTheReportWhichGoesOn) {
    asset(12);
    history({12, "2025-12-15", "2025-12-15 08:00:00", 1000.00, 0.0});
    history({12, "2025-12-15", "2026-02-01 08:00:00", 1000.00, 100.00, "2026-02-01"});
    // A correction of an earlier month, written after the February run.
    history({12, "2025-12-15", "2026-03-01 08:00:00", 1000.00, 40.00, "2025-12-01"});
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("1"
                            "\u00a0"
                            "000,00"),
              std::string::npos);
    const auto shown = prompter_.calls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("ID 12"), std::string::npos) << shown[0].text;
}

TEST_F(BalanceFigures, KindIsShownAsTextAndIdentifiersFollowTheSetting) {
    asset(13, "nie wyróżniony", nullptr, "<b>x</b>");
    exec("UPDATE \"Tavelon\" SET \"Ozn Inwent\"='INW/1' WHERE \"ID Przedmiotu\"=13");
    history({13, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    BalanceValues totals;
    std::string row = reports_->itemRow(*item(13), 7, totals, rcItem | rcValue);
    EXPECT_EQ(row, "<tr><td align=\"right\">7</td><td align=\"center\">13</td>"
                   "<td align=\"center\">&lt;b&gt;x&lt;/b&gt;</td>"
                   "<td align=\"right\">1\u00a0200,00</td><td align=\"right\">0,00</td>"
                   "<td align=\"right\">0,00</td><td align=\"right\">1\u00a0200,00</td>"
                   "<td align=\"right\">1</td></tr>");
    settings_.values["Reports/InwentNoID"] = "1";
    row = reports_->itemRow(*item(13), 7, totals, rcItem | rcValue);
    EXPECT_NE(row.find("<td align=\"center\">INW/1</td>"), std::string::npos) << row;
}

// Five months booked as the monthly run writes them: each month the asset row gets the new
// accumulated amount and "Data Ost Obliczen" on the first, and that version goes to the history.
TEST_F(BalanceFigures, FiveBookedMonthsGiveTheirSumAndTheMonthlyAccumulatedAmounts) {
    asset(20);
    history({20, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    for (int m = 1; m <= 5; ++m) {
        char calculated[11], written[20];
        std::snprintf(calculated, sizeof calculated, "2026-%02d-01", m);
        std::snprintf(written, sizeof written, "2026-%02d-28 20:00:00", m);
        exec("UPDATE \"Tavelon\" SET \"Umorzenie Narast\"=" + std::to_string(10 * m) +
             ", \"Data Ost Obliczen\"='" + calculated + "' WHERE \"ID Przedmiotu\"=20");
        history({20, "2025-12-15", written, 1200.00, 10.0 * m, calculated});
    }
    reports_->setPlanned(true);
    const BalanceValues v = figures(20);
    EXPECT_EQ(v.umorz_calc, zl(5000));
    EXPECT_EQ(v.umorz_nar, zl(5000));
    EXPECT_EQ(v.umorz_plan, zl(5000));
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(v.umorz_month[m], m <= 5 ? zl(1000 * m) : zl(0)) << "month " << m;
    EXPECT_EQ(v.umorz_bo + v.umorz_inc - v.umorz_dec + v.umorz_calc, v.umorz_nar);
}

// ---- sections ----

TEST_F(BalanceFigures, EmptySectionShowsCaptionHeadZeroTotalAndSpacer) {
    const std::string out = reports_->sectionRows("Wydział X", "\"Wydzial\"='X'", nullptr, nullptr,
                                                  "Razem", rcValue, 100);
    BalanceValues zero;
    EXPECT_EQ(out, "<tr><td colspan=\"11\">Wydział X<p></td></tr>" + reports_->tableHead(rcValue) +
                       reports_->totalRow("Razem", zero, rcValue | roSectionTotal) +
                       "<tr><td>&nbsp;<p><p></td></tr>");
    EXPECT_EQ(calls, (std::vector<std::string>{"create 0", "delete"}));
}

TEST_F(BalanceFigures, TotalRowPrecedesOrFollowsTheItems) {
    asset(30);
    history({30, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    for (int mask : {rcItem | rcValue, rcItem | rcValue | roTotalAfter}) {
        const std::string out =
            reports_->sectionRows("", "\"Wydzial\"='A'", nullptr, nullptr, "Razem", mask, 100);
        const auto total = out.find("<b>Razem</b>");
        const auto row = out.find("<td align=\"center\">30</td>");
        ASSERT_NE(total, std::string::npos);
        ASSERT_NE(row, std::string::npos);
        EXPECT_EQ(total > row, (mask & roTotalAfter) != 0) << out;
    }
}

TEST_F(BalanceFigures, FixedValuesGiveTheirSectionsAndEmptyMatchesEmptyAndNull) {
    asset(31, "nie wyróżniony", nullptr, "Komputer", "");
    history({31, "2025-12-15", "2025-12-15 08:00:00", 100.00, 0.0});
    asset(32, "nie wyróżniony", nullptr, "Komputer", "A");
    exec("UPDATE \"Tavelon\" SET \"Wydzial\"=NULL WHERE \"ID Przedmiotu\"=32");
    history({32, "2025-12-15", "2025-12-15 08:00:00", 200.00, 0.0});
    asset(33, "nie wyróżniony", nullptr, "Komputer", "1");
    history({33, "2025-12-15", "2025-12-15 08:00:00", 400.00, 0.0});

    BalanceValues grand;
    std::string out = reports_->sections("Wydział", "\"Wydzial\"", "1\n2", false, "", &grand,
                                         nullptr, rcValue, "", 100);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "delete"), 2);
    EXPECT_NE(out.find("Wydział 1<p>"), std::string::npos);
    EXPECT_NE(out.find("Wydział 2<p>"), std::string::npos);
    EXPECT_LT(out.find("Wydział 1<p>"), out.find("Wydział 2<p>"));
    EXPECT_EQ(grand.bo, zl(40000));

    grand.clear();
    calls.clear();
    out = reports_->sections("Wydział", "\"Wydzial\"", "", true, "", &grand, nullptr, rcValue, "",
                             100);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "delete"), 2) << "'' and null: one section";
    EXPECT_EQ(grand.bo, zl(70000));
    EXPECT_EQ(grand.count, 3);

    grand.clear();
    out = reports_->sections("Wydział", "\"Wydzial\"", "", false, "", &grand, nullptr, rcValue, "",
                             100);
    EXPECT_EQ(grand.bo, zl(40000));
}

TEST_F(BalanceFigures, PercentScalesTheSummaryAndGrandTotalsOnly) {
    asset(40);
    history({40, "2025-12-15", "2025-12-15 08:00:00", 1000.02, 0.0});
    BalanceValues grand;
    std::string summary;
    const std::string out =
        reports_->sectionRows("", "\"Wydzial\"='A'", &grand, &summary, "R", rcValue, 50);
    EXPECT_EQ(grand.bo, zl(50001)) << "half of 1000.02";
    EXPECT_EQ(grand.count, 1);
    EXPECT_NE(summary.find(">500,01<"), std::string::npos) << summary;
    EXPECT_NE(out.find(">1\u00a0000,02<"), std::string::npos) << "own total unscaled";
}

TEST_F(BalanceFigures, AbortInTheThirdSectionShowsNothingAndLeavesNoProgressDialog) {
    for (int id = 50; id < 53; ++id) {
        asset(id, "nie wyróżniony", nullptr, "Komputer", id == 50 ? "A" : id == 51 ? "B" : "C");
        history({id, "2025-12-15", "2025-12-15 08:00:00", 100.00, 0.0});
    }
    updatesBeforeAbort = 2;
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(created, 3);
    EXPECT_EQ(deleted, created);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(BalanceFigures, AFailedStatementAbandonsTheReport) {
    asset(60);
    history({60, "2025-12-15", "2025-12-15 08:00:00", 100.00, 0.0});
    reports_->simpleReport("Raport", "Wydział", "\"NoSuchColumn\"", false, "", kFull);
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(prompter_.calls().size(), 1u);
    EXPECT_NE(prompter_.calls()[0].text.find("sections_q!=NULL"), std::string::npos);

    prompter_.clear();
    EXPECT_EQ(reports_->sectionRows("", "\"NoSuchColumn\"='A'", nullptr, nullptr, "", rcValue, 100),
              kCancelled);
    ASSERT_EQ(prompter_.calls().size(), 1u);
    EXPECT_NE(prompter_.calls()[0].text.find("items!=NULL"), std::string::npos);
    EXPECT_EQ(created, deleted);
}

TEST_F(BalanceFigures, ReportGoesToTheReportWindowWithTheSettingsPrintFlag) {
    asset(70);
    history({70, "2025-12-15", "2025-12-15 08:00:00", 100.00, 0.0});
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "",
                           kFull | roSummary | roGrandTotal);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rfind("</tbody></table>"), pages[0].size() - 16);
    EXPECT_NE(pages[0].find("<h3>Raport, 01.01.2026 - 31.05.2026, amort. podatkowa</h3>"),
              std::string::npos);
    EXPECT_EQ(created, deleted);
}

} // namespace
