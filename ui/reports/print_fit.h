#pragma once

// How a report page goes on paper: upright when it fits the paper's printable width, else
// turned to landscape and, when it is wider still, drawn smaller until it fits. Nothing is ever
// cut at the paper's edge. A page whose text would become too small to read is drawn only as
// small as its text bears, its tables split into groups of columns (column_pages.h).

namespace tavelon::ui {

struct PrintFit {
    bool landscape = false;
    // The size on paper against the page's own size: 1 or less.
    double scale = 1.0;
    // Drawn at that scale the page is still wider than the paper: its tables' columns go on
    // pages of their own.
    bool splitColumns = false;
};

// Below this scale a page is hard to read; it is still printed whole.
constexpr double smallestReadableScale = 0.6;

// The fit of a page that needs neededWidth across, on paper whose printable width is
// portraitWidth upright and landscapeWidth turned (all in the same unit).
PrintFit choosePrintFit(double neededWidth, double portraitWidth, double landscapeWidth);

// No printed text is drawn smaller than this, in points.
constexpr double smallestReadablePoints = 7.0;

// As choosePrintFit, but never drawing the page's smallest text, smallestTextPoints high at the
// page's own size, below smallestReadablePoints (unless it is smaller at its own size: the page
// is then not drawn smaller at all). Zero or less: the page has no text.
PrintFit chooseReadablePrintFit(double neededWidth, double portraitWidth, double landscapeWidth,
                                double smallestTextPoints);

} // namespace tavelon::ui
