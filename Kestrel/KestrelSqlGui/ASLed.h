#pragma once

// A small lamp: the "on" or the "off" picture of one of three colours. Changing the colour reads
// both pictures again; the lamp takes the size of the "on" picture. A picture that cannot be read
// leaves the lamp blank (the loader logs it).

#include "Kestrel/KestrelSqlGui/ledpictures.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>
#include <string>

class wxDC;

namespace tavelon::kestrel {

class TASLed : public wxWindow {
public:
    // Reads a picture by its name under the images folder.
    using TPictureLoader = std::function<wxBitmap(const std::string& name)>;

    // 16 x 16 until the pictures are read, green, off.
    explicit TASLed(wxWindow* parent);
    TASLed(wxWindow* parent, TPictureLoader loader);

    TLedColor Color() const { return color_; }
    void SetColor(TLedColor color);
    bool Active() const { return active_; }
    void SetActive(bool active);

    // The picture drawn now; invalid when it could not be read.
    const wxBitmap& Picture() const { return active_ ? on_ : off_; }
    // Draws the lamp at 0, 0 of the device context.
    void DrawOn(wxDC& dc) const;

    // A lamp only shows: the keys pass it by.
    bool AcceptsFocus() const override { return false; }

private:
    void onPaint(wxPaintEvent& event);

    TPictureLoader loader_;
    TLedColor color_ = lcGreen;
    bool active_ = false;
    wxBitmap on_;
    wxBitmap off_;
};

} // namespace tavelon::kestrel
