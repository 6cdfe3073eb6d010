// The lamp's pictures by colour and state.

#include "Kestrel/KestrelSqlGui/ledpictures.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;

namespace {

TEST(LedPictures, EachColourHasItsOnAndOffPicture) {
    struct Case {
        TLedColor color;
        bool on;
        const char* name;
    };
    // Three colours, each off and on, make six rows. Every name is written out in full rather than
    // built from parts, so a swapped colour or state in ledPictureName shows as a mismatch in its
    // row.
    const Case cases[] = {
        {lcGreen, false, "kestrel/led_green_off_15.bmp"},
        {lcGreen, true, "kestrel/led_green_on_15.bmp"},
        {lcRed, false, "kestrel/led_red_off_15.bmp"},
        {lcRed, true, "kestrel/led_red_on_15.bmp"},
        {lcYellow, false, "kestrel/led_yellow_off_15.bmp"},
        {lcYellow, true, "kestrel/led_yellow_on_15.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ledPictureName(c.color, c.on), c.name);
}

} // namespace
