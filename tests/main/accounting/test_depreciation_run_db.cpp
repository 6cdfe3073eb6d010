// The depreciation run against the real server: month after month over the worked examples,
// the batched and the row-by-row writes compared, and every way a run can end without a
// trace: an abort, a refused item, a month booked by another user meanwhile.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/depreciation_run.h"
#include "main/accounting/month_catch_up.h"
#include "platform/dynamic_library.h"
#include "platform/odbc/statement.h"
#include "platform/prompter.h"
#include "tavelon/test/child_process.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/own_cluster.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/main/accounting/table_held.h"
#include "tests/main/register/one_row_context.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::accounting;
using tavelon::assets::DialogLibraryFunctions;
using tavelon::kestrel::TmQuery;
using Lines = std::vector<std::string>;
using Rows = std::vector<Lines>;

namespace {

// Stands for a database null in the expected rows, so that a null does not compare equal to an
// amount of 0.00 or to an empty text.
constexpr const char* N = "<null>";

// The progress dialog as the run drives it: one at a time, aborted at a position when asked.
struct ProgressRecord {
    // maximum and last start at -1, so that a run that reported nothing is told from one that
    // reported 0. An abortAt of 0 switches the abort off. Windows opened and closed are counted
    // apart, so a test can see that a run that failed still closed its dialog.
    int created = 0, deleted = 0, updates = 0, maximum = -1, abortAt = 0, last = -1;
    std::string lastText;
    // Taken once as the run reaches this position.
    int stepAt = 0;
    // Called from inside the run's own progress report, so a test can change the server's state at
    // a known row while the run is under way.
    std::function<void()> step;
    // Each window's title and first message, in order.
    std::vector<std::pair<std::string, std::string>> windows;
    // Asked at every update of a window whose first message says it waits: 0 cancels.
    std::function<int()> whileWaiting;
};
// Global because the dialog functions are plain function pointers with no argument that could
// carry a record. SetUp clears it; a test that makes several runs and counts the dialogs of each
// clears it again between them.
ProgressRecord progress;

// Keeps the window's texts in opening order. updateProgress looks at the last entry to tell a
// waiting window from the progress over the rows, so the entry has to be there before the first
// update.
void createProgress(const char* title, const char* message, int maximum) {
    ++progress.created;
    progress.maximum = maximum;
    progress.windows.emplace_back(title, message);
}
void sizeProgress(int, int) {}
// Returns 0 to make the caller stop and 1 to let it go on. With whileWaiting set, the updates of a
// waiting window are answered by it and return early, so they change neither the count nor the
// last position and do not trigger the step. A window counts as waiting by the beginning of its
// first message; if the program's wording changes, its updates are taken for ordinary ones.
int updateProgress(int position, const char* text) {
    if (progress.whileWaiting && !progress.windows.empty() &&
        progress.windows.back().second.rfind("Oczekiwanie na innego użytkownika", 0) == 0)
        return progress.whileWaiting();
    ++progress.updates;
    progress.last = position;
    // An update without a text keeps the one before, so lastText is the last text shown, which
    // need not belong to the last position.
    if (text && *text)
        progress.lastText = text;
    // The step is taken out of the record before it is called, so it runs once although later
    // positions pass the same test. The comparison is "at or past" because the run need not report
    // every row: with stepAt 500, a first report at 512 would trigger it as well.
    if (progress.step && position >= progress.stepAt)
        std::exchange(progress.step, nullptr)();
    // With abortAt 500, reports below 500 return 1 and the first one at 500 or later returns 0,
    // which the run takes as the user's abort.
    return progress.abortAt > 0 && position >= progress.abortAt ? 0 : 1;
}
void deleteProgress() {
    ++progress.deleted;
}

// The cells are compared as texts in the column order of kResultColumns. An amount therefore needs
// both its decimals and a date the form 2025-11-30.
struct ExpectedMonth {
    int year, month;
    Rows rows; // id, accumulated, cost, depreciation, last, full, balance accumulated and cost
};

// Worked by hand from the methods' rules, CalculationDay 31, OnceDeprMonths 2.
const std::vector<ExpectedMonth> kWorkedMonths = {
    {2025,
     11,
     {
         {"1", "540.00", "10.00", "10.00", "2025-11-30", N, "5.00", "5.00"},
         {"2", "1666.67", "500.00", "1666.67", "2025-11-30", N, N, N},
         {"3", "16.67", "16.67", "16.67", "2025-11-30", N, N, N},
         {"4", "750.00", "50.00", "50.00", "2025-11-30", N, N, N},
         {"5", "360.00", "0.00", "0.00", "2025-11-30", N, N, N},
         {"6", "0.00", "0.00", "0.00", "2025-11-30", N, N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2025,
     12,
     {
         {"1", "550.00", "10.00", "10.00", "2025-12-31", N, "10.00", "5.00"},
         {"2", "3333.34", "500.00", "1666.67", "2025-12-31", N, N, N},
         {"3", "33.34", "16.67", "16.67", "2025-12-31", N, N, N},
         {"4", "800.00", "50.00", "50.00", "2025-12-31", N, N, N},
         {"5", "360.00", "0.00", "0.00", "2025-12-31", N, N, N},
         {"6", "0.00", "0.00", "0.00", "2025-12-31", N, N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     1,
     {
         {"1", "560.00", "10.00", "10.00", "2026-01-31", N, "15.00", "5.00"},
         {"2", "5000.01", "500.00", "1666.67", "2026-01-31", N, N, N},
         {"3", "50.01", "16.67", "16.67", "2026-01-31", N, N, N},
         {"4", "850.00", "50.00", "50.00", "2026-01-31", N, N, N},
         {"5", "370.00", "10.00", "10.00", "2026-01-31", N, N, N},
         {"6", "0.00", "0.00", "0.00", "2026-01-31", N, N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     2,
     {
         {"1", "570.00", "10.00", "10.00", "2026-02-28", N, "20.00", "5.00"},
         {"2", "6666.68", "500.00", "1666.67", "2026-02-28", N, N, N},
         {"3", "66.68", "16.67", "16.67", "2026-02-28", N, N, N},
         {"4", "900.00", "50.00", "50.00", "2026-02-28", N, N, N},
         {"5", "380.00", "10.00", "10.00", "2026-02-28", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-02-28", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     3,
     {
         {"1", "580.00", "10.00", "10.00", "2026-03-31", N, "25.00", "5.00"},
         {"2", "8333.35", "500.00", "1666.67", "2026-03-31", N, N, N},
         {"3", "83.35", "16.67", "16.67", "2026-03-31", N, N, N},
         {"4", "950.00", "50.00", "50.00", "2026-03-31", N, N, N},
         {"5", "390.00", "10.00", "10.00", "2026-03-31", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-03-31", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     4,
     {
         {"1", "590.00", "10.00", "10.00", "2026-04-30", N, "30.00", "5.00"},
         {"2", "10000.02", "500.00", "1666.67", "2026-04-30", N, N, N},
         {"3", "100.02", "16.67", "16.67", "2026-04-30", N, N, N},
         {"4", "1000.00", "50.00", "50.00", "2026-04-30", "2026-04-30", N, N},
         {"5", "400.00", "10.00", "10.00", "2026-04-30", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-04-30", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     5,
     {
         {"1", "600.00", "10.00", "10.00", "2026-05-31", "2026-05-31", "35.00", "5.00"},
         {"2", "11666.69", "500.00", "1666.67", "2026-05-31", N, N, N},
         {"3", "116.69", "16.67", "16.67", "2026-05-31", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-05-31", "2026-04-30", N, N},
         {"5", "410.00", "10.00", "10.00", "2026-05-31", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-05-31", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     6,
     {
         {"1", "600.00", "0.00", "0.00", "2026-06-30", "2026-05-31", "40.00", "5.00"},
         {"2", "13333.36", "500.00", "1666.67", "2026-06-30", N, N, N},
         {"3", "133.36", "16.67", "16.67", "2026-06-30", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-06-30", "2026-04-30", N, N},
         {"5", "420.00", "10.00", "10.00", "2026-06-30", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-06-30", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     7,
     {
         {"1", "600.00", "0.00", "0.00", "2026-07-31", "2026-05-31", "45.00", "5.00"},
         {"2", "15000.03", "500.00", "1666.67", "2026-07-31", N, N, N},
         {"3", "150.03", "16.67", "16.67", "2026-07-31", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-07-31", "2026-04-30", N, N},
         {"5", "430.00", "10.00", "10.00", "2026-07-31", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-07-31", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     8,
     {
         {"1", "600.00", "0.00", "0.00", "2026-08-31", "2026-05-31", "50.00", "5.00"},
         {"2", "16666.70", "500.00", "1666.67", "2026-08-31", N, N, N},
         {"3", "166.70", "16.67", "16.67", "2026-08-31", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-08-31", "2026-04-30", N, N},
         {"5", "440.00", "10.00", "10.00", "2026-08-31", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-08-31", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     9,
     {
         {"1", "600.00", "0.00", "0.00", "2026-09-30", "2026-05-31", "55.00", "5.00"},
         {"2", "18333.37", "500.00", "1666.67", "2026-09-30", N, N, N},
         {"3", "183.37", "16.67", "16.67", "2026-09-30", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-09-30", "2026-04-30", N, N},
         {"5", "450.00", "10.00", "10.00", "2026-09-30", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-09-30", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     10,
     {
         {"1", "600.00", "0.00", "0.00", "2026-10-31", "2026-05-31", "60.00", "5.00"},
         {"2", "20000.04", "500.00", "1666.67", "2026-10-31", N, N, N},
         {"3", "200.04", "16.67", "16.67", "2026-10-31", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-10-31", "2026-04-30", N, N},
         {"5", "460.00", "10.00", "10.00", "2026-10-31", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-10-31", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     11,
     {
         {"1", "600.00", "0.00", "0.00", "2026-11-30", "2026-05-31", "65.00", "5.00"},
         {"2", "21666.71", "500.00", "1666.67", "2026-11-30", N, N, N},
         {"3", "216.71", "16.67", "16.67", "2026-11-30", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-11-30", "2026-04-30", N, N},
         {"5", "470.00", "10.00", "10.00", "2026-11-30", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-11-30", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
    {2026,
     12,
     {
         {"1", "600.00", "0.00", "0.00", "2026-12-31", "2026-05-31", "70.00", "5.00"},
         {"2", "23333.38", "500.00", "1666.67", "2026-12-31", N, N, N},
         {"3", "233.38", "16.67", "16.67", "2026-12-31", N, N, N},
         {"4", "1000.00", "0.00", "0.00", "2026-12-31", "2026-04-30", N, N},
         {"5", "480.00", "10.00", "10.00", "2026-12-31", N, N, N},
         {"6", "5000.00", "0.00", "0.00", "2026-12-31", "2026-02-28", N, N},
         {"7", N, N, N, N, "2020-01-01", N, N},
     }},
};

// The casts let the server write the amounts and dates, so the comparison sees 1666.67 to the
// grosz, with no floating point number in between. The columns must stay in the order of
// ExpectedMonth's rows, and the sorting by ID must match the order in which those rows are listed.
const char* const kResultColumns =
    "SELECT CAST(\"ID Przedmiotu\" AS VARCHAR), CAST(\"Umorzenie Narast\" AS VARCHAR), "
    "CAST(\"Amort Za Miesiac\" AS VARCHAR), CAST(\"Umorz Za Miesiac\" AS VARCHAR), "
    "CAST(\"Data Ost Obliczen\" AS VARCHAR), CAST(\"Data Peln Umorz\" AS VARCHAR), "
    "CAST(\"Umorzenie Narast Bil.\" AS VARCHAR), CAST(\"Amort Za Miesiac Bil.\" AS VARCHAR) "
    "FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"";

// Runs the real calculation against a test database, with the dialog and the messages replaced by
// recorders. database_ is the session the run works in; db() and connect() give other sessions,
// which can look at or disturb the run from outside. A test fills the register, asks for the due
// month and hands that month to the run.
class DepreciationRunDb : public tavelon::test::ProgramDatabaseTest {
protected:
    // Tests drop, alter and fill the register, and change the settings: each starts from them
    // as db/ made them.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "Historia", "_SETTINGS"});
    }
    // The calculation function comes from the built library, while the four dialog functions are
    // the recorders above. The prompter is in place before the context is made, so a message
    // raised while the table's definition is read is recorded too.
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        progress = {};
        table_.depreciation = library_.function<decltype(&::depreciation)>("depreciation");
        table_.create_progress_dialog = &createProgress;
        table_.set_progress_dialog_size = &sizeProgress;
        table_.update_progress_dialog = &updateProgress;
        table_.delete_progress_dialog = &deleteProgress;
        prompts_ = std::make_unique<tavelon::platform::ScopedPrompter>(prompter_);
        makeContext();
    }
    // Undoes SetUp in reverse order: the context was made on the database object, so it goes
    // before the base class takes the database down.
    void TearDown() override {
        context_.reset();
        prompts_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // After a change of the table's columns the definition is read again.
    void makeContext() {
        // Without this line the new context would be built while the old one still exists, because
        // make_unique runs before the assignment frees the old object.
        context_.reset();
        context_ = std::make_unique<tavelon::test::OneRowContext>(*database_);
        // The run writes this name into "Osoba Modyfikujaca" of the rows it books, which the
        // worked examples check at their end.
        context_->user = "jkowalska";
    }

    // A failed ASSERT leaves this helper, not the test that called it: the test is marked as
    // failed and goes on with its next statement.
    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }
    void setting(const std::string& key, const std::string& value) {
        context_->settings().WriteString("Calculations", key, value);
    }

    // The examples of the methods, registered in October 2025, never calculated.
    void workedItems() {
        // Item 1 gains 600 * 20 % / 12 = 10.00 a month from 530 and is full after seven months, in
        // May 2026; its balance valuation gains 600 * 10 % / 12 = 5.00. Item 2 depreciates by
        // 1666.67, of which the limit lets 1666.67 * 30000 / 100000 = 500.00 into the cost. Item 3
        // takes 1000 * 10 % * 2 / 12 = 16.67. Item 4 takes 50 a month from 700 and is full in
        // April 2026. Item 5 starts at 360, which is 30 % of 1200, and gains 10.00 a month from
        // January 2026.
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Dane Potwierdzone\","
             "\"Data Ewidencji\",\"Metoda Naliczania\",\"Wartosc Poczatkowa\",\"Stawka\","
             "\"Podstawa Degr\",\"Wspolczynnik Degr\",\"Kwota amortyzacji\",\"Limit Kosztow\","
             "\"Umorzenie Narast\",\"Data Rozp Uzytk\",\"Data Peln Umorz\",\"Amort Za Miesiac\","
             "\"Umorz Za Miesiac\",\"Metoda Nal. Bil.\",\"Wartosc Pocz. Bil.\",\"Stawka Bil.\","
             "\"Umorzenie Narast Bil.\") VALUES "
             "(1,'tavelon','tak','2025-10-05','liniowa',600,20,NULL,NULL,NULL,NULL,530,"
             "'2025-10-05',NULL,NULL,NULL,'liniowa',600,10,0),"
             "(2,'tavelon','tak','2025-10-05','liniowa',100000,20,NULL,NULL,NULL,30000,0,"
             "'2025-10-05',NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
             "(3,'tavelon','tak','2025-10-05','degresywna',1000,10,1000,2,NULL,NULL,0,"
             "'2025-10-05',NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
             "(4,'tavelon','tak','2025-10-05','kwotowa',1000,NULL,NULL,NULL,50,NULL,700,"
             "'2025-10-05',NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
             "(5,'tavelon','tak','2025-10-05','30%-liniowa',1200,10,NULL,NULL,NULL,NULL,360,"
             "'2025-10-05',NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
             "(6,'tavelon','tak','2025-10-05','jednorazowa',5000,NULL,NULL,NULL,NULL,NULL,0,"
             "'2025-12-10',NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
             "(7,'tavelon','tak','2025-10-05','brak',900,10,NULL,NULL,NULL,NULL,100,"
             "'2025-10-05','2020-01-01',5,5,NULL,NULL,NULL,NULL)");
    }

    // count linear items of 1200.00 at 10 %, registered in January 2025.
    void manyItems(int count) {
        // A month is 1200 * 10 % / 12 = 10.00, so the accumulated amount tells how many months a
        // row was booked: 20.00 means two. The balance valuation gains 1200 * 20 % / 12 = 20.00.
        // The IDs run from 1 to count without gaps, which lets a test pick one row by its ID and
        // spoil it afterwards. The first month due is February 2025.
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Dane Potwierdzone\","
             "\"Data Ewidencji\",\"Metoda Naliczania\",\"Wartosc Poczatkowa\",\"Stawka\","
             "\"Umorzenie Narast\",\"Metoda Nal. Bil.\",\"Wartosc Pocz. Bil.\",\"Stawka Bil.\","
             "\"Umorzenie Narast Bil.\") SELECT i,'tavelon','tak','2025-01-10','liniowa',1200,"
             "10,0,'liniowa',1200,20,0 FROM generate_series(1," +
             std::to_string(count) + ") AS i");
    }

    // Reads the whole result as texts, in the column order of the select. A column named in
    // skipColumn is left out, which the comparisons of two runs use for the modification time.
    // When the statement fails the result is empty, but the failure is already recorded, so two
    // failed reads that compare equal do not let a test pass.
    Rows rows(const std::string& sql, const std::string& skipColumn = "") {
        Rows out;
        std::unique_ptr<TmQuery> query = database_->openQuery(sql);
        EXPECT_NE(query, nullptr) << sql;
        for (; query && !query->Eof(); query->Next()) {
            Lines row;
            for (int i = 0; i < query->FieldCount(); ++i) {
                if (query->Fields(i).FieldName() == skipColumn)
                    continue;
                row.push_back(query->Fields(i).IsNull() ? N : query->Fields(i).AsString());
            }
            out.push_back(row);
        }
        return out;
    }
    std::string scalar(const std::string& sql) {
        // The empty text given for a result without rows cannot pass for a count: a comparison
        // with "0" fails when the statement gave nothing.
        const Rows r = rows(sql);
        return r.empty() || r[0].empty() ? "" : r[0][0];
    }
    // Every current row has one identical version in the history.
    std::string rowsInHistory() {
        // IS NOT DISTINCT FROM takes two nulls as equal, where a plain comparison would give null
        // and lose every row with an empty column. ROW pairs the columns by position, so both
        // tables need the same column order. The count is of register rows, so a second copy in
        // the history does not raise it; tests that must notice doubles also count the rows of
        // "Historia".
        return scalar("SELECT COUNT(*) FROM \"Tavelon\" t WHERE EXISTS (SELECT 1 FROM "
                      "\"Historia\" h WHERE ROW(h.*) IS NOT DISTINCT FROM ROW(t.*))");
    }
    Lines messages() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // Books the month that the register offers at the moment of the call, so calls in a row book
    // consecutive months. batched chooses between the set-based writes and the row-by-row ones,
    // and batchSize is the largest chunk. A month that is not due is recorded as a failure, but
    // the run is still tried with it.
    RunResult runDue(bool batched = true, int batchSize = 1000) {
        const CalculationMonth due = nextCalculationMonth(*database_);
        EXPECT_TRUE(due.due) << due.label;
        DepreciationRun run(*database_, table_, *context_);
        run.setBatched(batched);
        run.setBatchSize(batchSize);
        return run.run(due.year, due.month);
    }

    // Another user's run in its own process; see depreciation_run_child.cpp.
    pid_t startChild(const CalculationMonth& due, int stopAt, const std::string& marker) {
        // The child takes its arguments by position: database, library, year, month, row to stop
        // at, marker file. Zero and an empty marker are passed where the child should run through;
        // otherwise the caller waits for the marker file to appear and takes it as the sign that
        // the row was reached.
        return tavelon::test::startProgram(
            {tavelon::test::builtFile("depreciation_run_child"), databaseName(),
             tavelon::test::builtFile("libtavelon_ui.so"), std::to_string(due.year),
             std::to_string(due.month), std::to_string(stopAt), marker});
    }
    static int exitCode(pid_t pid) { return tavelon::test::exitCode(pid); }

    // Declared before table_, which holds a function pointer into the library: members are
    // destroyed in reverse order, so the library outlives the table. For the same reason prompts_
    // stands after the prompter_ it refers to.
    tavelon::platform::DynamicLibrary library_{tavelon::test::builtFile("libtavelon_ui.so")};
    DialogLibraryFunctions table_;
    tavelon::platform::RecordingPrompter prompter_;
    std::unique_ptr<tavelon::platform::ScopedPrompter> prompts_;
    std::unique_ptr<tavelon::test::OneRowContext> context_;
};

TEST_F(DepreciationRunDb, EmptyTableOffersNoMonth) {
    const CalculationMonth due = nextCalculationMonth(*database_);
    EXPECT_FALSE(due.due);
    EXPECT_EQ(due.label, kNoItems);
}

// A statement the server refuses is reported and gives no month; the program goes on.
TEST_F(DepreciationRunDb, UnreadableTableIsReportedAndOffersNoMonth) {
    // Each case takes away a column that one of the two reads needs: the dates in the first, the
    // count of unconfirmed items in the second. The start of the message tells which read failed.
    struct Case {
        const char* column;
        const char* reportStart;
    };
    const Case cases[] = {
        {"Data Ost Obliczen", "Nie udało się odczytać dat"},
        {"Dane Potwierdzone", "Nie udało się policzyć"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        prompter_.clear();
        // Both passes start from a new table, since the first leaves it without one of its
        // columns. CREATE TABLE AS takes over the columns of "Historia" but no keys or defaults,
        // and CASCADE also removes what depends on the old table.
        exec("DROP TABLE IF EXISTS \"Tavelon\" CASCADE");
        exec(std::string("CREATE TABLE \"Tavelon\" AS SELECT * FROM \"Historia\""));
        exec(std::string("ALTER TABLE \"Tavelon\" DROP COLUMN \"") + c.column + "\"");
        // With an item in the table, an empty register is ruled out as the reason, so the label
        // has to be kUnknownMonth and not kNoItems.
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Data Ewidencji\") "
             "VALUES (1,'tavelon','2025-01-10')");
        const CalculationMonth due = nextCalculationMonth(*database_);
        EXPECT_FALSE(due.due);
        EXPECT_EQ(due.label, kUnknownMonth);
        // Exactly one message: a read that failed is not followed by a second report about the
        // same table.
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind(c.reportStart, 0), 0u) << messages()[0];
    }
}

TEST_F(DepreciationRunDb, WorkedExamplesMonthByMonthToTheGrosz) {
    setting("CalculationDay", "31");
    // With two months set, item 6, in use from 10 December 2025, stays at 0.00 until its whole
    // 5000.00 is accumulated in February 2026.
    setting("OnceDeprMonths", "2");
    // Item 7 has the method 'brak': the run empties the amounts it was inserted with, writes no
    // calculation date and keeps the full-depreciation date of 2020-01-01.
    workedItems();
    int month = 0;
    // Every month is worked out from the rows the month before left, so the list must stay in
    // calendar order without gaps. The checks of the offered month and of the run's result are
    // fatal, because after a month that was not booked all later rows would differ as well.
    for (const ExpectedMonth& expected : kWorkedMonths) {
        ++month;
        SCOPED_TRACE(std::to_string(expected.month) + "." + std::to_string(expected.year));
        const CalculationMonth due = nextCalculationMonth(*database_);
        ASSERT_TRUE(due.due) << due.label;
        ASSERT_EQ(due.year, expected.year);
        ASSERT_EQ(due.month, expected.month);
        DepreciationRun run(*database_, table_, *context_);
        ASSERT_EQ(run.run(due.year, due.month), RunResult::Done)
            << testing::PrintToString(messages());
        EXPECT_EQ(rows(kResultColumns), expected.rows);
        // Item 7 gets a version too although it has no amounts, so the history grows by seven rows
        // a month and holds 21 after the third.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), std::to_string(7 * month));
        EXPECT_EQ(rowsInHistory(), "7");
        EXPECT_EQ(messages().back(), kRunDone);
        // One refresh of the context for each finished run.
        EXPECT_EQ(context_->refreshes, month);
    }
    // Seven, so the row without amounts is stamped with the user and the date like the others.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Tavelon\" WHERE \"Osoba Modyfikujaca\"='jkowalska' "
                     "AND \"Data Modyfikacji\"=CURRENT_DATE"),
              "7");
    // December 2026 is the server's month here: it is booked, nothing further is offered.
    const CalculationMonth after = nextCalculationMonth(*database_);
    // The answer depends on the server's date: once that is past December 2026, January 2027 is
    // due and there is no reason to compare.
    if (!after.due) {
        EXPECT_EQ(after.label, kAlreadyBooked);
    }
}

// The catch-up books month after month exactly as the runs one by one do, and stops before
// the month given, at a month that cannot be offered, or at a run that fails.
TEST_F(DepreciationRunDb, CatchUpBooksTheMonthsBeforeTheGivenOneAsSingleRunsWould) {
    setting("CalculationDay", "31");
    setting("OnceDeprMonths", "2");
    workedItems();
    // The month given is not booked itself. The registration in October 2025 makes November the
    // first month, so November to February gives four months and 4 * 7 = 28 rows in the history.
    const CatchUpResult result = bookMonthsBefore(*database_, table_, *context_, {2026, 3});
    EXPECT_EQ(result.booked, 4);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.stoppedBy, "");
    const auto february = std::find_if(kWorkedMonths.begin(), kWorkedMonths.end(),
                                       [](auto& m) { return m.year == 2026 && m.month == 2; });
    ASSERT_NE(february, kWorkedMonths.end());
    EXPECT_EQ(rows(kResultColumns), february->rows);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "28");
    const CalculationMonth next = nextCalculationMonth(*database_);
    EXPECT_TRUE(next.due);
    // Year and month are joined into one number, 2026 * 100 + 3 = 202603, so that one check covers
    // both.
    EXPECT_EQ(next.year * 100 + next.month, 202603);

    // A month past the server's: every month up to the current one, then nothing is due.
    const CatchUpResult rest = bookMonthsBefore(*database_, table_, *context_, {9999, 1});
    // Reaching the current month is an ordinary end: there is neither a failure nor a reason,
    // unlike at an unconfirmed item, which gives its label.
    EXPECT_FALSE(rest.failed);
    EXPECT_EQ(rest.stoppedBy, "");
    EXPECT_GE(rest.booked, 10); // March to December 2026 at least
    EXPECT_FALSE(nextCalculationMonth(*database_).due);
}

TEST_F(DepreciationRunDb, CatchUpStopsAtAnUnconfirmedItemOrAFailedRun) {
    workedItems();
    // One unconfirmed item out of seven stops the whole register, not just its own booking. The
    // reason comes back in stoppedBy while failed stays false; a run that was started and did not
    // finish sets failed, as the abort below shows.
    exec("UPDATE \"Tavelon\" SET \"Dane Potwierdzone\"='nie' WHERE \"ID Przedmiotu\"=2");
    const CatchUpResult unconfirmed = bookMonthsBefore(*database_, table_, *context_, {2026, 3});
    EXPECT_EQ(unconfirmed.booked, 0);
    EXPECT_FALSE(unconfirmed.failed);
    EXPECT_EQ(unconfirmed.stoppedBy, kUnconfirmed);

    exec("UPDATE \"Tavelon\" SET \"Dane Potwierdzone\"='tak'");
    // The first report of a row is answered with an abort, so November 2025, the first month due,
    // is the one named in the reason.
    progress.abortAt = 1;
    const CatchUpResult aborted = bookMonthsBefore(*database_, table_, *context_, {2026, 3});
    EXPECT_EQ(aborted.booked, 0);
    EXPECT_TRUE(aborted.failed);
    EXPECT_EQ(aborted.stoppedBy, "Nie zaksięgowano miesiąca 11.2025.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
}

TEST_F(DepreciationRunDb, CalculationDayFifteenIsWrittenIntoEveryDate) {
    setting("CalculationDay", "15");
    setting("OnceDeprMonths", "2");
    workedItems();
    ASSERT_EQ(runDue(), RunResult::Done);
    ASSERT_EQ(runDue(), RunResult::Done);
    // The second run replaces the first one's 2025-11-15, so one distinct date is left. Item 7 has
    // no calculation date, and the condition keeps its null out of the result.
    EXPECT_EQ(rows("SELECT DISTINCT CAST(\"Data Ost Obliczen\" AS VARCHAR) FROM \"Tavelon\" "
                   "WHERE \"Data Ost Obliczen\" IS NOT NULL"),
              (Rows{{"2025-12-15"}}));
}

TEST_F(DepreciationRunDb, BatchedAndRowByRowWritesLeaveTheSameRows) {
    setting("CalculationDay", "31");
    setting("OnceDeprMonths", "2");
    // The time of modification differs between two runs and would make otherwise equal rows
    // compare as different.
    const std::string time = "Czas Modyfikacji";
    Rows tavelon[2], history[2];
    // Path 0 writes in chunks of at most three, so seven items need several of them; path 1 writes
    // row by row. Both tables are emptied and filled again for each path, because the second has
    // to start from the October register and not from the months the first one booked.
    for (int path = 0; path < 2; ++path) {
        exec("DELETE FROM \"Tavelon\"");
        exec("DELETE FROM \"Historia\"");
        workedItems();
        for (int month = 0; month < 5; ++month)
            ASSERT_EQ(runDue(path == 0, 3), RunResult::Done) << "path " << path;
        tavelon[path] = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"", time);
        history[path] = rows("SELECT * FROM \"Historia\" ORDER BY \"ID Przedmiotu\","
                             "\"Umorzenie Narast\",\"Data Ost Obliczen\"",
                             time);
    }
    // The sizes are checked as well as the contents, since two empty results would also be equal.
    // Five months of seven items give 35 versions.
    EXPECT_EQ(tavelon[0].size(), 7u);
    EXPECT_EQ(history[0].size(), 35u);
    EXPECT_EQ(tavelon[0], tavelon[1]);
    EXPECT_EQ(history[0], history[1]);
}

// A thousand assets of every method, some with a full-depreciation date or a cost limit, some
// near the end of their value, a quarter without a balance valuation: over two months the
// set-based writer leaves every value of both tables as the table updater does row by row.
TEST_F(DepreciationRunDb, SetBasedAndPerRowWritesAgreeOnAThousandMixedAssets) {
    setting("CalculationDay", "28");
    const std::string time = "Czas Modyfikacji";
    Rows tavelon[2], history[2];
    for (int path = 0; path < 2; ++path) {
        exec("DELETE FROM \"Tavelon\"");
        exec("DELETE FROM \"Historia\"");
        // Every property follows from the item's number, so both paths start from equal rows and
        // several properties meet in one item. Array positions begin at 1: item 6 is linear and
        // item 5 has the method 'brak'. Linear item 66 is worth 100 + 66 * 37.13 = 2550.58 and, as
        // a multiple of 11, starts at 2549.58. Its rate of 11 % would give 23.38 a month, but only
        // 1.00 is left to depreciate.
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Dane Potwierdzone\","
             "\"Data Ewidencji\",\"Data Rozp Uzytk\",\"Metoda Naliczania\","
             "\"Wartosc Poczatkowa\",\"Stawka\",\"Podstawa Degr\",\"Wspolczynnik Degr\","
             "\"Kwota amortyzacji\",\"Limit Kosztow\",\"Umorzenie Narast\",\"Data Peln Umorz\","
             "\"Metoda Nal. Bil.\",\"Wartosc Pocz. Bil.\",\"Stawka Bil.\","
             "\"Umorzenie Narast Bil.\") SELECT i,'tavelon','tak','2025-10-05',"
             "DATE '2025-10-05' + i % 60,"
             "(ARRAY['liniowa','degresywna','kwotowa','30%-liniowa','jednorazowa','brak'])"
             "[1 + i % 6],"
             "round(100 + i * 37.13 % 90000, 2), 5 + i % 30, round(100 + i * 37.13 % 90000, 2),"
             "1 + i % 3, 10 + i % 500, CASE WHEN i % 7 = 0 THEN 3000 END,"
             "CASE WHEN i % 11 = 0 THEN round(100 + i * 37.13 % 90000, 2) - 1 ELSE i % 50 END,"
             "CASE WHEN i % 13 = 0 THEN DATE '2025-11-28' END,"
             "CASE WHEN i % 4 = 0 THEN NULL ELSE 'liniowa' END,"
             "CASE WHEN i % 4 = 0 THEN NULL ELSE round(200 + i * 11.7 % 50000, 2) END,"
             "CASE WHEN i % 4 = 0 THEN NULL ELSE 10 + i % 20 END,"
             "CASE WHEN i % 4 = 0 THEN NULL ELSE i % 30 END "
             "FROM generate_series(1, 1000) AS i");
        // The second month starts from the values the first one wrote, so a difference between the
        // paths in a value that feeds the next calculation shows there too.
        for (int month = 0; month < 2; ++month)
            ASSERT_EQ(runDue(path == 0, 128), RunResult::Done) << "path " << path;
        tavelon[path] = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"", time);
        // An item has two versions here, so sorting by the ID alone would leave their order to the
        // server. The date and the amounts settle it, and both paths list their versions alike.
        history[path] = rows("SELECT * FROM \"Historia\" ORDER BY \"ID Przedmiotu\","
                             "\"Data Ost Obliczen\",\"Umorzenie Narast\","
                             "\"Umorzenie Narast Bil.\",\"Amort Za Miesiac Bil.\"",
                             time);
    }
    ASSERT_EQ(tavelon[0].size(), 1000u);
    EXPECT_EQ(history[0].size(), 2000u);
    EXPECT_EQ(tavelon[0], tavelon[1]);
    EXPECT_EQ(history[0], history[1]);
}

// Counts of assets around the chunk's size: every row is written once, as row by row, whether
// the last chunk is full, one short, one over or two whole chunks.
TEST_F(DepreciationRunDb, ChunkBoundariesWriteEveryRowOnceAsRowByRow) {
    // The chunks, read and written, start small and grow to the largest: with a largest of 10
    // they end after rows 1, 3, 6, 10, 16, 25, 35, 45, … The counts fall on each side of those.
    constexpr int kChunk = 10;
    const std::string time = "Czas Modyfikacji";
    // Each end of a chunk, 1, 3, 6, 10, 16, 25, 35 and 45, is taken together with the count one
    // above it. With 11 items, for example, the last chunk holds row 11 alone.
    for (const int count : {1, 2, 3, 4, 6, 7, 10, 11, 16, 17, 25, 26, 35, 36, 45, 46}) {
        SCOPED_TRACE(count);
        Rows tavelon[2], history[2];
        for (int path = 0; path < 2; ++path) {
            exec("DELETE FROM \"Tavelon\"");
            exec("DELETE FROM \"Historia\"");
            manyItems(count);
            // Values that differ from row to row, so that a row written with another's values
            // shows.
            exec("UPDATE \"Tavelon\" SET \"Wartosc Poczatkowa\"=1000+\"ID Przedmiotu\"*7.31,"
                 "\"Wartosc Pocz. Bil.\"=500+\"ID Przedmiotu\"*3.17");
            ASSERT_EQ(runDue(path == 0, kChunk), RunResult::Done) << "path " << path;
            tavelon[path] = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"", time);
            // One month is booked, so there is one version of each item and the ID alone settles
            // the order.
            history[path] = rows("SELECT * FROM \"Historia\" ORDER BY \"ID Przedmiotu\"", time);
        }
        EXPECT_EQ(tavelon[0].size(), static_cast<std::size_t>(count));
        EXPECT_EQ(history[0].size(), static_cast<std::size_t>(count));
        // Together with the size of the history this shows one right copy for each item: a row
        // copied twice would raise the size, and a wrong or lost copy would lower this count.
        EXPECT_EQ(rowsInHistory(), std::to_string(count));
        EXPECT_EQ(tavelon[0], tavelon[1]);
        EXPECT_EQ(history[0], history[1]);
    }
}

// The server refuses one row in a chunk far into the run, in the asset table or in the history,
// while the next chunks are being worked out: the chunks written before it go with the rest,
// the user is told the server's reason, and the same month is offered again.
TEST_F(DepreciationRunDb, ARowRefusedInALaterChunkLeavesNothingOfTheChunksBefore) {
    manyItems(3000);
    // Refuses one row by its ID and lets the others through. It has to return NEW for those,
    // because a BEFORE trigger that returns null makes the server skip the row without an error.
    exec("CREATE OR REPLACE FUNCTION odmowa_wiersza() RETURNS trigger LANGUAGE plpgsql AS $$ "
         "BEGIN IF NEW.\"ID Przedmiotu\"=2345 THEN RAISE EXCEPTION 'wiersz odrzucony'; END IF; "
         "RETURN NEW; END $$");
    const Rows before = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"");
    const CalculationMonth due = nextCalculationMonth(*database_);
    for (const std::string table : {"Tavelon", "Historia"}) {
        SCOPED_TRACE(table);
        // The run updates rows of the register but adds rows to the history, so the trigger needs
        // a different event on each table.
        const std::string on = table == "Tavelon" ? "UPDATE" : "INSERT";
        exec("CREATE TRIGGER odmowa BEFORE " + on + " ON \"" + table +
             "\" FOR EACH ROW EXECUTE FUNCTION odmowa_wiersza()");
        prompter_.clear();
        // The dialog counts start again for each table; otherwise the second pass would find two
        // closed dialogs.
        progress = {};
        // With chunks of at most 100 rows, row 2345 comes after more than twenty other chunks, so
        // there is earlier work that has to be undone.
        EXPECT_EQ(runDue(true, 100), RunResult::Failed);
        EXPECT_EQ(progress.deleted, 1);
        ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
        EXPECT_EQ(messages()[0].rfind("Nie udało się zapisać amortyzacji.\n", 0), 0u)
            << messages()[0];
        EXPECT_NE(messages()[0].find("wiersz odrzucony"), std::string::npos) << messages()[0];
        EXPECT_EQ(rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\""), before);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
        EXPECT_EQ(nextCalculationMonth(*database_).label, due.label);
        // If this trigger stayed, the register would still refuse the row in the second pass and
        // the history's refusal would not be tested by itself. The last run, after the loop, needs
        // both triggers gone.
        exec("DROP TRIGGER odmowa ON \"" + table + "\"");
    }
    // Nothing was left behind that keeps the month from being booked whole.
    EXPECT_EQ(runDue(true, 100), RunResult::Done);
    EXPECT_EQ(rowsInHistory(), "3000");
}

TEST_F(DepreciationRunDb, AbortHalfwayLeavesNothingAndOffersTheSameMonth) {
    manyItems(1000);
    const CalculationMonth before = nextCalculationMonth(*database_);
    // The first report at row 500 or later is answered as the user's abort, when about half of the
    // rows are still to come.
    progress.abortAt = 500;
    EXPECT_EQ(runDue(true, 100), RunResult::Failed);
    EXPECT_EQ(progress.created, 1);
    EXPECT_EQ(progress.deleted, 1);
    // The dialog's range is the number of items, so positions and row counts can be compared
    // directly.
    EXPECT_EQ(progress.maximum, 1000);
    // Looks for either mark of a booked row, the calculation date or the name of the user, and
    // expects neither.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Tavelon\" WHERE \"Data Ost Obliczen\" IS NOT NULL "
                     "OR \"Osoba Modyfikujaca\" IS NOT NULL"),
              "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
    // The user asked for the abort, so no message follows it.
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(nextCalculationMonth(*database_).label, before.label);
}

// The server ends the run's session halfway, or restarts between two runs: nothing of the month
// is written, the user hears once of the lost connection, and the next run in the same process
// books the month.
TEST_F(DepreciationRunDb, ASessionEndedHalfwayLeavesNothingAndTheNextRunBooksTheMonth) {
    manyItems(1000);
    const CalculationMonth before = nextCalculationMonth(*database_);
    // Read through database_ before the run starts, so it is the number of the session that the
    // run will work in.
    const std::string pid = scalar("SELECT pg_backend_pid()");
    progress.stepAt = 500;
    // Sent over db(), because the run's own session is in use at this moment. The second argument
    // makes the server wait up to 10000 ms until the session has ended, so the run meets a closed
    // connection at its next statement and not at some later, chance moment.
    progress.step = [&] { db().query("SELECT pg_terminate_backend(" + pid + ", 10000)"); };
    EXPECT_EQ(runDue(true, 100), RunResult::Failed);
    EXPECT_EQ(progress.deleted, 1);
    ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
    EXPECT_NE(messages()[0].find("Utracono połączenie z serwerem bazy danych"), std::string::npos)
        << messages()[0];
    EXPECT_NE(messages()[0].find("Amortyzacja nie została zapisana"), std::string::npos)
        << messages()[0];
    // Reads over db(), since the session behind database_ has been ended. Neither count can be
    // negative, so a sum of 0 means that both tables are untouched.
    const auto untouched = [&] {
        return db().query("SELECT COUNT(*) FROM \"Tavelon\" WHERE \"Data Ost Obliczen\" IS NOT "
                          "NULL")
                   .at(0, 0)
                   .integer() +
               db().query("SELECT COUNT(*) FROM \"Historia\"").at(0, 0).integer();
    };
    EXPECT_EQ(untouched(), 0);

    prompter_.clear();
    // The restart also ends the fixture's own connection, which is opened again on the next line.
    // Nothing is done here for database_: the next statement sent through it has to get a new
    // session without the test's help.
    tavelon::test::ownCluster().restart();
    tavelon::test::reconnectIfEnded(db(), connectionString());
    EXPECT_EQ(nextCalculationMonth(*database_).label, before.label);
    EXPECT_EQ(runDue(true, 100), RunResult::Done);
    EXPECT_EQ(rowsInHistory(), "1000");
    // The messages were cleared before the restart, so this also shows that the user is not told
    // of a lost connection a second time.
    EXPECT_EQ(messages(), Lines{kRunDone}) << testing::PrintToString(messages());
}

TEST_F(DepreciationRunDb, RefusedItemLeavesNothingOnEitherPath) {
    manyItems(1000);
    // A linear item with a rate of 0 is refused by the calculation, not by the server, so the
    // message speaks of the rate and gives the item's ID.
    exec("UPDATE \"Tavelon\" SET \"Stawka\"=0 WHERE \"ID Przedmiotu\"=700");
    const CalculationMonth before = nextCalculationMonth(*database_);
    // The second pass starts from the same register only because the first one left nothing
    // behind; what the first pass wrongly wrote would show here in both.
    for (bool batched : {true, false}) {
        prompter_.clear();
        progress = {};
        EXPECT_EQ(runDue(batched, 64), RunResult::Failed);
        EXPECT_EQ(progress.deleted, 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Tavelon\" WHERE \"Data Ost Obliczen\" IS NOT "
                         "NULL"),
                  "0");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("błąd stawki"), std::string::npos);
        EXPECT_NE(messages()[0].find("(ID 700)"), std::string::npos);
        EXPECT_EQ(nextCalculationMonth(*database_).label, before.label);
    }
}

// One asset saved with the linear method and no rate: the run books nothing and names that
// asset as the user knows it, the field and what to do, on either writing path.
TEST_F(DepreciationRunDb, AnAssetWithAnEmptyRateIsNamedAndNothingIsBooked) {
    manyItems(300);
    // The other items share another name and carry their own inventory numbers, so a message that
    // named the wrong asset would not contain the text looked for below.
    exec("UPDATE \"Tavelon\" SET \"Ozn Inwent\"='ST-' || \"ID Przedmiotu\", \"Nazwa\"='Biurko'");
    exec("UPDATE \"Tavelon\" SET \"Stawka\"=NULL, \"Nazwa\"='Agregat prądotwórczy' WHERE "
         "\"ID Przedmiotu\"=242");
    // Whole rows are kept, not just the calculation dates, so a change in whatever column of the
    // register would show after the refused run.
    const Rows before = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"");
    const CalculationMonth due = nextCalculationMonth(*database_);
    for (bool batched : {true, false}) {
        SCOPED_TRACE(batched);
        prompter_.clear();
        progress = {};
        EXPECT_EQ(runDue(batched, 64), RunResult::Failed);
        ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
        const std::string text = messages()[0];
        EXPECT_NE(text.find("ST-242 „Agregat prądotwórczy” (ID 242)"), std::string::npos) << text;
        EXPECT_NE(text.find("Pole „Stawka”: metoda „liniowa” wymaga stawki"), std::string::npos)
            << text;
        EXPECT_NE(text.find("Korekta parametrów księgowych przedmiotu (PK)"), std::string::npos)
            << text;
        EXPECT_NE(text.find("Amortyzacja nie została naliczona: nic nie zostało zaksięgowane."),
                  std::string::npos)
            << text;
        EXPECT_EQ(rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\""), before);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
        EXPECT_EQ(nextCalculationMonth(*database_).label, due.label);
    }
}

TEST_F(DepreciationRunDb, MonthBookedByAnotherUserMeanwhileIsNotBookedAgain) {
    workedItems();
    const CalculationMonth offered = nextCalculationMonth(*database_);
    ASSERT_TRUE(offered.due);
    ASSERT_EQ(runDue(), RunResult::Done);
    // Drops the closing message of the first run, so that the message read below comes from the
    // late run alone.
    prompter_.clear();
    // The label still shows the month just booked.
    DepreciationRun late(*database_, table_, *context_);
    // The run compares the month it was given with the register again. November 2025 is booked by
    // now, so it answers Outdated and shows the label of the month that is due instead.
    EXPECT_EQ(late.run(offered.year, offered.month), RunResult::Outdated);
    EXPECT_EQ(messages(), (Lines{"Data naliczania: 12.2025"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "7");
    // Still the one dialog of the first run: the late one ended before opening its own.
    EXPECT_EQ(progress.created, 1);
}

TEST_F(DepreciationRunDb, ARunWaitsForAnotherWriterAndSeesWhatItBooked) {
    workedItems();
    const CalculationMonth offered = nextCalculationMonth(*database_);
    ASSERT_TRUE(offered.due);
    // Another user's run holds the table and books the month while this one waits.
    auto other = connect();
    // Puts the statements below into one transaction, so the lock is held until the commit in the
    // other thread.
    other->setAutoCommit(false);
    // EXCLUSIVE mode still lets other sessions read the table but holds up writers and row locks.
    tavelon::odbc::Statement(*other).executeDirect("LOCK TABLE \"Tavelon\" IN EXCLUSIVE MODE");
    tavelon::odbc::Statement(*other).executeDirect(
        "UPDATE \"Tavelon\" SET \"Data Ost Obliczen\"='2025-11-01'");
    // The other user commits once the run is seen waiting for its lock, however slow the
    // machine.
    bool sawWaiting = false;
    // A second thread is needed because the run blocks this one until the lock is free. While the
    // run waits only that thread uses the other connection, and sawWaiting is read after the join,
    // so neither is used by two threads at a time.
    std::thread committer([&] {
        sawWaiting = tavelon::test::eventually(
            [&] {
                // A lock that is asked for but not granted shows in pg_locks. The join restricts
                // the count to sessions of this database, so a wait elsewhere on the server is not
                // taken for the run's.
                return other
                           ->query("SELECT COUNT(*) FROM pg_locks l JOIN pg_stat_activity a "
                                   "ON a.pid = l.pid WHERE NOT l.granted AND a.datname = "
                                   "current_database()")
                           .at(0, 0)
                           .integer() > 0;
            },
            std::chrono::seconds(60));
        // Commits even when no wait was seen within 60 seconds; otherwise the run, and the test
        // with it, would stay blocked.
        other->commit();
    });
    DepreciationRun run(*database_, table_, *context_);
    const RunResult result = run.run(offered.year, offered.month);
    committer.join();
    // The other session's update marks November 2025 as calculated, and the commit makes that
    // visible. A run that relied on the month it was given, without looking again after the wait,
    // would book November a second time.
    EXPECT_EQ(result, RunResult::Outdated);
    EXPECT_TRUE(sawWaiting) << "the run never waited for the other user's lock";
    EXPECT_EQ(messages(), (Lines{"Data naliczania: 12.2025"}));
    // The other session wrote nothing into the history, so 0 shows that this run did not either.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
}

// Another user holds a row of the register in an open transaction: the run's lock waits for it,
// and that wait is on the screen at once, naming the other user, with a Cancel.
class AnotherUserHoldsARow : public DepreciationRunDb {
protected:
    // Three sessions take part: the run works in the one behind database_, other_ holds the row,
    // and observer_ asks the server what the run's session is doing. The observer is needed
    // because the first is blocked during the wait and the second sits in its open transaction.
    void SetUp() override {
        DepreciationRunDb::SetUp();
        workedItems();
        backend_ = scalar("SELECT pg_backend_pid()");
        other_ = connect();
        // This name is the part in brackets of the waiting message that the cancel test compares.
        other_->execute("SET application_name = 'Kadry'");
        // A run that never answered while it waited still ends, and fails, once the server
        // ends the other session.
        other_->execute("SET idle_in_transaction_session_timeout = '60s'");
        otherLogin_ = other_->query("SELECT current_user").at(0, 0).toString();
        // The settings above are made before the transaction starts, because a rollback would undo
        // settings made inside it.
        other_->setAutoCommit(false);
        // Locks one row and, with it, takes a ROW SHARE lock on the table. That stands in the way
        // of an EXCLUSIVE table lock but not of plain reads, so asking for the due month and
        // comparing the rows still work while it is held.
        other_->execute("SELECT 1 FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=3 FOR UPDATE");
        observer_ = connect();
    }
    void TearDown() override {
        // Ends the open transaction first, so that its locks cannot hold up what the base class
        // does with the tables.
        if (other_)
            other_->rollback();
        DepreciationRunDb::TearDown();
    }
    // Our session waits for a lock now, as the server shows it to another session.
    bool waiting() { return tavelon::test::waitsForALock(*observer_, backend_); }
    // The server gives "idle" for a session between transactions and "idle in transaction" for one
    // that left a transaction open, so the text tells whether a cancelled run cleaned up after
    // itself.
    std::string state() {
        return observer_->query("SELECT state FROM pg_stat_activity WHERE pid = " + backend_)
            .at(0, 0)
            .toString();
    }

    std::string backend_;
    std::string otherLogin_;
    std::unique_ptr<tavelon::odbc::Connection> other_;
    std::unique_ptr<tavelon::odbc::Connection> observer_;
};

TEST_F(AnotherUserHoldsARow, TheWaitIsShownAtOnceAndItsCancelEndsItWritingNothing) {
    const CalculationMonth offered = nextCalculationMonth(*database_);
    ASSERT_TRUE(offered.due);
    const Rows before = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"");
    bool sawWaiting = false;
    // Cancel is pressed once the server shows the run's statement waiting for the lock.
    progress.whileWaiting = [&] {
        // Stays true once the wait has been seen, so a further update is answered with a cancel
        // too, even if the server no longer shows the wait. Until then the answer is 1 and the run
        // keeps waiting.
        sawWaiting = sawWaiting || waiting();
        return sawWaiting ? 0 : 1;
    };
    DepreciationRun run(*database_, table_, *context_);
    EXPECT_EQ(run.run(offered.year, offered.month), RunResult::Cancelled);
    EXPECT_TRUE(sawWaiting);
    // Fatal, because the next checks read the first window and there would be none.
    ASSERT_FALSE(progress.windows.empty());
    EXPECT_EQ(progress.windows[0].first, "Wyliczanie amortyzacji");
    EXPECT_EQ(progress.windows[0].second,
              "Oczekiwanie na innego użytkownika, który używa tabeli środków.\nUżytkownik: " +
                  otherLogin_ +
                  " (Kadry).\nAnuluj przerywa oczekiwanie; nic nie zostanie "
                  "zapisane.");
    // The progress over the rows would have been a second window.
    EXPECT_EQ(progress.created, 1) << "the run went on after the cancel";
    EXPECT_EQ(progress.deleted, progress.created);
    EXPECT_EQ(messages(), (Lines{"Przerwano: inny użytkownik używa tabeli środków. Nic nie "
                                 "zostało zapisane."}));
    // Nothing booked, no wait of ours left on the server, no transaction left open.
    EXPECT_FALSE(waiting());
    EXPECT_EQ(state(), "idle");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
    // Read through the run's own session, which therefore still has to work after its statement
    // was cancelled. The row held by the other user does not stop a plain read.
    EXPECT_EQ(rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\""), before);
    // The other user's transaction was never touched: its row is still held.
    EXPECT_EQ(observer_
                  ->query("SELECT COUNT(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = "
                          "l.pid WHERE a.application_name = 'Kadry' AND l.granted AND "
                          "l.mode = 'RowShareLock' AND l.relation = '\"Tavelon\"'::regclass")
                  .at(0, 0)
                  .toString(),
              "1");
}

TEST_F(AnotherUserHoldsARow, TheRunGoesOnOnceTheOtherUserCommitsAndBooksTheMonth) {
    const CalculationMonth offered = nextCalculationMonth(*database_);
    ASSERT_TRUE(offered.due);
    bool sawWaiting = false;
    // The other user ends the transaction once the run is seen waiting for it.
    progress.whileWaiting = [&] {
        // The commit is made once; after it the condition is false and the updates just answer 1.
        // The run calls this while it waits, on the test's own thread, so no second thread is
        // needed here as it is for a lock held without a window to answer.
        if (!sawWaiting && waiting()) {
            sawWaiting = true;
            other_->commit();
        }
        return 1;
    };
    DepreciationRun run(*database_, table_, *context_);
    EXPECT_EQ(run.run(offered.year, offered.month), RunResult::Done);
    EXPECT_TRUE(sawWaiting);
    // The waiting window comes first and the progress over the rows second. Once the second is
    // open, its updates no longer reach whileWaiting, because the last window's message has
    // another beginning.
    ASSERT_EQ(progress.windows.size(), 2u);
    EXPECT_EQ(progress.windows[0].second.rfind("Oczekiwanie na innego użytkownika", 0), 0u);
    EXPECT_EQ(progress.windows[1].first, "Wyliczanie amortyzacji");
    // Both windows are closed, the waiting one included.
    EXPECT_EQ(progress.deleted, 2);
    EXPECT_EQ(messages(), (Lines{kRunDone}));
    // The other user locked a row but changed nothing, so the month is still due after the wait
    // and all seven items are booked, the one that was held among them.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "7");
    EXPECT_EQ(rowsInHistory(), "7");
}

// A lock free at once, or let go within the first try, shows no window at all.
TEST_F(DepreciationRunDb, ARunWithTheTableFreeShowsNoWaiting) {
    workedItems();
    const CalculationMonth offered = nextCalculationMonth(*database_);
    DepreciationRun run(*database_, table_, *context_);
    EXPECT_EQ(run.run(offered.year, offered.month), RunResult::Done);
    // A waiting window would have been recorded here as another entry, before the progress.
    ASSERT_EQ(progress.windows.size(), 1u);
    EXPECT_EQ(progress.windows[0].first, "Wyliczanie amortyzacji");
}

TEST_F(DepreciationRunDb, TwoRunsStartedAtOnceBookTheMonthOnce) {
    manyItems(300);
    const CalculationMonth due = nextCalculationMonth(*database_);
    ASSERT_TRUE(due.due);
    // Both children get the same month, and neither is told to stop at a row, so they compete for
    // the register from their start.
    const pid_t first = startChild(due, 0, "");
    const pid_t second = startChild(due, 0, "");
    // Which child books the month is left to chance, so the codes are sorted before they are
    // compared. Both children have ended by this line, before the tables are read.
    std::vector<int> codes = {exitCode(first), exitCode(second)};
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{0, 3})) << "0 booked, 3 no longer due";
    // Two bookings would have left 600 rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "300");
    EXPECT_EQ(rowsInHistory(), "300");
    const CalculationMonth next = nextCalculationMonth(*database_);
    EXPECT_NE(next.label, due.label);
}

TEST_F(DepreciationRunDb, RunKilledHalfwayLeavesBothTablesAsBeforeAndTheRerunBooksOnce) {
    manyItems(1000);
    const CalculationMonth due = nextCalculationMonth(*database_);
    ASSERT_TRUE(due.due);
    const Rows tavelonBefore = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"");
    // The process number in the name keeps test programs that run side by side from seeing each
    // other's marker.
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() / ("deprun_marker_" + std::to_string(::getpid()));
    // A marker left by an earlier run would end the wait below before the child had reached its
    // row.
    std::filesystem::remove(marker);
    // Row 700 of 1000 leaves the child in the middle of the month, with rows worked out and others
    // still to come.
    const pid_t child = startChild(due, 700, marker.string());
    const bool reached = tavelon::test::eventually([&] { return std::filesystem::exists(marker); },
                                                   std::chrono::seconds(60));
    ::kill(child, SIGKILL);
    int status = 0;
    // The child is killed and collected and the marker removed before the test asks whether the
    // row was reached, so a failed check there leaves neither a process nor a file behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::filesystem::remove(marker);
    ASSERT_TRUE(reached) << "the child never reached row 700";
    // Shows that the child was ended by the signal and had not finished by itself first.
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\""), tavelonBefore);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
    EXPECT_EQ(nextCalculationMonth(*database_).label, due.label);
    // The rerun waits for the server to drop the killed session's lock, then books the month.
    ASSERT_EQ(runDue(), RunResult::Done);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "1000");
    // One date over a thousand rows: the history holds the rerun's month and no rows of another.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT \"Data Ost Obliczen\") FROM \"Historia\""), "1");
}

// However often the run reports, the dialog ends on the last row with its message.
TEST_F(DepreciationRunDb, BalanceValuationOffLeavesItsColumnsAndShowsTheLastRow) {
    workedItems();
    // A register without this column is calculated without the balance valuation. Both tables lose
    // it, so that their columns still match when rows are copied into the history.
    for (const char* table : {"Tavelon", "Historia"})
        exec(std::string("ALTER TABLE \"") + table + "\" DROP COLUMN \"Stawka Bil.\"");
    // The context made in SetUp still knows the column that was just dropped.
    makeContext();
    ASSERT_EQ(runDue(), RunResult::Done);
    // Item 7 is counted in the progress although its method is 'brak', so the last position is 7
    // and not 6.
    EXPECT_EQ(progress.last, 7);
    EXPECT_EQ(progress.lastText, "Wyliczanie amortyzacji (7) ...");
    // Item 1 still has the balance values it was inserted with, 0 and null. With the valuation on,
    // the first month would have made them 5.00 and 5.00.
    EXPECT_EQ(rows("SELECT CAST(\"Umorzenie Narast Bil.\" AS VARCHAR), \"Amort Za Miesiac Bil.\" "
                   "FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=1"),
              (Rows{{"0.00", N}}));
}

TEST_F(DepreciationRunDb, BalanceValuationOnShowsTheLastRowOnce) {
    workedItems();
    ASSERT_EQ(runDue(), RunResult::Done);
    // The dialog ends on the last row with the valuation on as well, and the counts below show
    // that the valuation opens no dialog of its own.
    EXPECT_EQ(progress.last, 7);
    EXPECT_EQ(progress.lastText, "Wyliczanie amortyzacji (7) ...");
    EXPECT_EQ(progress.created, 1);
    EXPECT_EQ(progress.deleted, 1);
}

// Assets that left the register keep their values as at leaving: the run passes them by with
// no new version in the history, and books the others.
TEST_F(DepreciationRunDb, AssetsThatLeftTheRegisterKeepTheirValuesAsAtLeaving) {
    const std::string left = "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\" IN (2,3,4) "
                             "ORDER BY \"ID Przedmiotu\"";
    for (bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "row by row");
        exec("DELETE FROM \"Tavelon\"");
        exec("DELETE FROM \"Historia\"");
        manyItems(5);
        // The first month books all five items at 10.00, so items 2, 3 and 4 have a calculation
        // date and one version in the history when they leave.
        ASSERT_EQ(runDue(batched), RunResult::Done);
        // Each leaves as its operation leaves it: a new version, copied into the history.
        exec("UPDATE \"Tavelon\" SET \"Status\"='zlikwidowany' WHERE \"ID Przedmiotu\"=2");
        exec("UPDATE \"Tavelon\" SET \"Status\"='przekazany' WHERE \"ID Przedmiotu\"=3");
        exec("UPDATE \"Tavelon\" SET \"Status\"='zwrócony właścicielowi' WHERE "
             "\"ID Przedmiotu\"=4");
        // Adds a second version of the three items, equal to their current rows. A third one after
        // the next run would mean that the run had copied them again.
        exec("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\" IN "
             "(2,3,4)");
        // Taken after the change of status and before the second run, so the comparison covers
        // whatever that run might write to these rows.
        const Rows atLeaving = rows(left);
        prompter_.clear();
        ASSERT_EQ(runDue(batched), RunResult::Done);
        EXPECT_EQ(messages(), Lines{kRunDone});
        EXPECT_EQ(rows(left), atLeaving);
        // Three items with two versions: one from the first month and one from leaving.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\" WHERE \"ID Przedmiotu\" IN (2,3,4)"),
                  "6");
        // The others are booked for the second month, with their second version.
        EXPECT_EQ(rows("SELECT CAST(\"ID Przedmiotu\" AS VARCHAR), CAST(\"Umorzenie Narast\" AS "
                       "VARCHAR) FROM \"Tavelon\" WHERE \"Data Ost Obliczen\"=(SELECT "
                       "MAX(\"Data Ost Obliczen\") FROM \"Tavelon\") ORDER BY 1"),
                  (Rows{{"1", "20.00"}, {"5", "20.00"}}));
        // Two items with two booked months each.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\" WHERE \"ID Przedmiotu\" IN (1,5)"),
                  "4");
        // Counts the three that left as well: their current rows still equal the copies made when
        // they left.
        EXPECT_EQ(rowsInHistory(), "5");
    }
}

// The server refuses the month's history copy: the month is rolled back whole, the user is
// told with the server's own reason, and the same month is offered again.
TEST_F(DepreciationRunDb, ARefusedHistoryCopyIsShownWithTheServersReasonAndChangesNothing) {
    manyItems(5);
    exec(
        "CREATE OR REPLACE FUNCTION odmowa_historii() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'historia zablokowana'; END $$");
    // Refuses every row added to the history while updates of the register go through, so the
    // failure comes from the copy alone. The trigger stays in place for both writing paths.
    exec("CREATE TRIGGER odmowa BEFORE INSERT ON \"Historia\" FOR EACH ROW EXECUTE FUNCTION "
         "odmowa_historii()");
    const Rows before = rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"");
    const CalculationMonth due = nextCalculationMonth(*database_);
    for (bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "row by row");
        prompter_.clear();
        EXPECT_EQ(runDue(batched), RunResult::Failed);
        ASSERT_FALSE(messages().empty());
        // The last message is the one compared; it has to begin with the program's own sentence
        // and carry the server's text after it.
        const std::string shown = messages().back();
        EXPECT_EQ(shown.rfind("Nie udało się zapisać amortyzacji.\n", 0), 0u) << shown;
        EXPECT_NE(shown.find("historia zablokowana"), std::string::npos) << shown;
        // Whatever the run had already changed in the register has to go back together with the
        // refused copy, or the rows would show amounts that have no version in the history.
        EXPECT_EQ(rows("SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\""), before);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\""), "0");
        EXPECT_EQ(nextCalculationMonth(*database_).label, due.label);
    }
}

} // namespace
