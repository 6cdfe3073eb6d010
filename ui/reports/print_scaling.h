#pragma once

// Whether a report page may be printed at another scale than its own.

namespace tavelon::ui {

enum class PrintScaling {
    // What the engine does with a page wider than the paper: lays it out wider and prints it
    // smaller.
    shrinkToFit,
    // Every length true to size on the paper, from the report margins on: nothing widened or
    // shrunk, what lies past the paper's printable width cut off. For sheets of labels, which
    // must meet their stock.
    none,
};

} // namespace tavelon::ui
