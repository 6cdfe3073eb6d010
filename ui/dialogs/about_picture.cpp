#include "ui/dialogs/about_picture.h"

namespace tavelon::ui {

wxImage cutPicture(const wxImage& picture, int height) {
    if (!picture.IsOk() || picture.GetHeight() == height)
        return picture;
    // -1 for the colour: rows added below a shorter picture are transparent.
    return picture.Size(wxSize(picture.GetWidth(), height), wxPoint(0, 0), -1, -1, -1);
}

} // namespace tavelon::ui
