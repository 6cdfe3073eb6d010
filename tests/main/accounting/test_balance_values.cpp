// The balance report's pieces that need no server: the change walks, the value record, the
// item selection for each dialect, the table head, the total row and the page head.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "main/accounting/balance_history.h"
#include "main/accounting/balance_reports.h"
#include "main/accounting/balance_values.h"
#include "tests/main/accounting/balance_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::ISqlUnifier;
using tavelon::kestrel::TDateTime;
using tavelon::test::BalanceSettings;

namespace {

// Amounts in these tests are whole grosze, hundredths of a zloty, so zl(5) prints as 0,05 and
// zl(250050) stands for 2500.50. Integer counts keep the expected figures exact, with no rounding
// to allow for.
TMoney zl(std::int64_t grosze) {
    return TMoney::fromCount(grosze);
}

// ---- the versions as the server folds them ----

std::string described(const HistoryVersion& v) {
    // The text holds the id, the data date, the calculated date, the written date and the written
    // time, then the flags and the amounts. The first three folded fields come in this same date
    // order. Nulls show up as the marker numbers stored in the record, so a change to those
    // markers changes the expected texts.
    std::string out = std::to_string(v.id) + " " + std::to_string(v.dataDate) + " " +
                      std::to_string(v.calculatedDate) + " " + std::to_string(v.writtenDate) + " " +
                      std::to_string(v.writtenTime) + (v.openingBalance ? " BO" : "") +
                      (v.gone ? " gone" : "");
    // Tax comes before balance, each as value/depreciation, which matches the order of the last
    // four folded fields. Swapping the two valuations in the parser would therefore show as
    // swapped pairs here.
    for (const int valuation : {kTax, kBalance})
        out += " " + v.value[valuation].toStoredString() + "/" +
               v.depreciation[valuation].toStoredString();
    return out;
}

// A folded text is a list of versions parted by semicolons, each with nine comma-separated fields:
// data date, calculated date, written date, written time, flags, then tax value, tax depreciation,
// balance value and balance depreciation. Dates are day counts from 1 January 2000: 9497 is
// 20260101, and 9845 is 348 days later, 20261215. In the flags field 1 gives BO, 2 gives gone and
// 3 gives both.
TEST(BalanceFoldedHistory, EachVersionOfTheTextInItsOrderNullsAsTheRowsReadThem) {
    struct Case {
        const char* folded;
        std::vector<std::string> versions;
    };
    // The last case is deliberately out of order on input. Three of its versions share the written
    // day 9498 and time 0, so their data dates decide: 9497, then 9498, then the null one. The
    // version with no written date goes to the very end although its time is 0, because the day is
    // compared before the time.
    const Case cases[] = {
        {"9845,9831,9846,28800,0,1200.00,10.00,2400.50,20.01",
         {"7 20261215 20261201 20261216 28800 1200.00/10.00 2400.50/20.01"}},
        // Nulls: no date sorts last, no time too, amounts count as zero. Days before 2000.
        {",,,,0,,,,", {"7 99999999 99999999 99999999 999999 0.00/0.00 0.00/0.00"}},
        {"-1,-10957,-1,5,0,1,2,3,4", {"7 19991231 19700101 19991231 5 1.00/2.00 3.00/4.00"}},
        // Put in the written order: date, time, then the data date.
        {"9497,,9500,1,3,3,4,5,6;9497,,9499,86399,2,0.01,0,0,0;9497,,9498,0,1,-5.5,0,100,.5;"
         "9498,,9498,0,0,1,1,1,1;,,9498,0,0,2,2,2,2;9497,,,0,0,0,0,0,0",
         {"7 20260101 99999999 20260102 0 BO -5.50/0.00 100.00/0.50",
          "7 20260102 99999999 20260102 0 1.00/1.00 1.00/1.00",
          "7 99999999 99999999 20260102 0 2.00/2.00 2.00/2.00",
          "7 20260101 99999999 20260103 86399 gone 0.01/0.00 0.00/0.00",
          "7 20260101 99999999 20260104 1 BO gone 3.00/4.00 5.00/6.00",
          "7 20260101 99999999 99999999 0 0.00/0.00 0.00/0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folded);
        BalanceHistory history;
        // An assertion rather than an expectation, because the versions read below mean nothing if
        // the text was refused. The id 7 is not part of the text; the caller supplies it, and it
        // comes back at the front of each described version.
        ASSERT_TRUE(addFoldedVersions(7, c.folded, history));
        std::vector<std::string> got;
        for (const HistoryVersion& v : history.versions(7))
            got.push_back(described(v));
        EXPECT_EQ(got, c.versions);
    }
    // Texts of another form are refused rather than read as other figures.
    for (const char* bad : {"9845,,,,0,1,2,3", "9845,,,,0,1,2,3,4,5", "2026-12-15,,,,0,1,2,3,4",
                            "9845,,,,0,1,2,3,x", "9845,,,,0,1,2,3,4;", ";", ""}) {
        // The refused forms are eight fields, ten fields, a date in ISO form, an amount that is
        // not a number, a trailing semicolon, a lone semicolon and an empty text.
        SCOPED_TRACE(bad);
        BalanceHistory history;
        EXPECT_FALSE(addFoldedVersions(7, bad, history));
        // Refusal is all or nothing. In the text with the trailing semicolon the first version is
        // well formed, yet it must not stay behind in the history when the empty one after it
        // fails.
        EXPECT_EQ(history.size(), 0u);
    }
}

// ---- one item's versions for a period ----

// A version written on `written` (yyyymmdd) at `time` seconds, dated `data`, calculated for
// `calculated`; tax value and accumulated depreciation in grosze.
HistoryVersion version(int written, int time, int data, int calculated, std::int64_t value,
                       std::int64_t depreciation, bool gone = false, bool opening = false) {
    HistoryVersion v;
    // One fixed id will do, since each list built from these versions describes a single item.
    v.id = 1;
    v.writtenDate = written;
    v.writtenTime = time;
    v.dataDate = data;
    v.calculatedDate = calculated;
    // Just the tax valuation is filled in, which is why the item tests ask for kTax throughout. A
    // test for kBalance would need its own amounts here.
    v.value[kTax] = zl(value);
    v.depreciation[kTax] = zl(depreciation);
    v.gone = gone;
    v.openingBalance = opening;
    return v;
}

TEST(BalanceItemHistory, FiguresFollowTheWritingOrderAndTheOpeningBalanceFallsBack) {
    // Both ends of a period belong to it: further down, a version dated 20251231 counts in the
    // year that ends on that day.
    const Period year{20260101, 20261231};
    // In the order read: by writing day, then time (a null time last), then data date.
    const std::vector<HistoryVersion> versions = {
        version(20251201, 100, 20251201, kNoDate, 100000, 0),
        version(20260131, 100, 20251201, 20260101, 100000, 1000),
        version(20260131, 100, 20251201, kNoDate, 100000, 500),
        version(20260228, 200, 20260215, 20260201, 120000, 1900),
        version(20260228, kNoTime, 20251201, 20260201, 100000, 2000),
    };
    // The list is handed over already in writing order, as the folded history returns it. The
    // expected results rest on that order: the last element wins the closing figures even though
    // its data date is older than that of the element before it.
    const ItemHistory item(versions);
    EXPECT_EQ(item.openingValue(kTax, year), zl(100000));
    // The third version carries 500 of depreciation and is dated before the year, but it has no
    // calculated date and was written during the year, so it does not become the opening
    // depreciation.
    EXPECT_EQ(item.openingDepreciation(kTax, year), zl(0)) << "nothing calculated before";
    // The version without a time of writing was written last that day.
    EXPECT_EQ(item.closingDepreciation(kTax, year), zl(2000));
    EXPECT_EQ(item.closingValue(kTax, year), zl(100000));
    // A month is found by the calculated date, and its figure is the accumulated depreciation, not
    // the rise within the month. January gives 1000, not the 500 of the later version without a
    // calculated date. February has two versions, 1900 and 2000, and the one written last gives
    // the answer. March has none and gives zero.
    EXPECT_EQ(item.monthDepreciation(kTax, year, 1), zl(1000));
    EXPECT_EQ(item.monthDepreciation(kTax, year, 2), zl(2000));
    EXPECT_EQ(item.monthDepreciation(kTax, year, 3), zl(0));
    // The last version, dated before the period, was written after the one dated inside it:
    // the walk starts there, and opening plus changes is the closing value.
    const ValueChanges changes = item.valueChanges(kTax, year, zl(100000));
    EXPECT_EQ(changes.increase, zl(0));
    EXPECT_EQ(changes.decrease, zl(0));

    // Without a version before the period the first opening-balance document inside it counts;
    // a version before it that left the unit counts as zero, with no fall-back.
    const std::vector<HistoryVersion> opened = {
        version(20260110, 100, 20260105, kNoDate, 50000, 700, false, true),
        version(20260111, 100, 20260106, kNoDate, 60000, 800, false, true),
    };
    // Both documents are marked as opening balances and both lie inside the year. The earlier one
    // gives 50000 and 700; the later 60000 and 800 must not replace them.
    EXPECT_EQ(ItemHistory(opened).openingValue(kTax, year), zl(50000));
    EXPECT_EQ(ItemHistory(opened).openingDepreciation(kTax, year), zl(700));
    const std::vector<HistoryVersion> left = {
        version(20251101, 100, 20251101, 20251101, 50000, 700, true),
        opened[0],
    };
    // The gone version still stores 50000 and 700, so reading its amounts without looking at the
    // flag would give the wrong opening. The opening-balance document behind it holds the same
    // amounts, so falling back to it would fail here as well.
    EXPECT_EQ(ItemHistory(left).openingValue(kTax, year), zl(0));
    EXPECT_EQ(ItemHistory(left).openingDepreciation(kTax, year), zl(0));
    // An item with no versions gives zero rather than an error.
    EXPECT_EQ(ItemHistory({}).closingValue(kTax, year), zl(0));
}

// December closed in January: a relocation dated in January is written, then a value change
// dated in December (the month last depreciated). The new year opens at the new value with no
// change of its own, and the old year holds the change: each year opening plus changes is its
// closing value, and one year's closing is the next one's opening.
TEST(BalanceItemHistory, AChangeBackDatedAcrossTheYearsStartBelongsToTheYearItIsDatedIn) {
    // The list is in writing order while the data dates run 20250301, 20260115, 20251231. The last
    // version is thus the newest by writing but belongs to the older year.
    const std::vector<HistoryVersion> versions = {
        version(20250301, 100, 20250301, kNoDate, 100000, 0),
        version(20260120, 100, 20260115, kNoDate, 100000, 0),
        version(20260125, 100, 20251231, kNoDate, 150000, 0),
    };
    const ItemHistory item(versions);
    // For 2025 the walk starts from 0 and meets 100000 and then 150000, an increase of 150000 in
    // all; the version dated in January 2026 is left out. For 2026 the last version dated before
    // the year was also the last one written, so it sets the opening at 150000 and nothing after
    // it remains to be walked.
    for (const auto& [year, opening, increase, closing] :
         {std::tuple{Period{20250101, 20251231}, 0, 150000, 150000},
          std::tuple{Period{20260101, 20261231}, 150000, 0, 150000}}) {
        SCOPED_TRACE(year.from);
        EXPECT_EQ(item.openingValue(kTax, year), zl(opening));
        // The opening value is passed in by the caller and must be the one for the same period,
        // because the walk measures its first step from it.
        const ValueChanges changes = item.valueChanges(kTax, year, zl(opening));
        EXPECT_EQ(changes.increase, zl(increase));
        EXPECT_EQ(changes.decrease, zl(0));
        // The version dated inside 2026 holds 100000, but the back-dated one was written after it,
        // so 2026 closes at 150000.
        EXPECT_EQ(item.closingValue(kTax, year), zl(closing));
    }
}

// ---- the walks ----

struct ValueWalkCase {
    const char* name;
    std::int64_t start;
    // Each version is a value and a gone flag. The versions are walked in the order given, and
    // dates play no part at this level.
    std::vector<ValueVersion> versions;
    std::int64_t increase, decrease;
};

// Rises and falls are summed apart and not netted. From 1000 through 1500 to 1200 the result is an
// increase of 500 and a decrease of 300, not a single rise of 200. In each case start plus
// increase minus decrease gives the last value, a gone version counting as zero.
TEST(BalanceWalks, ValueChangesFollowEveryVersionFromTheOpeningValue) {
    const std::vector<ValueWalkCase> cases = {
        {"no versions", 100000, {}, 0, 0},
        {"repeated opening value is no change", 100000, {{zl(100000), false}}, 0, 0},
        {"bought within", 0, {{zl(250050), false}}, 250050, 0},
        {"liquidation counts as zero",
         100000,
         {{zl(100000), false}, {zl(100000), true}},
         0,
         100000},
        {"rise then fall", 1000, {{zl(1500), false}, {zl(1200), false}}, 500, 300},
    };
    for (const ValueWalkCase& c : cases) {
        const ValueChanges got = walkValueChanges(zl(c.start), c.versions);
        EXPECT_EQ(got.increase, zl(c.increase)) << c.name;
        EXPECT_EQ(got.decrease, zl(c.decrease)) << c.name;
    }
}

struct DepreciationWalkCase {
    const char* name;
    // The walk needs both starting figures: the value is compared from version to version only to
    // decide which sum a rise in depreciation goes to.
    std::int64_t depreciationStart, valueStart;
    std::vector<DepreciationVersion> versions;
    std::int64_t withValue, decrease, calculated;
};

// A rise in depreciation goes to increaseWithValue when the value changed in the same step, and to
// calculated when it did not. In the last case the value moves from 10000 to 12000 while
// depreciation goes from 1000 to 1500, so 500 goes with the value; the next step to 1600 at an
// unchanged value adds 100 to calculated. A fall goes to decrease.
TEST(BalanceWalks, DepreciationRisesAreCalculatedOnlyWhileTheValueStays) {
    const std::vector<DepreciationWalkCase> cases = {
        {"two months booked",
         0,
         120000,
         {{zl(1000), zl(120000)}, {zl(2000), zl(120000)}},
         0,
         0,
         2000},
        {"taken over with its depreciation", 0, 0, {{zl(5000), zl(120000)}}, 5000, 0, 0},
        {"correction lowers it", 3000, 120000, {{zl(2500), zl(120000)}}, 0, 500, 0},
        // A gone version zeroes the depreciation but keeps its value.
        {"liquidated", 3000, 120000, {{zl(3000), zl(120000), true}}, 0, 3000, 0},
        {"value and depreciation change together, then a month",
         1000,
         10000,
         {{zl(1500), zl(12000)}, {zl(1600), zl(12000)}},
         500,
         0,
         100},
    };
    for (const DepreciationWalkCase& c : cases) {
        // The depreciation start comes first and the value start second. Both are plain amounts of
        // the same type, so the compiler would not notice if they were swapped.
        const DepreciationChanges got =
            walkDepreciationChanges(zl(c.depreciationStart), zl(c.valueStart), c.versions);
        EXPECT_EQ(got.increaseWithValue, zl(c.withValue)) << c.name;
        EXPECT_EQ(got.decrease, zl(c.decrease)) << c.name;
        EXPECT_EQ(got.calculated, zl(c.calculated)) << c.name;
    }
}

TEST(BalanceValuesRecord, AddAndMinusTakeEveryAmountAndTheCount) {
    // Amounts not set below must start at zero: the sum keeps 7 for umorz_plan and takes -20 for
    // net, although each is set on one side only.
    BalanceValues a, b;
    a.bo = zl(100);
    a.umorz_plan = zl(7);
    // Index 12 must be a valid month, as months are counted from 1 elsewhere in these tests. It
    // also catches a loop over the months that stops one short.
    a.umorz_month[12] = zl(3);
    a.count = 1;
    b.bo = zl(50);
    b.net = zl(-20);
    b.umorz_month[12] = zl(4);
    b.count = 1;
    BalanceValues sum = a;
    sum.add(b);
    EXPECT_EQ(sum.bo, zl(150));
    EXPECT_EQ(sum.umorz_plan, zl(7));
    EXPECT_EQ(sum.net, zl(-20));
    EXPECT_EQ(sum.umorz_month[12], zl(7));
    EXPECT_EQ(sum.count, 2);
    // The argument is taken away from the object, so this is b less a: 50 - 100 gives -50, and a
    // field set only in a comes out negative. The result is a new record, and the count is not
    // checked for it.
    const BalanceValues diff = b.minus(a);
    EXPECT_EQ(diff.bo, zl(-50));
    EXPECT_EQ(diff.umorz_plan, zl(-7));
    EXPECT_EQ(diff.umorz_month[12], zl(1));
    sum.clear();
    EXPECT_EQ(sum.bo, TMoney());
    EXPECT_EQ(sum.count, 0);
}

// ---- the builder's texts ----

class BalanceTexts : public testing::Test {
protected:
    // Gives each test a report over the same five months, 1 January to 31 May 2026. Group,
    // department, kind and the planned flag are left for the test to set, so the result must be
    // kept in a variable when one of them is needed.
    BalanceReports make(const ISqlUnifier& unifier) {
        BalanceReports r(settings, library, unifier, [](const std::string& name) {
            return name == "Symbol GUS" ? std::string("Symbol GUS") : name;
        });
        r.setFrom(TDateTime::fromDate(2026, 1, 1));
        r.setTo(TDateTime::fromDate(2026, 5, 31));
        // With no header file to read at this path, the page head is expected to begin directly
        // with the title.
        r.setHeaderFile("/nonexistent/ReportHeader.txt");
        return r;
    }

    // The test framework builds a new fixture for each test, so a setting changed in one test does
    // not reach another. Within one test it stays until it is overwritten.
    BalanceSettings settings;
    tavelon::assets::DialogLibraryFunctions library;
};

TEST_F(BalanceTexts, ItemSelectionForEachDialectWithGroupAndQuotedDepartment) {
    // Items entered by mistake are left out whatever their date; the liquidated, transferred and
    // returned ones only if dated before the first day of the period, so that an item which left
    // during the period still appears. The outermost bracket stays open here, and each expected
    // text closes it after adding its own conditions.
    const std::string common =
        "((NOT (\"Status\"='błędnie wprowadzony' OR ((\"Status\"='zlikwidowany' OR "
        "\"Status\"='przekazany' OR \"Status\"='zwrócony właścicielowi') AND (\"Data Danych\" < "
        "'20260101')))) ";
    struct Case {
        const char* driver;
        std::string gus;
    };
    // The group is matched against the first character of the symbol. The SQL Server form differs
    // from the other two, which share one text.
    const std::vector<Case> cases = {
        {"PostgreSQL Unicode", "CAST((substring((\"Symbol GUS\") from 1 for 1)) as varchar(1))"},
        {"SQL Server", "SUBSTRING(CAST(\"Symbol GUS\" AS VARCHAR),1,1)"},
        {"Firebird/InterBase(r) driver",
         "CAST((substring((\"Symbol GUS\") from 1 for 1)) as varchar(1))"},
    };
    for (const Case& c : cases) {
        const ISqlUnifier unifier(c.driver);
        BalanceReports r = make(unifier);
        r.setGroup(3);
        // The name has a quote and an ampersand to tell the two kinds of escaping apart: in SQL
        // the quote is doubled and the ampersand stays as it is.
        r.setDepartment("O'Brien & Co");
        EXPECT_EQ(r.itemSelection(),
                  common + " AND " + c.gus + "='3' AND \"Wydzial\"='O''Brien & Co')")
            << c.driver;
    }
    // Without a connection the date is written in the form every server reads.
    const ISqlUnifier firebird("Firebird/InterBase(r) driver");
    // Checks first that the driver name is recognised as Firebird; otherwise the text compared
    // below would belong to another dialect.
    ASSERT_EQ(firebird.dialect(), ISqlUnifier::Firebird);
    BalanceReports plain = make(firebird);
    // With no group and no department set, neither condition is added and the common part is
    // simply closed.
    EXPECT_EQ(plain.itemSelection(), common + ")");
}

// Builds the expected head from the cell texts alone, so the cases list just the columns. The body
// is left open at the end for the rows, and pageEnd closes it together with the table that
// pageHead opened.
std::string head(const std::vector<std::string>& cells) {
    std::string out = "<thead style=\"display: table-header-group\"><tr>";
    for (const std::string& c : cells)
        out += "<td align=\"center\"><b>" + c + "</b></td>";
    return out + "</tr></thead><tbody>";
}

TEST_F(BalanceTexts, TableHeadFollowsTheMaskThePlannedFlagAndTheIdentifierSetting) {
    const ISqlUnifier unifier("PostgreSQL Unicode");
    // The comparison is exact, so these names must match the report's own spelling, here without
    // Polish letters.
    const std::vector<std::string> months = {"styczen",  "luty",        "marzec",   "kwiecien",
                                             "maj",      "czerwiec",    "lipiec",   "sierpien",
                                             "wrzesien", "pazdziernik", "listopad", "grudzien"};
    struct Case {
        int mask;
        bool planned;
        bool inventory;
        std::vector<std::string> cells;
    };
    const std::string year1 = "<nobr>Wartość<br>początkowa na<br>pocz. bież. roku</nobr>";
    const std::string year2 = "<nobr>Kwota odpisow<br>amort. na<br>pocz. bież. roku</nobr>";
    const std::string year3 = "<nobr>Roczna<br>kwota<br>odpisow<br>amort.</nobr>";
    std::vector<std::string> withMonths = {year1, year2, year3};
    withMonths.insert(withMonths.end(), months.begin(), months.end());
    withMonths.push_back("Ilość");
    const std::vector<std::string> deprFull = {"Lp",
                                               "ID",
                                               "Rodzaj",
                                               "Data<br>nabycia",
                                               "BO",
                                               "Zwiększenie",
                                               "Zmniejszenie",
                                               "Wartość",
                                               "BO -<br>umorzenie",
                                               "Zwiększenie",
                                               "Zmniejszenie",
                                               "Umorzenie<br>w wybranym<br>okresie",
                                               "Umorzenie<br>narastająco",
                                               "Wartość<br>netto",
                                               "Ilość"};
    std::vector<std::string> deprPlanned = deprFull;
    // Position 13 in the full list is the net value, so the planned column lands between the
    // accumulated depreciation and the net value.
    deprPlanned.insert(deprPlanned.begin() + 13, "Planowane<br>umorzenie na<br>koniec okresu");
    std::vector<std::string> deprInventory = deprFull;
    deprInventory[1] = "Ozn. Inw.";
    // The mask 0x08 alone gives the four value columns and the count, and neither flag changes
    // that: there is no depreciation block to hold the planned column and no identifier column to
    // rename. The masks 0x3A and 0x1D share 0x18, the value and depreciation blocks, and differ in
    // the columns around them.
    const std::vector<Case> cases = {
        {0x08, false, false, {"BO", "Zwiększenie", "Zmniejszenie", "Wartość", "Ilość"}},
        {0x08, true, true, {"BO", "Zwiększenie", "Zmniejszenie", "Wartość", "Ilość"}},
        {0x3A,
         false,
         false,
         {"GUS", "BO", "Zwiększenie", "Zmniejszenie", "Wartość", "BO -<br>umorzenie", "Zwiększenie",
          "Zmniejszenie", "Umorzenie<br>w wybranym<br>okresie", "Umorzenie<br>narastająco",
          "Stawka", "Wartość<br>netto", "Ilość"}},
        {0x3A,
         true,
         false,
         {"GUS", "BO", "Zwiększenie", "Zmniejszenie", "Wartość", "BO -<br>umorzenie", "Zwiększenie",
          "Zmniejszenie", "Umorzenie<br>w wybranym<br>okresie", "Umorzenie<br>narastająco",
          "Planowane<br>umorzenie na<br>koniec okresu", "Stawka", "Wartość<br>netto", "Ilość"}},
        {0x1D, false, false, deprFull},
        {0x1D, true, false, deprPlanned},
        {0x1D, false, true, deprInventory},
    };
    for (const Case& c : cases) {
        // Written before the report is made, so the value is in place whenever the report reads
        // it. It is set to 0 as well as 1, since the settings object is shared by all the cases in
        // the loop.
        settings.values["Reports/InwentNoID"] = c.inventory ? "1" : "0";
        BalanceReports r = make(unifier);
        r.setPlanned(c.planned);
        EXPECT_EQ(r.tableHead(c.mask), head(c.cells))
            << std::hex << c.mask << " planned " << c.planned << " inventory " << c.inventory;
    }
    // 0x7DE5: item, acquired, rate, year and months, with option bits that add no cell.
    for (bool planned : {false, true})
        for (bool inventory : {false, true}) {
            settings.values["Reports/InwentNoID"] = inventory ? "1" : "0";
            BalanceReports r = make(unifier);
            r.setPlanned(planned);
            // The planned flag is left out of the expected cells on purpose: this mask shows no
            // depreciation block, so both runs of the outer loop must give the same head.
            std::vector<std::string> cells = {"Lp", inventory ? "Ozn. Inw." : "ID", "Rodzaj",
                                              "Data<br>nabycia", "Stawka"};
            cells.insert(cells.end(), withMonths.begin(), withMonths.end());
            EXPECT_EQ(r.tableHead(0x7DE5), head(cells)) << planned << inventory;
        }
}

TEST_F(BalanceTexts, TotalRowBoldOnlyInsideSectionsWithBoldTotals) {
    const ISqlUnifier unifier("PostgreSQL Unicode");
    BalanceReports r = make(unifier);
    BalanceValues t;
    // The amounts test the number format: 123456789 grosze must come out as 1 234 567,89, with a
    // decimal comma and non-breaking spaces between the thousands, while 5 and 0 keep their
    // leading zero and two decimals.
    t.bo = zl(123456789);
    t.inc = zl(5);
    t.dec = zl(0);
    t.val = zl(123456794);
    t.count = 3;
    const std::string nb = "\u00a0";
    const std::string values =
        "1" + nb + "234" + nb + "567,89|0,05|0,00|1" + nb + "234" + nb + "567,94";
    const auto cells = [&](bool bold) {
        std::string out;
        std::string rest = values + "|3";
        std::size_t start = 0;
        // Splits the joined text at the bars. After the last piece, end is the text's length and
        // start goes one past it, which stops the loop; with five pieces this makes four amount
        // cells and the count.
        while (start <= rest.size()) {
            std::size_t end = rest.find('|', start);
            if (end == std::string::npos)
                end = rest.size();
            const std::string text = rest.substr(start, end - start);
            out += bold ? "<td align=\"right\"><b>" + text + "</b></td>"
                        : "<td align=\"right\">" + text + "</td>";
            start = end + 1;
        }
        return out;
    };
    const std::string label = "<td align=\"center\"><b>Razem &amp; co</b></td>";
    struct Case {
        int mask;
        std::string expected;
    };
    // The label sits in the last column of the item block, after two empty cells, or three when
    // the GUS column is shown too. Without the item block it goes under GUS, and the acquired date
    // gets an empty cell after it. The label is bold in every case, whereas the amounts turn bold
    // only when both option bits are set.
    const std::vector<Case> cases = {
        {rcItem | rcValue, "<tr><td></td><td></td>" + label + cells(false) + "</tr>"},
        {rcItem | rcValue | roSectionTotal | roBoldTotals,
         "<tr><td></td><td></td>" + label + cells(true) + "</tr>"},
        {rcItem | rcValue | roBoldTotals,
         "<tr><td></td><td></td>" + label + cells(false) + "</tr>"},
        {rcItem | rcValue | roSectionTotal,
         "<tr><td></td><td></td>" + label + cells(false) + "</tr>"},
        {rcItem | rcGus | rcValue | roSectionTotal | roBoldTotals,
         "<tr><td></td><td></td><td></td>" + label + cells(true) + "</tr>"},
        {rcGus | rcAcquired | rcValue, "<tr>" + label + "<td></td>" + cells(false) + "</tr>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.totalRow("Razem & co", t, c.mask), c.expected) << std::hex << c.mask;
}

TEST_F(BalanceTexts, PageHeadTitleSuffixPeriodAndKind) {
    const ISqlUnifier unifier("PostgreSQL Unicode");
    const std::string table =
        "<table class=\"global_font\" style=\"font-family: serif; font-size: 10pt\">";
    struct Case {
        int group;
        const char* department;
        int kind;
        const char* title;
    };
    // Group 0 and an empty department mean no restriction, and the brackets vanish when both are
    // absent. The kinds 1, 2 and 4 choose the closing words. The department is escaped for HTML
    // here, unlike in the SQL selection.
    const std::vector<Case> cases = {
        {3, "A", 1, "Raport (Grupa 3, A), 01.01.2026 - 31.05.2026, amort. podatkowa"},
        {0, "A", 2, "Raport (A), 01.01.2026 - 31.05.2026, amort. bilansowa"},
        {0, "", 4, "Raport, 01.01.2026 - 31.05.2026, różnice miedzy amort."},
        {3, "", 1, "Raport (Grupa 3), 01.01.2026 - 31.05.2026, amort. podatkowa"},
        {0, "<i>", 1, "Raport (&lt;i&gt;), 01.01.2026 - 31.05.2026, amort. podatkowa"},
    };
    for (const Case& c : cases) {
        // A new report for each case keeps a group or department from carrying over into the next
        // title.
        BalanceReports r = make(unifier);
        r.setGroup(c.group);
        r.setDepartment(c.department);
        r.setKind(c.kind);
        EXPECT_EQ(r.pageHead("Raport"), std::string("<br><h3>") + c.title + "</h3>" + table);
    }
    EXPECT_EQ(make(unifier).pageEnd(), "</tbody></table>");
}

} // namespace
