// Balance report figures read from history versions on the real server, rows written with
// explicit modification times; the planned simulation through the built library's
// depreciation; sections with a recording progress dialog and report window.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/accounting/balance_reports.h"
#include "platform/dynamic_library.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/main/accounting/balance_settings.h"
#include "tests/main/accounting/table_held.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::TDateTime;
using tavelon::kestrel::TmQuery;
using tavelon::platform::DynamicLibrary;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::TableHeld;

namespace {

// What the report asked of the dialog library.
std::vector<std::string> calls;
// The texts of the updates, "" for one that only asked for the cancel.
std::vector<std::string> messages;
// Kept at namespace scope because the dialog library takes plain function pointers, so the
// recording functions can capture nothing. The fixture's constructor clears them for each test.
// pages holds what the window got as text; a page handed over as a file goes to pageFiles instead.
std::vector<std::string> pages;
// How many more progress steps answer 1 before they answer 0, the "Anuluj" of the window. With 2
// the answers are 1, 1, 0, 0. It stays at 0 once reached, so a test that goes on to a second
// report must set it back to -1, which means no cancel at all.
int updatesBeforeAbort = -1;
// Counted apart from calls so that a test can compare the two: equal numbers mean that no progress
// window was left open, whichever way the report ended.
int created = 0, deleted = 0;
// What a test does at each progress step, with the position, and as the window goes.
std::function<void(int)> onUpdate;
// Run from deleteProgress, so a test can look at the state of the server at the very moment the
// window goes.
std::function<void()> onDelete;

// Records the maximum, the part the tests compare with ReportRun::kBarSteps; the two texts are not
// kept.
void createProgress(const char*, const char*, int maximum) {
    ++created;
    calls.push_back("create " + std::to_string(maximum));
}
void sizeProgress(int, int) {}
// The order matters. The message is stored first, so onUpdate can read it as messages.back(); the
// hook runs before the countdown is looked at, so a hook that sets updatesBeforeAbort to 0 cancels
// at this same step and not at the next one.
int updateProgress(int position, const char* message) {
    calls.push_back("update " + std::to_string(position));
    messages.emplace_back(message);
    if (onUpdate)
        onUpdate(position);
    if (updatesBeforeAbort == 0)
        return 0;
    if (updatesBeforeAbort > 0)
        --updatesBeforeAbort;
    return 1;
}
// The count and the call are recorded before the hook runs, so onDelete already sees this window
// as gone.
void deleteProgress() {
    ++deleted;
    calls.push_back("delete");
    if (onDelete)
        onDelete();
}
void showPage(const char* page, int) {
    pages.emplace_back(page);
}

// A page the report window loaded from its file, as the window found it.
struct PageFile {
    // All three are taken while the window is being shown. Afterwards the file is expected to be
    // gone, so nothing about it but the path could be checked later.
    std::filesystem::path path;
    std::filesystem::perms permissions;
    std::string text;
};
std::vector<PageFile> pageFiles;
// Stands in for the window that loads its page from a file. The permissions and the bytes are read
// inside the call, in binary mode so that the text compares byte for byte with the page handed
// over as text.
void showPageFile(const char* path, int) {
    std::ifstream in(path, std::ios::binary);
    pageFiles.push_back({path, std::filesystem::status(path).permissions(),
                         std::string(std::istreambuf_iterator<char>(in), {})});
}

// The last text the progress window showed.
std::string lastMessage() {
    // Searches from the end and skips the empty texts of steps that asked just for the cancel; ""
    // comes back when no step had a text.
    for (auto m = messages.rbegin(); m != messages.rend(); ++m)
        if (!m->empty())
            return *m;
    return "";
}

// The sections begun, as the progress window named each at its start (shown at once): a text
// without a row's count, unlike the one shown before it.
std::vector<std::string> sectionsBegun() {
    // The report's general text, shown outside the sections; it is not the start of one. For the
    // messages whole, "… A ...", "… A ...", "… A, lp: 1 ...", "… B ..." the result is A and B: the
    // repeat is equal to last, the counted text has ", lp: ", and whole is compared directly.
    const std::string whole = "Tworzenie raportu bilansowego ...";
    std::vector<std::string> out;
    std::string last;
    for (const std::string& m : messages) {
        if (m.empty() || m == last)
            continue;
        if (m.find(", lp: ") == std::string::npos && m != whole)
            out.push_back(m);
        // Updated for counted and general texts too, so two sections with the same caption are
        // both found as long as some other text was shown between them.
        last = m;
    }
    return out;
}

// Takes grosze, so zl(100000) is 1000.00 and zl(500055) is 5000.55. Expected amounts are whole
// counts and have no rounding of their own.
TMoney zl(std::int64_t grosze) {
    return TMoney::fromCount(grosze);
}

// One row of "Historia" for history() to write, filled by position in the tests. The amounts up to
// calculated are those of the tax valuation; valueBal and accumulatedBal left out mean the same
// amounts in the balance valuation, so a null there cannot be written beside a tax amount through
// this type.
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

// An absent amount becomes the SQL word NULL, not 0, since versions with null amounts are a case
// of their own in the tests. A present one is written with six decimals, 5000.55 as 5000.550000.
std::string num(std::optional<double> v) {
    return v ? std::to_string(*v) : "NULL";
}
std::string date(const char* d) {
    return d ? "'" + std::string(d) + "'" : "NULL";
}

// Each test starts with both asset tables empty, a report object for 1 January to 31 May 2026 and
// the recording functions in place of the windows. Depreciation is the one library function taken
// from the real built library, so planned amounts are truly calculated. Dates in the tests are
// chosen against that period: December 2025 is before it, January to May inside it.
class BalanceFigures : public tavelon::test::ProgramDatabaseTest {
protected:
    // Tests add cost accounts: each starts with the list as db/ made it.
    static void SetUpTestSuite() {
        // Static members are not virtual and this one hides the base's, so the base has to be
        // called by hand, and first, before the table to keep is named.
        DatabaseTest::SetUpTestSuite();
        keepTables({"KontaKosztow"});
    }

    // The library is loaded in the initializer list because the body already looks up depreciation
    // in it. The recorders are cleared here since they outlive the fixture, and GoogleTest builds
    // a new fixture for each test.
    BalanceFigures()
        : uiLibrary_(tavelon::test::builtFile("libtavelon_ui.so")) {
        library_.depreciation = uiLibrary_.function<decltype(&::depreciation)>("depreciation");
        library_.create_progress_dialog = createProgress;
        library_.set_progress_dialog_size = sizeProgress;
        library_.update_progress_dialog = updateProgress;
        library_.delete_progress_dialog = deleteProgress;
        library_.report_dialog_html = showPage;
        calls.clear();
        messages.clear();
        pages.clear();
        pageFiles.clear();
        updatesBeforeAbort = -1;
        created = deleted = 0;
        // The hooks of the last test captured its local variables by reference. Those are gone by
        // now, so a hook left in place would read dead memory at the next progress step.
        onUpdate = nullptr;
        onDelete = nullptr;
    }

    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        exec("DELETE FROM \"Historia\"");
        exec("DELETE FROM \"Tavelon\"");
        // The name function gives back the column's own name, so heads and rows show the database
        // names without a table definition. The settings and the library are passed as the
        // fixture's own objects: tests change both after this point and expect the next report to
        // follow the change.
        reports_ = std::make_unique<BalanceReports>(settings_, library_, *database_->sqlUnifier(),
                                                    [](const std::string& name) { return name; });
        reports_->setFrom(TDateTime::fromDate(2026, 1, 1));
        reports_->setTo(TDateTime::fromDate(2026, 5, 31));
        reports_->setHeaderFile("/nonexistent/ReportHeader.txt");
    }
    void TearDown() override {
        // The report object works on the connection's unifier and calls into the loaded library,
        // so it goes first, before the base ends the test's database and before uiLibrary_ is
        // unloaded with the fixture.
        reports_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // A failed ASSERT leaves this function and not the test that called it: the failure is
    // recorded with its statement and the test runs on.
    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }

    // The server process of the program's connection, and whether it waits for a lock now.
    std::string reportBackend() { return rows("SELECT pg_backend_pid()").at(0).at(0); }
    // Asked over db(), a session apart from the program's own, because the program's connection is
    // busy with the very statement that waits.
    bool waitsForALock(const std::string& backend) {
        return tavelon::test::waitsForALock(db(), backend);
    }

