// What the property form's rows read from their texts: numbers and dates, the same under any
// locale.
#include "ui/text/date_text.h"
#include "ui/widgets/number_check.h"

#include "tavelon/test/polish_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>

using namespace tavelon::ui;

namespace {

// The value is compared only when the kind is Number; the zeros in the other cases are never
// looked at.
struct NumberCase {
    const char* text;
    NumberReading::Kind kind;
    double value;
};

// GoogleTest finds this by the argument's type and shows the text of a failing case in place of
// the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

// Holds no state of its own. It ties one list of cases to the two tests below, so each text is
// read under both locales.
class NumberReadings : public ::testing::TestWithParam<NumberCase> {};

// The Polish locale reads "," as the decimal separator and stops at "."; the row must not care.
TEST_P(NumberReadings, UnderThePolishLocale) {
    // The locale object has to outlive the reading, so it is a local of the whole test and comes
    // before everything else.
    tavelon::test::PolishLocale polish;
    ASSERT_TRUE(polish.active()) << "pl_PL.UTF-8 is missing (scripts/setup makes it)";
    // Checks that the C library really uses the comma now; otherwise the test could pass without
    // having tried the Polish rules.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const NumberReading reading = readNumberText(wxString::FromUTF8(GetParam().text));
    EXPECT_EQ(reading.kind, GetParam().kind);
    if (GetParam().kind == NumberReading::Number) {
        EXPECT_DOUBLE_EQ(reading.value, GetParam().value);
    }
}

// The same expectations without the Polish locale object. Here "12,50" is the harder text, as
// "12.50" is above.
TEST_P(NumberReadings, UnderTheCLocale) {
    const NumberReading reading = readNumberText(wxString::FromUTF8(GetParam().text));
    EXPECT_EQ(reading.kind, GetParam().kind);
    if (GetParam().kind == NumberReading::Number) {
        EXPECT_DOUBLE_EQ(reading.value, GetParam().value);
    }
}

// A reading must use up the whole text: "12,5x" and "1,2,3" are unreadable, not 12.5 and 1.2. A
// single space is unreadable and not empty, and "inf" is refused although the C library's own
// number parsing accepts it.
INSTANTIATE_TEST_SUITE_P(NumberRow, NumberReadings,
                         ::testing::Values(NumberCase{"12,50", NumberReading::Number, 12.5},
                                           NumberCase{"12.50", NumberReading::Number, 12.5},
                                           NumberCase{"12", NumberReading::Number, 12},
                                           NumberCase{"-0,05", NumberReading::Number, -0.05},
                                           NumberCase{"", NumberReading::Empty, 0},
                                           NumberCase{"abc", NumberReading::Unreadable, 0},
                                           NumberCase{"12,5x", NumberReading::Unreadable, 0},
                                           NumberCase{"1,2,3", NumberReading::Unreadable, 0},
                                           NumberCase{" ", NumberReading::Unreadable, 0},
                                           NumberCase{"inf", NumberReading::Unreadable, 0}));

// Both strings are UTF-8. The expected date is written in ISO form, whichever form the text has.
struct DateCase {
    const char* text;
    // yyyy-mm-dd of the date read, "" for none.
    const char* date;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class DateReadings : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateReadings, ReadTheDisplayAndTheStoredForm) {
    tavelon::test::PolishLocale polish;
    const wxDateTime read = parseDateText(wxString::FromUTF8(GetParam().text));
    const std::string expected = GetParam().date;
    // The test ends here for a refused text, because an invalid date must not be formatted or
    // asked for its hour.
    if (expected.empty()) {
        EXPECT_FALSE(read.IsValid());
        return;
    }
    ASSERT_TRUE(read.IsValid());
    EXPECT_EQ(read.FormatISODate().utf8_string(), expected);
    // The time is midnight, so two dates read from different forms of the same day compare equal.
    EXPECT_EQ(read.GetHour(), 0);
    EXPECT_EQ(read.GetMinute(), 0);
}

// Leading zeros may be left out in both forms. The day must exist: 29.02.2024 is read, but
// 29.02.2023 and 31.04.2024 are refused and not carried over into the next month. Two-digit years,
// slashes and a time after the date are refused too.
INSTANTIATE_TEST_SUITE_P(
    DateRow, DateReadings,
    ::testing::Values(DateCase{"05.03.2024", "2024-03-05"}, DateCase{"5.3.2024", "2024-03-05"},
                      DateCase{"2024-03-05", "2024-03-05"}, DateCase{"2024-3-5", "2024-03-05"},
                      DateCase{"29.02.2024", "2024-02-29"}, DateCase{"29.02.2023", ""},
                      DateCase{"31.04.2024", ""}, DateCase{"00.01.2024", ""},
                      DateCase{"05.13.2024", ""}, DateCase{"05.03.24", ""},
                      DateCase{"05/03/2024", ""}, DateCase{"2024-03-05 10:00:00", ""},
                      DateCase{"", ""}, DateCase{"dziś", ""}));

TEST(DateText, ShowsDayMonthAndYearWhateverTheLocale) {
    tavelon::test::PolishLocale polish;
    EXPECT_EQ(dateText(wxDateTime(5, wxDateTime::Mar, 2024)), "05.03.2024");
    // The time of day is dropped without rounding: one second before midnight still shows the same
    // day.
    EXPECT_EQ(dateText(wxDateTime(31, wxDateTime::Dec, 1999, 23, 59, 59)), "31.12.1999");
    // An invalid date shows as empty text, and the empty text reads back as an invalid date, so
    // "no date" survives both ways.
    EXPECT_EQ(dateText(wxDateTime()), "");
    // What it shows it reads back.
    const wxDateTime date(1, wxDateTime::Jan, 2025);
    // The whole moment is compared, which works because both dates are at midnight.
    EXPECT_EQ(parseDateText(dateText(date)), date);
}

} // namespace
