#pragma once

// Loading the framework's pictures by name ("kestrel/ok_32.bmp") from the images folder.

#include "Kestrel/KestrelBase/tbitmap.h"

#include <wx/bitmap.h>

#include <string>

namespace tavelon::kestrel {

// The picture of this name (imageFile), or an invalid bitmap when there is no such file or it
// cannot be read; that is logged, and the caller's place for the picture stays blank.
wxBitmap loadImage(const std::string& name);
// The same from another folder (imageFileIn).
wxBitmap loadImageFrom(const std::string& folder, const std::string& name);

// The same as a picture for the dialog components (empty when missing).
TBitmap loadGlyph(const std::string& name);

} // namespace tavelon::kestrel
