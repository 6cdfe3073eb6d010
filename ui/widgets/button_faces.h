#pragma once

// The faces of a drawn button: its picture and label on the button colour, and the hover,
// pressed and disabled variants made from that face.

#include "ui/widgets/button_layout.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace tavelon::ui {

struct ButtonFaces {
    wxBitmap normal;
    wxBitmap hover;    // raised frame
    wxBitmap pressed;  // sunken frame
    wxBitmap disabled; // every other pixel in the background colour
};

// The layout of the picture and the label (its first "&" left out) in the default GUI font;
// wxDefaultSize fits the face to them, a -1 side takes that side of the fitted face.
FaceLayout buttonFaceLayout(const wxBitmap& picture, const wxString& label, FaceAlignment alignment,
                            const wxSize& size);

// Draws the four faces; the mnemonic is underlined.
ButtonFaces drawButtonFaces(const wxBitmap& picture, const wxString& label, FaceAlignment alignment,
                            const wxSize& size, const wxColour& disabledBackground);

// The face with every pixel whose column plus row is even in the colour.
wxBitmap checkeredFace(const wxBitmap& face, const wxColour& colour);

} // namespace tavelon::ui
