// Control characters made visible for message boxes and log lines.

#include "platform/control_characters.h"
#include "platform/typed_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

namespace {

using tavelon::platform::fitTypedEdit;
using tavelon::platform::holdsControls;
using tavelon::platform::singleLine;
using tavelon::platform::typedEditNote;

TEST(SingleLine, TabsAndLineBreaksBecomeOneSpaceAndOtherControlsGo) {
    const std::pair<std::string, std::string> cases[] = {
        {"Biurko\tdębowe\nnowe", "Biurko dębowe nowe"},
        {"a\r\nb\rc\n", "a b c "},
        {"\x1b[31mczerwony", "[31mczerwony"},
        {"del\x7f, nul" + std::string(1, '\0') + "!", "del, nul!"},
        // C1 controls go; "Ą" (C4 84) and "¡" (C2 A1) stay.
        {"\xc2\x85Ą\xc2\xa1", "Ą\xc2\xa1"},
        {"Zażółć gęślą jaźń", "Zażółć gęślą jaźń"},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(visibleControls(text));
        EXPECT_EQ(singleLine(text), line);
        EXPECT_EQ(holdsControls(text), text != line);
        EXPECT_FALSE(holdsControls(singleLine(text)));
    }
}

// What an edit of a field of one line leaves: only what was put in is cut or made one line,
// the text around it kept, the caret behind it.
TEST(TypedEdit, APasteIsMadeOneLineAndCutToTheRoomLeft) {
    struct Case {
        const char* what;
        std::string before;
        std::size_t start, length;
        std::string after;
        int most;
        std::string text;
        std::size_t caret;
        bool oneLine, cut;
        const char* note;
    };
    const std::string long300(300, 'X');
    const Case cases[] = {
        {"a paste with a tab and a line break", "", 0, 0, "Biurko\tdębowe\nnowe", 40,
         "Biurko dębowe nowe", 18, true, false,
         "ma jeden wiersz: tabulatory i końce wierszy zamieniono na spacje."},
        {"300 characters into 30", "", 0, 0, long300, 30, std::string(30, 'X'), 30, false, true,
         "mieści najwyżej 30 znaków: dalszych znaków nie wpisano."},
        {"a key past the length", "ST-0001", 7, 0, "ST-00012", 7, "ST-0001", 7, false, true,
         "mieści najwyżej 7 znaków: dalszych znaków nie wpisano."},
        {"a paste into the middle keeps the end", "ąb", 1, 0, "ąXYZb", 4, "ąXYb", 3, false, true,
         "mieści najwyżej 4 znaki: dalszych znaków nie wpisano."},
        {"a selection replaced", "abcdef", 1, 4, "aZ\nZf", 5, "aZ Zf", 4, true, false,
         "ma jeden wiersz: tabulatory i końce wierszy zamieniono na spacje."},
        {"both at once", "", 0, 0, "a\tbcdef", 3, "a b", 3, true, true,
         "mieści najwyżej 3 znaki: dalszych znaków nie wpisano, a tabulatory i końce wierszy "
         "zamieniono na spacje."},
        {"an edit the old caret does not explain", "abc", 0, 0, "xyz\n12", 5, "xyz 1", 5, true,
         true,
         "mieści najwyżej 5 znaków: dalszych znaków nie wpisano, a tabulatory i końce wierszy "
         "zamieniono na spacje."},
        {"nothing to do", "ab", 2, 0, "abc", 0, "abc", 3, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto edit = fitTypedEdit(c.before, c.start, c.length, c.after, c.most);
        EXPECT_EQ(edit.text, c.text);
        EXPECT_EQ(edit.caret, c.caret);
        EXPECT_EQ(edit.madeOneLine, c.oneLine);
        EXPECT_EQ(edit.cut, c.cut);
        EXPECT_EQ(typedEditNote(edit, c.most), c.note);
    }
}

} // namespace
