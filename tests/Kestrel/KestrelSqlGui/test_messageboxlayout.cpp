// The message box sizes itself to its text and centres the text and its buttons.

#include "Kestrel/KestrelSqlGui/messageboxlayout.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;

namespace {

TEST(MessageBoxLayout, FitsTheWiderOfTextAndButtonsAndCentresBoth) {
    struct Case {
        const char* name;
        TLayoutSize label;
        int buttons;
        TLayoutSize client;
        int labelLeft;
        int labelTop;
        std::vector<int> buttonLefts;
    };
    // The client width is the wider of text and buttons plus 50 on each side. Three buttons take 3
    // * 97 + 2 * 20 = 331, more than 301, so 431. The label starts at (431 - 301) / 2 = 65. One
    // button under 400 starts at (500 - 97) / 2 = 201, the half dropped. The height is the label's
    // plus 30 and 49.
    const Case cases[] = {
        {"short text, yes and no: the buttons decide", {120, 13}, 2, {314, 92}, 97, 15, {50, 167}},
        {"two lines: taller, still centred", {120, 26}, 2, {314, 105}, 97, 15, {50, 167}},
        {"wide text, one button: halves truncated", {400, 13}, 1, {500, 92}, 50, 15, {201}},
        {"three buttons under an odd width", {301, 13}, 3, {431, 92}, 65, 15, {50, 167, 284}},
        {"odd height: the label's top truncated", {80, 14}, 1, {197, 93}, 58, 15, {50}},
        {"no button at all", {50, 13}, 0, {150, 92}, 50, 15, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TMessageBoxLayout layout = messageBoxLayout(c.label, c.buttons);
        EXPECT_EQ(layout.client, c.client);
        EXPECT_EQ(layout.labelLeft, c.labelLeft);
        EXPECT_EQ(layout.labelTop, c.labelTop);
        // Without buttons the list is empty.
        EXPECT_EQ(layout.buttonLefts, c.buttonLefts);
    }
}

} // namespace
