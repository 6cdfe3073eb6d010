// Text files as users have them: UTF-8 with and without a byte order mark, Windows-1250, ASCII
// alone, and bytes that stand for no character, found with their line and column.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace tavelon::platform;

namespace {

struct TextFile {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    bool byteOrderMark;
    // The UTF-8 text read; for a refused file what comes before the refused byte's line.
    std::string text;
    // 0: read whole; else the refused byte's place.
    std::size_t line;
    std::size_t column;
    unsigned char byte;
};

const TextFile files[] = {
    {"UTF-8 with a byte order mark", "\xEF\xBB\xBFid\tnazwa\r\n1\t\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n",
     TextEncoding::Utf8, true, "id\tnazwa\r\n1\tŁódź\r\n", 0, 0, 0},
    {"UTF-8 without one", "1\tBiuro \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 sp. z o.o.\n",
     TextEncoding::Utf8, false, "1\tBiuro Żółć sp. z o.o.\n", 0, 0, 0},
    {"UTF-8 beyond the code page", "\xE2\x82\xAC \xD0\x96 \xF0\x9F\x98\x80", TextEncoding::Utf8,
     false, "€ Ж 😀", 0, 0, 0},
    {"Windows-1250", "1\t\xA3\xF3\x64\x9F\r\n2\t\xAF\xF3\xB3\xE6 \x8C\x9C\xB9\xEA\r\n",
     TextEncoding::CodePage, false, "1\tŁódź\r\n2\tŻółć Śśąę\r\n", 0, 0, 0},
    {"ASCII alone", "1\tabc\r\n2\tdef", TextEncoding::CodePage, false, "1\tabc\r\n2\tdef", 0, 0, 0},
    {"nothing", "", TextEncoding::CodePage, false, "", 0, 0, 0},
    {"a byte order mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8, true, "", 0, 0, 0},
    // Two bytes of a byte order mark are Windows-1250 letters.
    {"the start of a byte order mark", "\xEF\xBB", TextEncoding::CodePage, false, "ď»", 0, 0, 0},
    // 0x98 is one of the five bytes Windows-1250 leaves undefined; lines end in three ways.
    {"a stray 0x98", "a\r\nb\nc\rd\xB3\x98x\r\n", TextEncoding::CodePage, false, "a\r\nb\nc\r", 4,
     3, 0x98},
    // UTF-8 up to one byte that is not: the whole file is Windows-1250, where the second byte
    // of "Ł" (0x81) stands for nothing.
    {"UTF-8 with one byte of Windows-1250", "\xC5\x81\xC3\xB3\x64\xC5\xBA\n\xB3",
     TextEncoding::CodePage, false, "", 1, 2, 0x81},
    // The mark says UTF-8: a byte that is not is refused, not read in another code page.
    {"a byte order mark before Windows-1250",
     "\xEF\xBB\xBF"
     "ab\r\nc\xB3",
     TextEncoding::Utf8, true, "ab\r\n", 2, 2, 0xB3},
    {"an overlong form", "a\xC0\xAF", TextEncoding::CodePage, false, "aŔŻ", 0, 0, 0},
    {"a text that ends inside a character", "\xC5\x81\xC5", TextEncoding::CodePage, false, "", 1, 2,
     0x81},
    // Windows-1250 whose bytes are valid UTF-8 too: "Ó" with "Ż" or "Ł", "Ę" with "Ż" would
    // read as Cyrillic and IPA letters.
    {"Windows-1250 that reads as UTF-8", "1\tMEBLE R\xD3\xAFNE\r\n2\tST\xD3\xA3\r\n",
     TextEncoding::CodePage, false, "1\tMEBLE RÓŻNE\r\n2\tSTÓŁ\r\n", 0, 0, 0},
    {"Windows-1250 that reads as UTF-8 in a word",
     "CI\xCA\xAF"
     "AROWY",
     TextEncoding::CodePage, false, "CIĘŻAROWY", 0, 0, 0},
    // UTF-8 that reads as Windows-1250 too: words of another script, or Latin letters beside a
    // lone Greek one.
    {"UTF-8 in another script", "\xD0\x9E\xD0\xBB\xD0\xB5\xD0\xB3 \xCE\xB1\xCE\xB2",
     TextEncoding::Utf8, false, "Олег αβ", 0, 0, 0},
    {"UTF-8 with Polish letters and a Greek one",
     "opornik 10 k\xCE\xA9, \xC5\xBC\xC3\xB3\xC5\x82ty", TextEncoding::Utf8, false,
     "opornik 10 kΩ, żółty", 0, 0, 0},
};

TEST(UserTextFiles, AreReadInTheEncodingTheirBytesShow) {
    for (const TextFile& f : files) {
        SCOPED_TRACE(f.what);
        bool mark = !f.byteOrderMark;
        EXPECT_EQ(detectEncoding(f.bytes, &mark), f.encoding);
        EXPECT_EQ(mark, f.byteOrderMark);

        std::string text = "left over";
        TextEncoding encoding =
            f.encoding == TextEncoding::Utf8 ? TextEncoding::CodePage : TextEncoding::Utf8;
        UndecodableByte where;
        const bool read = decodeUserText(f.bytes, text, &encoding, &where);
        EXPECT_EQ(encoding, f.encoding);
        EXPECT_EQ(read, f.line == 0);
        if (read) {
            EXPECT_EQ(text, f.text);
        } else {
            EXPECT_EQ(text.substr(0, f.text.size()), f.text);
            EXPECT_EQ(where.line, f.line);
            EXPECT_EQ(where.column, f.column);
            EXPECT_EQ(where.byte, f.byte);
        }
    }
}

TEST(UserTextFiles, ReadInBlocksOfAnySizeDecideAsWhole) {
    // A file is read in blocks: a character or the byte order mark split between two blocks
    // counts as one.
    for (const TextFile& f : files) {
        SCOPED_TRACE(f.what);
        for (std::size_t block = 1; block <= 4; ++block) {
            EncodingDetector detector;
            for (std::size_t at = 0; at < f.bytes.size(); at += block)
                detector.feed(std::string_view(f.bytes).substr(at, block));
            EXPECT_EQ(detector.encoding(), f.encoding) << "blocks of " << block;
            EXPECT_EQ(detector.byteOrderMark(), f.byteOrderMark);
        }
    }
    // Settled at the first byte that is not UTF-8: what follows changes nothing.
    EncodingDetector detector;
    detector.feed("Zażółć ");
    EXPECT_FALSE(detector.settled());
    detector.feed("\x9C");
    EXPECT_TRUE(detector.settled());
    detector.feed("\xC5\x82");
    EXPECT_EQ(detector.encoding(), TextEncoding::CodePage);
}

// Every pair of Polish letters, in Windows-1250 and in UTF-8, alone, in a word and in a line of
// a file: some pairs of Windows-1250 are valid UTF-8 as well, and are still read as Polish.
TEST(UserTextFiles, EveryPairOfPolishLettersIsReadInItsOwnEncoding) {
    const char* const letters[] = {"Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż",
                                   "ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż"};
    int alsoUtf8 = 0;
    for (const char* first : letters) {
        for (const char* second : letters) {
            const std::string pair = std::string(first) + second;
            for (const std::string& text :
                 {pair, "X" + pair + "y", pair + " sp. z o.o.", "1\tMEBLE R" + pair + "NE\r\n"}) {
                SCOPED_TRACE(text);
                const std::string codePage = utf8ToCodePage(text, kUserTextCodePage);
                ASSERT_EQ(codePageToUtf8(codePage, kUserTextCodePage), text);
                alsoUtf8 += isValidUtf8(codePage);
                for (const auto& [bytes, encoding] : {std::pair{codePage, TextEncoding::CodePage},
                                                      std::pair{text, TextEncoding::Utf8}}) {
                    std::string read;
                    TextEncoding found = encoding == TextEncoding::Utf8 ? TextEncoding::CodePage
                                                                        : TextEncoding::Utf8;
                    EXPECT_TRUE(decodeUserText(bytes, read, &found));
                    EXPECT_EQ(found, encoding);
                    EXPECT_EQ(read, text);
                }
            }
        }
    }
    // The pairs that are valid UTF-8 too are there to be told apart.
    EXPECT_GT(alsoUtf8, 100);
}

TEST(UserTextFiles, LinesAreDecodedWithTheColumnOfARefusedByte) {
    struct Case {
        TextEncoding encoding;
        std::string bytes;
        std::string text; // what comes before the refused byte, or all
        std::size_t column;
        std::size_t offset;
    };
    const Case cases[] = {
        {TextEncoding::CodePage, "\xA3\xF3\x64\x9F", "Łódź", 0, 0},
        {TextEncoding::CodePage, "ab\xB9\x81", "abą", 4, 3},
        {TextEncoding::CodePage, std::string("\x00\x7F", 2), std::string("\x00\x7F", 2), 0, 0},
        // The euro sign's three bytes at the very end, and before a refused byte.
        {TextEncoding::CodePage, "cena 5\x80", "cena 5€", 0, 0},
        {TextEncoding::CodePage, "\x80\x80\x81x", "€€", 3, 2},
        {TextEncoding::Utf8, "Łódź", "Łódź", 0, 0},
        // Columns count characters: "Łó" is two, in four bytes.
        {TextEncoding::Utf8, "Łó\xFFx", "Łó", 3, 4},
        {TextEncoding::Utf8, "\xED\xA0\x80", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextDecoder decoder(c.encoding);
        std::string out;
        std::size_t column = 0;
        std::size_t offset = 99;
        EXPECT_EQ(decoder.decode(c.bytes, out, &column, &offset), c.column == 0);
        EXPECT_EQ(out, c.text);
        if (c.column != 0) {
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(offset, c.offset);
        }
    }
}

TEST(UserTextFiles, DecodedLinesAreAddedAfterWhatTheTextHolds) {
    const TextDecoder decoder(TextEncoding::CodePage);
    std::string out = "początek|";
    std::string line;
    std::string expected = out;
    for (int i = 0; i < 500; ++i) {
        line += "\x8C\x80"
                "a";
        expected += "Ś€a";
    }
    ASSERT_TRUE(decoder.decode(line, out));
    EXPECT_EQ(out, expected);
    ASSERT_TRUE(decoder.decode("", out));
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(decoder.decode("z\x98", out));
    EXPECT_EQ(out, expected + "z");
}

TEST(UserTextFiles, ATextReadThroughShowsEachRefusedByteAsAQuestionMark) {
    EXPECT_EQ(decodeUserTextLenient("a\x98\xB3\x81z"), "a?ł?z");
    EXPECT_EQ(decodeUserTextLenient("\xEF\xBB\xBF\xC5\x81\xFF"), "Ł?");
    EXPECT_EQ(decodeUserTextLenient("Zażółć"), "Zażółć");
    EXPECT_EQ(decodeUserTextLenient("\x8C\x9C"), "Śś");
    EXPECT_EQ(decodeUserTextLenient(""), "");
}

} // namespace
