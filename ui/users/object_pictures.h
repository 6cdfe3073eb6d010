#pragma once

// The store's image list of 16 x 16 object pictures. The only unit of the user model that
// touches the toolkit's pictures: the rest sees the list through these declarations.

#include <memory>

class wxBitmap;
class wxImageList;

namespace tavelon::ui {

struct ObjectImageListDeleter {
    void operator()(wxImageList* list) const;
};

using ObjectImageList = std::unique_ptr<wxImageList, ObjectImageListDeleter>;

// An empty list of 16 x 16 pictures with masks, with room for one to start with.
ObjectImageList makeObjectImageList();

// The number of pictures in the list.
int objectImageCount(const wxImageList& list);

// Adds a copy of the picture whose pure black pixels are transparent, brought to 16 x 16 when
// it has another size; gives its index, or -1 for a picture that is not usable.
int addObjectPicture(wxImageList& list, const wxBitmap& picture);

} // namespace tavelon::ui
