/*
 * Checks how a window title is put together from an operation, an item's number and its name, and
 * how it is shortened to a given width. The width comes from a measuring function the caller
 * passes in; here it counts characters, so the expected cuts can be worked out by hand.
 */
#include "platform/item_title.h"

#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

using tavelon::platform::characterCount;
using tavelon::platform::fittedItemTitle;
using tavelon::platform::itemTitle;

namespace {

// Every character one unit wide, Polish letters too: a cut through a letter's bytes would show.
int characters(const std::string& text) {
    return static_cast<int>(characterCount(text));
}

} // namespace

TEST(ItemTitle, TheWholeTitleNamesTheOperationTheNumberAndTheName) {
    EXPECT_EQ(itemTitle("Zlikwiduj przedmiot", "ST-016", "Agregat prądotwórczy"),
              "Zlikwiduj przedmiot \u2013 ST-016 Agregat prądotwórczy");
    // An empty part takes its space along, and with both parts empty the dash goes too.
    EXPECT_EQ(itemTitle("Edycja Właściwości", "", "Regał"), "Edycja Właściwości \u2013 Regał");
    EXPECT_EQ(itemTitle("Edycja Właściwości", "ST-016", ""), "Edycja Właściwości \u2013 ST-016");
    EXPECT_EQ(itemTitle("Nowy Przedmiot", "", ""), "Nowy Przedmiot");
}

// The number is never cut; the name is cut at its end, or left out when nothing of it fits.
TEST(ItemTitle, ANarrowTitleKeepsTheNumberWholeAndCutsTheNameAtItsEnd) {
    const std::string caption = "Zlikwiduj przedmiot";
    const std::string dash = " \u2013 ";
    struct Case {
        const char* what;
        std::string number, name;
        int width;
        std::string title;
    };
    // The caption is 19 wide, the dash with its spaces 3, "ST-016" 6 and the space after it 1, so
    // the name starts after 29. "Agregat" needs 36 in all; at 35 six are left, five letters and
    // the ellipsis. At 29 nothing is left, and the space before the name goes as well.
    const Case cases[] = {
        {"a short title stays whole", "ST-016", "Agregat", 60, caption + dash + "ST-016 Agregat"},
        {"exactly as wide stays whole", "ST-016", "Agregat", 36, caption + dash + "ST-016 Agregat"},
        {"one less cuts the name", "ST-016", "Agregat", 35, caption + dash + "ST-016 Agreg\u2026"},
        {"a cut at a space shows the word before it", "ST-016", "Agregat prądotwórczy", 37,
         caption + dash + "ST-016 Agregat\u2026"},
        {"Polish letters are cut between characters", "ST-016", "Żółw", 32,
         caption + dash + "ST-016 Żó\u2026"},
        {"no letter of the name fits: left out", "ST-016", "Agregat", 29,
         caption + dash + "ST-016"},
        {"narrower than the number: the number still whole", "ST-0016-2024/A", "Agregat", 10,
         caption + dash + "ST-0016-2024/A"},
        {"without a number the name is cut", "", "Regał magazynowy", 33,
         caption + dash + "Regał maga\u2026"},
        {"without a name nothing to cut", "ST-016", "", 5, caption + dash + "ST-016"},
    };
    for (const Case& c : cases) {
        const std::string title = fittedItemTitle(caption, c.number, c.name, c.width, characters);
        EXPECT_EQ(title, c.title) << c.what;
        // A cut inside a two-byte letter such as "ó" would leave a broken sequence.
        EXPECT_TRUE(tavelon::platform::isValidUtf8(title)) << c.what;
    }
}
