// The Polish display form of numbers given in the stored form: grouped by threes with a
// no-break space, a decimal comma, digits kept exactly.

#include "platform/polish_number.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
