#pragma once

// The colours of the property form's rows, on the toolkit's colours.

#include "ui/widgets/properties_row_colour.h"

#include <wx/colour.h>

namespace tavelon::ui {

wxColour colourOf(RowColour colour);

} // namespace tavelon::ui
