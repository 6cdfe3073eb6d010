#pragma once

// How the framework's message box sizes itself to its text and lines up its buttons.

#include "Kestrel/KestrelSqlGui/layoutgeometry.h"

#include <vector>

namespace tavelon::kestrel {

// The box's buttons: all of one size, in a panel along the bottom edge.
inline constexpr int kMessageButtonWidth = 97;
inline constexpr int kMessageButtonHeight = 33;
inline constexpr int kMessageButtonTop = 8;
inline constexpr int kMessageButtonGap = 20;
inline constexpr int kMessageButtonPanelHeight = 49;

struct TMessageBoxLayout {
    TLayoutSize client;
    // The label's top-left corner in the client area.
    int labelLeft = 0;
    int labelTop = 0;
    // The left edge of each visible button in the button panel, in the buttons' order.
    std::vector<int> buttonLefts;
};

// The client size fits the wider of the label and the row of buttons with 50 pixels to spare
// on each side; label and buttons are centred, halves truncated.
TMessageBoxLayout messageBoxLayout(const TLayoutSize& label, int visibleButtons);

} // namespace tavelon::kestrel
