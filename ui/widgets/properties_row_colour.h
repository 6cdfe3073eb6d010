#pragma once

// Which colour each row of the property form has, apart from the toolkit's colours.

namespace tavelon::ui {

enum class RowColour {
    // The system colour of window backgrounds.
    Normal,
    // Cyan (0, 255, 255).
    Required,
    // Green (0, 255, 0): the user changed the row.
    Changed,
    // Light grey (192, 192, 192).
    Disabled,
};

} // namespace tavelon::ui
