#pragma once

// The library's pictures: PNG files found through imagePath.

#include <wx/bitmap.h>
#include <wx/string.h>

namespace tavelon::ui {

// The picture file of that name read as PNG; a missing or unreadable file logs one line and
// gives the null bitmap, so its place stays blank.
wxBitmap loadPicture(const wxString& name);

} // namespace tavelon::ui
