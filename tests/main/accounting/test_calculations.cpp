// One month of one asset in one valuation, against the depreciation function of the built
// libtavelon_ui.so, looked up by name as the program does: rows made in memory, settings in
// memory, messages recorded, the program's log read back. No server, no display.

#include "Kestrel/KestrelBase/idebuglevel.h"
#include "Kestrel/KestrelBase/tinifile.h"
#include "main/accounting/calculations.h"
#include "main/accounting/item_refusal.h"
#include "platform/dynamic_library.h"
#include "platform/prompter.h"
#include "tavelon/test/polish_locale.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/main/accounting/asset_row.h"

#include <gtest/gtest.h>

#include <charconv>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::accounting;
using tavelon::assets::DialogLibraryFunctions;
using tavelon::kestrel::TCustomIniFile;
using tavelon::kestrel::TStringList;
using tavelon::platform::DynamicLibrary;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::AssetRow;
using tavelon::test::LogMark;

namespace {

// Marks a date output that the step has not written. It has to differ from 0, which the step does
// write when the row holds no such date.
constexpr std::uint16_t unset = 9999;

// Settings in memory; counts how often each key was read.
class MemorySettings : public TCustomIniFile {
public:
    MemorySettings()
        : TCustomIniFile("_SETTINGS") {}

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        // Counted before the lookup, so asking for a key that is not stored counts too; the
        // one-off test depends on that.
        ++reads[section + "/" + key];
        auto it = values.find(section + "/" + key);
        // Only an absent key yields the caller's default; a stored empty text is returned as it
        // is.
        return it == values.end() ? defaultValue : it->second;
    }
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override {
        values[section + "/" + key] = value;
    }
    // The listing and erasing overrides below do nothing and leave the caller's list as it was
    // passed, so code that starts to use them gets no data from this class.
    void ReadSection(const std::string&, TStringList&) override {}
    void ReadSections(TStringList&) override {}
    void ReadSectionValues(const std::string&, TStringList&) override {}
    void EraseSection(const std::string&) override {}
    void DeleteKey(const std::string& section, const std::string& key) override {
        values.erase(section + "/" + key);
    }
    void UpdateFile() override {}

    std::map<std::string, std::string> values;
    std::map<std::string, int> reads;
};

// The step's outputs, preset to markers so that a test sees what was written.
struct Outputs {
    bool result = false;
    // Not a marker like the others: run overwrites it with the accumulated amount going in, and
    // the step updates it in place.
    double accumulated = 0;
    // No case expects a negative amount from a step that got as far as writing these, so -1 shows
    // that they were left untouched.
    double cost = -1, depr = -1;
    std::uint16_t lastYear = unset, lastMonth = unset, fullYear = unset, fullMonth = unset;
    bool skip = false;
};

double grosze(double amount) {
    return std::round(amount * 100);
}

// A linear item of 1000.00 at 10 %, registered and put into use on 15 March 2026, never
// calculated; its balance valuation holds other numbers, so a pass that reads the wrong
// valuation shows.
AssetRow& linearItem(AssetRow& row) {
    // Returns the row itself, so a test can chain its own changes, and a later value for a column
    // replaces the one set here. The caller still has to open the row. The two valuations differ
    // clearly: 1000 at 10 % against 3000 at 50 %.
    return row.text("ID Przedmiotu", "7")
        .text("Status", "")
        .text("Metoda Naliczania", "liniowa")
        .date("Data Ewidencji", 2026, 3, 15)
        .nullDate("Data Ost Obliczen")
        .nullDate("Data Peln Umorz")
        .date("Data Rozp Uzytk", 2026, 3, 15)
        .amount("Wartosc Poczatkowa", 1000)
        .amount("Podstawa Degr", 0)
        .amount("Limit Kosztow", 0)
        .amount("Amort Za Miesiac", 0)
        .amount("Umorz Za Miesiac", 0)
        .amount("Stawka", 10)
        .amount("Wspolczynnik Degr", 0)
        .amount("Kwota amortyzacji", 0)
        .text("Metoda Nal. Bil.", "brak")
        .amount("Wartosc Pocz. Bil.", 3000)
        .amount("Podstawa Degr Bil.", 0)
        .amount("Amort Za Miesiac Bil.", 0)
        .amount("Stawka Bil.", 50)
        .amount("Wspolcz. Degr Bil.", 0)
        .amount("Kwota amortyzacji bil.", 0);
}

// Loads the library for each test and passes its depreciation function to the step through table_.
// Tests prepare a row, call run and then look at the outputs, the recorded messages or the log.
// The settings are open to the tests, which fill them directly.
class CalculateItem : public testing::Test {
protected:
    CalculateItem()
        : library_(tavelon::test::builtFile("libtavelon_ui.so")) {
        // A lookup by name cannot check the signature, so the pointer type is taken from the
        // declared function.
        table_.depreciation = library_.function<decltype(&::depreciation)>("depreciation");
    }

    // Each step's lines are the log's detailed level.
    const tavelon::test::DetailedLog detailed_;

