// Calendar-month arithmetic: months between two months or dates, and steps of months forward
// and back, with the day kept inside the target month.

#include "main/register/months.h"

#include <gtest/gtest.h>

using namespace tavelon::assets;
using tavelon::kestrel::TDateTime;

namespace {

// A date without a time of day, so the tables below can state their inputs and expected results as
// plain year, month and day.
TDateTime day(int y, int m, int d) {
    return TDateTime::fromDate(y, m, d);
}

TEST(MonthArithmetic, MonthsBetweenMonthsAndDates) {
    struct Case {
        int y1, m1, y2, m2, months;
    };
    // The result is the first month minus the second, counted over whole years: 2026-02 against
    // 2024-01 is 2 * 12 + 1 = 25, and 2000-01 against 2024-12 is -24 * 12 - 11 = -299.
    const Case cases[] = {
        {2024, 1, 2023, 12, 1}, {2023, 12, 2024, 1, -1},   {2024, 3, 2024, 3, 0},
        {2026, 2, 2024, 1, 25}, {2000, 1, 2024, 12, -299},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monthsBetween(c.y1, c.m1, c.y2, c.m2), c.months)
            << c.y1 << "-" << c.m1 << " / " << c.y2 << "-" << c.m2;

    // Days do not count, only the month boundary between the dates: 30 days inside March give 0,
    // while the single day from 31 March to 1 April gives 1.
    EXPECT_EQ(monthsBetweenDates(day(2024, 3, 31), day(2024, 3, 1)), 0);
    EXPECT_EQ(monthsBetweenDates(day(2024, 4, 1), day(2024, 3, 31)), 1);
    EXPECT_EQ(monthsBetweenDates(day(2023, 12, 31), day(2024, 1, 1)), -1);
    // The last second of a day must still belong to that day's month. An empty date has no year,
    // which reads as 0.
    const TDateTime withTime = TDateTime::fromDateAndTime(2024, 7, 15, 23, 59, 59);
    EXPECT_EQ(dateYear(withTime), 2024);
    EXPECT_EQ(dateMonth(withTime), 7);
    EXPECT_EQ(dateYear(TDateTime()), 0);
}

TEST(MonthArithmetic, AddMonthsCarriesForwardAndBorrowsBackAcrossYears) {
    struct Case {
        int year, month, n, year2, month2;
    };
    // Steps may pass several years either way. From 2024-05, 29 months back are two whole years to
    // 2022-05 and then five months more, which ends in 2021-12.
    const Case cases[] = {
        {2024, 11, 3, 2025, 2},
        {2024, 12, 0, 2024, 12},
        {2024, 1, 25, 2026, 2},
        {2024, 12, 1, 2025, 1},
        {2024, 1, 12, 2025, 1},
        // Back across years.
        {2024, 1, -1, 2023, 12},
        {2024, 3, -3, 2023, 12},
        {2024, 3, -2, 2024, 1},
        {2024, 1, -12, 2023, 1},
        {2024, 1, -13, 2022, 12},
        {2024, 5, -29, 2021, 12},
    };
    for (const Case& c : cases) {
        // addMonths changes its arguments in place, so it works on copies and the case's own
        // values remain for the failure message.
        int year = c.year, month = c.month;
        addMonths(year, month, c.n);
        EXPECT_EQ(year, c.year2) << c.year << "-" << c.month << " + " << c.n;
        EXPECT_EQ(month, c.month2) << c.year << "-" << c.month << " + " << c.n;
    }
}

TEST(MonthArithmetic, AddMonthsToDateKeepsTheDayWithinTheTargetMonth) {
    struct Case {
        TDateTime from;
        int n;
        TDateTime to;
    };
    // The day is only ever lowered to fit, never raised to the month's end: 31 January gives 29
    // February, but 30 May gives 30 June. The time of day is dropped, and an empty date stays
    // empty.
    const Case cases[] = {
        {day(2024, 1, 31), 1, day(2024, 2, 29)}, // leap year
        {day(2023, 1, 31), 1, day(2023, 2, 28)},
        {day(2024, 8, 31), 1, day(2024, 9, 30)},
        {day(2024, 3, 31), -1, day(2024, 2, 29)}, // back, also clamped
        {day(2024, 2, 29), 12, day(2025, 2, 28)},
        {day(2023, 12, 31), 2, day(2024, 2, 29)},
        {day(2024, 1, 15), 0, day(2024, 1, 15)},
        {day(2024, 1, 15), 14, day(2025, 3, 15)},
        {day(2024, 1, 15), -14, day(2022, 11, 15)},
        {day(2024, 5, 30), 1, day(2024, 6, 30)},
        {TDateTime::fromDateAndTime(2024, 1, 31, 13, 30, 0), 1, day(2024, 2, 29)},
        {TDateTime(), 1, TDateTime()},
        {day(9999, 12, 1), 1, TDateTime()}, // past the calendar
    };
    for (const Case& c : cases)
        EXPECT_EQ(addMonthsToDate(c.from, c.n), c.to)
            << c.from.serial() << " + " << c.n << " gave " << addMonthsToDate(c.from, c.n).serial();
}

} // namespace
