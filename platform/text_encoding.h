#pragma once

// Text files a user gives the program (import files, label templates): UTF-8 when they start
// with its byte order mark, or when all their bytes are valid UTF-8 and hold at least one
// multi-byte character, unless they read as Windows-1250 too and the UTF-8 reading's only
// letters beyond ASCII are lone letters of other scripts (what Polish letters of Windows-1250
// make in pairs: "STÓŁ" as "STӣ"); any other file is in the Windows-1250 code page that the
// files of the older system use. One decision per text, and a byte that stands for no character is
// found with its place instead of being turned into something else unnoticed.

#include "platform/utf8_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavelon::platform {

// The code page of user text files that are not UTF-8.
inline constexpr const char* kUserTextCodePage = "CP1250";

enum class TextEncoding { Utf8, CodePage };

// A short name for messages and the debug log: "UTF-8" or "Windows-1250".
const char* encodingName(TextEncoding encoding);

// Works the encoding out from the bytes of a text fed in order, in blocks of any size (a file
// read in blocks): a character split between two blocks counts as one.
class EncodingDetector {
public:
    void feed(std::string_view bytes);
    // True once the bytes seen decide it whatever follows (a byte order mark, or a byte that
    // is no part of valid UTF-8): the rest need not be fed.
    bool settled() const { return byteOrderMark_ || invalid_; }
    // The encoding of the bytes fed, taken as the whole text. A text of ASCII alone reads the
    // same in both; it is given as the code page.
    TextEncoding encoding() const;
    bool byteOrderMark() const { return byteOrderMark_; }

private:
    void scan(std::string_view bytes);

    // The first bytes, until it is known whether they are a byte order mark.
    std::string head_;
    bool started_ = false;
    // The start of a character the last block ended inside.
    std::string pending_;
    bool byteOrderMark_ = false;
    bool invalid_ = false;
    bool multiByte_ = false;
    // What the UTF-8 reading holds beyond ASCII, to tell it from the code page's when both are
    // valid: a byte the code page leaves undefined, Latin letters, letters of other scripts,
    // two of those side by side, and whether the last character was one.
    bool notCodePage_ = false;
    bool latinLetters_ = false;
    bool otherLetters_ = false;
    bool otherWord_ = false;
    bool afterOther_ = false;
    void seen(std::string_view bytes, char32_t character);
};

TextEncoding detectEncoding(std::string_view bytes, bool* byteOrderMark = nullptr);

// Turns the bytes of a user's text, a line at a time or whole, into UTF-8 in the encoding
// decided for the text. The byte order mark is not dropped here (see dropByteOrderMark).
class TextDecoder {
public:
    // Throws UnknownCodePage.
    explicit TextDecoder(TextEncoding encoding, const char* codePage = kUserTextCodePage);

    TextEncoding encoding() const { return encoding_; }
    // Appends the bytes' UTF-8 to out. False at the first byte that stands for no character
    // (not valid UTF-8, or left undefined by the code page): out then holds what came before
    // it, column its place counted in characters from 1 and offset in bytes from 0.
    bool decode(std::string_view bytes, std::string& out, std::size_t* column = nullptr,
                std::size_t* offset = nullptr) const;
    // The same, going on with "?" for each such byte: for texts that must be read through.
    std::string decodeLenient(std::string_view bytes) const;

private:
    TextEncoding encoding_;
    CodePageTable codePage_;
    // The UTF-8 of each byte from 0x80 on that the code page defines, made once: a line's
    // letters are then copied, not encoded one by one.
    struct Utf8Bytes {
        char bytes[4] = {};
        std::uint8_t length = 0;
    };
    std::array<Utf8Bytes, 128> highBytes_;
    // The most bytes one byte of the code page becomes.
    std::size_t widest_ = 1;
    bool decodeCodePage(std::string_view bytes, std::string& out, std::size_t* column,
                        std::size_t* offset) const;
};

// The bytes without a leading UTF-8 byte order mark.
std::string_view dropByteOrderMark(std::string_view bytes);

// Where a text holds a byte that stands for no character, lines and columns counted from 1,
// columns in characters; lines end at LF, CR LF or a lone CR.
struct UndecodableByte {
    std::size_t line = 0;
    std::size_t column = 0;
    unsigned char byte = 0;
};

// A whole text, its encoding decided and its byte order mark dropped, as UTF-8. False at the
// first byte that stands for no character, with its place in where.
bool decodeUserText(std::string_view bytes, std::string& utf8, TextEncoding* encoding = nullptr,
                    UndecodableByte* where = nullptr);
// The same with "?" for each such byte, for a text that must be read through.
std::string decodeUserTextLenient(std::string_view bytes);

} // namespace tavelon::platform
