/*
 * Tests the exported depreciation() function by what it returns and what it writes through its
 * pointers. A test fills a Call, runs it, and compares the outputs with expected amounts or with
 * the markers that show nothing was written. Tables of cases cover single months, limits and
 * refused input, while runSchedule() feeds the accumulated amount of one month into the next to
 * show that rounding leaves no rest at the end. Amounts are compared as whole grosze, or as exact
 * doubles where the function must land on a precise value.
 */
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// No test passes this as a month or year, so finding it after a call means the output was not
// written.
constexpr std::uint16_t unset = 9999;

// One call of the exported function with its outputs pre-set to markers, so a test sees
// exactly what was written.
struct Call {
    // The defaults describe a valid linear asset in the first month after registration, so a test
    // sets only what it changes. They give 1000 × 10% / 12 = 8.33.
    unsigned method = 1;
    std::uint16_t regMonth = 3, regYear = 2026, calcMonth = 4, calcYear = 2026;
    // accumulated goes to depreciation() by pointer and is both input and output: after run() the
    // starting amount is gone from the Call.
    double value = 1000.00, accumulated = 0, degrBase = 0, costLimit = 0;
    double rate = 10, coefficient = 0, amount = 0;

    std::uint16_t lastMonth = unset, lastYear = unset, fullMonth = unset, fullYear = unset;
    // The amounts and result codes expected in these tests are zero or more, so -1 cannot be
    // mistaken for a written value.
    double cost = -1, depr = -1;
    int result = -1;

    Call& run() {
        result = depreciation(method, regMonth, regYear, calcMonth, calcYear, &lastMonth, &lastYear,
                              &fullMonth, &fullYear, value, &accumulated, degrBase, costLimit,
                              &cost, &depr, rate, coefficient, amount);
        return *this;
    }
};

// Whole grosze let EXPECT_EQ ignore the last bits of a double while a difference of one grosz
// still shows: 8.33 gives 833, 8.34 gives 834.
double grosze(double amount) {
    return std::round(amount * 100);
}

struct AmountCase {
    const char* name;
    Call call;
    double depr;
    double cost;
    double accumulatedAfter;
    // True only where this call brings accumulated up to the asset's value; reaching a lower
    // degressive base does not count.
    bool becomesFull;
};

