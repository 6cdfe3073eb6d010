/*
 * Checks the Code 128 settings, the symbol patterns and the encoder. Encoded widths go through
 * readCode128, which works from its own module table, and the values, text and sets it finds are
 * compared with what each test expects. Fixed cases pin exact symbol values, while random texts
 * are compared with a small model of the automatic choice of sets. An unreadable pattern ends its
 * test at once, since the comparisons after it would mean nothing.
 */
#include "ui/labels/code128.h"

#include "ui/core/wx_utf8.h"

#include "tests/ui/labels/code128_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using tavelon::test::readCode128;
using tavelon::ui::code128Encode;
using tavelon::ui::code128Pattern;
using tavelon::ui::Code128Settings;
using tavelon::ui::toUtf8;

// Adds every second element, starting at first: 0 sums the bars and 1 the spaces, because a
// pattern begins with a bar.
int elementSum(std::string_view widths, std::size_t first) {
    int sum = 0;
    for (std::size_t i = first; i < widths.size(); i += 2)
        sum += widths[i] - '0';
    return sum;
}

// Changing a copy must leave its source alone, for the copy constructor and for assignment alike.
// The floats are compared exactly, so the expected values need the f suffix: 0.3f is not equal to
// 0.3.
TEST(Code128Settings, DefaultsAndDeepCopies) {
    Code128Settings settings;
    EXPECT_EQ(settings.codeSet(), Code128Settings::csAutomatic);
    EXPECT_EQ(settings.renderMode(), Code128Settings::rmImage);
    EXPECT_EQ(settings.barImage(), "black_1.png");
    EXPECT_EQ(settings.moduleWidth(), 0.3f);
    EXPECT_EQ(settings.height(), 15.0f);
    EXPECT_EQ(settings.humanReadable(), 1);

    Code128Settings copy(settings);
    copy.setCodeSet(Code128Settings::csC);
    copy.setRenderMode(Code128Settings::rmBlackCell);
    copy.setBarImage("file:///opt/tavelon/resources/images/black_1.png");
    copy.setModuleWidth(0.25f);
    copy.setHeight(10.5f);
    copy.setHumanReadable(0);
    EXPECT_EQ(settings.codeSet(), Code128Settings::csAutomatic);
    EXPECT_EQ(settings.barImage(), "black_1.png");
    EXPECT_EQ(settings.moduleWidth(), 0.3f);

    Code128Settings assigned;
    assigned = copy;
    // Made after the assignment, so the 10.5 expected below shows that assigned does not follow
    // its source.
    copy.setHeight(1);
    EXPECT_EQ(assigned.codeSet(), Code128Settings::csC);
    EXPECT_EQ(assigned.renderMode(), Code128Settings::rmBlackCell);
    EXPECT_EQ(assigned.barImage(), "file:///opt/tavelon/resources/images/black_1.png");
    EXPECT_EQ(assigned.moduleWidth(), 0.25f);
    EXPECT_EQ(assigned.height(), 10.5f);
    EXPECT_EQ(assigned.humanReadable(), 0);
}

// The table's shape as the symbology fixes it; the widths themselves are checked by reading
// symbols back, here and with a real reader.
TEST(Code128Patterns, ElevenModulesBarsEvenSpacesOddAllDistinct) {
    // Views are compared by content, so equal widths under two values are caught. The set holds no
    // copies, so the patterns must outlive the loop.
    std::set<std::string_view> seen;
    for (int value = 0; value < tavelon::ui::code128Stop; ++value) {
        SCOPED_TRACE(value);
        const std::string_view widths = code128Pattern(value);
        ASSERT_EQ(widths.size(), 6u);
        for (const char width : widths)
            EXPECT_TRUE(width >= '1' && width <= '4');
        // For value 0, "212222", the bars give 2 + 2 + 2 = 6 and the spaces 1 + 2 + 2 = 5,
        // together 11.
        EXPECT_EQ(elementSum(widths, 0) + elementSum(widths, 1), 11);
        EXPECT_EQ(elementSum(widths, 0) % 2, 0) << "bars";
        EXPECT_EQ(elementSum(widths, 1) % 2, 1) << "spaces";
        EXPECT_TRUE(seen.insert(widths).second) << widths << " twice";
    }
    // The stop is left out of the loop because it has seven elements and 13 modules.
    EXPECT_EQ(code128Pattern(tavelon::ui::code128Stop), "2331112");
    EXPECT_EQ(code128Pattern(0), "212222");
    EXPECT_EQ(code128Pattern(103), "211412");
    EXPECT_EQ(code128Pattern(104), "211214");
    EXPECT_EQ(code128Pattern(105), "211232");
    // Values just outside the range on either side give an empty pattern.
    EXPECT_EQ(code128Pattern(-1), "");
    EXPECT_EQ(code128Pattern(tavelon::ui::code128SymbolCount), "");
}