    Outputs run(const AssetRow& row, int month, int year, bool balance, double accumulated) {
        Outputs out;
        out.accumulated = accumulated;
        // A new step object for each call, so nothing it holds can pass from one month to the
        // next; what carries over must go through the row, the settings or the accumulated amount.
        const Calculations step(settings, table_);
        // The order needs care, as swapped arguments of the same type would still compile: cost
        // comes before depreciation, and year before month in both date pairs, the reverse of the
        // month and year passed in.
        out.result = step.calculateItem(row, static_cast<std::uint16_t>(month),
                                        static_cast<std::uint16_t>(year), balance, out.accumulated,
                                        out.cost, out.depr, out.lastYear, out.lastMonth,
                                        out.fullYear, out.fullMonth, out.skip);
        return out;
    }

    // Gives the texts in the order they were shown, since the last clear or the start of the test.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    MemorySettings settings;
    RecordingPrompter prompter_;

private:
    DynamicLibrary library_;
    // Only the depreciation entry is filled in by this fixture.
    DialogLibraryFunctions table_;
    // Declared after prompter_, so it is built once the recorder exists and destroyed before the
    // recorder goes.
    ScopedPrompter installed_{prompter_};
};

// One row of the table below: a change to the linear item, the arguments of run, then the expected
// outputs. The rows are filled by position, and here the month comes before the year in both date
// pairs.
struct StepCase {
    const char* name;
    std::function<void(AssetRow&)> change;
    int month, year;
    bool balance;
    double accumulatedIn;
    // Expected.
    bool result, skip;
    double accumulated, cost, depr;
    // 0 means that the step wrote an absent date, 9999 that it wrote nothing.
    int lastMonth, lastYear, fullMonth, fullYear;
    std::string message;
};

// What the step tells of the linear item 7 refused with a code (the texts themselves are
// checked by RefusalMessage below).
std::string refused(int code, const char* method = "liniowa") {
    // The inventory number and name are empty because linearItem sets neither. The false makes
    // this the text of the ordinary valuation, so it does not suit a refused balance pass.
    return depreciationErrorMessage(code, {"7", "", ""}, false, method);
}
std::string missingDate(const char* column) {
    return missingDateMessage(column, {"7", "", ""});
}

