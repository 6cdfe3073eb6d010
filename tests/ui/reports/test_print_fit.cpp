// How a report page goes on A4 (190 mm printable upright, 277 mm turned): upright while it fits,
// turned when it is wider, and drawn smaller only as far as it must.
#include "ui/reports/print_fit.h"

#include <gtest/gtest.h>

using tavelon::ui::choosePrintFit;
using tavelon::ui::smallestReadableScale;

TEST(PrintFit, UprightWhileItFitsTurnedAndSmallerOnlyAsFarAsTheWidthNeeds) {
    const struct {
        const char* name;
        double needed;
        bool landscape;
        double scale;
    } cases[] = {
        {"narrower than the paper", 120, false, 1},
        {"exactly as wide", 190, false, 1},
        {"a little wider: turned, true to size", 191, true, 1},
        {"as wide as turned paper", 277, true, 1},
        {"wider: turned and smaller", 346.25, true, 0.8},
        {"at the readable limit", 277 / 0.6, true, 0.6},
        {"wider still: smaller than readable, never cut", 554, true, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = choosePrintFit(c.needed, 190, 277);
        EXPECT_EQ(fit.landscape, c.landscape);
        EXPECT_NEAR(fit.scale, c.scale, 1e-9);
        // Whatever the width, the page fits the paper it goes on.
        EXPECT_LE(c.needed * fit.scale, (fit.landscape ? 277 : 190) + 1e-9);
    }
    EXPECT_DOUBLE_EQ(smallestReadableScale, 0.6);
}

TEST(PrintFit, SquarePaperIsNeverTurned) {
    const auto fit = choosePrintFit(400, 200, 200);
    EXPECT_FALSE(fit.landscape);
    EXPECT_DOUBLE_EQ(fit.scale, 0.5);
}
