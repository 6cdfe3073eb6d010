/*
 * Paints one of two bitmaps fetched through a replaceable loader. SetColor loads both, so
 * SetActive only switches which one Picture returns, without reading anything.
 */
#include "ASLed.h"

#include "Kestrel/KestrelBase/iimagesWx.h"

#include <wx/dcbuffer.h>

namespace tavelon::kestrel {

TASLed::TASLed(wxWindow* parent)
    : TASLed(parent, [](const std::string& name) { return loadImage(name); }) {}

TASLed::TASLed(wxWindow* parent, TPictureLoader loader)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(16, 16), wxBORDER_NONE)
    , loader_(std::move(loader)) {
    // The pictures' clear pixels show the parent's background.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(parent->GetBackgroundColour());
    Bind(wxEVT_PAINT, &TASLed::onPaint, this);
    // Calls the loader straight away, so loader_ must already be set and callable.
    SetColor(lcGreen);
}

void TASLed::SetColor(TLedColor color) {
    color_ = color;
    on_ = loader_(ledPictureName(color, true));
    off_ = loader_(ledPictureName(color, false));
    if (on_.IsOk())
        SetSize(on_.GetSize());
    Refresh();
    // Paints now instead of at the next paint event, so the change shows even while the thread
    // stays busy.
    Update();
}

void TASLed::SetActive(bool active) {
    active_ = active;
    Refresh();
    Update();
}

void TASLed::DrawOn(wxDC& dc) const {
    const wxBitmap& picture = Picture();
    if (picture.IsOk())
        dc.DrawBitmap(picture, 0, 0, true);
}

void TASLed::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // The toolkit does not erase a window with this background style, so the whole area is filled
    // before drawing.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DrawOn(dc);
}

} // namespace tavelon::kestrel