TEST_F(CalculateItem, WorkedExamplesAndEdgeCases) {
    // The plain item gives 1000 × 10 % / 12 = 8.33 a month. With 995 already accumulated only 5 is
    // left, so 5 is charged and April 2026 becomes the month of full depreciation. Without a cost
    // limit, cost and depreciation are equal.
    const StepCase cases[] = {
        {"linear 1000.00 at 10 registered in March, April", [](AssetRow&) {}, 4, 2026, false, 0,
         true, false, 8.33, 8.33, 8.33, 4, 2026, 0, 0, ""},
        {"linear, 995.00 accumulated: the rest and the full-depreciation month", [](AssetRow&) {},
         4, 2026, false, 995, true, false, 1000, 5, 5, 4, 2026, 4, 2026, ""},
        {"linear with a cost limit",
         [](AssetRow& r) {
             // The month's depreciation is 100000 × 20 % / 12 = 1666.67, and the cost is the part
             // of it that the limit bears to the value, 20000 / 100000, so 333.33. The accumulated
             // amount grows by the full depreciation, not by the cost.
             r.amount("Wartosc Poczatkowa", 100000).amount("Limit Kosztow", 20000);
             r.amount("Stawka", 20);
         },
         4, 2026, false, 0, true, false, 1666.67, 333.33, 1666.67, 4, 2026, 0, 0, ""},
        {"linear, the cost limit nearly reached",
         [](AssetRow& r) {
             // The share would again be 333.33, but the cost stops at 100, which is what 19900
             // leaves of the 20000 limit. Depreciation goes on unlimited and takes the accumulated
             // amount past the limit.
             r.amount("Wartosc Poczatkowa", 100000).amount("Limit Kosztow", 20000);
             r.amount("Stawka", 20);
         },
         4, 2026, false, 19900, true, false, 21566.67, 100, 1666.67, 4, 2026, 0, 0, ""},
        {"degressive",
         [](AssetRow& r) {
             // The base, rate and factor give 1000 × 10 % × 2 / 12 = 16.67.
             r.text("Metoda Naliczania", "degresywna").amount("Podstawa Degr", 1000);
             r.amount("Wspolczynnik Degr", 2);
         },
         4, 2026, false, 0, true, false, 16.67, 16.67, 16.67, 4, 2026, 0, 0, ""},
        {"amount method, capped at the value",
         [](AssetRow& r) {
             // The set amount is 50, but only 20 is missing to 1000, so 20 is charged and the
             // month of full depreciation is set.
             r.text("Metoda Naliczania", "kwotowa").amount("Kwota amortyzacji", 50);
         },
         4, 2026, false, 980, true, false, 1000, 20, 20, 4, 2026, 4, 2026, ""},
        {"registered in the calculation month: nothing, last month moved",
         [](AssetRow& r) { r.amount("Amort Za Miesiac", 8.33).amount("Umorz Za Miesiac", 8.33); },
         3, 2026, false, 0, true, false, 0, 0, 0, 3, 2026, 0, 0, ""},
        {"accumulated above the value", [](AssetRow&) {}, 4, 2026, false, 1000.01, false, false,
         1000.01, 0, 0, 0, 0, 0, 0, refused(2)},
        {"rate 0", [](AssetRow& r) { r.amount("Stawka", 0); }, 4, 2026, false, 0, false, false, 0,
         0, 0, 0, 0, 0, 0, refused(3)},
        {"amount 0", [](AssetRow& r) { r.text("Metoda Naliczania", "kwotowa"); }, 4, 2026, false, 0,
         false, false, 0, 0, 0, 0, 0, 0, 0, refused(6, "kwotowa")},
        {"refused: the outputs hold the row's values",
         [](AssetRow& r) {
             // Every output has a distinct earlier value in the row, so the expected 1.5, 2.5, May
             // and February show where each came from. After a refusal the outputs therefore look
             // like ordinary results, and a caller has to check the returned flag.
             r.date("Data Ost Obliczen", 2026, 5, 31).date("Data Peln Umorz", 2026, 2, 28);
             r.amount("Amort Za Miesiac", 1.5).amount("Umorz Za Miesiac", 2.5);
             // One above the highest rate that the refusal text allows, 100.
             r.amount("Stawka", 101);
         },
         6, 2026, false, 10, false, false, 10, 1.5, 2.5, 5, 2026, 2, 2026, refused(3)},
        {"balance pass: its own columns, the shared cost limit",
         [](AssetRow& r) {
             // The ordinary method is set to one that would be skipped, so a result proves that
             // the balance method was read. The limit comes from the column without a balance
             // counterpart and gives the same 333.33 share as in the ordinary pass.
             r.text("Metoda Naliczania", "brak").text("Metoda Nal. Bil.", "liniowa");
             r.amount("Wartosc Pocz. Bil.", 100000).amount("Stawka Bil.", 20);
             r.amount("Limit Kosztow", 20000);
         },
         4, 2026, true, 0, true, false, 1666.67, 333.33, 1666.67, 4, 2026, 0, 0, ""},
        {"balance pass, 30% in the registration year: the shared month's depreciation",
         [](AssetRow& r) {
             // May 2026 is still in the year of registration, so nothing is added to the 12 and
             // the row's monthly amounts come back. The cost is the balance column's 4.25, not 7,
             // while the depreciation is the shared column's 3.75.
             r.text("Metoda Nal. Bil.", "30%-liniowa").amount("Amort Za Miesiac Bil.", 4.25);
             r.amount("Amort Za Miesiac", 7).amount("Umorz Za Miesiac", 3.75);
         },
         5, 2026, true, 12, true, false, 12, 4.25, 3.75, 5, 2026, 0, 0, ""},
        {"month 11 and year 2013 in every date, registration month",
         [](AssetRow& r) {
             // In the month of registration nothing is charged, and the stored month of full
             // depreciation is handed back unchanged.
             r.date("Data Ewidencji", 2013, 11, 2).date("Data Ost Obliczen", 2013, 11, 30);
             r.date("Data Peln Umorz", 2013, 11, 30).date("Data Rozp Uzytk", 2013, 11, 2);
         },
         11, 2013, false, 0, true, false, 0, 0, 0, 11, 2013, 11, 2013, ""},
        {"month 11 and year 2013 in every date, the month after",
         [](AssetRow& r) {
             // A month later 8.33 is charged although a full-depreciation date is stored: the date
             // alone does not stop the calculation, the accumulated amount does.
             r.date("Data Ewidencji", 2013, 11, 2).date("Data Ost Obliczen", 2013, 11, 30);
             r.date("Data Peln Umorz", 2013, 11, 30).date("Data Rozp Uzytk", 2013, 11, 2);
         },
         12, 2013, false, 0, true, false, 8.33, 8.33, 8.33, 12, 2013, 11, 2013, ""},
        {"no registration date", [](AssetRow& r) { r.nullDate("Data Ewidencji"); }, 4, 2026, false,
         0, false, false, 0, -1, -1, unset, unset, unset, unset, missingDate("Data Ewidencji")},
        {"one-off without a start-of-use date",
         [](AssetRow& r) {
             // Here the date outputs are 0, whereas without a registration date they keep their
             // markers. The start of use is thus checked only after the row's values have been
             // copied to the outputs.
             r.text("Metoda Naliczania", "jednorazowa").nullDate("Data Rozp Uzytk");
         },
         4, 2026, false, 0, false, false, 0, 0, 0, 0, 0, 0, 0, missingDate("Data Rozp Uzytk")},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one recorder, so without this a message from an earlier case would be
        // counted again.
        prompter_.clear();
        AssetRow row;
        linearItem(row);
        c.change(row);
        // Opened only after the case's change has been made, the same order that Schedule::next
        // keeps.
        row.open();
        const Outputs out = run(row, c.month, c.year, c.balance, c.accumulatedIn);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.skip, c.skip);
        EXPECT_EQ(grosze(out.accumulated), grosze(c.accumulated));
        EXPECT_EQ(grosze(out.cost), grosze(c.cost));
        EXPECT_EQ(grosze(out.depr), grosze(c.depr));
        EXPECT_EQ(out.lastMonth, c.lastMonth);
        EXPECT_EQ(out.lastYear, c.lastYear);
        EXPECT_EQ(out.fullMonth, c.fullMonth);
        EXPECT_EQ(out.fullYear, c.fullYear);
        // The whole list is compared, so a message shown twice fails just as a missing one does.
        EXPECT_EQ(messages(), c.message.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{c.message});
    }
}

