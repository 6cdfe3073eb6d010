// Control characters made visible for message boxes and log lines.

#include "platform/control_characters.h"

#include <gtest/gtest.h>

#include <string>

using tavelon::platform::LineBreaks;
using tavelon::platform::visibleControls;

namespace {

TEST(VisibleControls, EveryControlCharacterIsShownByTheCodesOfItsBytes) {
    struct Case {
        std::string text;
        const char* escaped;
        const char* keptBreaks;
    };
    const Case cases[] = {
        {"Zażółć gęślą jaźń", "Zażółć gęślą jaźń", "Zażółć gęślą jaźń"},
        {"a\rb", "a\\x0Db", "a\\x0Db"},
        {"a\nb", "a\\x0Ab", "a\nb"},
        {"a\r\nb", "a\\x0D\\x0Ab", "a\\x0D\nb"},
        {"\x1b[31mczerwony\x1b[0m", "\\x1B[31mczerwony\\x1B[0m", "\\x1B[31mczerwony\\x1B[0m"},
        {"tab\there", "tab\\x09here", "tab\\x09here"},
        {std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
        {"del\x7f", "del\\x7F", "del\\x7F"},
        // C1 controls in UTF-8 (CSI, NEL); the letters beside them are kept.
        {"\xc2\x9b"
         "2J\xc2\x85ż",
         "\\xC2\\x9B2J\\xC2\\x85ż", "\\xC2\\x9B2J\\xC2\\x85ż"},
        // "Ą" (C4 84) and "¡" (C2 A1) are no controls; nor is a backslash.
        {"\xc4\x84\xc2\xa1 C:\\x1B", "Ą¡ C:\\x1B", "Ą¡ C:\\x1B"},
        // A byte that is not UTF-8 is no control character either.
        {"\x9b\xc2", "\x9b\xc2", "\x9b\xc2"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(visibleControls(c.text), c.escaped);
        EXPECT_EQ(visibleControls(c.text, LineBreaks::Kept), c.keptBreaks);
    }
}

// Log lines are long: a control is found wherever it stands, also where its bytes straddle the
// eight-byte steps the scan takes, and a letter's byte beside it is never taken for one.
TEST(VisibleControls, AControlIsFoundAtEveryPlaceOfALongLine) {
    struct Control {
        std::string bytes;
        std::string shown;
    };
    const Control controls[] = {
        {"\r", "\\x0D"},   {std::string(1, '\0'), "\\x00"}, {"\x1f", "\\x1F"},
        {"\x7f", "\\x7F"}, {"\xc2\x9b", "\\xC2\\x9B"},      {"\xc2\x80", "\\xC2\\x80"},
    };
    // Polish letters (two bytes each, none a C1 lead) and "Â ", a no-break space.
    const std::string plain = "Środek trwały \xc2\xa0nr 17/2024: łódź, żuraw, gęś";
    for (const Control& control : controls) {
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            // Only between whole characters.
            if (at < plain.size() && (static_cast<unsigned char>(plain[at]) & 0xC0) == 0x80)
                continue;
            SCOPED_TRACE(control.shown + " at " + std::to_string(at));
            const std::string text = plain.substr(0, at) + control.bytes + plain.substr(at);
            EXPECT_EQ(visibleControls(text),
                      plain.substr(0, at) + control.shown + plain.substr(at));
        }
    }
    // A C1 lead as the very last byte has no second byte: it is kept as it is.
    EXPECT_EQ(visibleControls(plain + "\xc2"), plain + "\xc2");
}

} // namespace
