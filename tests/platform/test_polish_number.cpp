// The Polish display form of numbers given in the stored form: grouped by threes with a
// no-break space, a decimal comma, digits kept exactly.

#include "platform/polish_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using tavelon::platform::polishDisplayNumber;

namespace {

const std::string nbsp = "\xC2\xA0";

TEST(PolishDisplayNumber, GroupsStoredNumbersAndLeavesOtherTextsAlone) {
    struct Case {
        const char* stored;
        std::string display;
    };
    const Case cases[] = {
        {"1234567.891", "1" + nbsp + "234" + nbsp + "567,891"},
        {"-1234", "-1" + nbsp + "234"},
        {"123", "123"},
        {"123456", "123" + nbsp + "456"},
        {"-0.00", "0,00"},
        {"-0", "0"},
        {"0.5", "0,5"},
        {"", ""},
        {"1.", "1."},
        {".5", ".5"},
        {"12a", "12a"},
        {"1,5", "1,5"},
        {"--1", "--1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polishDisplayNumber(c.stored), c.display) << c.stored;
}

// A whole number appended in its display form is the stored form's display, at every length
// and either sign, the text before it kept.
TEST(PolishDisplayNumber, AWholeNumberAppendedIsItsStoredFormsDisplay) {
    std::vector<std::int64_t> numbers = {0, std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t power = 1; power <= std::numeric_limits<std::int64_t>::max() / 10;
         power *= 10)
        for (const std::int64_t n : {power - 1, power, power + 1, power * 7 + 3})
            numbers.insert(numbers.end(), {n, -n});
    for (const std::int64_t n : numbers) {
        std::string out = "<td>";
        tavelon::platform::appendPolishWholeNumber(out, n);
        EXPECT_EQ(out, "<td>" + polishDisplayNumber(std::to_string(n))) << n;
    }
    std::string out;
    tavelon::platform::appendPolishWholeNumber(out, -1234567);
    EXPECT_EQ(out, "-1" + nbsp + "234" + nbsp + "567");
}

} // namespace