TEST_F(CalculateItem, SkippedItemsReadNothingElse) {
    // Entered in error: a row of nothing but the identifier and the status passes.
    {
        AssetRow row;
        // The row has no method, dates or amounts, so the status has to be checked before any of
        // them is read.
        row.text("ID Przedmiotu", "7").text("Status", "błędnie wprowadzony").open();
        LogMark log;
        const Outputs out = run(row, 4, 2026, false, 5);
        EXPECT_TRUE(out.result);
        EXPECT_TRUE(out.skip);
        // Skipping leaves the accumulated amount that was passed in as it was.
        EXPECT_EQ(out.accumulated, 5);
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"Calculating for ID: 7", "Marked as error, skipping"}));
    }
    // Method texts that name no method, also for one letter's case or a trailing space; their
    // dates are never read.
    for (const char* method : {"brak", "", "Liniowa", "liniowa ", "LINIOWA", "jednorazowa."}) {
        SCOPED_TRACE(method);
        AssetRow row;
        // A null registration date would lead to a refusal with a message if it were read, so the
        // silent skip proves that the method is judged first.
        linearItem(row).text("Metoda Naliczania", method).nullDate("Data Ewidencji");
        row.nullDate("Data Rozp Uzytk").open();
        LogMark log;
        const Outputs out = run(row, 4, 2026, false, 0);
        EXPECT_TRUE(out.result);
        EXPECT_TRUE(out.skip);
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"Calculating for ID: 7",
                                            "Skipping calculations for this item"}));
    }
    {
        AssetRow row;
        // A null method is skipped in the same way as an empty one.
        linearItem(row).text("Metoda Naliczania", std::nullopt).open();
        EXPECT_TRUE(run(row, 4, 2026, false, 0).skip);
    }
    // The recorder was not cleared in between, so this covers every skipped row above.
    EXPECT_TRUE(messages().empty());
}

TEST_F(CalculateItem, LogsOfAComputedAndARefusedItem) {
    // Amounts keep "." under a locale with a decimal comma.
    tavelon::test::PolishLocale polish;
    AssetRow row;
    // The expected log follows from 1234.56 × 20 % / 12 = 20.576, rounded to 20.58, and 12.5 +
    // 20.58 = 33.08.
    linearItem(row).amount("Wartosc Poczatkowa", 1234.56).amount("Stawka", 20);
    // The old 0.5 shows up among the logged inputs and is replaced by 20.58 in the results.
    row.date("Data Ost Obliczen", 2026, 3, 31).amount("Umorz Za Miesiac", 0.5).open();
    LogMark log;
    ASSERT_TRUE(run(row, 4, 2026, false, 12.5).result);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "Calculating for ID: 7",
                  "Amortyzacja (7) - dane wejściowe: metoda: 1,miesiąc ewidencji: 3,rok "
                  "ewidencji: 2026,miesiąc naliczana: 4,rok naliczania: 2026,miesiąc obliczeń: "
                  "3,rok obliczeń: 2026,miesiąc pełn umorz: 0,rok pełn umorz: 0,wartość "
                  "początkowa: 1234.56,umorzenie narastająco: 12.5,podstawa degresywna: "
                  "0,limit kosztów: 0,amortyzacja mies: 0,umorzenie mies: 0.5,stawka: "
                  "20,współczynnik degr: 0,kwota amort.: 0",
                  "Calling depreciation()",
                  "Amortyzacja (7) - rezultaty: miesiąc obliczeń: 4,rok obliczeń: 2026,miesiąc "
                  "pełn umorz: 0,rok pełn umorz: 0,umorzenie narastająco: 33.08,amortyzacja "
                  "mies: 20.58,umorzenie mies: 20.58",
                  "Calculations complete",
              }));

    // Starts the reading afresh, so that the lines of the first run are not compared again.
    log.reset();
    // One grosz above the value of 1234.56 is enough for code 2. The log then ends with the error
    // line, with neither results nor the closing line.
    EXPECT_FALSE(run(row, 4, 2026, false, 1234.57).result);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "Calculating for ID: 7",
                  "Amortyzacja (7) - dane wejściowe: metoda: 1,miesiąc ewidencji: 3,rok "
                  "ewidencji: 2026,miesiąc naliczana: 4,rok naliczania: 2026,miesiąc obliczeń: "
                  "3,rok obliczeń: 2026,miesiąc pełn umorz: 0,rok pełn umorz: 0,wartość "
                  "początkowa: 1234.56,umorzenie narastająco: 1234.57,podstawa degresywna: "
                  "0,limit kosztów: 0,amortyzacja mies: 0,umorzenie mies: 0.5,stawka: "
                  "20,współczynnik degr: 0,kwota amort.: 0",
                  "Calling depreciation()",
                  "depreciation() error occured: 2",
              }));
    // One message for two runs: the computed item showed none.
    EXPECT_EQ(messages(), std::vector<std::string>{refused(2)});
}

