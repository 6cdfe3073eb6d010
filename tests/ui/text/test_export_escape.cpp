// The escapes of exported and imported values.
#include "ui/text/export_escape.h"

#include "every_byte.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavelon::ui;

namespace {

TEST(EscapeFormat, EveryByteValueRoundTripsAndNoSeparatorSurvives) {
    const std::string bytes =
        tavelon::test::everyByte() + "Zażółć gęślą jaźń" + tavelon::test::everyByte();
    const std::string escaped = escape_string(bytes);
    EXPECT_EQ(escaped.find('\t'), std::string::npos);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\r'), std::string::npos);
    EXPECT_EQ(unescape_string(escaped), bytes);
}

TEST(EscapeFormat, WrittenForms) {
    struct Case {
        std::string raw;
        std::string escaped;
    };
    const Case cases[] = {
        {"a\tb\nc\\d\x01", "a\\tb\\nc\\\\d\\x01"},
        {"\r", "\\r"},
        {"Łódź", "Łódź"},  // printable letters stay readable
        {"\xc5", "\\xc5"}, // a lone lead byte is not a letter
        {"\x7f\x80", "\\x7f\\x80"},
        {"\xc2\x85", "\\xc2\\x85"}, // a control character beyond ASCII
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_string(c.raw), c.escaped) << c.escaped;
        EXPECT_EQ(unescape_string(c.escaped), c.raw) << c.escaped;
    }
}

TEST(EscapeFormat, MalformedEscapesLoseNothing) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"abc\\", "abc\\"},                       // a backslash that ends the text
        {"\\q", "\\q"},                           // unknown escape
        {"\\x4", "\\x4"},                         // too short
        {"\\xZZ1", "\\xZZ1"},                     // not hexadecimal
        {"\\x 1", "\\x 1"},                       // no blank or sign inside
        {"\\x4G", "\\x4G"},   {"\\X41", "\\X41"}, // the x is lower case
        {"\\x4a\\x4A", "JJ"},                     // either letter case in the digits
        {"\\\\x41", "\\x41"},                     // an escaped backslash first
    };
    for (const auto& c : cases)
        EXPECT_EQ(unescape_string(c.text), c.decoded) << c.text;
}

TEST(EscapeFormat, TextAroundEscapesIsKeptAndAddedAfterWhatIsThere) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"Opis: żółć\\x2c gęś\\x2c łódź 7", "Opis: żółć, gęś, łódź 7"},
        {"ab\\qcd\\n", "ab\\qcd\n"},
        {"\\t\\t", "\t\t"},
        {"x\\\\", "x\\"},
        {"bez ucieczek", "bez ucieczek"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unescape_string(c.text), c.decoded) << c.text;
        std::string out = "pole|";
        append_unescaped(out, c.text);
        EXPECT_EQ(out, "pole|" + c.decoded) << c.text;
    }
}

} // namespace
