#include "ui/reports/print_fit.h"

#include <algorithm>

namespace tavelon::ui {

PrintFit choosePrintFit(double neededWidth, double portraitWidth, double landscapeWidth) {
    if (!(neededWidth > portraitWidth) || portraitWidth <= 0)
        return {};
    // Square or odd paper: turning it gains nothing, the page is only drawn smaller.
    const bool turn = landscapeWidth > portraitWidth;
    const double width = turn ? landscapeWidth : portraitWidth;
    return {turn, std::min(1.0, width / neededWidth)};
}

} // namespace tavelon::ui
