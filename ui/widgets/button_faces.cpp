/*
 * Renders a button's four faces as bitmaps. The label is stripped of its mnemonic mark and
 * measured, layoutFace turns that extent and the picture's size into positions, and the normal
 * face is drawn from them. The other three are pixel edits on copies of that finished face, so
 * they need no layout of their own. No state is kept between calls; the system font and button
 * colour are read anew for each drawing.
 */
#include "ui/widgets/button_faces.h"

#include "platform/mnemonic.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

namespace tavelon::ui {

namespace {

wxFont faceFont() {
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

FaceSize sizeOf(const wxBitmap& picture) {
    if (!picture.IsOk())
        return {};
    return {picture.GetWidth(), picture.GetHeight()};
}

FaceSize textExtent(const wxString& text) {
    // An empty label takes no room at all, whatever the font's height.
    if (text.empty())
        return {};
    // A memory DC needs a bitmap selected into it before it can measure; this one pixel is never
    // shown.
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(faceFont());
    const wxSize extent = dc.GetTextExtent(text);
    return {extent.x, extent.y};
}

// A one-pixel line as the pen of the button's first home drew it: from the start point up to,
// not including, the end point; horizontal or vertical only, clipped to the image.
void drawLine(wxImage& image, int x0, int y0, int x1, int y1, const wxColour& colour) {
    const int dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0;
    const int dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    // The loop ends only on meeting the end point exactly, which a slanted line could step past.
    // Equal start and end points draw nothing.
    for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy)
        if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight())
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
}

wxBitmap framedFace(const wxBitmap& face, bool sunken) {
    wxImage image = face.ConvertToImage();
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // Later lines win the shared corners: the black top row takes the top right pixel from the
    // white column.
    if (sunken) {
        drawLine(image, w - 1, 0, w - 1, h, *wxWHITE);
        drawLine(image, w - 1, h - 1, 0, h - 1, *wxWHITE);
        drawLine(image, 0, h - 1, 0, 0, *wxBLACK);
        drawLine(image, 0, 0, w, 0, *wxBLACK);
    } else {
        // On a 10 x 10 face the left line covers rows 8 to 1 and the bottom line columns 9 to 1,
        // so pixel (0, 9) keeps the face's colour.
        drawLine(image, 0, h - 2, 0, 0, *wxWHITE);
        drawLine(image, 0, 0, w, 0, *wxWHITE);
        drawLine(image, w - 1, 0, w - 1, h - 1, *wxBLACK);
        drawLine(image, w - 1, h - 1, 0, h - 1, *wxBLACK);
    }
    return wxBitmap(image, wxBITMAP_SCREEN_DEPTH);
}

wxBitmap drawNormalFace(const wxBitmap& picture, const wxString& label, const FaceLayout& layout) {
    wxBitmap face(layout.face.width, layout.face.height, wxBITMAP_SCREEN_DEPTH);
    wxMemoryDC dc(face);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    if (picture.IsOk())
        dc.DrawBitmap(picture, layout.pictureX, layout.pictureY, true);

    // The label is drawn in up to three pieces because underlining belongs to the whole font; x
    // moves on by each piece's measured width.
    const platform::CaptionParts split = platform::splitCaption(label.utf8_string());
    const wxString before = wxString::FromUTF8(split.before);
    const wxString mnemonic = wxString::FromUTF8(split.marked);
    const wxString after = wxString::FromUTF8(split.after);
    wxFont font = faceFont();
    dc.SetFont(font);
    int x = layout.textX;
    if (!before.empty()) {
        dc.DrawText(before, x, layout.textY);
        x += dc.GetTextExtent(before).x;
    }
    if (!mnemonic.empty()) {
        font.SetUnderlined(true);
        dc.SetFont(font);
        dc.DrawText(mnemonic, x, layout.textY);
        x += dc.GetTextExtent(mnemonic).x;
        // Without this the rest of the label would be underlined as well.
        font.SetUnderlined(false);
        dc.SetFont(font);
    }
    if (!after.empty())
        dc.DrawText(after, x, layout.textY);
    // Releases the bitmap from the DC, which has to happen before it is converted or drawn
    // elsewhere.
    dc.SelectObject(wxNullBitmap);
    return face;
}

} // namespace

FaceLayout buttonFaceLayout(const wxBitmap& picture, const wxString& label, FaceAlignment alignment,
                            const wxSize& size) {
    const wxString shown = wxString::FromUTF8(platform::splitCaption(label.utf8_string()).shown());
    return layoutFace(sizeOf(picture), textExtent(shown), alignment,
                      FaceSize{size.x == wxDefaultCoord ? fitSide : size.x,
                               size.y == wxDefaultCoord ? fitSide : size.y});
}

ButtonFaces drawButtonFaces(const wxBitmap& picture, const wxString& label, FaceAlignment alignment,
                            const wxSize& size, const wxColour& disabledBackground) {
    ButtonFaces faces;
    faces.normal =
        drawNormalFace(picture, label, buttonFaceLayout(picture, label, alignment, size));
    // Each variant starts from the unframed normal face, so the order of these three does not
    // matter.
    faces.disabled = checkeredFace(faces.normal, disabledBackground);
    faces.pressed = framedFace(faces.normal, true);
    faces.hover = framedFace(faces.normal, false);
    return faces;
}

wxBitmap checkeredFace(const wxBitmap& face, const wxColour& colour) {
    wxImage image = face.ConvertToImage();
    // Row 0 changes columns 0, 2, 4 and row 1 columns 1, 3, 5; the image is a copy, so the passed
    // face stays as it was.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = y % 2; x < image.GetWidth(); x += 2)
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image, wxBITMAP_SCREEN_DEPTH);
}

} // namespace tavelon::ui