// With the log's item lines left out the step computes the same, writes none of its lines and
// still logs why it refused an item.
TEST_F(CalculateItem, ItemLinesLeftOutChangeNothingButTheLog) {
    AssetRow row;
    linearItem(row).amount("Wartosc Poczatkowa", 1234.56).amount("Stawka", 20).open();
    // The reference run, made while the fixture still has the detailed level on.
    const Outputs logged = run(row, 4, 2026, false, 12.5);
    LogMark log;
    {
        // Holds for this block only; the last check of the test relies on the detailed level
        // coming back when it ends.
        const tavelon::test::DetailedLog off(false);
        const Outputs quiet = run(row, 4, 2026, false, 12.5);
        EXPECT_TRUE(quiet.result);
        // Compared without rounding, since the same inputs have to give the very same numbers.
        EXPECT_EQ(quiet.accumulated, logged.accumulated);
        EXPECT_EQ(quiet.cost, logged.cost);
        EXPECT_EQ(quiet.depr, logged.depr);
        EXPECT_EQ(quiet.lastMonth, logged.lastMonth);
        EXPECT_TRUE(log.messages().empty());

        EXPECT_FALSE(run(row, 4, 2026, false, 1234.57).result);
        // The error line is not one of the detailed lines, so it is written even with them off.
        EXPECT_EQ(log.messages(), std::vector<std::string>{"depreciation() error occured: 2"});
    }
    log.reset();
    run(row, 4, 2026, false, 12.5);
    // Exactly one line shows that the item lines are back after the block.
    EXPECT_EQ(log.countStarting("Calculating for ID: 7"), 1);
}

// Each line names the place in the source that wrote it, not one shared helper's.
TEST_F(CalculateItem, LinesCarryTheirOwnSourceLines) {
    AssetRow row;
    linearItem(row).open();
    // The length of the log before the run; whatever lies beyond it was added by the run.
    const std::size_t start = tavelon::test::readProgramLog().size();
    ASSERT_TRUE(run(row, 4, 2026, false, 0).result);
    std::set<std::string> places;
    for (const std::string& line :
         tavelon::test::splitLines(tavelon::test::readProgramLog().substr(start))) {
        const auto from = line.find("calculations.cpp(");
        // Has to stop the test here, because taking a substring from a position that was not found
        // would throw.
        ASSERT_NE(from, std::string::npos) << line;
        // Keeps the file name and line number without the closing bracket. The set merges equal
        // places, so two messages written from one place would lower the count.
        places.insert(line.substr(from, line.find(')', from) - from));
    }
    // "Calculating for ID", inputs, the call, results, "Calculations complete".
    EXPECT_EQ(places.size(), 5u);
}

// The log's amounts read as the general form with 15 significant digits, whatever path made
// them: whole grosze, fractions of a grosz, zeros of either sign, large and tiny values.
TEST(LogAmount, WritesTheGeneralFormWithFifteenDigits) {
    // Among the less plain ones, -0.0 must keep its sign and 0.1 + 0.2 must read as 0.3, since 15
    // digits hide its binary error.
    std::vector<double> values = {
        0.0,     -0.0,    0.01,  -0.01,      0.1,  0.5,     1,     10,     100,   1.05,
        1.5,     33.08,   20.58, 1234567.89, 1e12, 9.99e12, 1e13,  1e15,   1e20,  1.005,
        1.0 / 3, 2.0 / 3, 1e-5,  0.1 + 0.2,  -0.3, 123.456, 0.125, 1e-300, 1e300, -99999999.99};
    // Runs from -2000.00 to 2000.00 in steps of 0.37. As 37 and 100 share no factor, every
    // two-digit ending occurs.
    for (long long grosze = -200000; grosze <= 200000; grosze += 37)
        values.push_back(static_cast<double>(grosze) / 100);
    // Multiplying by 3.7 covers the sizes from a thousandth up to 1e14 with values that are mostly
    // not whole grosze.
    for (double v = 0.001; v < 1e14; v *= 3.7)
        values.push_back(v);
    for (double v : values) {
        char text[64];
        const auto end =
            std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15).ptr;
        // to_chars writes no terminating zero, so the text is built from the start and the
        // returned end.
        EXPECT_EQ(logAmount(v), std::string(text, end)) << v;
    }
}

