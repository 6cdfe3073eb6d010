// The 30 % preset of a purchase: exact to the grosz, halves up, never through a double.

#include "main/register/updaters/add_updater.h"

#include <gtest/gtest.h>

using tavelon::assets::thirtyPercent;
using tavelon::assets::TMoney;

TEST(ThirtyPercent, RoundsToTheGroszHalvesUp) {
    struct Case {
        std::int64_t amount; // hundredths
        std::int64_t expected;
    };
    const Case cases[] = {
        {123456, 37037}, // 370.368
        {5, 2},          // 0.015, a half
        {1, 0},          // 0.003
        {2, 1},          // 0.006
        {0, 0},
        {-5, -1},                          // -0.015: floor(-1.5 + 0.5)
        {100000000000001, 30000000000000}, // beyond a double's exact hundredths × 0.3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(thirtyPercent(TMoney::fromCount(c.amount)).count(), c.expected);
    }
}