    // Items 1 to count of department A, each 97th gone before the period.
    void manyItems(int count) {
        // Item i is worth 1000 + i. Items 97, 194 and so on are liquidated with the date
        // 2025-12-15, before the period, so the report's selection leaves them out: of 9001 items
        // 9001 / 97 = 92 are gone and 8909 stay. Tests work out their expected counts with this
        // same division.
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Rodzaj\", "
             "\"Wydzial\", \"Status\", \"Metoda Naliczania\", \"Stawka\", "
             "\"Wartosc Poczatkowa\", \"Data Ewidencji\", \"Data Danych\", "
             "\"Dane Potwierdzone\") SELECT i, 'Środek trwały', 'Komputer', 'A', CASE WHEN i % 97 "
             "= 0 THEN 'zlikwidowany' ELSE 'nie wyróżniony' END, 'liniowa', 10, 1000 + i, "
             "'2025-12-15', '2025-12-15', 'tak' FROM generate_series(1, " +
             std::to_string(count) + ") AS i");
    }

    // Every item of manyItems but each tenth has one to three versions.
    void manyVersions(int count) {
        // Item i gets 1 + i % 3 versions, none if it is a multiple of ten: item 5 has three, worth
        // 1005.01, 1005.02 and 1005.03. Version v is dated and written on 15 December 2025 plus 40
        // v days, so 24 January, 5 March and 14 April 2026, all inside the period. The first is an
        // opening balance.
        exec("INSERT INTO \"Historia\" (\"ID Przedmiotu\", \"Kategoria\", \"Status\", "
             "\"Wartosc Poczatkowa\", \"Umorzenie Narast\", \"Wartosc Pocz. Bil.\", "
             "\"Umorzenie Narast Bil.\", \"Data Ost Obliczen\", \"Data Danych\", "
             "\"Data Modyfikacji\", \"Czas Modyfikacji\", \"Typ Dokumentu\", "
             "\"Dane Potwierdzone\") "
             "SELECT i, 'Środek trwały', CASE WHEN i % 97 = 0 AND v = 3 THEN 'zlikwidowany' ELSE "
             "'nie wyróżniony' END, 1000 + i + v * 0.01, v * 10, 2000 + i, v * 20, "
             "DATE '2025-12-31' + v * 31, DATE '2025-12-15' + v * 40, DATE '2025-12-15' + v * 40, "
             "TIME '08:00:00', CASE WHEN v = 1 THEN 'BO' ELSE 'PT' END, 'tak' "
             "FROM generate_series(1, " +
             std::to_string(count) +
             ") AS i CROSS JOIN generate_series(1, 3) AS v "
             "WHERE i % 10 <> 0 AND v <= 1 + i % 3");
    }

    // A linear item of 1200.00 at 10 % a year (10.00 a month) in the tax valuation and 2400.00
    // at 10 % in the balance valuation, registered in December 2025.
    void asset(int id, const char* status = "nie wyróżniony", const char* lastCalculated = nullptr,
               const char* kind = "Komputer", const char* department = "A",
               double accumulated = 0) {
        // "Data Danych" is fixed at 2025-12-15, so a test about an item that left on another day
        // has to update the row afterwards. accumulated goes to the tax valuation's column alone.
        // The department is written in quotes, so a null one also takes an update; "" gives an
        // empty text and not a null.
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
        // "2026-02-05 09:00:00" is cut into the day, its first ten characters, and the time from
        // the twelfth on, because the table keeps them in two columns. A text with the day alone
        // gets noon.
        std::string written = v.written;
        const std::string day = written.substr(0, 10);
        const std::string time = written.size() > 11 ? written.substr(11) : "12:00:00";
        // Where no balance amount is given the tax amount is written to both valuations. Equal
        // valuations are therefore the normal case here, and a comparison report has something to
        // show just for versions that give valueBal or accumulatedBal.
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

    // Gives the amounts without making a row, so a test can check them with no HTML in between.
    // The item is read afresh at each call, so an update made just before is seen.
    BalanceValues figures(int id, int mask = rcValue | rcDepreciation | rcMonths) {
        auto q = item(id);
        return reports_->itemValues(*q, mask);
    }

    // The default mask of figures() with rcItem added, for the tests that need the items' own rows
    // and not totals alone.
    static constexpr int kFull = rcItem | rcValue | rcDepreciation | rcMonths;

    tavelon::test::BalanceSettings settings_;
    tavelon::assets::DialogLibraryFunctions library_;
    RecordingPrompter prompter_;
    ScopedPrompter installed_{prompter_};
    std::unique_ptr<BalanceReports> reports_;

private:
    // depreciation in library_ points into this library, so it must stay loaded for as long as
    // reports_ can call it. As the last member it is destroyed first, which is why TearDown has
    // already dropped reports_.
    DynamicLibrary uiLibrary_;
};

// The version is dated 2 January, inside the period, and would be an increase by its date. Its
// document type "BO" makes it the opening balance instead: bo is 1000.00, inc stays 0, and net is
// 1000.00 - 200.00 = 800.00.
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

// The counterpart of the opening balance: the same kind of first version inside the period, but of
// type "PT", so the whole 5000.55 is an increase on an opening of zero. Its null depreciation does
// not keep the value out.
TEST_F(BalanceFigures, BoughtWithinThePeriodIsAnIncrease) {
    asset(2);
    history({2, "2026-02-10", "2026-02-10 10:00:00", 5000.55, std::nullopt});
    const BalanceValues v = figures(2);
    EXPECT_EQ(v.bo, zl(0));
    EXPECT_EQ(v.inc, zl(500055));
    EXPECT_EQ(v.val, zl(500055));
    EXPECT_EQ(v.count, 1);
}

// The last version still carries 3000.00, yet its status ends the item: the whole opening amount
// becomes a decrease, the closing value is 0 and the item is not counted. The row is shown all the
// same and its decrease goes into the totals, otherwise opening less decreases would not give the
// closing figure.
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

// The item left on 1 November 2025, before the period. Two layers keep it out and both are
// checked: itemRow gives no text and leaves the totals alone, and itemSelection does not find it
// by its asset row.
TEST_F(BalanceFigures, GoneBeforeThePeriodGivesNoRowAndIsNotSelected) {
    asset(4, "zlikwidowany");
    history({4, "2025-06-01", "2025-06-01 08:00:00", 700.00, 0.0});
    history({4, "2025-11-01", "2025-11-01 08:00:00", 700.00, 0.0, nullptr, "zlikwidowany", "LT"});
    // The selection reads the asset row, not the history, and asset() dated that row 2025-12-15;
    // it is brought in line with the liquidating version.
    exec("UPDATE \"Tavelon\" SET \"Data Danych\"='2025-11-01' WHERE \"ID Przedmiotu\"=4");
    EXPECT_EQ(figures(4).bo, zl(0));
    BalanceValues totals;
    EXPECT_EQ(reports_->itemRow(*item(4), 1, totals, kFull), "");
    EXPECT_EQ(totals.count, 0);
    auto q = database_->openQuery("SELECT * FROM \"Tavelon\" WHERE " + reports_->itemSelection());
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->IsEmpty());
}

// By their own dates the versions would run 1200.00 (15 January), then 1000.00 (1 February), and
// the item would close at 1000.00. By writing time the 1200.00 is last, and the changes inside the
// period add up to an increase of 1200.00 with no decrease.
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

// The server folds each item's versions into one text; the versions read back equal, one by
// one, those of the read of one row per version: nulls, opening balances, every status of an
// item that left, amounts below zero and an item whose versions run past any buffer.
TEST_F(BalanceFigures, TheFoldedHistoryIsTheHistoryReadRowByRow) {
    for (const int id : {1, 2, 3})
        asset(id);
    // Written without asset() so that most of its columns are null, and with a status of its own
    // that its version does not share: gone has to come from the version's status, not from the
    // item's.
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Status\", "
         "\"Dane Potwierdzone\") VALUES (4, 'Środek trwały', 'zlikwidowany', 'tak')");
    history({1, "2026-01-10", "2026-01-10 08:00:00", 1200.00, 0.00, nullptr, "nie wyróżniony", "BO",
             2400.00, 0.00});
    // Written one second later than the version inserted after it, so a read that kept the order
    // of insertion would give these two the wrong way round.
    history({1, "2026-02-01", "2026-02-01 08:00:00", std::nullopt, std::nullopt, "2026-01-31"});
    history({1, "2026-02-01", "2026-02-01 07:59:59", -0.01, 12.34, "2026-01-31", "zlikwidowany"});
    history({2, "2026-03-01", "2026-03-01 10:00:00", 500.00, 1.00, nullptr, "przekazany"});
    history(
        {2, "2026-03-01", "2026-03-01 10:00:01", 500.00, 1.00, nullptr, "zwrócony właścicielowi"});
    history({4, "1995-03-01", "2026-03-01 10:00:00", 99.99, 0.01});
    // Unconfirmed versions are not read either way.
    history({2, "2026-04-01", "2026-04-01 09:00:00", 7.00, 0.00});
    // Picks out the unconfirmed version by its date, which no other version has: those of the long
    // series below run from 2 January 2025 to 5 February 2026.
    exec("UPDATE \"Historia\" SET \"Dane Potwierdzone\" = 'nie' WHERE \"Data Danych\" = "
         "'2026-04-01'");
    // Four hundred versions of one item, one a day, with amounts growing by a grosz.
    exec("INSERT INTO \"Historia\" (\"ID Przedmiotu\", \"Kategoria\", \"Status\", "
         "\"Wartosc Poczatkowa\", \"Umorzenie Narast\", \"Wartosc Pocz. Bil.\", "
         "\"Umorzenie Narast Bil.\", \"Data Ost Obliczen\", \"Data Danych\", "
         "\"Data Modyfikacji\", \"Czas Modyfikacji\", \"Typ Dokumentu\", "
         "\"Dane Potwierdzone\") SELECT 3, 'Środek trwały', 'nie wyróżniony', 1000 + d * 0.01, "
         "d * 0.01, 2000, d, DATE '2025-01-01' + d, DATE '2025-01-01' + d, "
         "DATE '2025-01-01' + d, TIME '08:00:00' + d * INTERVAL '1 second', 'PT', 'tak' "
         "FROM generate_series(1, 400) AS d");

    // Turns each version into one line of text with all its fields, so the two ways of reading can
    // be compared as lists and a difference shows the whole version. Asking for the IDs in a fixed
    // order makes the result independent of how the history keeps its items.
    const auto read = [&](bool folded) {
        reports_->setFoldedHistory(folded);
        const BalanceHistory history = reports_->readHistory("1=1", "history");
        std::vector<std::string> out;
        for (const int id : {1, 2, 3, 4})
            for (const HistoryVersion& v : history.versions(id)) {
                std::string line = std::to_string(v.id) + " " + std::to_string(v.dataDate) + " " +
                                   std::to_string(v.calculatedDate) + " " +
                                   std::to_string(v.writtenDate) + " " +
                                   std::to_string(v.writtenTime) + (v.openingBalance ? " BO" : "") +
                                   (v.gone ? " gone" : "");
                // Both valuations are written, tax first, so amounts swapped between the two would
                // show.
                for (const int valuation : {kTax, kBalance})
                    line += " " + v.value[valuation].toStoredString() + "/" +
                            v.depreciation[valuation].toStoredString();
                out.push_back(line);
            }
        return out;
    };
    const std::vector<std::string> rows = read(false);
    // Three versions of item 1, two of item 2 whose third is unconfirmed, four hundred of item 3
    // and one of item 4. Without this count two reads that both lost the same versions would still
    // be equal.
    ASSERT_EQ(rows.size(), 3u + 2u + 400u + 1u);
    EXPECT_EQ(read(true), rows);
    // What the rows give, read by hand for the small items.
    EXPECT_EQ(rows[0], "1 20260110 99999999 20260110 28800 BO 1200.00/0.00 2400.00/0.00");
    // Times are seconds of the day: 07:59:59 is 7 * 3600 + 59 * 60 + 59 = 28799, and it comes
    // before 28800 although it was inserted later. The balance amounts equal the tax ones because
    // history() copies them when none are given.
    EXPECT_EQ(rows[1], "1 20260201 20260131 20260201 28799 gone -0.01/12.34 -0.01/12.34");
    // Null amounts are read as 0.00 in both valuations. A null calculation date, on the other
    // hand, reads as 99999999 and not as 0, as the lines of the items without one show.
    EXPECT_EQ(rows[2], "1 20260201 20260131 20260201 28800 0.00/0.00 0.00/0.00");
    EXPECT_EQ(rows[4], "2 20260301 99999999 20260301 36001 gone 500.00/1.00 500.00/1.00");
    EXPECT_EQ(rows[5], "3 20250102 20250102 20250102 28801 1000.01/0.01 2000.00/1.00");
    EXPECT_EQ(rows.back(), "4 19950301 99999999 20260301 36000 99.99/0.01 99.99/0.01");
}

