#pragma once

// UTF-8 as both editions read and write it: one check of what a well-formed character is, one
// way to cut a text without splitting a character, and one conversion to and from the 8-bit
// code pages of files and devices outside the program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavelon::platform {

// The length (1 to 4) of the well-formed UTF-8 character that starts at text[at], with its code
// point in codePoint when given; 0 when the bytes there are not one: a continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF or a sequence the text ends inside.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at,
                                char32_t* codePoint = nullptr);

bool isValidUtf8(std::string_view text);

// Characters, not bytes, of a UTF-8 text: Polish letters count one each, and so does every byte
// that is not part of a well-formed character (as repairedUtf8 shows it, one "?" each).
std::size_t characterCount(std::string_view text);

// The text with "?" in place of every byte that is not part of a well-formed character.
std::string repairedUtf8(std::string_view text);

// repairedUtf8 over a text that comes in pieces, giving what the whole text would give: a
// character split between two pieces is held back until the next one ends it.
class Utf8RepairStream {
public:
    // The piece repaired, up to a character that the next piece may end.
    std::string feed(std::string_view piece);
    // What was held back, at the text's end.
    std::string finish();

private:
    std::string held_;
};

// Appends the character's UTF-8; "?" for one that UTF-8 cannot carry (a surrogate or a code
// point above U+10FFFF).
void appendUtf8(std::string& text, char32_t codePoint);

// The number of leading bytes, at most limit, that end on a character boundary: a character
// that would be cut is left out whole. Bytes that belong to no character are kept as they come.
std::size_t utf8PrefixLength(std::string_view text, std::size_t limit);

// A code page name that the C library's converter does not know.
class UnknownCodePage : public std::invalid_argument {
public:
    explicit UnknownCodePage(const std::string& name)
        : std::invalid_argument("unknown code page " + name) {}
};

// UTF-8 to an 8-bit code page named as iconv names it ("CP1250", "ISO-8859-2") and back. A
// character the code page cannot hold, a byte that is not UTF-8 and a byte the code page leaves
// undefined each become one "?"; nothing else changes.
std::string utf8ToCodePage(std::string_view utf8, const char* codePage);
std::string codePageToUtf8(std::string_view bytes, const char* codePage);

// Which characters an 8-bit code page holds and which of its bytes it defines, worked out once
// for all 256 bytes, so that a text can be checked character by character without a converter
// per question.
class CodePageTable {
public:
    // Throws UnknownCodePage.
    explicit CodePageTable(const char* codePage);

    bool holds(char32_t character) const;
    bool defines(unsigned char byte) const { return defined_[byte]; }
    // The byte that stands for the character, -1 when the code page cannot hold it.
    int byteOf(char32_t character) const {
        return character < lowBytes_.size() ? lowBytes_[character] : searchByte(character);
    }
    // The character a defined byte stands for; meaningless for an undefined one.
    char32_t characterOf(unsigned char byte) const { return byteCharacters_[byte]; }
    // The first character of the UTF-8 text that the code page cannot hold, a byte that is no
    // part of a character counting as one (its length then 1); npos when it holds them all.
    // The character's length in bytes goes to length when given.
    std::size_t firstNotHeld(std::string_view utf8, std::size_t* length = nullptr) const;

private:
    int searchByte(char32_t character) const;

    std::array<bool, 256> defined_{};
    // byteOf of every character of one or two bytes in UTF-8, looked up once per text
    // character when whole tables are exported.
    std::array<std::int16_t, 0x800> lowBytes_{};
    // The code points of the defined bytes, sorted.
    std::array<char32_t, 256> characters_{};
    // The byte of each entry of characters_.
    std::array<unsigned char, 256> bytes_{};
    std::array<char32_t, 256> byteCharacters_{};
    std::size_t count_ = 0;
};

} // namespace tavelon::platform
