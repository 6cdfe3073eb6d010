#include "tdatetime.h"

#include "platform/polish_date.h"

#include <cmath>

namespace tavelon::kestrel {

namespace {

constexpr double kMillisPerDay = 86400000.0;

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Known at compile time, so that dates made while other files' statics start are right.
constexpr long long kEpoch = daysFromCivil(1899, 12, 30);

// A serial names a day from 0001-01-01 to 9999-12-31; the time of day is counted in whole
// milliseconds, so one that rounds into the day after the last is outside too. Serials further
// out would overflow the day count.
bool inCalendar(double serial) {
    constexpr double first = static_cast<double>(daysFromCivil(1, 1, 1) - kEpoch);
    constexpr double afterLast = static_cast<double>(daysFromCivil(9999, 12, 31) - kEpoch) + 1;
    static_assert(first == -693593 && afterLast == 2958466);
    // NaN fails both comparisons; infinities and huge values fail one before any rounding.
    if (!(serial >= first - 1 && serial < afterLast + 1))
        return false;
    const double millis = std::round(serial * kMillisPerDay);
    return millis >= first * kMillisPerDay && millis < afterLast * kMillisPerDay;
}

} // namespace

// One calendar for both editions and the typed dates' check.
int daysInMonth(int year, int month) {
    return platform::daysInMonth(year, month);
}

TDateTime::TDateTime(double serial)
    : serial_(serial)
    , valid_(inCalendar(serial)) {}

TDateTime TDateTime::fromDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return {};
    return TDateTime(static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch));
}

TDateTime TDateTime::fromTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return {};
    const double millis =
        ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + static_cast<double>(millisecond);
    return TDateTime(millis / kMillisPerDay);
}

TDateTime TDateTime::fromDateAndTime(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond) {
    const TDateTime date = fromDate(year, month, day);
    const TDateTime time = fromTime(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return {};
    return TDateTime(date.serial_ + time.serial_);
}

void TDateTime::decodeDate(int& year, int& month, int& day) const {
    if (!valid_)
        return;
    // The time of day is counted in whole milliseconds, so 23:59:59.9999 is the next day.
    const double millis = std::round(serial_ * kMillisPerDay);
    const long long days = static_cast<long long>(std::floor(millis / kMillisPerDay));
    civilFromDays(days + kEpoch, year, month, day);
}

void TDateTime::decodeTime(int& hour, int& minute, int& second, int& millisecond) const {
    if (!valid_)
        return;
    const double millis = std::round(serial_ * kMillisPerDay);
    long long inDay =
        static_cast<long long>(millis - std::floor(millis / kMillisPerDay) * kMillisPerDay);
    millisecond = static_cast<int>(inDay % 1000);
    inDay /= 1000;
    second = static_cast<int>(inDay % 60);
    inDay /= 60;
    minute = static_cast<int>(inDay % 60);
    hour = static_cast<int>(inDay / 60);
}

TDateTime TDateTime::datePart() const {
    if (!valid_)
        return {};
    int year = 0, month = 0, day = 0;
    decodeDate(year, month, day);
    return fromDate(year, month, day);
}

TDateTime TDateTime::timePart() const {
    if (!valid_)
        return {};
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    decodeTime(hour, minute, second, millisecond);
    return fromTime(hour, minute, second, millisecond);
}

} // namespace tavelon::kestrel
