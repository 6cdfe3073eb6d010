/*
 * Changes the stored offset and returns the signed move for the tools: at offset -20 with step 32,
 * back() returns 20.
 */
#include "ui/widgets/tool_scroll.h"

namespace tavelon::ui {

int ToolScroll::forward() {
    offset_ -= step_;
    return -step_;
}

int ToolScroll::back() {
    if (offset_ > -step_) {
        const int move = -offset_;
        offset_ = 0;
        return move;
    }
    offset_ += step_;
    return step_;
}

int ToolScroll::toStart(int position) {
    offset_ = 0;
    return -position;
}

} // namespace tavelon::ui