// A refused item is named as the user knows it, with the field at fault, what it must hold and
// where to mend it; the library's code stays at the end for support.
TEST(RefusalMessage, NamesTheItemTheFieldAndWhatToDo) {
    // The order is identifier, inventory number, name.
    const RefusedItem item{"42", "ST-042", "Agregat prądotwórczy"};
    // The full text is fixed once here; the table further down checks only the parts that vary
    // with the code.
    EXPECT_EQ(depreciationErrorMessage(3, item, false, "liniowa"),
              "Nie można wyliczyć amortyzacji przedmiotu ST-042 „Agregat prądotwórczy” (ID 42): "
              "błąd stawki.\n"
              "Pole „Stawka”: metoda „liniowa” wymaga stawki rocznej od 0,01 do 100 (%); pole "
              "jest puste lub ma wartość spoza tego zakresu.\n"
              "Popraw to pole w oknie „Korekta parametrów księgowych przedmiotu (PK)” (Edycja) "
              "i uruchom obliczenie ponownie.\n"
              "(Błąd funkcji księgowej: błąd stawki (3).)");
    EXPECT_EQ(missingDateMessage("Data Ewidencji", item),
              "Nie można wyliczyć amortyzacji przedmiotu ST-042 „Agregat prądotwórczy” (ID 42): "
              "brak daty ewidencji.\n"
              "Pole „Data Ewidencji”: jest puste, a bez tej daty amortyzacji nie można "
              "wyliczyć.\nUzupełnij to pole w danych przedmiotu i uruchom obliczenie ponownie.");
    // The 111 counts bytes, not characters: the expected text has 102 characters, and its Polish
    // letters and quotation marks add 9 bytes in UTF-8. Changing the item or the wording means
    // counting again.
    EXPECT_EQ(missingDateMessage("Data Rozp Uzytk", item).substr(0, 111),
              "Nie można wyliczyć amortyzacji przedmiotu ST-042 „Agregat prądotwórczy” (ID 42): "
              "brak daty rozpoczęcia");

    struct Case {
        int code;
        bool balance;
        const char* field; // "" for none
        const char* words;
    };
    // The balance flag selects the column named in the text. Those names cannot be made by adding
    // a suffix, as the factor's is shortened and the amount's ends in a lower-case "bil.". Codes
    // outside 1 to 6 give the unknown error and name no field.
    const Case cases[] = {
        {1, false, "Metoda Naliczania", "błąd metody"},
        {2, false, "Umorzenie Narast", "błąd wartości"},
        {2, true, "Umorzenie Narast Bil.", "błąd wartości"},
        {3, true, "Stawka Bil.", "błąd stawki"},
        {4, false, "Wspolczynnik Degr", "błąd współczynnika"},
        {4, true, "Wspolcz. Degr Bil.", "błąd współczynnika"},
        {5, false, "Podstawa Degr", "błąd podstawy degresywnej"},
        {6, false, "Kwota amortyzacji", "błąd kwoty"},
        {6, true, "Kwota amortyzacji bil.", "błąd kwoty"},
        {7, false, "", "nieznany błąd"},
        {-1, false, "", "nieznany błąd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The method stays the same for all codes, which shows that the field and the words follow
        // the code alone.
        const std::string text = depreciationErrorMessage(c.code, item, c.balance, "degresywna");
        EXPECT_NE(text.find("ST-042 „Agregat prądotwórczy” (ID 42)"), std::string::npos) << text;
        // The first line alone names the item and the fault.
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  "Nie można wyliczyć amortyzacji przedmiotu ST-042 „Agregat prądotwórczy” (ID "
                  "42): " +
                      std::string(c.words) + ".");
        EXPECT_NE(text.find(std::string(c.words) + " (" + std::to_string(c.code) + ")"),
                  std::string::npos)
            << text;
        // Tests the first character, so an empty text means that no field is expected.
        if (*c.field) {
            EXPECT_NE(text.find("Pole „" + std::string(c.field) + "”: "), std::string::npos)
                << text;
        } else {
            EXPECT_EQ(text.find("Pole „"), std::string::npos) << text;
        }
    }
    // Without an inventory number or a name the item is still told apart.
    EXPECT_EQ(describedItem({"9", "", ""}), "bez numeru inwentarzowego (ID 9)");
    EXPECT_EQ(describedItem({"9", "", "Biurko"}), "bez numeru inwentarzowego „Biurko” (ID 9)");
}

// The step names the refused item by the inventory number and name of its row.
TEST_F(CalculateItem, ARefusedItemIsNamedByItsInventoryNumberAndName) {
    AssetRow row;
    // Setting the rate to {} brings about the refusal with code 3.
    linearItem(row).text("Ozn Inwent", "ST-042").text("Nazwa", "Agregat").amount("Stawka", {});
    row.open();
    EXPECT_FALSE(run(row, 4, 2026, false, 0).result);
    EXPECT_EQ(messages(), std::vector<std::string>{depreciationErrorMessage(
                              3, {"7", "ST-042", "Agregat"}, false, "liniowa")});
}

// Month after month as the depreciation run books them: each month's results go back into
// the row before the next month is computed.
class Schedule {
public:
    // Keeps a reference to the row, so the row has to outlive the schedule. The year and month
    // given are the first to be computed.
    Schedule(AssetRow& row, int year, int month)
        : row_(row)
        , year_(year)
        , month_(month) {}

    // The month that was computed, kept with its results because the schedule has already moved on
    // when next returns.
    struct Month {
        int year, month;
        Outputs out;
    };

