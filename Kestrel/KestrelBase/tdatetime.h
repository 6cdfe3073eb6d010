#pragma once

// A date and time of day as the class library keeps it: days since 30 December 1899, the time
// as the fraction of the day. A value made from nothing, or from parts that name no date or
// time, is not valid, and callers test that before they use it.

#include <compare>

namespace tavelon::kestrel {

class TDateTime {
public:
    TDateTime() = default;
    explicit TDateTime(double serial);

    // Not valid when the parts name no day (month 13, 30 February, year 0).
    static TDateTime fromDate(int year, int month, int day);
    // Not valid outside 00:00:00.000 to 23:59:59.999.
    static TDateTime fromTime(int hour, int minute, int second, int millisecond = 0);
    static TDateTime fromDateAndTime(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond = 0);

    bool isValid() const { return valid_; }
    // The serial number; 0 for a value that is not valid.
    double serial() const { return valid_ ? serial_ : 0.0; }

    // Each leaves its arguments untouched for a value that is not valid.
    void decodeDate(int& year, int& month, int& day) const;
    void decodeTime(int& hour, int& minute, int& second, int& millisecond) const;

    // The whole days alone, and the time of day alone (on 30 December 1899).
    TDateTime datePart() const;
    TDateTime timePart() const;

    friend bool operator==(const TDateTime& a, const TDateTime& b) {
        return a.valid_ == b.valid_ && a.serial() == b.serial();
    }

private:
    double serial_ = 0.0;
    bool valid_ = false;
};

// Days of a month (1 to 12) of the proleptic Gregorian calendar.
int daysInMonth(int year, int month);

} // namespace tavelon::kestrel
