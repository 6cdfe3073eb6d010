#pragma once

// How a report page goes on paper: upright when it fits the paper's printable width, else
// turned to landscape and, when it is wider still, drawn smaller until it fits. Nothing is ever
// cut at the paper's edge.

namespace tavelon::ui {

struct PrintFit {
    bool landscape = false;
    // The size on paper against the page's own size: 1 or less.
    double scale = 1.0;
};

// Below this scale a page is hard to read; it is still printed whole.
constexpr double smallestReadableScale = 0.6;

// The fit of a page that needs neededWidth across, on paper whose printable width is
// portraitWidth upright and landscapeWidth turned (all in the same unit).
PrintFit choosePrintFit(double neededWidth, double portraitWidth, double landscapeWidth);

} // namespace tavelon::ui
