#include "ui/dialogs/about.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelon::ui;

namespace {

TEST(CopyrightYears, OneYearOrARange) {
    struct Case {
        int first, last;
        const char* years;
    };
    const std::vector<Case> cases = {
        {2026, 2026, "2026"},
        {2026, 2031, "2026-2031"},
        // A clock set back at build time gives the first year, not a backward range.
        {2026, 2019, "2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copyrightYears(c.first, c.last), c.years);
    EXPECT_TRUE(buildCopyrightYears().StartsWith("2026"));
    EXPECT_NE(copyrightLine("2026-2031").Find("2026-2031"), wxNOT_FOUND);
}

} // namespace
