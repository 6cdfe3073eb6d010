#pragma once

// UTF-8 as both editions read and write it: one check of what a well-formed character is, one
// way to cut a text without splitting a character, and one conversion to and from the 8-bit
// code pages of files and devices outside the program.

#include <cstddef>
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

} // namespace tavelon::platform
