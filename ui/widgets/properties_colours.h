#pragma once

// The colours of the property form's rows.

#include <wx/colour.h>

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

wxColour colourOf(RowColour colour);

} // namespace tavelon::ui