// One input with the result expected for it. The values include the switches and the check, so a
// wrong choice of set shows even where the text would read the same.
struct EncodeCase {
    const char* input; // UTF-8
    // 0 lets the encoder choose; 1, 2 and 3 ask for set A, B and C.
    int codeSet;
    std::vector<int> values; // start to stop; empty: nothing encoded
    const char* caption;
    const char* widths; // the whole pattern, or nullptr where the values say enough
};

// With set C asked for, an odd last digit still goes to set B: "a12b345" loses its letters and
// becomes 12, 34, switch 100, then 21 for the 5, while a lone "7" starts in B. Literals are split
// after some hex escapes because a following digit or a letter such as B would be taken into the
// escape.
const EncodeCase encodeCases[] = {
    {"123456",
     0,
     {105, 12, 34, 56, 44, 106},
     "123456",
     "211232"
     "112232"
     "131123"
     "331121"
     "132131"
     "2331112"},
    {"it12345", 0, {104, 73, 84, 99, 12, 34, 100, 21, 62, 106}, "it12345", nullptr},
    {"123",
     0,
     {104, 17, 18, 19, 8, 106},
     "123",
     "211214"
     "123221"
     "223211"
     "221132"
     "132212"
     "2331112"},
    {"12345", 0, {105, 12, 34, 100, 21, 54, 106}, "12345", nullptr},
    {"ABC",
     0,
     {104, 33, 34, 35, 1, 106},
     "ABC",
     "211214"
     "111323"
     "131123"
     "131321"
     "222122"
     "2331112"},
    {"7", 3, {104, 23, 24, 106}, "7", nullptr},
    // The character of the former code page's byte 0xFF; its check value is FNC3's.
    {"\xCB\x99", 0, {104, 95, 96, 106}, "\xCB\x99", nullptr},
    {"x-\xC4\x85"
     "1",
     0,
     {104, 88, 13, 17, 63, 106},
     "x-1",
     nullptr},
    {"it1",
     0,
     {104, 73, 84, 17, 87, 106},
     "it1",
     "211214"
     "142112"
     "124112"
     "123221"
     "421112"
     "2331112"},
    {"pl12",
     0,
     {104, 80, 76, 17, 18, 47, 106},
     "pl12",
     "211214"
     "111242"
     "221114"
     "123221"
     "223211"
     "133121"
     "2331112"},
    {"it0000123",
     0,
     {104, 73, 84, 99, 0, 0, 12, 100, 19, 21, 106},
     "it0000123",
     "211214"
     "142112"
     "124112"
     "113141"
     "212222"
     "212222"
     "112232"
     "114131"
     "221132"
     "213212"
     "2331112"},
    // B, C, B, C, B: every switch weighs in the check.
    {"it123456789012X12345",
     0,
     {104, 73, 84, 99, 12, 34, 56, 78, 90, 12, 100, 56, 99, 12, 34, 100, 21, 14, 106},
     "it123456789012X12345",
     nullptr},
    // Three digits stay in set B, a run of four goes to set C from its first digit.
    {"a123b1234", 0, {104, 65, 17, 18, 19, 66, 99, 12, 34, 68, 106}, "a123b1234", nullptr},
    {"ABC_abc", 1, {103, 33, 34, 35, 63, 46, 106}, "ABC_", nullptr},
    {"ab12345", 2, {104, 65, 66, 17, 18, 19, 20, 21, 65, 106}, "ab12345", nullptr},
    {"a12b345", 3, {105, 12, 34, 100, 21, 54, 106}, "12345", nullptr},
    // DEL and control characters are held by no set this encoder uses.
    {"A\x7F"
     "B\tC\n",
     0,
     {104, 33, 34, 35, 1, 106},
     "ABC",
     nullptr},
    {"\xC4\x85\xC4\x99\x7F", 0, {}, "", nullptr},
    {"abc", 3, {}, "", nullptr},
    {"abc", 1, {}, "", nullptr},
};

