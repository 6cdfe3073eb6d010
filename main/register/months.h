#pragma once

// Calendar-month arithmetic of the asset register and the depreciation run: months between two
// year-month pairs or two dates (days ignored), and steps of whole months.

#include "Kestrel/KestrelBase/tdatetime.h"

namespace tavelon::assets {

// (year1 − year2) × 12 + (month1 − month2): negative when (year1, month1) lies before
// (year2, month2).
int monthsBetween(int year1, int month1, int year2, int month2);
// The months from b's month to a's month; the days are ignored.
int monthsBetweenDates(const kestrel::TDateTime& a, const kestrel::TDateTime& b);

// The year and the month of a date; 0 for a date that is not valid.
int dateYear(const kestrel::TDateTime& date);
int dateMonth(const kestrel::TDateTime& date);

// Adds n months to a month of a year: a positive n carries into the following years, a
// negative n borrows from the preceding ones; the month comes back from 1 to 12.
void addMonths(int& year, int& month, int n);
// The date n months on (back for a negative n), the time of day dropped. A day that the
// target month lacks becomes its last day (31 January + 1 is the last day of February). A date
// that is not valid, or a result outside the calendar, gives a date that is not valid.
kestrel::TDateTime addMonthsToDate(const kestrel::TDateTime& date, int n);

} // namespace tavelon::assets
