#pragma once

// The window side of the dialog components' pictures: a picture made from a toolkit bitmap.
// The toolbar and the dialog form that show user buttons are the main program's controls
// (Kestrel/KestrelSqlGui).

#include "Kestrel/KestrelBase/tbitmap.h"

#include <wx/bitmap.h>

namespace tavelon::kestrel {

// A picture made from a toolkit bitmap; an invalid bitmap makes an empty picture.
TBitmap bitmapFromWx(const wxBitmap& bitmap);

} // namespace tavelon::kestrel
