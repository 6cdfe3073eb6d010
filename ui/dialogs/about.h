#pragma once

// The About box's texts, without windows (the picture's arithmetic is in about_picture.h).

#include <wx/string.h>

namespace tavelon::ui {

// "2026" when both years are the same, else "2026-2031".
wxString copyrightYears(int firstYear, int lastYear);
// The years of this build: from the program's first year to the year the library was built.
wxString buildCopyrightYears();

// The copyright line for these years.
wxString copyrightLine(const wxString& years);
// The maker line and the link line the box starts with.
wxString makerLine();
wxString linkLine();
// The all-rights-reserved notice, in its English source form (translated where shown).
const char* noticeText();

} // namespace tavelon::ui
