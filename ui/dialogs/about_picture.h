#pragma once

// The arithmetic of the About box's picture, on the toolkit's images.

#include <wx/image.h>

namespace tavelon::ui {

// The height at which the box shows its picture: only the top rows of a taller one.
inline constexpr int aboutPictureHeight = 230;

// The picture at its own width and the given height, its top rows kept and never scaled: a
// taller picture loses its lower rows, a shorter one gets transparent rows below.
wxImage cutPicture(const wxImage& picture, int height = aboutPictureHeight);

} // namespace tavelon::ui
