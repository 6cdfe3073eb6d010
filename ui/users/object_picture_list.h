#pragma once

// The store's pictures on the toolkit: a list of 16 x 16 pictures with masks, for the object
// tree of the administration dialog.

#include "ui/users/object_pictures.h"

#include <wx/bitmap.h>
#include <wx/imaglist.h>

namespace tavelon::ui {

class AccessManagerObject;
class UserManagerDataProvider;

class ObjectPictureList : public ObjectPictures {
public:
    // Empty, with room for one picture to start with.
    ObjectPictureList();

    int count() const override;
    int addFile(const wxString& name) override;
    // Adds a copy of the picture whose pure black pixels are transparent, brought to 16 x 16
    // when it has another size; gives its index, or -1 for a picture that is not usable.
    int add(const wxBitmap& picture);

    wxImageList& images() { return images_; }

private:
    wxImageList images_;
};

// The store's list when it holds one made here, else null.
ObjectPictureList* objectPictureList(const UserManagerDataProvider& store);

// Registers the node as the store's registerObject does, with the picture added to the store's
// list; the first picture gives a store without pictures its list.
AccessManagerObject* registerObject(UserManagerDataProvider& store, AccessManagerObject* parent,
                                    const wxString& name, const wxBitmap& picture);

} // namespace tavelon::ui