TEST(Depreciation, MonthlyAmountsOfEachMethod) {
    auto make = [](auto f) {
        Call c;
        f(c);
        return c;
    };
    // The rows use method 0 for none, 1 linear, 2 degressive, 3 one-off, 4 and 5 for the two 30%
    // methods and 6 for a fixed amount. Methods 0, 4 and 5 are valid input: they return 0 and book
    // nothing.
    const AmountCase cases[] = {
        {"linear 1000 at 10%", make([](Call&) {}), 8.33, 8.33, 8.33, false},
        {"linear 1234.56 at 20%", make([](Call& c) {
             c.value = 1234.56;
             c.rate = 20;
         }),
         20.58, 20.58, 20.58, false},
        {"linear capped at the value", make([](Call& c) { c.accumulated = 995.00; }), 5.00, 5.00,
         1000.00, true},
        {"linear with cost limit", make([](Call& c) {
             // Depreciation comes from the full value, 100000 × 20% / 12 = 1666.67, and cost from
             // the limit, 20000 × 20% / 12 = 333.33. Accumulated grows by the depreciation, not by
             // the cost.
             c.value = 100000;
             c.costLimit = 20000;
             c.rate = 20;
         }),
         1666.67, 333.33, 1666.67, false},
        {"linear, cost capped at the limit", make([](Call& c) {
             c.value = 100000;
             c.costLimit = 20000;
             c.rate = 20;
             // Only 20000 - 19900 = 100.00 of the limit is left for cost, while the depreciation
             // is booked in full.
             c.accumulated = 19900;
         }),
         1666.67, 100.00, 21566.67, false},
        {"degressive", make([](Call& c) {
             // The coefficient multiplies the rate: 1000 × 10% × 2 / 12 = 16.67.
             c.method = 2;
             c.degrBase = 1000;
             c.coefficient = 2;
         }),
         16.67, 16.67, 16.67, false},
        {"degressive capped by the base, not the value", make([](Call& c) {
             c.method = 2;
             // A value above the base tells the two caps apart: 1000 - 990 = 10.00 is left of the
             // base, and accumulated stops at 1000, short of 1500, so no full date is written.
             c.value = 1500;
             c.degrBase = 1000;
             c.coefficient = 2;
             c.accumulated = 990;
         }),
         10.00, 10.00, 1000.00, false},
        {"one-off in the registration month", make([](Call& c) {
             c.method = 3;
             // This method books in the registration month itself, taking all that is left: 1000 -
             // 120.50 = 879.50.
             c.calcMonth = 3;
             c.accumulated = 120.50;
         }),
         879.50, 879.50, 1000.00, true},
        {"one-off in another month", make([](Call& c) { c.method = 3; }), 0, 0, 0, false},
        {"fixed amount", make([](Call& c) {
             c.method = 6;
             c.amount = 50;
             c.rate = 0;
         }),
         50.00, 50.00, 50.00, false},
        {"fixed amount capped", make([](Call& c) {
             c.method = 6;
             c.amount = 50;
             c.accumulated = 980;
         }),
         20.00, 20.00, 1000.00, true},
        {"none", make([](Call& c) { c.method = 0; }), 0, 0, 0, false},
        {"30%-linear is not computed here", make([](Call& c) { c.method = 4; }), 0, 0, 0, false},
        {"30%-degressive is not computed here", make([](Call& c) {
             c.method = 5;
             c.calcMonth = 3;
         }),
         0, 0, 0, false},
        {"rate 100 accepted", make([](Call& c) { c.rate = 100; }), 83.33, 83.33, 83.33, false},
        {"registered in December, calculated in January", make([](Call& c) {
             // Month 1 is a smaller number than month 12, so this row fails if months are compared
             // without their years.
             c.regMonth = 12;
             c.regYear = 2025;
             c.calcMonth = 1;
         }),
         8.33, 8.33, 8.33, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // run() overwrites accumulated and the dates, so it works on a copy and c.call keeps the
        // inputs for the checks below.
        Call call = c.call;
        call.run();
        ASSERT_EQ(call.result, 0);
        EXPECT_EQ(grosze(call.depr), grosze(c.depr));
        EXPECT_EQ(grosze(call.cost), grosze(c.cost));
        EXPECT_EQ(grosze(call.accumulated), grosze(c.accumulatedAfter));
        // The calculated month is recorded for every row, also where nothing was booked.
        EXPECT_EQ(call.lastMonth, c.call.calcMonth);
        EXPECT_EQ(call.lastYear, c.call.calcYear);
        if (c.becomesFull) {
            EXPECT_EQ(call.fullMonth, c.call.calcMonth);
            EXPECT_EQ(call.fullYear, c.call.calcYear);
        } else {
            EXPECT_EQ(call.fullMonth, unset);
            EXPECT_EQ(call.fullYear, unset);
        }
    }
}

TEST(Depreciation, RegistrationMonthAndEarlierGiveNothingButAreRecorded) {
    // The default registration is March 2026. December 2025 has a higher month number but lies
    // earlier, so the year has to decide.
    for (auto [month, year] : {std::pair{3, 2026}, std::pair{2, 2026}, std::pair{12, 2025}}) {
        Call c;
        c.accumulated = 100;
        c.calcMonth = static_cast<std::uint16_t>(month);
        c.calcYear = static_cast<std::uint16_t>(year);
        c.run();
        EXPECT_EQ(c.result, 0);
        EXPECT_EQ(c.depr, 0);
        EXPECT_EQ(c.cost, 0);
        EXPECT_EQ(c.accumulated, 100);
        EXPECT_EQ(c.lastMonth, month);
        EXPECT_EQ(c.lastYear, year);
        EXPECT_EQ(c.fullMonth, unset);
    }
}

TEST(Depreciation, ErrorsInOrderLeaveEveryOutputUntouched) {
    struct ErrorCase {
        const char* name;
        unsigned method;
        double accumulated, rate, coefficient, degrBase, amount;
        int result;
    };
    // Each row expects the code of the first check that fails. Method 9 with 2000 accumulated on a
    // value of 1000 breaks two rules and must give 1, not 2.
    const ErrorCase cases[] = {
        {"method 7", 7, 0, 10, 2, 1000, 0, 1},
        {"negative method through the unsigned parameter", static_cast<unsigned>(-1), 0, 10, 2,
         1000, 0, 1},
        {"method checked before the value", 9, 2000, 10, 2, 1000, 0, 1},
        {"accumulated above value, linear", 1, 1000.01, 10, 0, 0, 0, 2},
        {"rate too small", 1, 0, 0.005, 0, 0, 0, 3},
        {"rate too big", 2, 0, 100.5, 2, 1000, 0, 3},
        {"coefficient 3.5", 2, 0, 10, 3.5, 1000, 0, 4},
        {"coefficient below 1", 2, 0, 10, 0.5, 1000, 0, 4},
        {"base 0.5", 2, 0, 10, 2, 0.5, 0, 5},
        {"accumulated above base", 2, 1200, 10, 2, 1000, 0, 5},
        {"amount 0", 6, 0, 0, 0, 0, 0, 6},
        {"amount negative", 6, 0, 0, 0, 0, -5, 6},
    };
    for (const auto& e : cases) {
        SCOPED_TRACE(e.name);
        Call c;
        c.method = e.method;
        // With a value of 1000 the accumulated 1200 would already fail as code 2. At 1500 it
        // passes that check and reaches the one against the base, code 5.
        c.value = e.name == std::string("accumulated above base") ? 1500 : 1000;
        c.accumulated = e.accumulated;
        c.rate = e.rate;
        c.coefficient = e.coefficient;
        c.degrBase = e.degrBase;
        c.amount = e.amount;
        c.run();
        EXPECT_EQ(c.result, e.result);
        EXPECT_EQ(c.accumulated, e.accumulated);
        EXPECT_EQ(c.lastMonth, unset);
        EXPECT_EQ(c.lastYear, unset);
        EXPECT_EQ(c.fullMonth, unset);
        EXPECT_EQ(c.cost, -1);
        EXPECT_EQ(c.depr, -1);
    }
}

TEST(Depreciation, AccumulatedAboveValueIsRefusedForEveryMethod) {
    for (unsigned method = 0; method <= 6; ++method) {
        Call c;
        c.method = method;
        c.accumulated = 1000.01;
        // The base stays above accumulated, and coefficient and amount are valid, so the value is
        // the only limit broken. Methods 0, 4 and 5, which compute nothing, must refuse it too.
        c.degrBase = 2000;
        c.coefficient = 2;
        c.amount = 10;
        EXPECT_EQ(c.run().result, 2) << "method " << method;
    }
}

TEST(Depreciation, FullyDepreciatedAssetGivesNothingAndNoNewFullDate) {
    Call c;
    c.accumulated = 1000.00;
    c.calcMonth = 9;
    c.run();
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.depr, 0);
    EXPECT_EQ(c.cost, 0);
    EXPECT_EQ(c.accumulated, 1000.00);
    // The full date belongs to the month that reached the value; a later run must not replace it.
    EXPECT_EQ(c.fullMonth, unset);
}

