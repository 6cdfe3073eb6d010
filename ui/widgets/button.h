#pragma once

// The library's command button: its picture and label drawn by the library itself, the
// mnemonic underlined and pressed with Alt, with hover, pressed and disabled faces.

#include "ui/widgets/button_layout.h"

#include <wx/bmpbuttn.h>

class wxKeyEvent;

namespace tavelon::ui {

class Button : public wxBitmapButton {
public:
    using Alignment = FaceAlignment;

    // The native window shows no text of its own: the label, "&" included, is what GetLabel()
    // answers and what the face shows. The default size fits the face to its content.
    Button(wxWindow* parent, int id, const wxString& label, const wxBitmap& bitmap,
           Alignment alignment = Alignment::PictureLeft, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = wxNO_BORDER);

    // Draws all faces for the size; wxDefaultSize fits them to the content.
    void prepareBitmaps(const wxSize& size);

    const wxBitmap& normalImage() const { return normalImage_; }
    const wxBitmap& hoverImage() const { return hoverImage_; }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    // The fitted face, so a sizer can give the button its own size back after a larger one.
    wxSize DoGetBestSize() const override;

private:
    // Whether Enter in the window presses this button.
    bool isDefaultOf(const wxWindow& top) const;
    void onCharHook(wxKeyEvent& event);

    wxBitmap bitmap_;
    Alignment alignment_;
    wxString label_;
    wxBitmap normalImage_;
    wxBitmap hoverImage_;
};

} // namespace tavelon::ui
