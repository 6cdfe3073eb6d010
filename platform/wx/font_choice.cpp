/*
 * Carries a font to plain values and back, where weight and slant keep only two states each.
 */
#include "platform/wx/font_choice.h"

#include <wx/settings.h>

namespace tavelon::platform {

FontChoice fontChoiceOf(const wxFont& font) {
    FontChoice choice;
    choice.face = font.GetFaceName().utf8_string();
    choice.points = font.GetPointSize();
    // Numeric weights from 700 count as bold: 600 gives false, and fontOf then makes it 400.
    choice.bold = font.GetNumericWeight() >= wxFONTWEIGHT_BOLD;
    choice.italic = font.GetStyle() == wxFONTSTYLE_ITALIC;
    return choice;
}

wxFont fontOf(const FontChoice& choice) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (!choice.face.empty())
        font.SetFaceName(wxString::FromUTF8(choice.face));
    // Zero or less keeps the system font's size.
    if (choice.points > 0)
        font.SetPointSize(choice.points);
    font.SetWeight(choice.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    font.SetStyle(choice.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    return font;
}

} // namespace tavelon::platform
