/*
 * Turns typed text into a calendar date and back, and words the reason when the text names none.
 * Reading runs in two steps: dateParts checks the shape alone and yields three numbers, then the
 * caller checks their ranges with the help of daysInMonth. readPolishDate and polishDateRefusal
 * share that first step and apply the same limits, so the refusal is empty exactly when a date is
 * read; a change to one check belongs in both.
 */
#include "polish_date.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace tavelon::platform {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
    "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};

// The number of the digits from `at`, at least `least` and at most `most` of them; advances `at`.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t least,
                          std::size_t most) {
    std::size_t count = 0;
    int value = 0;
    // Stops at `most` even when more digits follow, so the caller's next check meets the surplus
    // one: "123.1.2026" gives 12, then "3" where a dot is due. The cap of four also keeps value
    // within int.
    while (at < text.size() && count < most && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++count;
    }
    if (count < least)
        return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The three numbers of a text in the form, whether they make a date or not.
std::optional<CalendarDate> dateParts(std::string_view text) {
    text = trimmed(text);
    std::size_t at = 0;
    const std::optional<int> day = digits(text, at, 1, 2);
    if (!day || at >= text.size() || text[at++] != '.')
        return std::nullopt;
    const std::optional<int> month = digits(text, at, 1, 2);
    if (!month || at >= text.size() || text[at++] != '.')
        return std::nullopt;
    const std::optional<int> year = digits(text, at, 4, 4);
    // A fifth year digit or any other leftover ends here.
    if (!year || at != text.size())
        return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

} // namespace

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Centuries are leap only when divisible by 400: 2000 gives February 29 days, 1900 gives it
    // 28.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::string polishDateText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

std::optional<CalendarDate> readPolishDate(std::string_view text) {
    const std::optional<CalendarDate> parts = dateParts(text);
    if (!parts || parts->year < 1 || parts->month < 1 || parts->month > 12 || parts->day < 1 ||
        parts->day > daysInMonth(parts->year, parts->month))
        return std::nullopt;
    return parts;
}

std::string polishDateRefusal(std::string_view text) {
    const std::optional<CalendarDate> parts = dateParts(text);
    // A zero day or year counts as a wrong form and is tested before the month, so "00.13.2026" is
    // answered with the form.
    if (!parts || parts->year < 1 || parts->day < 1)
        return "nie jest zapisana w postaci dd.mm.rrrr";
    if (parts->month < 1 || parts->month > 12)
        return "nie istnieje: rok ma 12 miesięcy";
    const int days = daysInMonth(parts->year, parts->month);
    if (parts->day > days)
        return "nie istnieje: " +
               std::string(kMonthNames[static_cast<std::size_t>(parts->month - 1)]) + " " +
               std::to_string(parts->year) + " ma " + std::to_string(days) + " dni";
    return {};
}

} // namespace tavelon::platform
