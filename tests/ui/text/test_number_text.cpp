// Numbers as texts in the C form, whatever the locale.
#include "ui/text/number_text.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;

namespace {

TEST(NumberText, DoubleToText) {
    EXPECT_EQ(doubleToString(0.5, 3), "0.500");
    EXPECT_EQ(doubleToString(0.5, -1), "0.5");
    EXPECT_EQ(doubleToString(1234567.5, -1), "1234567.5");
    double d = 0;
    EXPECT_TRUE(stringToDouble("12abc", d));
    EXPECT_EQ(d, 12);
    EXPECT_FALSE(stringToDouble("abc", d));
    EXPECT_FALSE(stringToDouble("", d));
}

} // namespace
