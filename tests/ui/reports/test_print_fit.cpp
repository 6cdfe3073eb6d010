// How a report page goes on A4 (190 mm printable upright, 277 mm turned): upright while it fits,
// turned when it is wider, and drawn smaller only as far as it must.
#include "ui/reports/print_fit.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// A page's smallest text stays at least 7 pt on paper: a page that would have to be drawn
// smaller than that is drawn at that size and split into groups of columns.
TEST(PrintFit, NeverDrawsTheSmallestTextBelowSevenPoints) {
    const struct {
        const char* name;
        double needed;
        double smallestText;
        bool landscape;
        double scale;
        bool split;
    } cases[] = {
        {"fits upright", 150, 12, false, 1, false},
        {"fits turned", 250, 12, true, 1, false},
        {"12 pt text drawn at 10 pt", 277 * 1.2, 12, true, 1 / 1.2, false},
        {"12 pt text drawn at just 7 pt", 277 * 12 / 7.0, 12, true, 7 / 12.0, false},
        {"forty-eight columns of 12 pt text: 7 pt, split", 1230, 12, true, 7 / 12.0, true},
        {"9 pt text", 600, 9, true, 7 / 9.0, true},
        {"7 pt text is never drawn smaller", 300, 7, true, 1, true},
        {"6 pt text keeps its own size", 300, 6, true, 1, true},
        {"no text: drawn as small as the width needs", 554, 0, true, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = tavelon::ui::chooseReadablePrintFit(c.needed, 190, 277, c.smallestText);
        EXPECT_EQ(fit.landscape, c.landscape);
        EXPECT_NEAR(fit.scale, c.scale, 1e-9);
        EXPECT_EQ(fit.splitColumns, c.split);
        if (c.smallestText > 0) {
            EXPECT_GE(c.smallestText * fit.scale,
                      std::min(c.smallestText, tavelon::ui::smallestReadablePoints) - 1e-9);
        }
        // Not split, the page fits the paper it goes on.
        if (!fit.splitColumns) {
            EXPECT_LE(c.needed * fit.scale, (fit.landscape ? 277 : 190) + 1e-9);
        }
    }
}