    template <typename Run>
    Month next(Run&& run) {
        // Opened anew each time, since the previous call or the test has changed the columns.
        row_.open();
        Month m{year_, month_, run(row_, month_, year_, accumulated)};
        // A refused or skipped month changes neither the row nor the accumulated amount, but the
        // calendar still moves on.
        if (m.out.result && !m.out.skip) {
            accumulated = m.out.accumulated;
            // The step returns only a year and a month, so the first day fills in the date.
            row_.date("Data Ost Obliczen", m.out.lastYear, m.out.lastMonth, 1);
            if (m.out.fullMonth != 0)
                row_.date("Data Peln Umorz", m.out.fullYear, m.out.fullMonth, 1);
            // The cost goes into the column from which the step takes its earlier cost, and the
            // depreciation likewise; swapping them would go unnoticed wherever both amounts are
            // equal.
            row_.amount("Amort Za Miesiac", m.out.cost).amount("Umorz Za Miesiac", m.out.depr);
        }
        // December is followed by month 1 of the next year.
        if (++month_ > 12) {
            month_ = 1;
            ++year_;
        }
        return m;
    }

    // Open to the tests, which set it before the first month for an item already partly
    // depreciated.
    double accumulated = 0;

private:
    AssetRow& row_;
    int year_, month_;
};

TEST_F(CalculateItem, ThirtyPercentLinearWaitsForTheYearAfterRegistration) {
    AssetRow row;
    linearItem(row).text("Metoda Naliczania", "30%-liniowa").date("Data Ewidencji", 2011, 3, 9);
    // The state after the first write-off: 30 % of 1200 is 360, already accumulated and held as
    // the monthly amounts.
    row.amount("Wartosc Poczatkowa", 1200).amount("Amort Za Miesiac", 360);
    row.amount("Umorz Za Miesiac", 360);
    Schedule schedule(row, 2011, 4);
    schedule.accumulated = 360;
    auto step = [&](const AssetRow& r, int m, int y, double a) { return run(r, m, y, false, a); };
    // April to December 2011. The accumulated amount stands still while the row's 360 is returned
    // as cost and depreciation each month.
    for (int i = 0; i < 9; ++i) {
        const auto m = schedule.next(step);
        SCOPED_TRACE(m.month);
        ASSERT_TRUE(m.out.result);
        EXPECT_EQ(m.year, 2011);
        EXPECT_EQ(m.out.accumulated, 360);
        EXPECT_EQ(m.out.cost, 360);
        EXPECT_EQ(m.out.depr, 360);
        EXPECT_EQ(m.out.lastMonth, m.month);
        EXPECT_EQ(m.out.lastYear, 2011);
    }
    // From January the linear rate applies to the full value: 1200 × 10 % / 12 = 10.00 a month, so
    // March ends at 390.00.
    for (int month = 1; month <= 3; ++month) {
        const auto m = schedule.next(step);
        SCOPED_TRACE(m.month);
        ASSERT_TRUE(m.out.result);
        EXPECT_EQ(m.year, 2012);
        EXPECT_EQ(grosze(m.out.depr), 1000);
        EXPECT_EQ(grosze(m.out.cost), 1000);
        EXPECT_EQ(grosze(m.out.accumulated), 36000 + 1000 * month);
        EXPECT_EQ(m.out.lastMonth, month);
        EXPECT_EQ(m.out.lastYear, 2012);
    }
}

