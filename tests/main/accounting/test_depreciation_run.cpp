// Which month the depreciation run offers, and the day it books, without a server.

#include "main/accounting/depreciation_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace tavelon::accounting;

namespace {

// One call of nextCalculationMonth and its expected answer. An empty optional stands for a
// register that holds no such date, and unconfirmed is the number of unconfirmed items, of which
// one is enough to block the month.
struct MonthCase {
    const char* name;
    YearMonth today;
    std::optional<YearMonth> lastCalculated;
    std::optional<YearMonth> lastRegistered;
    long unconfirmed;
    bool due;
    std::string label;
};

// The latest calculated month decides before the latest registration: with 3.2012 calculated and
// 1.2011 registered, today's 3.2012 gives kAlreadyBooked. Without a calculation the month after
// the registration is offered, so 5.2012 seen in 1.2013 gives 6.2012, not the current month. The
// order of the reasons counts too: with four unconfirmed items the booked month is still the
// reason shown.
const MonthCase kMonthCases[] = {
    {"EmptyTable", {2012, 5}, std::nullopt, std::nullopt, 0, false, kNoItems},
    {"RegisteredThisMonth", {2012, 5}, std::nullopt, YearMonth{2012, 5}, 0, false, kTooEarly},
    {"RegisteredNextMonth", {2012, 5}, std::nullopt, YearMonth{2012, 6}, 0, false, kTooEarly},
    {"RegisteredLastMonth",
     {2012, 6},
     std::nullopt,
     YearMonth{2012, 5},
     0,
     true,
     "Data naliczania: 6.2012"},
    {"RegisteredLongAgo",
     {2013, 1},
     std::nullopt,
     YearMonth{2012, 5},
     0,
     true,
     "Data naliczania: 6.2012"},
    {"BookedThisMonth",
     {2012, 3},
     YearMonth{2012, 3},
     YearMonth{2011, 1},
     0,
     false,
     kAlreadyBooked},
    {"DecemberBookedInMarch",
     {2012, 3},
     YearMonth{2011, 12},
     std::nullopt,
     0,
     true,
     "Data naliczania: 1.2012"},
    {"JanuaryBookedInMarch",
     {2012, 3},
     YearMonth{2012, 1},
     std::nullopt,
     0,
     true,
     "Data naliczania: 2.2012"},
    {"PreviousMonthBooked",
     {2012, 3},
     YearMonth{2012, 2},
     std::nullopt,
     0,
     true,
     "Data naliczania: 3.2012"},
    {"UnconfirmedBlocks", {2012, 3}, YearMonth{2011, 12}, std::nullopt, 1, false, kUnconfirmed},
    {"UnconfirmedAfterBookedReason",
     {2012, 3},
     YearMonth{2012, 3},
     std::nullopt,
     4,
     false,
     kAlreadyBooked},
};

// GoogleTest finds this overload by the argument's type and names the case in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const MonthCase& c, std::ostream* os) {
    *os << c.name;
}

class NextMonth : public testing::TestWithParam<MonthCase> {};

TEST_P(NextMonth, OffersTheMonthAfterTheLatestBookedOrSaysWhyNot) {
    const MonthCase& c = GetParam();
    const CalculationMonth result =
        nextCalculationMonth(c.today, c.lastCalculated, c.lastRegistered, c.unconfirmed);
    EXPECT_EQ(result.due, c.due);
    EXPECT_EQ(result.label, c.label);
}

// The names become part of the test names, so each entry of the table needs its own, made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, NextMonth, testing::ValuesIn(kMonthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NextMonth, DecemberRollsIntoJanuaryOfTheNextYear) {
    const CalculationMonth result =
        nextCalculationMonth({2012, 3}, YearMonth{2011, 12}, std::nullopt, 0);
    EXPECT_EQ(result.year, 2012);
    EXPECT_EQ(result.month, 1);
}

struct DayCase {
    int year, month, day;
    int expectedDay;
};

// Day 31 gives 29 in February 2012 and 28 in February 2011; day 0 is raised to 1.
TEST(BookingDate, ADayTheMonthLacksGivesItsLastDay) {
    const DayCase cases[] = {
        {2012, 1, 1, 1},   {2012, 1, 15, 15}, {2012, 1, 31, 31}, {2012, 2, 31, 29},
        {2011, 2, 31, 28}, {2012, 4, 31, 30}, {2012, 6, 0, 1},
    };
    for (const DayCase& c : cases) {
        int y = 0, m = 0, d = 0;
        const auto date = bookingDate(c.year, c.month, c.day);
        ASSERT_TRUE(date.isValid()) << c.year << "-" << c.month << " day " << c.day;
        date.decodeDate(y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.expectedDay) << c.year << "-" << c.month << " day " << c.day;
    }
}

} // namespace
