/*
 * Keeps one picture for each state of the current colour and shows the one that matches active_. A
 * colour change reloads both pictures, while a state change only swaps them.
 */
#include "ui/widgets/led.h"

#include "ui/windows/picture_file.h"

namespace tavelon::ui {

Led::Led(wxWindow* parent)
    : StaticBitmapCtrl(parent, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0,
                       "staticBitmapCtrl") {
    SetSize(16, 16);
    setColor(Green);
}

wxString Led::pictureFile(LedColor color, bool on) {
    static const char* const names[] = {"green", "red", "yellow"};
    // A value outside the three colours takes the green pictures, which keeps the index within
    // names.
    const int index = color >= Green && color <= Yellow ? color : Green;
    return wxString::Format("led_%s_%s_15.png", names[index], on ? "on" : "off");
}

void Led::setColor(LedColor color) {
    color_ = color;
    onImage_ = loadPicture(pictureFile(color, true));
    offImage_ = loadPicture(pictureFile(color, false));
    setActive(active_);
    Refresh();
}

void Led::setActive(bool active) {
    active_ = active;
    setBitmap(active_ ? onImage_ : offImage_);
    Refresh(true);
}

} // namespace tavelon::ui
