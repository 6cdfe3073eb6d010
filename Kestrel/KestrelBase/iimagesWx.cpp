/*
 * Loads pictures by name into toolkit bitmaps: the name is resolved to a file, the file is
 * decoded, and either step failing is logged and gives an invalid bitmap.
 */
#include "iimagesWx.h"

#include "Kestrel/KestrelBase/ASDialogWx.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/iimages.h"

#include <wx/image.h>
#include <wx/log.h>

namespace tavelon::kestrel {

wxBitmap loadImage(const std::string& name) {
    return loadImageFrom(imagesFolder(), name);
}

wxBitmap loadImageFrom(const std::string& folder, const std::string& name) {
    const std::string file = imageFileIn(folder, name);
    if (file.empty()) {
        KESTREL_LOG("Image not found: " + name);
        return wxBitmap();
    }
    // Without this handler wxImage cannot decode PNG files; looking it up first keeps later calls
    // from adding another. wxImage owns the handler and deletes it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    {
        // A damaged file is logged here, not shown to the user by the toolkit.
        wxLogNull quiet;
        // The type is detected from the file's content, so the extension need not match it.
        image.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_ANY);
    }
    if (!image.IsOk()) {
        KESTREL_LOG("Image cannot be read: " + file);
        return wxBitmap();
    }
    return wxBitmap(image);
}

TBitmap loadGlyph(const std::string& name) {
    return bitmapFromWx(loadImage(name));
}

} // namespace tavelon::kestrel