// A section read in chunks with each item's versions gives the page the whole read gives, its
// items counted once for the progress; items without versions and chunk edges included.
TEST_F(BalanceFigures, ASectionOfManyChunksGivesThePageOfTheWholeRead) {
    constexpr int items = 9001;
    manyItems(items);
    manyVersions(items);
    // The calls are cleared at each run, so the progress checks further down see the folded run
    // alone, the one made last.
    const auto page = [&](bool folded) {
        reports_->setFoldedHistory(folded);
        calls.clear();
        return reports_->sectionRows("", "1=1", nullptr, nullptr, "Razem", kFull, 100);
    };
    const std::string whole = page(false);
    ASSERT_NE(whole, kCancelled);
    // Guards against two equal but nearly empty pages. Of the 9001 items 900 have no versions and
    // 92 are gone, 9 of them both, which leaves 8018 item rows, well over the 7200 asked for.
    std::size_t rows = 0;
    for (std::size_t at = whole.find("<tr>"); at != std::string::npos;
         at = whole.find("<tr>", at + 1))
        ++rows;
    // Items without versions give no row; the caption, head, total and spacer rows are not items.
    EXPECT_GT(rows, static_cast<std::size_t>(items) * 8 / 10);
    EXPECT_EQ(page(true), whole);
    ASSERT_FALSE(calls.empty());
    // Each 97th item left the register before the period and is not selected.
    const int selected = items - items / 97;
    EXPECT_EQ(calls.front(), "create " + std::to_string(ReportRun::kBarSteps));
    EXPECT_EQ(calls.back(), "delete");
    // One window for the section however many chunks it is read in; a window for each chunk would
    // show here as more than one "create".
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("create", 0) == 0; }),
              1);
    // The last row's count is on the window before it goes.
    EXPECT_EQ(lastMessage(),
              "Tworzenie raportu bilansowego, lp: " + std::to_string(selected) + " ...");
}

// The items read as the server's record texts give the page the driver's cells give: texts
// with quotes, separators, parentheses, backslashes, line breaks and Polish letters, nulls,
// rates with decimals, acquisition dates and negative amounts, in every column the page shows.
TEST_F(BalanceFigures, TheItemsReadAsRecordsGiveThePageOfTheDriversRead) {
    constexpr int items = 5000;
    manyItems(items);
    manyVersions(items);
    // The columns take their nulls and special texts by different divisors (6, 5, 4 and 3), so the
    // items mix present and missing columns in many ways. Item 1 gets the text with quotes and the
    // date 2020-02-29 + 1, which is the 01.03.2020 looked for below.
    exec("UPDATE \"Tavelon\" SET \"Rodzaj\" = CASE \"ID Przedmiotu\" % 6 "
         "WHEN 0 THEN NULL WHEN 1 THEN 'Zestaw \"Łódź\", a;b (c)' "
         "WHEN 2 THEN E'linia\\nz\\\\ukośnikiem' WHEN 3 THEN '' ELSE 'żółw <b>&' END, "
         "\"Ozn Inwent\" = CASE WHEN \"ID Przedmiotu\" % 5 = 0 THEN NULL "
         "ELSE 'INW/\"' || \"ID Przedmiotu\" || '\", (x)' END, "
         "\"Symbol GUS\" = CASE WHEN \"ID Przedmiotu\" % 4 = 0 THEN NULL "
         "ELSE (\"ID Przedmiotu\" % 9) || '-ś,1' END, "
         "\"Data Nabycia\" = CASE WHEN \"ID Przedmiotu\" % 3 = 0 THEN NULL "
         "ELSE DATE '2020-02-29' + \"ID Przedmiotu\" END, "
         "\"Stawka\" = (\"ID Przedmiotu\" % 40) + 0.25");
    // Turns the accumulated amounts of every seventh item negative: a first version's 10.00
    // becomes -10.01.
    exec("UPDATE \"Historia\" SET \"Umorzenie Narast\" = -\"Umorzenie Narast\" - 0.01 "
         "WHERE \"ID Przedmiotu\" % 7 = 0");
    constexpr int mask =
        rcItem | rcGus | rcAcquired | rcValue | rcDepreciation | rcRate | rcYear | rcMonths;
    // With "1" the identifier column shows the inventory number, whose texts hold quotes and
    // separators and are sometimes null, so the comparison has to be made for both settings.
    for (const char* inventory : {"0", "1"}) {
        SCOPED_TRACE(inventory);
        settings_.values["Reports/InwentNoID"] = inventory;
        const auto page = [&](bool folded) {
            reports_->setFoldedHistory(folded);
            return reports_->sectionRows("", "1=1", nullptr, nullptr, "Razem", mask, 100);
        };
        const std::string driver = page(false);
        ASSERT_NE(driver, kCancelled);
        EXPECT_NE(driver.find("Zestaw &quot;Łódź&quot;, a;b (c)"), std::string::npos);
        EXPECT_NE(driver.find("01.03.2020"), std::string::npos);
        const std::string records = page(true);
        // The sizes are compared on their own and the pages with EXPECT_TRUE, because EXPECT_EQ on
        // the pages would print both of them, thousands of rows each, on a failure.
        EXPECT_EQ(records.size(), driver.size());
        EXPECT_TRUE(records == driver);
    }
}

// The server ends the report's session (pg_terminate_backend from another session) while the
// first chunk of a section's items is on the page: the report stops at the next read with one
// message naming the lost connection, shows no page, and the next report is whole.
TEST_F(BalanceFigures, ASessionEndedBetweenChunksStopsTheReportWithOneMessage) {
    manyItems(9001);
    reports_->setFoldedHistory(true);
    const auto backend = [&] { return rows("SELECT pg_backend_pid()").at(0).at(0); };
    // Read before the report: afterwards the program has a new session with another process
    // number, and that difference is checked at the end.
    const std::string pid = backend();
    // The first row is always shown; later ones at the window's own pace.
    onUpdate = [&](int) {
        // ", lp: 1 ..." with its trailing dots matches row 1 and not row 10 or 100. The second
        // argument of pg_terminate_backend makes it wait, up to ten seconds, until the process has
        // ended, so the report's next read is sure to meet a closed session and not one about to
        // close.
        if (messages.back().find(", lp: 1 ...") != std::string::npos)
            db().query("SELECT pg_terminate_backend(" + pid + ", 10000)");
    };
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(created, deleted);
    ASSERT_EQ(prompter_.calls().size(), 1u);
    const std::string said = prompter_.calls()[0].text;
    EXPECT_EQ(said.rfind("Utracono połączenie z serwerem bazy danych", 0), 0u) << said;
    EXPECT_NE(said.find("Raport nie został utworzony."), std::string::npos) << said;

    onUpdate = nullptr;
    prompter_.clear();
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_TRUE(prompter_.calls().empty());
    EXPECT_NE(backend(), pid);
}

