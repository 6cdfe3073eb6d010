#pragma once

// The pictures of the protected objects as the user model sees them: numbered places only. The
// pictures themselves are the windows' business (object_picture_list.h).

#include <wx/string.h>

namespace tavelon::ui {

class ObjectPictures {
public:
    virtual ~ObjectPictures() = default;

    // The number of pictures held; an index below it names one.
    virtual int count() const = 0;
    // Adds the library's picture file of that name; its index, or -1 for a file that is
    // missing or not usable.
    virtual int addFile(const wxString& name) = 0;
};

} // namespace tavelon::ui
