#pragma once

// How far the tools of a tool bar are scrolled, and which scroll buttons that leaves useful.

namespace tavelon::ui {

class ToolScroll {
public:
    // 0 at the start, negative once the tools are moved back to show later ones.
    int offset() const { return offset_; }
    int step() const { return step_; }
    void setStep(int step) { step_ = step; }

    // Each answers how far the tools move along the bar.
    // One step on, unbounded: the forward button is hidden at the end instead.
    int forward();
    // One step back, or exactly to the start when less than a step is left.
    int back();
    // Back to the start from wherever the tools stand now.
    int toStart(int position);

    bool backShown() const { return offset_ < 0; }
    // Whether tools lie beyond the viewport's far edge.
    bool forwardShown(int contentLength, int viewportLength) const {
        return contentLength + offset_ > viewportLength;
    }

private:
    int offset_ = 0;
    int step_ = 32;
};

} // namespace tavelon::ui
