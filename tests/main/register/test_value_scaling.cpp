// The proportion of a revaluation to the grosz and the text of an amount handed over.

#include "main/register/money.h"
#include "main/register/value_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using tavelon::assets::plainAmountText;
using tavelon::assets::scaledAccumulation;
using tavelon::assets::TMoney;

namespace {

TMoney grosze(std::int64_t count) {
    return TMoney::fromCount(count);
}

TEST(ValueScaling, AccumulationKeepsTheProportionToTheGrosz) {
    struct Case {
        std::int64_t accumulated, entered, previous, expected;
    };
    const Case cases[] = {
        {200000, 400000, 1000000, 80000},  // 2000 × 4000 ÷ 10000 = 800
        {300000, 500000, 1000000, 150000}, // 1500
        {100000, 100000, 300000, 33333},   // 333.333… down
        {200000, 200000, 300000, 133333},  // 1333.333…
        {100000, 200000, 300000, 66667},   // 666.666… up
        {1, 150, 300, 1},                  // 0.005: a half goes away from zero
        {-1, 150, 300, -1},                // also below zero
        {-100000, 100000, 300000, -33333},
        {300000, 0, 1000000, 0},
        // Counts whose product leaves 64 bits.
        {900000000000000, 800000000000000, 900000000000000, 800000000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accumulated);
        const std::optional<TMoney> scaled =
            scaledAccumulation(grosze(c.accumulated), grosze(c.entered), grosze(c.previous));
        ASSERT_TRUE(scaled.has_value());
        EXPECT_EQ(scaled->count(), c.expected);
    }
}

TEST(ValueScaling, NoProportionFromZero) {
    EXPECT_EQ(scaledAccumulation(grosze(70000), grosze(200000), grosze(0)), std::nullopt);
}

TEST(ValueScaling, AmountTextHasACommaAndNoTrailingZeros) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {600000, "6000"}, {123450, "1234,5"}, {123456, "1234,56"},    {5, "0,05"}, {0, "0"},
        {-5, "-0,05"},    {-100000, "-1000"}, {100000000, "1000000"}, {10, "0,1"}, {101, "1,01"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(plainAmountText(grosze(count)), text) << count;
}

} // namespace