// Runs a schedule month by month as the depreciation run does, carrying the outputs over.
struct Schedule {
    int months = 0;
    int fullDatesWritten = 0;
    std::uint16_t fullMonth = unset, fullYear = unset;
    double accumulated = 0;
    double costTotal = 0; // in grosze
};

// Takes the Call by value, so the caller's copy stays as it was. The first month calculated is the
// one after registration, because the month is advanced before each run.
Schedule runSchedule(Call c, int monthsToRun) {
    Schedule s;
    s.accumulated = c.accumulated;
    std::uint16_t month = c.regMonth, year = c.regYear;
    for (int i = 0; i < monthsToRun; ++i) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
        c.calcMonth = month;
        c.calcYear = year;
        c.accumulated = s.accumulated;
        // Reset before each run so that a date seen afterwards was written by that run; otherwise
        // the first full date would be counted again in every later month.
        c.fullMonth = c.fullYear = unset;
        c.run();
        EXPECT_EQ(c.result, 0) << "month " << month << "/" << year;
        EXPECT_GE(c.depr, 0);
        s.accumulated = c.accumulated;
        // Adding whole grosze keeps the sum exact, where adding fractions of a złoty month after
        // month would drift.
        s.costTotal += grosze(c.cost);
        if (c.fullMonth != unset) {
            ++s.fullDatesWritten;
            s.fullMonth = c.fullMonth;
            s.fullYear = c.fullYear;
        }
        if (c.depr > 0)
            ++s.months;
    }
    return s;
}

TEST(Depreciation, FiveYearLinearScheduleEndsExactlyAtTheValue) {
    Call c;
    c.value = 12345.67;
    c.rate = 20; // five years
    c.regMonth = 6;
    c.regYear = 2021;
    // 72 runs go past the 61 that book something, so the extra months also prove that nothing more
    // is booked and no second full date appears.
    Schedule s = runSchedule(c, 72);
    EXPECT_EQ(s.accumulated, 12345.67);
    EXPECT_EQ(s.fullDatesWritten, 1);
    // 205.76 a month: 60 months reach 12345.60, the 61st books the last 0.07.
    EXPECT_EQ(s.months, 61);
    EXPECT_EQ(s.fullMonth, 7);
    EXPECT_EQ(s.fullYear, 2026);
    EXPECT_EQ(s.costTotal, 1234567);
}