TEST_F(CalculateItem, OneOffIsWrittenOffAfterTheSetMonthsOnly) {
    struct OneOffCase {
        const char* setting; // null: not stored
        double accumulated;
        int writtenOffMonth; // 0: never
    };
    // Use starts in March, so no setting or "0" writes the item off in month 3 and "2" in month 5.
    // Any amount already accumulated, even 0.01, rules the write-off out.
    for (const OneOffCase& c :
         {OneOffCase{nullptr, 0, 3}, OneOffCase{"0", 0, 3}, OneOffCase{"2", 0, 5},
          OneOffCase{"0", 0.01, 0}, OneOffCase{"2", 120, 0}}) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "none") + " " +
                     std::to_string(c.accumulated));
        // The settings belong to the fixture and outlive a case, so both the stored value and the
        // read counts have to be emptied.
        settings.values.clear();
        settings.reads.clear();
        if (c.setting)
            settings.values["Calculations/OnceDeprMonths"] = c.setting;
        AssetRow row;
        linearItem(row).text("Metoda Naliczania", "jednorazowa");
        Schedule schedule(row, 2026, 1);
        schedule.accumulated = c.accumulated;
        // The expected number of reads so far. With "2" the setting is read in months 3, 4 and 5;
        // after that 1000 is accumulated and the count stays at 3. It is raised before next, which
        // may change the accumulated amount.
        int reads = 0;
        for (int month = 1; month <= 8; ++month) {
            SCOPED_TRACE(month);
            // The setting is asked for only from the start of use on, while nothing is
            // accumulated.
            if (month >= 3 && schedule.accumulated == 0)
                ++reads;
            const auto m = schedule.next([&](const AssetRow& r, int mo, int y, double a) {
                return run(r, mo, y, false, a);
            });
            ASSERT_TRUE(m.out.result);
            EXPECT_FALSE(m.out.skip);
            // The write-off does not appear as a monthly amount, even in its own month; only the
            // accumulated value and the full-depreciation date show it.
            EXPECT_EQ(m.out.cost, 0);
            EXPECT_EQ(m.out.depr, 0);
            EXPECT_EQ(m.out.lastMonth, month);
            EXPECT_EQ(m.out.lastYear, 2026);
            const bool off = c.writtenOffMonth != 0 && month >= c.writtenOffMonth;
            EXPECT_EQ(m.out.accumulated, off ? 1000 : c.accumulated);
            // Later months repeat the month of the write-off, because the schedule has stored it
            // in the row.
            EXPECT_EQ(m.out.fullMonth, off ? c.writtenOffMonth : 0);
            EXPECT_EQ(m.out.fullYear, off ? 2026 : 0);
            EXPECT_EQ(settings.reads["Calculations/OnceDeprMonths"], reads);
        }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(CalculateItem, SchedulesEndExactlyAtValueAndBase) {
    struct ScheduleCase {
        const char* name;
        std::function<void(AssetRow&)> change;
        int monthsToEnd;
        double regular, last;
    };
    // The last month takes what rounding or the set amount leaves: 59 × 16.67 = 983.53 leaves
    // 16.47, and 33 × 30 = 990 leaves 10.
    const ScheduleCase cases[] = {
        {"linear 1000.00 at 20 %", [](AssetRow& r) { r.amount("Stawka", 20); }, 60, 16.67, 16.47},
        {"amount 30.00 of 1000.00",
         [](AssetRow& r) {
             r.text("Metoda Naliczania", "kwotowa").amount("Kwota amortyzacji", 30);
         },
         34, 30, 10},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        AssetRow row;
        linearItem(row);
        c.change(row);
        Schedule schedule(row, 2026, 4);
        auto step = [&](const AssetRow& r, int m, int y, double a) {
            return run(r, m, y, false, a);
        };
        int fullMonth = 0, fullYear = 0;
        // One month beyond the end, to see that nothing more is charged.
        for (int i = 1; i <= c.monthsToEnd + 1; ++i) {
            const auto m = schedule.next(step);
            SCOPED_TRACE(i);
            ASSERT_TRUE(m.out.result);
            const double expected = i < c.monthsToEnd ? c.regular : i == c.monthsToEnd ? c.last : 0;
            EXPECT_EQ(grosze(m.out.depr), grosze(expected));
            // Whole grosze are multiplied, so the product is exact; adding up 16.67 in binary
            // would not be.
            EXPECT_EQ(grosze(m.out.accumulated),
                      i < c.monthsToEnd ? grosze(c.regular) * i : 100000);
            if (i == c.monthsToEnd) {
                fullMonth = m.month;
                fullYear = m.year;
            }
            // Written in the month the value is reached, kept as it was afterwards.
            EXPECT_EQ(m.out.fullMonth, fullMonth);
            EXPECT_EQ(m.out.fullYear, fullYear);
        }
        EXPECT_NE(fullMonth, 0);
    }
}

TEST_F(CalculateItem, DegressiveEndsExactlyAtItsBase) {
    AssetRow row;
    linearItem(row).text("Metoda Naliczania", "degresywna").amount("Podstawa Degr", 1000);
    // The first month is 1000 × 20 % × 2 / 12 = 33.33.
    row.amount("Wspolczynnik Degr", 2).amount("Stawka", 20);
    Schedule schedule(row, 2026, 4);
    auto step = [&](const AssetRow& r, int m, int y, double a) { return run(r, m, y, false, a); };
    int months = 0, fullMonths = 0;
    double before = 0;
    // The bound ends the loop if the base is never reached; the check of the final amount then
    // fails.
    while (months < 240) {
        const auto m = schedule.next(step);
        ++months;
        ASSERT_TRUE(m.out.result) << months;
        // The base must not be passed, not even by one grosz on the way.
        ASSERT_LE(grosze(m.out.accumulated), 100000) << months;
        // Each month's reported depreciation must account for the whole growth of the accumulated
        // amount.
        EXPECT_EQ(grosze(m.out.accumulated), grosze(before + m.out.depr)) << months;
        before = m.out.accumulated;
        // Year and month are both compared with the month just computed, so a date carried over
        // from an earlier month is not counted.
        if (m.out.fullMonth == m.month && m.out.fullYear == m.year)
            ++fullMonths;
        if (grosze(m.out.accumulated) == 100000)
            break;
    }
    EXPECT_EQ(grosze(schedule.accumulated), 100000);
    // One match over the whole run means that the date was set in a single month and was not moved
    // by another.
    EXPECT_EQ(fullMonths, 1);
    // Nothing more once the base is reached.
    const auto after = schedule.next(step);
    EXPECT_EQ(after.out.depr, 0);
    EXPECT_EQ(grosze(after.out.accumulated), 100000);
}

} // namespace
