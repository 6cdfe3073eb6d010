/*
 * Builds a lamp's image name from its colour and state; any colour but red or yellow gives green.
 */
#include "ledpictures.h"

namespace tavelon::kestrel {

std::string ledPictureName(TLedColor color, bool on) {
    const char* name = "green";
    if (color == lcRed)
        name = "red";
    else if (color == lcYellow)
        name = "yellow";
    return std::string("kestrel/led_") + name + (on ? "_on_15.bmp" : "_off_15.bmp");
}

} // namespace tavelon::kestrel
