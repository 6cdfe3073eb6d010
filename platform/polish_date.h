#pragma once

// Dates as users type them in both editions' forms, dd.mm.yyyy, read strictly: a day that its
// month does not have is no date, and the reason says why, so that a form refuses it rather
// than putting another date in its place.

#include <optional>
#include <string>
#include <string_view>

namespace tavelon::platform {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDate&) const = default;
};

// The days of a month (1 to 12) in a year of the Gregorian calendar.
int daysInMonth(int year, int month);

// "dd.mm.yyyy" of a date: the one form both editions show, whatever locales the machine has.
std::string polishDateText(const CalendarDate& date);

// The date of a text "d.m.yyyy" (one or two digits for day and month, four for the year, blanks
// around ignored); nullopt for any other text and for a day or month that does not exist.
std::optional<CalendarDate> readPolishDate(std::string_view text);

// Why the text names no date, to follow "Data „31.02.2026” " in a message: "nie istnieje: luty
// 2026 ma 28 dni", "nie istnieje: rok ma 12 miesięcy", "nie jest zapisana w postaci dd.mm.rrrr";
// "" for a date that exists.
std::string polishDateRefusal(std::string_view text);

} // namespace tavelon::platform