TEST(Depreciation, DegressiveScheduleEndsExactlyAtTheBase) {
    Call c;
    c.method = 2;
    c.value = 8000.00;
    // Base and value are equal here, so using up the base also makes the asset fully depreciated
    // and a full date is due. runSchedule() leaves the base at 8000 for the whole schedule.
    c.degrBase = 8000.00;
    c.rate = 14;
    c.coefficient = 2;
    c.regMonth = 1;
    c.regYear = 2024;
    Schedule s = runSchedule(c, 120);
    EXPECT_EQ(s.accumulated, 8000.00);
    EXPECT_EQ(s.fullDatesWritten, 1);
    EXPECT_EQ(s.costTotal, 800000);
}

TEST(Depreciation, DriftedAccumulatedStillReachesFullDepreciation) {
    // An accumulated amount that arrived through float sums, a hair below or above 999.60.
    for (double accumulated : {999.6 - 1e-10, 999.6 + 1e-10}) {
        Call c;
        c.accumulated = accumulated;
        c.run();
        EXPECT_EQ(c.result, 0);
        // Compared as an exact double: the plain difference 1000 - 999.6 is not the double 0.40,
        // so the result has to be rounded to grosze.
        EXPECT_EQ(c.depr, 0.40);
        EXPECT_EQ(c.accumulated, 1000.00);
        EXPECT_EQ(c.fullMonth, 4);
    }
    // A hair above the value is the value, not an error.
    Call over;
    // The tolerance is far below one grosz: 1000.01 is refused with code 2 in the tests above.
    over.accumulated = 1000.00 + 1e-10;
    EXPECT_EQ(over.run().result, 0);
    EXPECT_EQ(over.depr, 0);
    EXPECT_EQ(over.fullMonth, unset);
}

TEST(Depreciation, CostPastTheLimitIsNeverNegative) {
    // Value 100000, limit 20000, rate 20: 333.33 of cost a month. Once depreciation has run
    // past the limit, the cost booked so far counts as accumulated × 20000 / 100000 and only
    // the rest of the limit may still be booked.
    struct LimitCase {
        double accumulated;
        double cost;
    };
    // At 25000 a plain limit minus accumulated would be -5000. Counted as a share, 25000 × 20000 /
    // 100000 = 5000 is booked, 15000 is left, and the month gets its usual 333.33.
    const LimitCase cases[] = {
        {19999.99, 0.01},   // below the limit: the plain rule
        {20000.00, 0.00},   // at the limit: the plain rule
        {25000.00, 333.33}, // booked 5000.00
        {99900.00, 20.00},  // booked 19980.00
        {99999.00, 0.20},   // booked 19999.80
        {100000.00, 0.00},  // fully depreciated
    };
    for (const auto& l : cases) {
        SCOPED_TRACE(l.accumulated);
        Call c;
        c.value = 100000;
        c.costLimit = 20000;
        c.rate = 20;
        c.accumulated = l.accumulated;
        c.run();
        ASSERT_EQ(c.result, 0);
        EXPECT_EQ(grosze(c.cost), grosze(l.cost));
        EXPECT_GE(c.cost, 0);
    }
}

} // namespace

namespace {

TEST(Depreciation, CostLimitAboveTheValueBooksNoMoreThanTheDepreciation) {
    // Value 80000.00 under a cost limit of 150000.00, rate 20: the limit does not bind, so the
    // month's cost is its depreciation, and a fully depreciated asset books no more cost.
    struct LimitCase {
        double accumulated;
        double depr;
        double cost;
    };
    // Taken from the limit, the first cost would be 150000 × 20% / 12 = 2500, above the
    // depreciation of 1333.33. In the last row 70000 of the limit is still open, yet nothing may
    // be booked.
    const LimitCase cases[] = {
        {0.00, 1333.33, 1333.33},
        {79000.00, 1000.00, 1000.00}, // the last month, capped at the value
        {80000.00, 0.00, 0.00},       // fully depreciated
    };
    for (const auto& l : cases) {
        SCOPED_TRACE(l.accumulated);
        Call c;
        c.value = 80000;
        c.costLimit = 150000;
        c.rate = 20;
        c.accumulated = l.accumulated;
        c.run();
        ASSERT_EQ(c.result, 0);
        EXPECT_EQ(grosze(c.depr), grosze(l.depr));
        EXPECT_EQ(grosze(c.cost), grosze(l.cost));
    }
}

} // namespace
