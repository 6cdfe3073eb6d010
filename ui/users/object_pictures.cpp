#include "ui/users/object_pictures.h"

#include "ui/users/user_manager_data_provider.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imaglist.h>

namespace tavelon::ui {

namespace {

constexpr int pictureSize = 16;

} // namespace

void ObjectImageListDeleter::operator()(wxImageList* list) const {
    delete list;
}

ObjectImageList makeObjectImageList() {
    return ObjectImageList(new wxImageList(pictureSize, pictureSize, true, 1));
}

int objectImageCount(const wxImageList& list) {
    return list.GetImageCount();
}

int addObjectPicture(wxImageList& list, const wxBitmap& picture) {
    if (!picture.IsOk())
        return -1;
    // The copy goes through an image: pure black becomes the mask, and the caller's picture
    // stays as it was.
    wxImage image = picture.ConvertToImage();
    if (!image.IsOk())
        return -1;
    if (image.GetWidth() != pictureSize || image.GetHeight() != pictureSize)
        image.Rescale(pictureSize, pictureSize, wxIMAGE_QUALITY_NORMAL);
    if (image.HasAlpha()) {
        // A picture with its own transparency: pure black is made transparent in it.
        unsigned char* rgb = image.GetData();
        unsigned char* alpha = image.GetAlpha();
        const int pixels = image.GetWidth() * image.GetHeight();
        for (int at = 0; at < pixels; ++at)
            if (rgb[3 * at] == 0 && rgb[3 * at + 1] == 0 && rgb[3 * at + 2] == 0)
                alpha[at] = wxIMAGE_ALPHA_TRANSPARENT;
    } else {
        image.SetMaskColour(0, 0, 0);
    }
    return list.Add(wxBitmap(image));
}

AccessManagerObject* UserManagerDataProvider::registerObject(AccessManagerObject* parent,
                                                             const wxString& name,
                                                             const wxBitmap& picture) {
    if (!imageList_)
        imageList_ = makeObjectImageList();
    return placeObject(parent, name, addObjectPicture(*imageList_, picture));
}

} // namespace tavelon::ui
