/*
 * Maps a row's state to a background colour: three states have fixed colours, and Normal follows
 * the system's window colour, read at each call.
 */
#include "ui/widgets/properties_colours.h"

#include <wx/settings.h>

namespace tavelon::ui {

wxColour colourOf(RowColour colour) {
    switch (colour) {
    case RowColour::Required:
        return wxColour(0, 255, 255);
    case RowColour::Changed:
        return wxColour(0, 255, 0);
    case RowColour::Disabled:
        return wxColour(192, 192, 192);
    case RowColour::Normal:
        break;
    }
    return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

} // namespace tavelon::ui
