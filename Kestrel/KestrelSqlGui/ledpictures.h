#pragma once

// The pictures of the lamp of each colour, as names under the images folder.

#include <string>

namespace tavelon::kestrel {

enum TLedColor { lcGreen, lcRed, lcYellow };

// "kestrel/led_<colour>_<on|off>_15.bmp".
std::string ledPictureName(TLedColor color, bool on);

} // namespace tavelon::kestrel
