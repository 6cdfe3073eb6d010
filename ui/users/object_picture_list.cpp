#include "ui/users/object_picture_list.h"

#include "ui/users/user_manager_data_provider.h"
#include "ui/windows/picture_file.h"

#include <wx/image.h>

#include <memory>

namespace tavelon::ui {

namespace {

constexpr int objectPictureSize = 16;

} // namespace

ObjectPictureList::ObjectPictureList()
    : images_(objectPictureSize, objectPictureSize, true, 1) {}

int ObjectPictureList::count() const {
    return images_.GetImageCount();
}

int ObjectPictureList::addFile(const wxString& name) {
    return add(loadPicture(name));
}

int ObjectPictureList::add(const wxBitmap& picture) {
    if (!picture.IsOk())
        return -1;
    // The copy goes through an image: pure black becomes the mask, and the caller's picture
    // stays as it was.
    wxImage image = picture.ConvertToImage();
    if (!image.IsOk())
        return -1;
    if (image.GetWidth() != objectPictureSize || image.GetHeight() != objectPictureSize)
        image.Rescale(objectPictureSize, objectPictureSize, wxIMAGE_QUALITY_NORMAL);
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
    return images_.Add(wxBitmap(image));
}

ObjectPictureList* objectPictureList(const UserManagerDataProvider& store) {
    return dynamic_cast<ObjectPictureList*>(store.pictures());
}

AccessManagerObject* registerObject(UserManagerDataProvider& store, AccessManagerObject* parent,
                                    const wxString& name, const wxBitmap& picture) {
    if (!store.pictures())
        store.setPictures(std::make_unique<ObjectPictureList>());
    // A list of another kind keeps its pictures; the node then shows none.
    ObjectPictureList* list = objectPictureList(store);
    return store.registerObject(parent, name, list ? list->add(picture) : -1);
}

} // namespace tavelon::ui
