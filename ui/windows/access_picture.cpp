/*
 * Yields a small picture for an object, preferring the caller's bitmap and falling back to a file
 * chosen by group and name.
 */
#include "ui/windows/access_picture.h"

#include "ui/core/wx_utf8.h"
#include "ui/windows/picture_file.h"

#include <wx/image.h>

namespace tavelon::ui {

wxString accessObjectPictureFile(const wxString& group, const wxString& name) {
    // The group is tested first, so "view_x" in "Dialogs" gets the table picture.
    if (group == "Dialogs" || group == "Widoki")
        return "table_16.png";
    if (name == "Widoki" || name == fromUtf8("Zapis widoków") ||
        name == fromUtf8("Usuwanie widoków") || name.Left(5) == "view_")
        return "view_16.png";
    return "sett_16.png";
}

wxBitmap accessObjectPicture(const wxBitmap* bitmap, const wxString& group, const wxString& name) {
    if (bitmap && bitmap->IsOk()) {
        // Only the width counts: 16 x 24 keeps its height, while 24 x 24 is rescaled.
        if (bitmap->GetWidth() == 16)
            return bitmap->GetSubBitmap(wxRect(0, 0, 16, bitmap->GetHeight()));
        wxImage image = bitmap->ConvertToImage();
        image.Rescale(16, 16, wxIMAGE_QUALITY_NORMAL);
        return wxBitmap(image);
    }
    return loadPicture(accessObjectPictureFile(group, name));
}

} // namespace tavelon::ui
