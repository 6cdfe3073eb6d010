/*
 * Chooses a page's orientation and scale, and asks for split columns only where fitting the width
 * would make text too small.
 */
#include "ui/reports/print_fit.h"

#include <algorithm>

namespace tavelon::ui {

PrintFit choosePrintFit(double neededWidth, double portraitWidth, double landscapeWidth) {
    if (!(neededWidth > portraitWidth) || portraitWidth <= 0)
        return {};
    // Square or odd paper: turning it gains nothing, the page is only drawn smaller.
    const bool turn = landscapeWidth > portraitWidth;
    const double width = turn ? landscapeWidth : portraitWidth;
    // Needing 1250 on paper 700 or 1000 wide gives landscape at 0.8; needing 900 gives 1, not
    // 1.11.
    return {turn, std::min(1.0, width / neededWidth)};
}

PrintFit chooseReadablePrintFit(double neededWidth, double portraitWidth, double landscapeWidth,
                                double smallestTextPoints) {
    PrintFit fit = choosePrintFit(neededWidth, portraitWidth, landscapeWidth);
    if (!(smallestTextPoints > 0))
        return fit;
    // Text of 14 points may go down to 0.5; text of 5 points stays at 1.
    const double readable = std::min(1.0, smallestReadablePoints / smallestTextPoints);
    if (fit.scale < readable) {
        fit.scale = readable;
        fit.splitColumns = true;
    }
    return fit;
}

} // namespace tavelon::ui
