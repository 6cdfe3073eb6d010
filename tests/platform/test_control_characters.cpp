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

} // namespace