// A page of megabytes reaches the window as a file of the user's alone in the private folder,
// the same bytes the window got as text, and the file is gone once the window has closed.
TEST_F(BalanceFigures, TheWindowLoadsThePageFromAPrivateFileRemovedWhenItCloses) {
    // Enough rows for a page above the two megabytes asserted below. The first report runs without
    // report_dialog_html_file and so gives the page as text, the reference for the second.
    manyItems(4000);
    manyVersions(4000);
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_GT(pages[0].size(), std::size_t{2} << 20);

    // Set after reports_ was built, so the report has to look at library_ itself when it shows the
    // page. With the function there the page goes to the file window alone: pages stays at one.
    library_.report_dialog_html_file = showPageFile;
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_EQ(pages.size(), 1u);
    ASSERT_EQ(pageFiles.size(), 1u);
    const PageFile& shown = pageFiles[0];
    // In a scratch folder of its own there, which a start after a kill takes away.
    EXPECT_EQ(shown.path.parent_path().parent_path(), tavelon::platform::runtimeFolder());
    EXPECT_EQ(shown.permissions,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(shown.text == pages[0]) << "the file's page differs from the page as text";
    EXPECT_FALSE(std::filesystem::exists(shown.path));
}

// The report's first statement waits on the server (another user holds the asset table): the
// progress window is on the screen meanwhile, and "Anuluj" cancels the statement on the server,
// which waits no more; nothing is shown or said, and the next report is whole.
TEST_F(BalanceFigures, TheWindowAnswersWhileAStatementWaitsAndItsCancelReachesTheServer) {
    manyItems(50);
    manyVersions(50);
    // Asked while the table is still free and the connection idle; once the report's statement
    // waits, this connection answers nothing else.
    const std::string backend = reportBackend();
    TableHeld held(connect(), "Tavelon");
    bool seenWaiting = false;
    // Cancels at the first step that finds the report's session waiting. If the window stood still
    // while the statement waits, no step would come in that time, seenWaiting would stay false and
    // the report could end just by the holder letting the table go, which gaveUp tells.
    onUpdate = [&](int) {
        if (!seenWaiting && waitsForALock(backend)) {
            seenWaiting = true;
            updatesBeforeAbort = 0;
        }
    };
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_TRUE(seenWaiting) << "the window answered only once the statement had ended";
    EXPECT_FALSE(held.gaveUp()) << "the report ended only once the table was let go";
    EXPECT_FALSE(waitsForALock(backend)) << "the statement still waits on the server";
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(deleted, created);
    EXPECT_TRUE(prompter_.calls().empty());

    held.release();
    onUpdate = nullptr;
    // Both the hook and the countdown have to be put back: left at 0, updatesBeforeAbort would
    // cancel the second report at its first step.
    updatesBeforeAbort = -1;
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_TRUE(prompter_.calls().empty());
    EXPECT_EQ(reportBackend(), backend) << "a cancel needs no new connection";
}

// "Anuluj" while the statement waits on the server: the window goes at once, before the
// cancel has reached the statement (the server takes a while to answer one), and the report
// ends only once it has, so that no later statement of the connection meets the cancel.
TEST_F(BalanceFigures, TheWindowGoesAtTheCancelBeforeTheStatementEnds) {
    manyItems(50);
    const std::string backend = reportBackend();
    TableHeld held(connect(), "Tavelon");
    onUpdate = [&](int) {
        if (waitsForALock(backend))
            updatesBeforeAbort = 0;
    };
    // Three outcomes are kept apart: empty if the window was not deleted at all, false if the
    // statement had already ended by then, true if it was still waiting, which is the one wanted.
    std::optional<bool> waitingAsTheWindowWent;
    // Taken inside the deletion of the window. After the report has returned the statement is over
    // in any case, so the order of the two could no longer be told.
    onDelete = [&] { waitingAsTheWindowWent = waitsForALock(backend); };
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    ASSERT_TRUE(waitingAsTheWindowWent.has_value());
    EXPECT_TRUE(*waitingAsTheWindowWent) << "the window went only once the statement had ended";
    EXPECT_FALSE(waitsForALock(backend)) << "the report ended before its statement";
    EXPECT_FALSE(held.gaveUp());
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(deleted, created);
    EXPECT_TRUE(prompter_.calls().empty());
}

// The server ends the report's session while its statement waits, and again the session its
// read made anew: the user reads that the connection was lost, in Polish, once, and the report
// ends without a page.
TEST_F(BalanceFigures, ASessionEndedWhileAStatementWaitsIsSaidInPolish) {
    manyItems(50);
    TableHeld held(connect(), "Tavelon");
    int ended = 0;
    onUpdate = [&](int) {
        // Looks for whoever waits for the table and not for one process number, because the report
        // may have come back with a new session, which has to be ended as well. NOT granted leaves
        // out the holder of the table, whose lock is a granted one.
        const tavelon::odbc::ResultSet waiting =
            db().query("SELECT pid FROM pg_locks WHERE NOT granted AND relation = "
                       "'\"Tavelon\"'::regclass");
        for (std::size_t row = 0; row < waiting.rowCount(); ++row) {
            db().query("SELECT pg_terminate_backend(" + waiting.at(row, 0).toString() + ", 10000)");
            ++ended;
        }
    };
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_GE(ended, 1) << "the window answered only once the statement had ended";
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(created, deleted);
    // Exactly one message even if more than one session was ended, so the attempt on the new
    // connection must not add a message of its own.
    ASSERT_EQ(prompter_.calls().size(), 1u);
    const std::string said = prompter_.calls()[0].text;
    EXPECT_EQ(said.rfind("Utracono połączenie z serwerem bazy danych", 0), 0u) << said;
}

// "Anuluj" as the page's file is being written: the report window never comes, and nothing of
// the file stays in the private folder.
TEST_F(BalanceFigures, ACancelAsThePageFileIsWrittenLeavesNoFile) {
    manyItems(4000);
    manyVersions(4000);
    library_.report_dialog_html_file = showPageFile;
    // The names in the private folder, sorted since a directory is listed in no fixed order.
    // Comparing before and after, rather than asking for an empty folder, allows for entries that
    // were there already.
    const auto entries = [] {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(tavelon::platform::runtimeFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    bool counted = false;
    // The general text is shown at more than one stage, so it alone does not tell when the page is
    // being written. Its return after a row has been counted does; cancelling at its first
    // appearance would end the report before there was any page.
    onUpdate = [&](int) {
        counted = counted || messages.back().find(", lp: ") != std::string::npos;
        if (counted && messages.back() == "Tworzenie raportu bilansowego ...")
            updatesBeforeAbort = 0;
    };
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_TRUE(counted);
    EXPECT_TRUE(pageFiles.empty());
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(deleted, created);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(BalanceFigures, ComparisonOfEqualValuationsGivesNoRowAndDifferencesOtherwise) {
    asset(6);
    history({6, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    asset(7);
    history({7, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0, nullptr, "nie wyróżniony", "PT",
             1500.00, 0.0});
    // In this kind the figures are differences between the valuations. Item 6 has 1200.00 in both,
    // so there is nothing to show and the totals stay as they were; item 7 gives 1500.00 - 1200.00
    // = 300.00 and is the one item counted.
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

// The item's value is null while its depreciation is 100.00. No row is made, and the amount must
// stay out of the totals too, or a total would hold something that no row shows.
TEST_F(BalanceFigures, DepreciationWithoutValueGivesNoRow) {
    asset(8);
    history({8, "2026-02-01", "2026-02-01 08:00:00", std::nullopt, 100.00, "2026-02-01"});
    BalanceValues totals;
    EXPECT_EQ(reports_->itemRow(*item(8), 1, totals, kFull), "");
    EXPECT_EQ(totals.umorz_calc, zl(0));
}

TEST_F(BalanceFigures, PlannedDepreciationFromANullLastCalculationAndWhenCalculatedToTheEnd) {
    reports_->setPlanned(true);
    // The last calculation is null, so the plan has to start by itself with the first month of the
    // period: 1200.00 at 10 % a year is 10.00 a month, five months give 50.00. The booked amount
    // stays 0, since the plan is not written into it.
    asset(9);
    history({9, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    BalanceValues v = figures(9);
    EXPECT_EQ(v.umorz_nar, zl(0));
    EXPECT_EQ(v.umorz_plan, zl(5000)) << "January to May at 10.00 a month";

    // The asset row and the last version both say 50.00 calculated up to May, the period's last
    // month. No month is left to simulate, so the plan equals the booked amount; one month too
    // many would give 60.00.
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
    // Without its registration date the item is refused at the depreciation step, for each of the
    // months to be simulated. The refusals are gathered into one line for the item, and the page
    // is still shown.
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
    // The accumulated amount rises to 100.00 in February, and the next version takes it down to
    // 40.00 with a calculation date before the period. Opening, changes and calculated amounts
    // then no longer give the closing one. The report shows its page and names the item
    // afterwards.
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
    // The whole row is compared so that the order of the cells is fixed: position, identifier,
    // kind, opening, increase, decrease, closing value, count. The other tests address cells by
    // number and rely on this order. The thousands are set apart by a no-break space.
    EXPECT_EQ(row, "<tr><td align=\"right\">7</td><td align=\"center\">13</td>"
                   "<td align=\"center\">&lt;b&gt;x&lt;/b&gt;</td>"
                   "<td align=\"right\">1\u00a0200,00</td><td align=\"right\">0,00</td>"
                   "<td align=\"right\">0,00</td><td align=\"right\">1\u00a0200,00</td>"
                   "<td align=\"right\">1</td></tr>");
    // Changed on the settings object the report already holds; the next row has to follow it
    // without a new report object.
    settings_.values["Reports/InwentNoID"] = "1";
    row = reports_->itemRow(*item(13), 7, totals, rcItem | rcValue);
    EXPECT_NE(row.find("<td align=\"center\">INW/1</td>"), std::string::npos) << row;
}

// Five months booked as the monthly run writes them: each month the asset row gets the new
// accumulated amount and "Data Ost Obliczen" on the first, and that version goes to the history.
TEST_F(BalanceFigures, FiveBookedMonthsGiveTheirSumAndTheMonthlyAccumulatedAmounts) {
    asset(20);
    history({20, "2025-12-15", "2025-12-15 08:00:00", 1200.00, 0.0});
    // For m = 3 the asset row gets 30.00 calculated on 2026-03-01, and the same state goes to the
    // history as written on 28 March. "Data Danych" stays 2025-12-15 for all of them, so the
    // writing time is what tells the versions apart.
    for (int m = 1; m <= 5; ++m) {
        // Exactly the ten characters of a day and the nineteen of a day with its time, each with
        // the closing zero.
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
    // The months are numbered from 1 and hold the accumulated amount at each month, not the
    // month's own charge: 10.00, 20.00 and so on to 50.00 in May. June to December lie after the
    // period and stay at zero.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(v.umorz_month[m], m <= 5 ? zl(1000 * m) : zl(0)) << "month " << m;
    // The identity the report checks for each item: opening plus increases less decreases plus the
    // calculated amount is the closing accumulated one. Here the 50.00 calculated makes up the
    // whole of it.
    EXPECT_EQ(v.umorz_bo + v.umorz_inc - v.umorz_dec + v.umorz_calc, v.umorz_nar);
}

// ---- sections ----

TEST_F(BalanceFigures, EmptySectionShowsCaptionHeadZeroTotalAndSpacer) {
    const std::string out = reports_->sectionRows("Wydział X", "\"Wydzial\"='X'", nullptr, nullptr,
                                                  "Razem", rcValue, 100);
    BalanceValues zero;
    // Head and total are asked of the report itself, so this fixes which parts a section has and
    // in which order, not how they look. A section without items still has all four.
    EXPECT_EQ(out, "<tr><td colspan=\"11\">Wydział X<p></td></tr>" + reports_->tableHead(rcValue) +
                       reports_->totalRow("Razem", zero, rcValue | roSectionTotal) +
                       "<tr><td>&nbsp;<p><p></td></tr>");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "create " + std::to_string(ReportRun::kBarSteps));
    EXPECT_EQ(calls.back(), "delete");
    EXPECT_EQ(lastMessage(), "Tworzenie raportu bilansowego, Wydział X ...") << "no row counted";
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
        // One condition covers both masks: the total has to stand after the item just when
        // roTotalAfter is set.
        EXPECT_EQ(total > row, (mask & roTotalAfter) != 0) << out;
    }
}

TEST_F(BalanceFigures, FixedValuesGiveTheirSectionsAndEmptyMatchesEmptyAndNull) {
    asset(31, "nie wyróżniony", nullptr, "Komputer", "");
    history({31, "2025-12-15", "2025-12-15 08:00:00", 100.00, 0.0});
    asset(32, "nie wyróżniony", nullptr, "Komputer", "A");
    // asset() puts the department in quotes and so cannot write a null; item 31 has the empty text
    // and item 32 the null.
    exec("UPDATE \"Tavelon\" SET \"Wydzial\"=NULL WHERE \"ID Przedmiotu\"=32");
    history({32, "2025-12-15", "2025-12-15 08:00:00", 200.00, 0.0});
    asset(33, "nie wyróżniony", nullptr, "Komputer", "1");
    history({33, "2025-12-15", "2025-12-15 08:00:00", 400.00, 0.0});

    BalanceValues grand;
    // Fixed values come one to a line and each gives a section, so 2 has one although no item is
    // in it. Items 31 and 32 fit neither value, and the grand total is item 33's 400.00.
    std::string out = reports_->sections("Wydział", "\"Wydzial\"", "1\n2", false, "", &grand,
                                         nullptr, rcValue, "", 100);
    // Counts by the caption cell, which spans all columns. It refers to out, so it counts in
    // whichever page was made last.
    const auto sectionCount = [&] {
        std::size_t n = 0;
        for (std::size_t at = out.find("<td colspan=\"11\">"); at != std::string::npos;
             at = out.find("<td colspan=\"11\">", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(sectionCount(), 2u);
    EXPECT_NE(out.find("Wydział 1<p>"), std::string::npos);
    EXPECT_NE(out.find("Wydział 2<p>"), std::string::npos);
    EXPECT_LT(out.find("Wydział 1<p>"), out.find("Wydział 2<p>"));
    EXPECT_EQ(grand.bo, zl(40000));

    // sections adds to the totals it is given and does not reset them; without this the 400.00 of
    // the run before would be counted again.
    grand.clear();
    calls.clear();
    // With true the items without a department are kept, and '' and null share one section: 100.00
    // + 200.00 there and 400.00 in section 1 make 700.00 and three items. With false, in the last
    // run, just the 400.00 is left.
    out = reports_->sections("Wydział", "\"Wydzial\"", "", true, "", &grand, nullptr, rcValue, "",
                             100);
    EXPECT_EQ(sectionCount(), 2u) << "'' and null: one section";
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
    // 50 % of 1000.02 is 500.01, an amount that divides without rounding. The count is not scaled,
    // as half an item would mean nothing, and the section's own total keeps the full amount.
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
    // "Anuluj" as the third section begins.
    onUpdate = [](int) {
        // The message is stored before the hook runs, so the third section is already among those
        // begun when this cancels it. That is why the list below has three names although the
        // third section was never finished.
        if (sectionsBegun().size() == 3)
            updatesBeforeAbort = 0;
    };
    reports_->simpleReport("Raport", "Wydział", "\"Wydzial\"", false, "", kFull);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(sectionsBegun(),
              (std::vector<std::string>{"Tworzenie raportu bilansowego, Wydział A ...",
                                        "Tworzenie raportu bilansowego, Wydział B ...",
                                        "Tworzenie raportu bilansowego, Wydział C ..."}));
    // One window for the whole report, gone with it.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(deleted, created);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(BalanceFigures, AFailedStatementAbandonsTheReport) {
    asset(60);
    history({60, "2025-12-15", "2025-12-15 08:00:00", 100.00, 0.0});
    // The unknown column fails in the statement that looks for the sections, before any items are
    // read; the second half of the test sends it into the items' own condition. The messages name
    // the check that failed, sections_q or items, so the two places can be told apart.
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
    // The text searched for has 16 characters, so finding it at size - 16 means that the page ends
    // with it and nothing follows the table.
    EXPECT_EQ(pages[0].rfind("</tbody></table>"), pages[0].size() - 16);
    EXPECT_NE(pages[0].find("<h3>Raport, 01.01.2026 - 31.05.2026, amort. podatkowa</h3>"),
              std::string::npos);
    EXPECT_EQ(created, deleted);
}

// ---- report kinds ----

// The page as a table: the rows outside the table heads, each as its cells' texts without tags;
// bold tells whether the row's figures are bold.
struct PageRow {
    // Entities are left as they stand in the page, so a spacer cell reads "&nbsp;" and an escaped
    // text keeps its "&lt;".
    std::vector<std::string> cells;
    bool bold = false;
};

// Taken by value because the table heads are cut out of it first; their rows would otherwise be
// read as rows of figures. The 8 is the length of "</thead>".
std::vector<PageRow> pageRows(std::string page) {
    for (auto head = page.find("<thead"); head != std::string::npos; head = page.find("<thead"))
        page.erase(head, page.find("</thead>", head) + 8 - head);
    std::vector<PageRow> rows;
    for (auto tr = page.find("<tr>"); tr != std::string::npos; tr = page.find("<tr>", tr + 4)) {
        const std::string row = page.substr(tr, page.find("</tr>", tr) - tr);
        PageRow r;
        r.bold = row.find("<td align=\"right\"><b>") != std::string::npos;
        for (auto td = row.find("<td"); td != std::string::npos; td = row.find("<td", td + 3)) {
            const auto end = row.find("</td>", td);
            std::string text;
            bool inTag = false;
            // The piece begins at the cell's own "<td", which this loop drops together with the
            // tags inside, so attributes such as align do not get into the text.
            for (char ch : row.substr(td, end - td)) {
                if (ch == '<')
                    inTag = true;
                else if (ch == '>')
                    inTag = false;
                else if (!inTag)
                    text += ch;
            }
            r.cells.push_back(text);
        }
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> firstCells(const std::vector<PageRow>& rows) {
    std::vector<std::string> out;
    for (const PageRow& r : rows)
        out.push_back(r.cells.empty() ? "" : r.cells[0]);
    return out;
}

// Formats an expected amount with the program's own TMoney, so separators and the no-break space
// match the page without being written out in each test.
std::string money(std::int64_t grosze) {
    return TMoney::fromCount(grosze).toString();
}

struct Item {
    int id;
    const char* gus;
    const char* department;
    std::int64_t grosze; // opening value, booked before the period
    const char* category = "tavelon";
    const char* account = nullptr;
};

class BalanceKinds : public BalanceFigures {
protected:
    // Tells a null pointer, written as NULL, from "", written as an empty text. The reports treat
    // the two differently in places, so the tests need both.
    static std::string text(const char* t) { return t ? "'" + std::string(t) + "'" : "NULL"; }

    void add(const Item& i) {
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Rodzaj\", \"Wydzial\", "
             "\"Symbol GUS\", \"Konto Kosztow\", \"Status\", \"Metoda Naliczania\", \"Stawka\", "
             "\"Wartosc Poczatkowa\", \"Data Ewidencji\", \"Data Rozp Uzytk\", \"Data Danych\", "
             "\"Dane Potwierdzone\") VALUES (" +
             std::to_string(i.id) + ", " + text(i.category) + ", 'Komputer', " +
             text(i.department) + ", " + text(i.gus) + ", " + text(i.account) +
             ", 'nie wyróżniony', 'liniowa', 10, " + std::to_string(i.grosze / 100.0) +
             ", '2025-12-15', '2025-12-15', '2025-12-15', 'tak')");
        // The version has the asset row's value and is dated and written in December 2025, so the
        // amount is an opening balance and comes up in the first figure of a row with no increase
        // or decrease.
        history({i.id, "2025-12-15", "2025-12-15 08:00:00", i.grosze / 100.0, 0.0});
    }
    void add(std::initializer_list<Item> items) {
        for (const Item& i : items)
            add(i);
    }

    // Besides reading the rows it checks that there was exactly one page and that no progress
    // window was left open. With no page it gives no rows, so the caller's own checks fail and
    // nothing is read out of range.
    std::vector<PageRow> onlyPage() {
        EXPECT_EQ(pages.size(), 1u);
        EXPECT_EQ(created, deleted);
        return pages.empty() ? std::vector<PageRow>{} : pageRows(pages[0]);
    }
    static std::string condition(const char* category = "tavelon") {
        return "\"Kategoria\"='" + std::string(category) + "'";
    }
};

TEST_F(BalanceKinds, F03ShowsTwelveRowsInOrderAndTotalsGroupsZeroToEight) {
    // The amounts of groups 0 to 8 double from one to the next, so any sum shows which groups went
    // into it. The items that must stay out, group 9 and the symbol with a letter, have amounts
    // far above the rest.
    add({{1, "010", "A", 10000},
         {2, "123", "A", 20000},
         {3, "245", "B", 40000},
         {4, "310", "A", 80000},
         {5, "420", "A", 160000},
         {6, "626", "B", 320000},
         {7, "710", "A", 640000},
         {8, "805", "A", 1280000},
         {9, "910", "A", 99999900},
         {10, "X12", "A", 88888800, "pozostałe tavelon"}});
    reports_->f03Report();
    const auto rows = onlyPage();
    // Asserted before any row is looked up by its label, so the labels used below are known to be
    // on the page.
    ASSERT_EQ(firstCells(rows), (std::vector<std::string>{"0", "1", "2", "1+2", "3", "4", "5", "6",
                                                          "3+6", "7", "8", "ogółem"}));
    const auto row = [&](const char* label) {
        for (const PageRow& r : rows)
            if (r.cells[0] == label)
                return r;
        return PageRow{};
    };
    // label, BO, increase, decrease, value, five depreciation amounts, net, count
    ASSERT_EQ(row("5").cells.size(), 12u);
    EXPECT_EQ(row("5").cells[1], money(0)) << "the empty group is all zeros";
    EXPECT_EQ(row("5").cells[11], "0");
    // 200.00 of group 1 and 400.00 of group 2.
    EXPECT_EQ(row("1+2").cells[1], money(60000));
    // Despite its label the row covers groups 3 to 6 and not just the two named: 800.00 + 1600.00
    // + 0 + 3200.00 = 5600.00. Groups 3 and 6 alone would give 4000.00.
    EXPECT_EQ(row("3+6").cells[4], money(560000));
    EXPECT_EQ(row("ogółem").cells[1], money(2550000)) << "groups 0 to 8, no 9, no letter";
    EXPECT_EQ(row("ogółem").cells[11], "8");
    EXPECT_TRUE(row("ogółem").bold);
    EXPECT_TRUE(row("1+2").bold);
    EXPECT_FALSE(row("1").bold);
}

TEST_F(BalanceKinds, DepartmentGroupSummaryShowsTotalsAndGroupRowsButNoItems) {
    add({{1, "123", "A", 10000},
         {2, "245", "A", 20000},
         {3, "130", "B", 40000},
         {4, "310", nullptr, 80000}});
    reports_->departmentGroupsReport("Środki trwałe wydziały/biura według grup", false, condition(),
                                     0x411A);
    const auto rows = onlyPage();
    ASSERT_EQ(rows.size(), 13u);
    const auto labels = firstCells(rows);
    // Each department has its caption, its total with an empty label, a row for each group and a
    // spacer; the overall total and its groups come last. Item 4 has a null department and gets no
    // section of its own, so group 3 first appears in the overall part.
    EXPECT_EQ(labels, (std::vector<std::string>{"Wydzial A", "", "1", "2", "&nbsp;", "Wydzial B",
                                                "", "1", "&nbsp;", "", "1", "2", "3"}));
    std::vector<bool> bold;
    for (const PageRow& r : rows)
        bold.push_back(r.bold);
    // Bold are rows 1, 6 and 9, the totals of A, of B and of the whole; group rows are plain.
    EXPECT_EQ(bold, (std::vector<bool>{false, true, false, false, false, false, true, false, false,
                                       true, false, false, false}));
    EXPECT_EQ(rows[1].cells.back(), "2") << "department A's total";
    EXPECT_EQ(rows[9].cells.back(), "4") << "the item in no department is in the grand total";
    for (std::size_t i = 10; i < rows.size(); ++i) {
        if (rows[i].cells[0] == "3") {
            EXPECT_EQ(rows[i].cells[1], money(80000));
        }
    }
    EXPECT_EQ(pages[0].find("<td align=\"center\">1</td>"), std::string::npos) << "no item rows";
}

TEST_F(BalanceKinds, DepartmentGroupSummaryWithoutGusShowsOnlyGroupRows) {
    add({{1, nullptr, "A", 10000, "przedmioty niskocenne"},
         {2, nullptr, "B", 20000, "przedmioty niskocenne"}});
    reports_->departmentGroupsReport("Przedmioty niskocenne w wydziałach/biurach", true,
                                     condition("przedmioty niskocenne"), 0x18);
    const auto rows = onlyPage();
    // Two departments with a caption, one row of figures and a spacer each, and one overall row: 3
    // + 3 + 1. Without group symbols there is no label cell, so the amount is already in cell 0;
    // the overall 300.00 is 100.00 and 200.00.
    ASSERT_EQ(rows.size(), 7u);
    for (const PageRow& r : rows)
        EXPECT_FALSE(r.bold);
    EXPECT_EQ(rows[1].cells[0], money(10000));
    EXPECT_EQ(rows[6].cells[0], money(30000));
    EXPECT_EQ(rows[6].cells.back(), "2");
}

TEST_F(BalanceKinds, DepartmentsReportLeavesOutEmptyAndNullDepartments) {
    add({{1, "123", "A", 10000},
         {2, "123", "", 20000},
         {3, "123", nullptr, 40000},
         {4, "245", "B", 80000}});
    reports_->departmentsReport("Środki trwałe według wydziałów/biur", condition(), 0x4008);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Wydział A<p>"), std::string::npos);
    EXPECT_NE(pages[0].find("Wydział B<p>"), std::string::npos);
    for (const char* id : {"2", "3"})
        EXPECT_EQ(pages[0].find("<td align=\"center\">" + std::string(id) + "</td>"),
                  std::string::npos)
            << "item " << id;
    const auto rows = pageRows(pages[0]);
    // The grand total is the third row from the end. Its 900.00 is 100.00 of A and 800.00 of B,
    // without the 200.00 and 400.00 of the items whose department is empty or null.
    EXPECT_EQ(rows[rows.size() - 3].cells.back(), "2") << "grand total: A and B only";
    EXPECT_EQ(rows[rows.size() - 3].cells[3], money(90000));
}

TEST_F(BalanceKinds, DepartmentsWithGroupsCountNoDepartmentOnlyOverall) {
    add({{1, "123", "A", 10000}, {2, "245", "A", 20000}, {3, "130", nullptr, 40000}});
    reports_->departmentsWithGroupsReport("Środki trwałe według wydziałów/biur", condition());
    const auto rows = onlyPage();
    std::vector<std::string> captions;
    for (const PageRow& r : rows)
        if (r.cells.size() == 1 && r.cells[0].rfind("Wydzial", 0) == 0)
            captions.push_back(r.cells[0]);
    EXPECT_EQ(captions, std::vector<std::string>{"Wydzial A"});
    // The last three rows: the grand total, group 1 (items 1 and 3), group 2.
    ASSERT_GE(rows.size(), 3u);
    const PageRow& grand = rows[rows.size() - 3];
    EXPECT_TRUE(grand.bold);
    EXPECT_EQ(grand.cells.back(), "3");
    // Takes group 1 from whichever of the last two rows has it; the order of the group rows has a
    // test of its own. Its count is 2 because the overall part also counts item 3, which is in no
    // department.
    const PageRow& first =
        rows[rows.size() - 2].cells[3] == "1" ? rows[rows.size() - 2] : rows[rows.size() - 1];
    EXPECT_EQ(first.cells[3], "1");
    EXPECT_EQ(first.cells.back(), "2");
}

TEST_F(BalanceKinds, YearlyTableListsTheFixedAssetCategoryWithGroupTotalsAfterItems) {
    add({{1, "123", "A", 10000},
         {2, "130", "A", 20000, "przedmioty niskocenne"},
         {3, "245", "A", 40000}});
    reports_->yearlyTable();
    ASSERT_EQ(pages.size(), 1u);
    const std::string& page = pages[0];
    EXPECT_NE(page.find("Tabela amortyzacji i umorzenia za okres roczny"), std::string::npos);
    EXPECT_EQ(page.find("<td align=\"center\">2</td>"), std::string::npos) << "other category";
    // Searched in the raw page, since what matters is the position: both items have to stand
    // before the total row of their own group.
    const auto item = page.find("<td align=\"center\">1</td>");
    const auto total = page.find("<b>Grupa 1</b>");
    ASSERT_NE(item, std::string::npos);
    ASSERT_NE(total, std::string::npos);
    EXPECT_LT(item, total);
    EXPECT_LT(page.find("<td align=\"center\">3</td>"), page.find("<b>Grupa 2</b>"));
}

TEST_F(BalanceKinds, CostAccountsScaleAmountsByShareAndCountEachListing) {
    // The third value is the account's share in percent. Account 401 is listed twice with
    // different names, and 999, used by item 3, is not listed at all.
    exec("INSERT INTO \"KontaKosztow\" VALUES ('400', 'Amortyzacja', 50), "
         "('401', 'Biuro', 100), ('401', 'Druga', 100)");
    add({{1, "123", "A", 100000, "tavelon", "400"},
         {2, "123", "A", 30000, "tavelon", "401"},
         {3, "123", "A", 70000, "tavelon", "999"}});
    reports_->costAccountsReport();
    const auto rows = onlyPage();
    const auto row = [&](const std::string& label) {
        for (const PageRow& r : rows)
            if (!r.cells.empty() && r.cells[0] == label)
                return r;
        return PageRow{};
    };
    const PageRow half = row("400:Amortyzacja (50%)");
    ASSERT_EQ(half.cells.size(), 12u);
    EXPECT_EQ(half.cells[1], money(50000));
    EXPECT_EQ(half.cells.back(), "1") << "the count is not halved";
    EXPECT_EQ(row("401:Biuro (100%)").cells[1], money(30000));
    EXPECT_EQ(row("401:Druga (100%)").cells[1], money(30000));
    const PageRow& grand = rows[rows.size() - 4];
    EXPECT_TRUE(grand.bold);
    // 500.00 for half of item 1 and 300.00 twice for item 2, which is listed under both names of
    // 401; the 700.00 of item 3 is in no account. The row is fourth from the end because the three
    // account rows follow it.
    EXPECT_EQ(grand.cells[1], money(110000)) << "no account of 999";
    EXPECT_EQ(grand.cells.back(), "3") << "401 listed twice counts its item twice";
}

TEST_F(BalanceKinds, DepartmentAndAccountTextsAreEscaped) {
    exec("INSERT INTO \"KontaKosztow\" VALUES ('400', '<i>R&D</i>', 100)");
    add({{1, "123", "<b>A&B</b>", 10000, "tavelon", "400"}});
    reports_->costAccountsReport();
    reports_->departmentGroupsReport("T", false, condition(), 0x411A);
    reports_->departmentsWithGroupsReport("T", condition());
    ASSERT_EQ(pages.size(), 3u);
    // Three reports build their department captions separately, so each has to be looked at:
    // escaping done in one of them says nothing of the others.
    for (const std::string& page : pages) {
        EXPECT_EQ(page.find("<b>A&B</b>"), std::string::npos) << page;
        EXPECT_NE(page.find("Wydzial &lt;b&gt;A&amp;B&lt;/b&gt;"), std::string::npos) << page;
    }
    EXPECT_NE(pages[0].find("400:&lt;i&gt;R&amp;D&lt;/i&gt; (100%)"), std::string::npos);
}

TEST_F(BalanceKinds, AbortInTheOverallPassOfTheDepartmentGroupSummaryShowsNothing) {
    add({{1, "123", "A", 10000}, {2, "245", "B", 20000}});
    reports_->departmentGroupsReport("T", false, condition(), 0x411A);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(sectionsBegun().size(), 4u) << "a group in each department, both groups overall";
    // sectionsBegun reads all messages since the start of the test; without clearing them the four
    // sections of the first run would count, and the cancel would not fall on the third section of
    // this one.
    pages.clear();
    messages.clear();
    onUpdate = [](int) {
        // The first two sections are group 1 in A and group 2 in B, so the third is the first of
        // the overall pass. The full run above fixed this order with its count of four.
        if (sectionsBegun().size() == 3)
            updatesBeforeAbort = 0;
    };
    reports_->departmentGroupsReport("T", false, condition(), 0x411A);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(created, deleted);
    EXPECT_TRUE(prompter_.calls().empty());
}

// The section captions of a page ("Grupa 1", "Wydzial A"), in order.
std::vector<std::string> captions(const std::string& page) {
    // A caption is the cell over all eleven columns, up to its "<p>". The text may hold no tag, so
    // an unescaped one would drop the caption from the list.
    static const std::regex caption("<td colspan=\"11\">([^<]*)<p>");
    std::vector<std::string> out;
    for (std::sregex_iterator i(page.begin(), page.end(), caption), end; i != end; ++i)
        out.push_back((*i)[1].str());
    return out;
}

TEST_F(BalanceKinds, SectionsFollowTheirKeysAscendingWithTheKeylessOneLast) {
    // Keys written in no order; in the byte order of UTF-8 "Łączność" would come after
    // "Zarząd", and hashing gives any order at all.
    exec("INSERT INTO \"KontaKosztow\" VALUES ('402', 'Transport', 100), "
         "('400', 'Administracja', 100), ('401', 'Biuro', 100)");
    add({{1, "810", "Zarząd", 10000, "tavelon", "402"},
         {2, "123", "Łączność", 20000, "tavelon", "401"},
         {3, "491", "Administracja", 40000, "tavelon", "400"},
         {4, "010", "Księgowość", 80000, "tavelon", "402"},
         {5, "345", "", 160000, "tavelon", "400"},
         {6, nullptr, "Zarząd", 320000, "tavelon", "401"},
         {7, "650", "księgowość", 640000, "tavelon", "400"}});
    // The order expected of the server's sorting of words: "Ł" stands between "K" and "Z", and the
    // two spellings of "Księgowość" stay two sections, the capital one first.
    const std::vector<std::string> departments{"Administracja", "Księgowość", "księgowość",
                                               "Łączność", "Zarząd"};
    const auto prefixed = [](const std::string& prefix, const std::vector<std::string>& keys) {
        std::vector<std::string> out;
        for (const std::string& key : keys)
            out.push_back(prefix + key);
        return out;
    };
    // Groups 2, 5 and 7 have no items and therefore no section. The keyless item 6 is added below
    // for the one report that shows it.
    const std::vector<std::string> groups{"0", "1", "3", "4", "6", "8"};
    auto withEmpty = departments;
    withEmpty.push_back("");

    struct Case {
        const char* kind;
        std::function<void()> run;
        std::vector<std::string> captions;
    };
    // Item 6 has no group symbol. The report by groups run with true gives it a last section with
    // an empty caption; the yearly table is expected without one.
    auto groupsWithKeyless = prefixed("Grupa ", groups);
    groupsWithKeyless.push_back("");
    const Case cases[] = {
        {"by groups", [&] { reports_->groupsReport("T", true, condition(), 0x403A); },
         groupsWithKeyless},
        {"by departments", [&] { reports_->departmentsReport("T", condition(), 0x403A); },
         prefixed("Wydział ", departments)},
        {"departments with groups",
         [&] { reports_->departmentsWithGroupsReport("T", condition()); },
         prefixed("Wydzial ", withEmpty)},
        {"department-group summary",
         [&] { reports_->departmentGroupsReport("T", false, condition(), 0x411A); },
         prefixed("Wydzial ", withEmpty)},
        {"yearly table", [&] { reports_->yearlyTable(); }, prefixed("Grupa ", groups)},
        {"cost accounts", [&] { reports_->costAccountsReport(); }, prefixed("Wydzial ", withEmpty)},
        {"F-03", [&] { reports_->f03Report(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        pages.clear();
        c.run();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(captions(pages[0]), c.captions);
    }

    // The summaries' group rows and the cost accounts' rows follow the same order: the label
    // cells of the rows after the last table head, the grand total's (empty) first.
    const auto labelsAfterLastHead = [](const std::string& page, std::size_t labelCell) {
        std::vector<std::string> out;
        // Cuts the page at its last table head, which leaves the summary at the end. Rows too
        // short to have the label cell, such as spacers, are passed over.
        for (const PageRow& row : pageRows(page.substr(page.rfind("<thead"))))
            if (row.cells.size() > labelCell)
                out.push_back(row.cells[labelCell]);
        return out;
    };
    pages.clear();
    reports_->departmentsWithGroupsReport("T", condition());
    ASSERT_EQ(pages.size(), 1u);
    // The grand total's empty label goes in front. No row is expected for the item without a group
    // symbol.
    auto expected = groups;
    expected.insert(expected.begin(), "");
    EXPECT_EQ(labelsAfterLastHead(pages[0], 3), expected);
    pages.clear();
    reports_->costAccountsReport();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(labelsAfterLastHead(pages[0], 0),
              (std::vector<std::string>{"", "400:Administracja (100%)", "401:Biuro (100%)",
                                        "402:Transport (100%)"}));
}

TEST_F(BalanceKinds, RatesHaveTheDecimalComma) {
    add({{1, "123", "A", 10000}, {2, "123", "A", 20000}});
    exec("UPDATE \"Tavelon\" SET \"Stawka\" = 2.5, \"Stawka Bil.\" = 14 WHERE \"ID Przedmiotu\" = "
         "1");
    exec("UPDATE \"Tavelon\" SET \"Stawka\" = 30 WHERE \"ID Przedmiotu\" = 2");
    struct Case {
        int kind;
        std::vector<std::string> rates;
    };
    // Kind 1 shows "Stawka" and kind 2 "Stawka Bil.". Item 2 has no balance rate, and a null rate
    // has to give an empty cell rather than 0,00.
    const Case cases[] = {{1, {"2,50", "30,00"}}, {2, {"14,00", ""}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        reports_->setKind(c.kind);
        pages.clear();
        reports_->groupsReport("T", false, condition(), 0x403A);
        ASSERT_EQ(pages.size(), 1u);
        std::vector<std::string> rates;
        for (const PageRow& row : pageRows(pages[0]))
            // Item rows: position, identifier, kind, GUS, the amounts, the rate, net value, count.
            if (row.cells.size() == 16 && !row.cells[1].empty())
                rates.push_back(row.cells[13]);
        EXPECT_EQ(rates, c.rates);
        EXPECT_EQ(pages[0].find("2.50"), std::string::npos);
    }
}

// A report printed twice is the same document: its rows come by inventory number, items of the
// same number or none (last) by ID, whatever order the rows were written in and wherever the
// server keeps them after updates.
TEST_F(BalanceKinds, TheSameReportTwiceIsTheSameDocumentInInventoryOrder) {
    struct Asset {
        int id;
        std::optional<std::string> inventory;
    };
    std::vector<Asset> assets;
    // Written in an order of their own, neither that of the IDs nor of the inventory numbers;
    // three items share each number and every eleventh has none.
    for (int i = 0; i < 30; ++i) {
        // 13 and 30 have no common divisor, so the thirty steps reach each ID from 1 to 30 once,
        // in the order 1, 14, 27, 10 and so on.
        const int id = 1 + (i * 13) % 30;
        std::optional<std::string> inventory;
        // IDs ten apart get the same number: 1 and 21 both have INW/07. Such IDs are both odd or
        // both even, so items that share a number are in the same group and their order by ID can
        // be seen.
        if (id % 11 != 0)
            inventory = "INW/0" + std::to_string((id * 7) % 10);
        add({id, id % 2 ? "123" : "245", "A", 10000 + id});
        exec("UPDATE \"Tavelon\" SET \"Ozn Inwent\" = " +
             text(inventory ? inventory->c_str() : nullptr) +
             " WHERE \"ID Przedmiotu\" = " + std::to_string(id));
        assets.push_back({id, inventory});
    }
    // Group 1 before group 2; in each, by number (none last), then by ID.
    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) {
        const auto key = [](const Asset& x) {
            // false sorts before true: odd IDs, which are group 1, come before even ones, and
            // items with a number before those without. The number and then the ID settle the
            // rest, so no two items are equal and the expected order is a single one.
            return std::make_tuple(x.id % 2 == 0, !x.inventory, x.inventory.value_or(""), x.id);
        };
        return key(a) < key(b);
    });
    struct Case {
        const char* name;
        bool folded;
        const char* inventoryIds;
    };
    const Case cases[] = {{"folded, by ID", true, "0"},
                          {"folded, by inventory number", true, "1"},
                          {"row by row, by ID", false, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports_->setFoldedHistory(c.folded);
        settings_.values["Reports/InwentNoID"] = c.inventoryIds;
        const auto page = [&] {
            pages.clear();
            reports_->groupsReport("T", false, condition(), 0x403A);
            EXPECT_EQ(pages.size(), 1u);
            return pages.empty() ? std::string() : pages[0];
        };
        const std::string first = page();
        // The server moves each updated row to a new place.
        exec("UPDATE \"Tavelon\" SET \"Rodzaj\" = \"Rodzaj\" WHERE \"ID Przedmiotu\" % 3 <> 1");
        // Updates of two different sets of rows, so that the places of the rows on the server are
        // mixed more than one pass would do.
        exec("UPDATE \"Tavelon\" SET \"Rodzaj\" = \"Rodzaj\" WHERE \"ID Przedmiotu\" % 4 = 0");
        const std::string second = page();
        EXPECT_TRUE(first == second);

        std::vector<std::string> positions, identifiers, wanted, wantedPositions;
        for (const PageRow& row : pageRows(second))
            // Item rows, by their kind: an item without a number shows none.
            if (row.cells.size() == 16 && row.cells[2] == "Komputer") {
                positions.push_back(row.cells[0]);
                identifiers.push_back(row.cells[1]);
            }
        // Position and identifier are built in step: the position is worked out before the
        // identifier is added, so sizes 0 to 14 give 1 to 15 for the odd IDs and size 15 starts
        // again at 1 for the even ones.
        for (const Asset& a : assets) {
            // Numbered from 1 in each group's section of 15.
            wantedPositions.push_back(std::to_string(wanted.size() % 15 + 1));
            wanted.push_back(*c.inventoryIds == '1' ? a.inventory.value_or("")
                                                    : std::to_string(a.id));
        }
        EXPECT_EQ(identifiers, wanted);
        EXPECT_EQ(positions, wantedPositions);
    }
}

TEST_F(BalanceKinds, FailedStatementsAbandonTheReportWithTheirCondition) {
    add({{1, "123", "A", 10000, "tavelon", "400"}});
    reports_->departmentGroupsReport("T", false, "\"NoSuchColumn\"='x'", 0x411A);
    reports_->departmentsWithGroupsReport("T", "\"NoSuchColumn\"='x'");
    // PostgreSQL undoes a dropped table with the transaction, so the table is missing for this one
    // report and back after the rollback, with its rows, for the tests that follow.
    database_->StartTransaction();
    exec("DROP TABLE \"KontaKosztow\"");
    reports_->costAccountsReport();
    database_->Rollback();
    EXPECT_TRUE(pages.empty());
    const auto shown = prompter_.calls();
    // Three failed reports, three messages, in the order they were run. Each names the check that
    // stopped it, and nothing was shown for any of them.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].text.find("[wydzialy!=NULL]"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[1].text.find("[wydzialy!=NULL]"), std::string::npos) << shown[1].text;
    EXPECT_NE(shown[2].text.find("[konta != NULL]"), std::string::npos) << shown[2].text;
    EXPECT_EQ(created, deleted);
}

} // namespace

// A report of thousands of rows, each resolving its columns' aliases as the program's table
// definition does (every lookup of a collection item): at the default level its log is a few
// lines whatever the rows, with the section's count; at the detailed level every lookup's line is
// still there.
TEST_F(BalanceFigures, AReportsLogKeepsItsSizeAndItsDetailedLevelEveryLine) {
    // Stands for the program's table definition. The fixture's own report object looks nothing up,
    // as its name function returns the name it was given, so a second one is built here whose
    // lookups go through findByAlias and are logged.
    tavelon::kestrel::TtASCollection<tavelon::kestrel::TASTableColumnDef> columns(nullptr);
    for (const char* name : {"Ozn Inwent", "Symbol GUS"})
        columns.Add()->setDisplayName(name);
    BalanceReports reports(settings_, library_, *database_->sqlUnifier(),
                           [&columns](const std::string& name) {
                               const auto* column = tavelon::kestrel::findByAlias(columns, name);
                               return column ? column->DisplayName() : name;
                           });
    reports.setFrom(TDateTime::fromDate(2026, 1, 1));
    reports.setTo(TDateTime::fromDate(2026, 5, 31));
    reports.setHeaderFile("/nonexistent/ReportHeader.txt");
    constexpr int kItems = 3000;
    manyItems(kItems);
    manyVersions(kItems);
    const int selected = kItems - kItems / 97;
    // Runs the same section at either level and gives the growth of the log in bytes with a mark
    // set at its start. The level is set first and holds until the end of the run; the size is
    // taken before the mark so that both cover the whole section.
    const auto logged = [&](bool detailed) {
        const tavelon::test::DetailedLog level(detailed);
        const std::size_t before = tavelon::test::readProgramLog().size();
        tavelon::test::LogMark log;
        EXPECT_NE(
            reports.sectionRows("Biuro", "1=1", nullptr, nullptr, "Razem", kFull | rcGus, 100),
            kCancelled);
        return std::make_pair(tavelon::test::readProgramLog().size() - before, log);
    };
    const auto [bytes, log] = logged(false);
    // A fixed limit for 2970 selected items: a single line for each row would go well past it.
    EXPECT_LT(bytes, 8192u);
    EXPECT_TRUE(log.saw("Balance report section \"Biuro\" begins"));
    EXPECT_TRUE(log.saw("Balance report section \"Biuro\": " + std::to_string(selected) + " rows"));
    EXPECT_EQ(log.countStarting("searching for collection item"), 0);

    const auto [detailedBytes, detailedLog] = logged(true);
    EXPECT_GT(detailedBytes, bytes);
    // Every row with values (nine items in ten) looks its symbol up, each lookup found.
    const int lookups =
        detailedLog.countStarting("searching for collection item Symbol GUS in aliases");
    // Of 3000 items 300 have no versions and 30 are gone, 3 of them both, so 2673 give a row. That
    // is exactly 2970 * 9 / 10, so the bound holds with nothing to spare: one row without its
    // logged lookup would fail it, and so would a change to the pattern of manyVersions.
    EXPECT_GE(lookups, selected * 9 / 10);
    // At least as many, because the lookups of other columns write the same "found." line.
    EXPECT_GE(detailedLog.countStarting("found."), lookups);
}
