#pragma once

// A 16 x 16 lamp, green, red or yellow, on or off.

#include "ui/widgets/static_bitmap_ctrl.h"

#include <wx/string.h>

namespace tavelon::ui {

class Led : public StaticBitmapCtrl {
public:
    enum LedColor { Green = 0, Red = 1, Yellow = 2 };

    // Green and off.
    explicit Led(wxWindow* parent);

    // Loads the colour's pictures and shows the one of the current state at once.
    void setColor(LedColor color);
    LedColor color() const { return color_; }
    void setActive(bool active);
    bool getActive() const { return active_; }

    // The picture file of a colour in either state.
    static wxString pictureFile(LedColor color, bool on);

private:
    wxBitmap onImage_;
    wxBitmap offImage_;
    LedColor color_ = Green;
    bool active_ = false;
};

} // namespace tavelon::ui
