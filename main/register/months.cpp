/*
 * Compares and moves dates by whole months, through the year and month taken from each date; the
 * day matters only in addMonthsToDate, which fits it to the month reached.
 */
#include "months.h"

#include <algorithm>

namespace tavelon::assets {

using kestrel::TDateTime;

int monthsBetween(int year1, int month1, int year2, int month2) {
    return (year1 - year2) * 12 + (month1 - month2);
}

int monthsBetweenDates(const TDateTime& a, const TDateTime& b) {
    int yearA = 0, monthA = 0, dayA = 0;
    int yearB = 0, monthB = 0, dayB = 0;
    a.decodeDate(yearA, monthA, dayA);
    b.decodeDate(yearB, monthB, dayB);
    return monthsBetween(yearA, monthA, yearB, monthB);
}

int dateYear(const TDateTime& date) {
    int year = 0, month = 0, day = 0;
    date.decodeDate(year, month, day);
    return year;
}

int dateMonth(const TDateTime& date) {
    int year = 0, month = 0, day = 0;
    date.decodeDate(year, month, day);
    return month;
}

void addMonths(int& year, int& month, int n) {
    // Counted in months since year 0, so that no n can overflow the month.
    const long long total = static_cast<long long>(year) * 12 + (month - 1) + n;
    long long y = total / 12;
    long long m = total % 12;
    // Division truncates toward zero, so a total of -1 gives y 0 and m -1; this turns them into
    // year -1, month 12.
    if (m < 0) {
        m += 12;
        --y;
    }
    year = static_cast<int>(y);
    month = static_cast<int>(m) + 1;
}

TDateTime addMonthsToDate(const TDateTime& date, int n) {
    if (!date.isValid())
        return TDateTime();
    int year = 0, month = 0, day = 0;
    date.decodeDate(year, month, day);
    addMonths(year, month, n);
    // The cut day is not remembered: 31 January 2023 plus one month is 28 February, and one more
    // gives 28 March.
    return TDateTime::fromDate(year, month, std::min(day, kestrel::daysInMonth(year, month)));
}

} // namespace tavelon::assets
