/*
 * Works out the message box's client size first, then centres the label and the button row within
 * it.
 */
#include "messageboxlayout.h"

#include <algorithm>

namespace tavelon::kestrel {

TMessageBoxLayout messageBoxLayout(const TLayoutSize& label, int visibleButtons) {
    const int n = visibleButtons;
    // With no button this is -20, which the width rule below absorbs.
    const int buttonsWidth = kMessageButtonWidth * n + kMessageButtonGap * n - kMessageButtonGap;

    TMessageBoxLayout layout;
    layout.client.width = std::max(label.width, buttonsWidth) + 100;
    layout.client.height = label.height + kMessageButtonPanelHeight + 30;
    layout.labelLeft = (layout.client.width - label.width) / 2;
    layout.labelTop = (layout.client.height - (kMessageButtonPanelHeight + label.height)) / 2;
    // Two buttons make a row of 214; over a label 100 wide the client is 314 wide, so the buttons
    // start at 50 and 167.
    int x = (layout.client.width - buttonsWidth) / 2;
    for (int i = 0; i < n; ++i) {
        layout.buttonLefts.push_back(x);
        x += kMessageButtonWidth + kMessageButtonGap;
    }
    return layout;
}

} // namespace tavelon::kestrel
