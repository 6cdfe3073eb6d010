#pragma once

// The About box's texts and the arithmetic of its picture, without windows.

#include <wx/image.h>
#include <wx/string.h>

namespace tavelon::ui {

// The height at which the box shows its picture: only the top rows of a taller one.
inline constexpr int aboutPictureHeight = 230;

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

// The picture at its own width and the given height, its top rows kept and never scaled: a
// taller picture loses its lower rows, a shorter one gets transparent rows below.
wxImage cutPicture(const wxImage& picture, int height = aboutPictureHeight);

} // namespace tavelon::ui
