/*
 * Resolves a picture name to a path and decodes the file as PNG, answering a null bitmap on
 * failure.
 */
#include "ui/windows/picture_file.h"

#include "ui/core/file_helpers.h"

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>

namespace tavelon::ui {

wxBitmap loadPicture(const wxString& name) {
    const wxString path = imagePath(name);
    if (!wxFileExists(path)) {
        wxLogDebug("picture %s not found", path);
        return wxBitmap();
    }
    wxImage image;
    bool loaded = false;
    {
        // Silences the toolkit's own messages for this block only, so the debug line after it
        // still gets out.
        wxLogNull quiet;
        // wxImage takes ownership of the handler, which is added only when none is registered.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        loaded = image.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    if (!loaded) {
        wxLogDebug("picture %s not readable", path);
        return wxBitmap();
    }
    return wxBitmap(image);
}

} // namespace tavelon::ui
