// Dates typed the Polish way, read strictly: a day its month lacks is no date, and says why.

#include "platform/polish_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using tavelon::platform::CalendarDate;
using tavelon::platform::daysInMonth;
using tavelon::platform::polishDateRefusal;
using tavelon::platform::polishDateText;
using tavelon::platform::readPolishDate;

TEST(PolishDate, ReadsOnlyDatesThatExist) {
    struct Case {
        const char* text;
        std::optional<CalendarDate> date;
        std::string reason;
    };
    // The form is judged before the calendar, and a day of 00 already fails the form, while a
    // month of 00 or 13 passes it and is refused for the year's 12 months. February follows the
    // Gregorian rule: 2000 divides by 400 and has a 29th, 1900 divides by 100 but not by 400 and
    // has none.
    const Case cases[] = {
        {"17.12.2026", CalendarDate{2026, 12, 17}, ""},
        {" 1.2.2026 ", CalendarDate{2026, 2, 1}, ""},
        {"29.02.2024", CalendarDate{2024, 2, 29}, ""},
        {"29.02.2000", CalendarDate{2000, 2, 29}, ""},
        {"31.02.2026", std::nullopt, "nie istnieje: luty 2026 ma 28 dni"},
        {"29.02.1900", std::nullopt, "nie istnieje: luty 1900 ma 28 dni"},
        {"31.11.2026", std::nullopt, "nie istnieje: listopad 2026 ma 30 dni"},
        {"32.01.2026", std::nullopt, "nie istnieje: styczeń 2026 ma 31 dni"},
        {"10.13.2026", std::nullopt, "nie istnieje: rok ma 12 miesięcy"},
        {"10.00.2026", std::nullopt, "nie istnieje: rok ma 12 miesięcy"},
        {"00.10.2026", std::nullopt, "nie jest zapisana w postaci dd.mm.rrrr"},
        {"10.10.26", std::nullopt, "nie jest zapisana w postaci dd.mm.rrrr"},
        {"2026-10-10", std::nullopt, "nie jest zapisana w postaci dd.mm.rrrr"},
        {"10.10.2026r", std::nullopt, "nie jest zapisana w postaci dd.mm.rrrr"},
        {"", std::nullopt, "nie jest zapisana w postaci dd.mm.rrrr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both functions get the same text and must agree: a date goes with an empty reason, no
        // date with a reason to show.
        EXPECT_EQ(readPolishDate(c.text), c.date);
        EXPECT_EQ(polishDateRefusal(c.text), c.reason);
    }
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2100, 2), 28);
    // A month outside the year has 0 days, so no day number can fit it.
    EXPECT_EQ(daysInMonth(2026, 13), 0);
}

TEST(PolishDate, ShowsDayMonthAndFourDigitYearThatReadBack) {
    // The year 987 must be padded to 0987, because the reader refuses a year of fewer digits, as
    // with 10.10.26 above.
    const CalendarDate dates[] = {{2026, 12, 18}, {2026, 1, 1}, {2024, 2, 29}, {987, 6, 5}};
    const char* shown[] = {"18.12.2026", "01.01.2026", "29.02.2024", "05.06.0987"};
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        SCOPED_TRACE(shown[i]);
        EXPECT_EQ(polishDateText(dates[i]), shown[i]);
        // Reading back what was shown guards the two directions against drifting apart.
        EXPECT_EQ(readPolishDate(polishDateText(dates[i])), dates[i]);
    }
}
