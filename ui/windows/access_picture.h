#pragma once

// The 16-pixel picture of a protected object in the access manager's tree.

#include <wx/bitmap.h>
#include <wx/string.h>

namespace tavelon::ui {

// The picture file of an object registered without a bitmap: "table_16.png" for the groups
// "Dialogs" and "Widoki", "view_16.png" for the view objects, else "sett_16.png".
wxString accessObjectPictureFile(const wxString& group, const wxString& name);

// The picture of an object: a copy of the caller's bitmap, scaled to 16 x 16 unless it is 16
// pixels wide already, or, without a usable bitmap, the picture file read as PNG (a missing
// file gives the null bitmap). The caller's bitmap is neither kept nor changed.
wxBitmap accessObjectPicture(const wxBitmap* bitmap, const wxString& group, const wxString& name);

} // namespace tavelon::ui