// The caption must hold just the characters that were encoded, so the text read back is compared
// with it too. It starts as "untouched" to show that the encoder replaces it, even with an empty
// string when no character of the input can be held.
TEST(Code128Encode, SymbolValuesCaptionsAndWidths) {
    for (const EncodeCase& c : encodeCases) {
        SCOPED_TRACE(std::string(c.input) + " in set " + std::to_string(c.codeSet));
        Code128Settings settings;
        settings.setCodeSet(c.codeSet);
        wxString caption = "untouched";
        const wxString widths = code128Encode(settings, wxString::FromUTF8(c.input), caption);
        EXPECT_EQ(toUtf8(caption), c.caption);
        if (c.widths) {
            EXPECT_EQ(widths, c.widths);
        }
        // The reader reports an error for an empty pattern, so these cases end here.
        if (c.values.empty()) {
            EXPECT_EQ(widths, "");
            continue;
        }
        const auto reading = readCode128(toUtf8(widths));
        ASSERT_EQ(reading.error, "");
        EXPECT_EQ(reading.values, c.values);
        EXPECT_EQ(reading.text, c.caption);
    }
}

// Differs from input whose characters are all dropped: there the caption is cleared, here it keeps
// its old value.
TEST(Code128Encode, EmptyInputLeavesTheCaptionAlone) {
    for (const int codeSet : {0, 1, 2, 3}) {
        Code128Settings settings;
        settings.setCodeSet(codeSet);
        wxString caption = "untouched";
        EXPECT_EQ(code128Encode(settings, "", caption), "");
        EXPECT_EQ(caption, "untouched");
    }
}

// Each input has a digit run that automatic choice would put into set C, or characters the forced
// set cannot hold. In set A the "b" is dropped and seven digits stay single; in set C the digits
// pair up across the dropped "-" and space.
TEST(Code128Encode, ForcedSetsUseOnlyTheirSet) {
    Code128Settings settings;
    wxString caption;
    settings.setCodeSet(Code128Settings::csA);
    auto reading = readCode128(toUtf8(code128Encode(settings, "A1234567b_", caption)));
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.text, "A1234567_");
    EXPECT_EQ(reading.sets, "AAAAAAAAA");

    settings.setCodeSet(Code128Settings::csB);
    reading = readCode128(toUtf8(code128Encode(settings, "a12345678", caption)));
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.sets, "BBBBBBBBB");

    settings.setCodeSet(Code128Settings::csC);
    reading = readCode128(toUtf8(code128Encode(settings, "12-34 56", caption)));
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.text, "123456");
    EXPECT_EQ(reading.sets, "CCCCCC");
}

// Which set each character should land in when sets are chosen automatically: set C for a
// run of four or more digits, except the last digit of an odd run; set B for all else.
std::string automaticSets(const std::string& text) {
    // Works by byte, so the text must have one byte per character.
    std::string sets(text.size(), 'B');
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        // Halving and doubling rounds the run down to an even length: of seven digits the first
        // six get C and the last keeps B.
        if (end - start >= 4)
            for (std::size_t i = start; i < start + (end - start) / 2 * 2; ++i)
                sets[i] = 'C';
        // At a character that is no digit, end equals start, so the step of one keeps the loop
        // moving.
        start = end > start ? end : start + 1;
    }
    return sets;
}

TEST(Code128Encode, RandomTextsReadBack) {
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(128);
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Characters no set holds, dropped wherever they stand.
    const std::vector<std::string> dropped = {"\xC4\x85", "\x7F", "\t", "\xE2\x82\xAC"};
    for (int round = 0; round < 1000; ++round) {
        std::string kept;
        for (int part = 1 + below(6); part > 0; --part) {
            if (below(2) == 0) {
                // One to nine digits fall on both sides of the four-digit limit, with odd and even
                // lengths.
                for (int digits = 1 + below(9); digits > 0; --digits)
                    kept += static_cast<char>('0' + below(10));
            } else {
                // Gives 0x20 to 0x7E, which stops short of DEL. Digits can occur here too and
                // lengthen a neighbouring run.
                for (int others = 1 + below(4); others > 0; --others)
                    kept += static_cast<char>(0x20 + below(95));
            }
        }
        // The dropped characters go in between the kept ones of a copy.
        std::string withDropped;
        for (const char c : kept) {
            // About one kept character in eight gets a dropped one before it. The argument of
            // below(4) must match the number of entries in dropped.
            if (below(8) == 0)
                withDropped += dropped[static_cast<std::size_t>(below(4))];
            withDropped += c;
        }
        SCOPED_TRACE(withDropped);

        Code128Settings settings;
        wxString caption;
        const wxString widths = code128Encode(settings, wxString::FromUTF8(withDropped), caption);
        EXPECT_EQ(toUtf8(caption), kept);
        const auto reading = readCode128(toUtf8(widths));
        ASSERT_EQ(reading.error, "");
        EXPECT_EQ(reading.text, kept);
        // The model sees only the kept text, so a digit run split by a dropped character must
        // still count as one run.
        EXPECT_EQ(reading.sets, automaticSets(kept));
    }
}

} // namespace
