#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavelon::platform;

namespace {

struct Sequence {
    const char* what;
    std::string bytes;
    std::size_t length; // of the character at the start; 0: none starts there
    char32_t codePoint;
};

const Sequence sequences[] = {
    {"ASCII", "A", 1, U'A'},
    {"zero byte", std::string(1, '\0'), 1, 0},
    {"delete", "\x7F", 1, 0x7F},
    {"smallest two-byte", "\xC2\x80", 2, 0x80},
    {"Polish letter", "\xC5\x82", 2, 0x142},
    {"largest two-byte", "\xDF\xBF", 2, 0x7FF},
    {"smallest three-byte", "\xE0\xA0\x80", 3, 0x800},
    {"euro sign", "\xE2\x82\xAC", 3, 0x20AC},
    {"last before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
    {"first after the surrogates", "\xEE\x80\x80", 3, 0xE000},
    {"largest three-byte", "\xEF\xBF\xBF", 3, 0xFFFF},
    {"smallest four-byte", "\xF0\x90\x80\x80", 4, 0x10000},
    {"largest code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"first surrogate", "\xED\xA0\x80", 0, 0},
    {"last surrogate", "\xED\xBF\xBF", 0, 0},
    {"overlong zero in two bytes", "\xC0\x80", 0, 0},
    {"overlong slash in two bytes", "\xC1\xBF", 0, 0},
    {"overlong zero in three bytes", "\xE0\x80\x80", 0, 0},
    {"overlong in three bytes, largest", "\xE0\x9F\xBF", 0, 0},
    {"overlong in four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
    {"just above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
    {"lead byte beyond F4", "\xF5\x80\x80\x80", 0, 0},
    {"byte FF", "\xFF", 0, 0},
    {"lone continuation byte", "\x80", 0, 0},
    {"last continuation byte", "\xBF", 0, 0},
    {"two-byte cut short", "\xC5", 0, 0},
    {"three-byte cut short", "\xE2\x82", 0, 0},
    {"four-byte cut short", "\xF0\x9F\x98", 0, 0},
    {"second byte no continuation",
     "\xC5"
     "A",
     0, 0},
    {"third byte no continuation",
     "\xE2\x82"
     "A",
     0, 0},
};

TEST(Utf8Validator, EachFormOfOneCharacter) {
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        char32_t codePoint = 0xFFFFFFFF;
        EXPECT_EQ(utf8CharacterLength(s.bytes, 0, &codePoint), s.length);
        if (s.length > 0)
            EXPECT_EQ(codePoint, s.codePoint);
        else
            EXPECT_EQ(codePoint, 0xFFFFFFFF) << "left untouched";
        // A whole text of that one sequence is valid exactly when it is one character.
        EXPECT_EQ(isValidUtf8(s.bytes), s.length == s.bytes.size());
        // Inside a text, and as the same character again when written back.
        const std::string text = "x" + s.bytes + "y";
        EXPECT_EQ(utf8CharacterLength(text, 1), s.length);
        if (s.length > 0) {
            std::string written;
            appendUtf8(written, s.codePoint);
            EXPECT_EQ(written, s.bytes.substr(0, s.length));
        }
    }
    EXPECT_EQ(utf8CharacterLength("abc", 3), 0u); // past the end
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("Zażółć gęślą jaźń €"));
}

TEST(Utf8Validator, RepairReplacesEachByteOfNoCharacterAndKeepsTheRest) {
    struct Case {
        std::string bytes;
        std::string repaired;
    };
    const Case cases[] = {
        {"Łódź", "Łódź"},
        {"a\xED\xA0\x80"
         "b",
         "a???b"},                      // surrogate
        {"\xE0\x80\x80", "???"},        // overlong
        {"\xF4\x90\x80\x80.", "????."}, // above U+10FFFF
        {"ab\xC5", "ab?"},              // cut short at the end
        {"\x80\xBFz", "??z"},           // lone continuation bytes
        {"\xC5\xC5\x82", "?ł"},         // a lead byte before a whole character
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repaired);
        EXPECT_EQ(repairedUtf8(c.bytes), c.repaired);
        EXPECT_TRUE(isValidUtf8(repairedUtf8(c.bytes)));
    }
}

// A text repaired as it comes in pieces gives what the whole gives, wherever the pieces end:
// inside a character, between a lead byte and a character after it, in bytes of none.
TEST(Utf8Validator, ARepairInPiecesGivesTheWholesRepair) {
    const std::string texts[] = {
        "Zażółć gęślą jaźń € \xF0\x9F\x98\x80.",
        "a\xED\xA0\x80"
        "b\xE0\x80\x80\xF4\x90\x80\x80.",
        "\xC5\xC5\x82\x80\xBFz\xE2\x82",
        "ab\xC5",
    };
    for (const std::string& text : texts) {
        for (std::size_t first = 0; first <= text.size(); ++first) {
            for (std::size_t second = first; second <= text.size(); ++second) {
                SCOPED_TRACE(std::to_string(first) + " " + std::to_string(second));
                Utf8RepairStream stream;
                std::string out = stream.feed(text.substr(0, first));
                out += stream.feed(text.substr(first, second - first));
                out += stream.feed(text.substr(second));
                out += stream.finish();
                EXPECT_EQ(out, repairedUtf8(text));
            }
        }
    }
}

// Malformed text counts as it is shown once repaired: one character for every stray byte. The
// program's entry limits and the library's column widths both count this way.
TEST(Utf8Validator, CharacterCountIsTheCountOfTheRepairedText) {
    struct Case {
        std::string bytes;
        std::size_t characters;
    };
    const Case cases[] = {
        {"", 0},
        {"Łódź", 4},
        {"\xF0\x9F\x98\x80!", 2}, // four bytes, one character
        {"\x80\xBFz", 3},         // lone continuation bytes count one each
        {"ab\xC5", 3},            // cut short at the end
        {"\xC5\xC5\x82", 2},      // a lead byte before a whole character
        {"\xE0\x80\x80", 3},      // overlong: three stray bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(repairedUtf8(c.bytes));
        EXPECT_EQ(characterCount(c.bytes), c.characters);
        EXPECT_EQ(characterCount(repairedUtf8(c.bytes)), c.characters);
    }
}

TEST(Utf8Validator, CodePointsThatUtf8CannotCarryAreWrittenAsQuestionMarks) {
    for (char32_t c : {char32_t(0xD800), char32_t(0xDBFF), char32_t(0xDC00), char32_t(0xDFFF),
                       char32_t(0x110000), char32_t(0x11B6DB), char32_t(0xFFFFFFFF)}) {
        std::string text = "a";
        appendUtf8(text, c);
        EXPECT_EQ(text, "a?") << std::hex << static_cast<unsigned long>(c);
    }
}

TEST(Utf8Cut, NeverEndsInsideACharacter) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::size_t length;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abc", 3, 3},
        {"abc", 2, 2},
        {"abc", 0, 0},
        {"", 4, 0},
        {"ał", 2, 1}, // ł is two bytes
        {"ał", 3, 3},
        {"€x", 1, 0}, // € is three bytes
        {"€x", 2, 0},
        {"€x", 3, 3},
        {"x\xF0\x9D\x84\x9E", 4, 1}, // a four-byte character
        {"x\xF0\x9D\x84\x9E", 5, 5},
        {"ab\xC5", 2, 2},
        {"\x80\x80\x80\x80\x80", 3, 3}, // bytes of no character are not characters to keep whole
        {"a\xED\xA0\x80", 2, 2},        // nor is a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8PrefixLength(c.text, c.limit), c.length)
            << repairedUtf8(c.text) << " in " << c.limit;
}

TEST(CodePages, WindowsAndIsoLatin2BothWays) {
    struct Case {
        const char* page;
        std::string utf8;
        std::string bytes;
    };
    // The letters where the two pages differ (ą ś ź Ą Ś Ź), and the ones they share.
    const Case cases[] = {
        {"CP1250", "ąśźĄŚŹ", "\xB9\x9C\x9F\xA5\x8C\x8F"},
        {"ISO-8859-2", "ąśźĄŚŹ", "\xB1\xB6\xBC\xA1\xA6\xAC"},
        {"CP1250", "Zażółć gęślą", "Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9"},
        {"ISO-8859-2", "Zażółć gęślą", "Za\xBF\xF3\xB3\xE6 g\xEA\xB6\x6C\xB1"},
        {"CP1250", "€ 5", "\x80 5"},
        {"CP1250", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.utf8);
        EXPECT_EQ(utf8ToCodePage(c.utf8, c.page), c.bytes);
        EXPECT_EQ(codePageToUtf8(c.bytes, c.page), c.utf8);
    }
}

TEST(CodePages, WhatCannotBeCarriedBecomesOneQuestionMarkEach) {
    struct Case {
        const char* page;
        std::string in;
        std::string out;
    };
    const Case to[] = {
        {"CP1250", "a中b", "a?b"},              // not in the page: one mark per character
        {"ISO-8859-2", "5 €", "5 ?"},           // the euro sign is not in ISO-8859-2
        {"CP1250", "x\xED\xA0\x80y", "x???y"},  // a surrogate is no character
        {"CP1250", "\xE0\x80\x80ł", "???\xB3"}, // nor an overlong form
        {"CP1250", "\xF4\x90\x80\x80", "????"}, // nor above U+10FFFF
        {"CP1250", "\xC5", "?"},                // cut short
        {"CP1250",
         "\x80\x80"
         "A",
         "??A"},                                         // lone continuation bytes
        {"CP1250", "\xF0\x9F\x98\x80\xC3\xB3", "?\xF3"}, // one four-byte character, then ó
    };
    for (const Case& c : to)
        EXPECT_EQ(utf8ToCodePage(c.in, c.page), c.out) << c.page << " " << repairedUtf8(c.in);
    // Bytes that Windows-1250 leaves undefined; ISO-8859-2 defines all 256 (C1 controls).
    EXPECT_EQ(codePageToUtf8("a\x81\x83\x88\x90\x98z", "CP1250"), "a?????z");
    EXPECT_EQ(codePageToUtf8("\x81\x9F", "ISO-8859-2"), "\xC2\x81\xC2\x9F");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string fromIso = codePageToUtf8(all, "ISO-8859-2");
    EXPECT_TRUE(isValidUtf8(fromIso));
    EXPECT_EQ(utf8ToCodePage(fromIso, "ISO-8859-2"), all);
}

TEST(CodePages, AnUnknownCodePageIsRefused) {
    EXPECT_THROW(utf8ToCodePage("abc", "NO-SUCH-PAGE"), UnknownCodePage);
    EXPECT_THROW(codePageToUtf8("abc", "NO-SUCH-PAGE"), UnknownCodePage);
    EXPECT_THROW(CodePageTable("NO-SUCH-PAGE"), UnknownCodePage);
}

TEST(CodePages, TheTableKnowsWhatThePageHoldsAndDefines) {
    const CodePageTable windows("CP1250");
    const CodePageTable iso("ISO-8859-2");
    for (char32_t c : {U'A', U'\0', U'\t', U'ą', U'Ł', U'ż', U'ó', U'\u00A0'}) {
        EXPECT_TRUE(windows.holds(c)) << static_cast<unsigned>(c);
        EXPECT_TRUE(iso.holds(c)) << static_cast<unsigned>(c);
    }
    EXPECT_TRUE(windows.holds(U'€'));
    EXPECT_FALSE(iso.holds(U'€'));
    for (char32_t c : {U'Ω', U'中', U'ñ', U'\U0001F600'})
        EXPECT_FALSE(windows.holds(c)) << static_cast<unsigned>(c);
    // The bytes Windows-1250 leaves undefined, and agreement with the converter on every byte.
    for (int b = 0; b < 256; ++b) {
        const bool undefined = b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
        EXPECT_EQ(windows.defines(static_cast<unsigned char>(b)), !undefined) << b;
        EXPECT_TRUE(iso.defines(static_cast<unsigned char>(b))) << b;
    }
    // Every defined byte found back from its character, below U+0800 and above; characters
    // the page lacks on either side of that edge have none.
    for (const CodePageTable* page : {&windows, &iso}) {
        for (int b = 0; b < 256; ++b) {
            if (page->defines(static_cast<unsigned char>(b))) {
                EXPECT_EQ(page->byteOf(page->characterOf(static_cast<unsigned char>(b))), b) << b;
            }
        }
    }
    EXPECT_EQ(windows.byteOf(U'€'), 0x80);
    EXPECT_EQ(windows.byteOf(U'ą'), 0xB9);
    EXPECT_EQ(iso.byteOf(U'ą'), 0xB1);
    for (char32_t c : {U'Ω', U'ñ', U'߿', U'ࠀ', U'中', U'😀'})
        EXPECT_EQ(windows.byteOf(c), -1) << static_cast<unsigned>(c);

    struct Case {
        std::string text;
        std::size_t at;
        std::size_t length;
    };
    const Case cases[] = {
        {"Zażółć gęślą €", std::string::npos, 0},
        {"", std::string::npos, 0},
        {"ab中c", 2, 3},
        {"ą\xC5", 2, 1}, // cut short: one byte of no character
        {"x\xF0\x9F\x98\x80", 1, 4},
    };
    for (const Case& c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(windows.firstNotHeld(c.text, &length), c.at) << repairedUtf8(c.text);
        if (c.at != std::string::npos) {
            EXPECT_EQ(length, c.length) << repairedUtf8(c.text);
        }
    }
}

} // namespace
