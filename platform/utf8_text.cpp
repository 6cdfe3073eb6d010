/*
 * Checks, counts, repairs, cuts and converts UTF-8, with utf8CharacterLength as the one judge of
 * what a character is. Its 0 for a malformed sequence makes the loops here step one byte, so
 * counting and repairing agree on every text. Conversion goes through iconv, wrapped in Converter,
 * which stops at what it cannot convert and lets the caller put the "?" and go on. CodePageTable
 * runs that conversion once per byte value and afterwards answers from sorted arrays.
 */
#include "platform/utf8_text.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace tavelon::platform {

namespace {

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// One conversion direction of iconv, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from)
        : handle_(::iconv_open(to, from)) {}
    ~Converter() {
        if (open())
            ::iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as -1, not null; convert needs an open handle, so callers check
    // this first.
    bool open() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in, appending to out; stops at the first byte it cannot convert and leaves in on
    // it. True when everything was converted.
    bool convert(std::string_view& in, std::string& out) {
        // iconv's signature wants a non-const pointer, though it only reads the input.
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[512];
        bool done = true;
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = ::iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG only means that the buffer is full: its content is already appended, and the
            // next round goes on from inPtr.
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                done = false;
                break;
            }
        }
        in = std::string_view(inPtr, inLeft);
        // A stateless 8-bit page needs no reset, but a refused sequence may leave state behind.
        ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        return done;
    }

private:
    iconv_t handle_;
};

} // namespace

// The lead byte gives the length and the top bits, and each continuation byte adds six more: C3 B3
// gives 3, then 3 * 64 + 0x33 = 0xF3. codePoint is left untouched when the result is 0.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at, char32_t* codePoint) {
    if (at >= text.size())
        return 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(at);
    std::size_t length;
    char32_t cp;
    if (first < 0x80) {
        length = 1;
        cp = first;
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        cp = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        cp = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        cp = first & 0x07;
    } else {
        // A continuation byte, C0 and C1 (always overlong) and F5 to FF (beyond U+10FFFF).
        return 0;
    }
    // Written as a subtraction, which cannot wrap because at is below the size here.
    if (length > text.size() - at)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!continuation(byte(at + k)))
            return 0;
        cp = (cp << 6) | (byte(at + k) & 0x3F);
    }
    // Two-byte overlong forms are already ruled out by the lead range; longer ones show only in
    // the value: E0 9F BF gives 0x7FF, which fits two bytes. Likewise F4 90 80 80 passes the lead
    // check but gives 0x110000.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    if (codePoint)
        *codePoint = cp;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8CharacterLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = utf8CharacterLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return count;
}

std::string repairedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8CharacterLength(text, i);
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

// At most three bytes stay held between calls. "a" and C3 in one piece return "a"; B3 in the next
// completes the character.
std::string Utf8RepairStream::feed(std::string_view piece) {
    held_.append(piece);
    // A lead byte among the last three whose character needs more bytes than follow it: no
    // character before it reaches past it, as it is no continuation byte.
    std::size_t cut = held_.size();
    // Three bytes back are enough, since an unfinished character of four bytes has at most three
    // present.
    for (std::size_t back = 1; back <= 3 && back <= held_.size(); ++back) {
        const auto byte = static_cast<unsigned char>(held_[held_.size() - back]);
        if (byte >= 0x80 && byte < 0xC0)
            continue;
        // Judged by the lead byte alone; a byte that can never start a character may be held too,
        // and repairedUtf8 replaces it later.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            cut = held_.size() - back;
        break;
    }
    std::string out = repairedUtf8(std::string_view(held_).substr(0, cut));
    held_.erase(0, cut);
    return out;
}

// No more bytes can complete the held ones, so each becomes "?". Clearing them leaves the stream
// ready for another text.
std::string Utf8RepairStream::finish() {
    std::string out = repairedUtf8(held_);
    held_.clear();
    return out;
}

// Splits the code point into groups of six bits from the low end, the lead byte taking the rest:
// 0x142 gives C5 82.
void appendUtf8(std::string& text, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        text += '?';
    } else if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t utf8PrefixLength(std::string_view text, std::size_t limit) {
    if (limit >= text.size())
        return text.size();
    // The character the limit falls in starts at most three bytes back.
    std::size_t start = limit;
    // Steps back from the limit to a possible lead byte. For 61 C3 B3 and limit 2, start moves to
    // 1; the character there ends at 3, past the limit, so the result is 1.
    while (start > 0 && limit - start < 3 && continuation(static_cast<unsigned char>(text[start])))
        --start;
    const std::size_t length = utf8CharacterLength(text, start);
    return length > 0 && start + length > limit ? start : limit;
}

std::string utf8ToCodePage(std::string_view utf8, const char* codePage) {
    Converter converter(codePage, "UTF-8");
    if (!converter.open())
        throw UnknownCodePage(codePage);
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The run of well-formed characters from here goes to iconv as one piece.
        std::size_t end = i;
        // Malformed bytes are kept from iconv, so that a stop inside a run means a character the
        // code page lacks.
        while (end < utf8.size()) {
            const std::size_t length = utf8CharacterLength(utf8, end);
            if (length == 0)
                break;
            end += length;
        }
        std::string_view run = utf8.substr(i, end - i);
        while (!converter.convert(run, out)) {
            // A character the code page cannot hold.
            out += '?';
            // convert has left run at the refused character, which is skipped whole to give one
            // "?"; the least of 1 keeps the loop moving.
            run.remove_prefix(std::max<std::size_t>(utf8CharacterLength(run, 0), 1));
        }
        if (end < utf8.size())
            out += '?'; // a byte that is no part of a character
        // Skips the malformed byte just replaced; after the last run it passes the size and ends
        // the loop.
        i = end + 1;
    }
    return out;
}

std::string codePageToUtf8(std::string_view bytes, const char* codePage) {
    Converter converter("UTF-8", codePage);
    if (!converter.open())
        throw UnknownCodePage(codePage);
    std::string out;
    out.reserve(bytes.size() * 2);
    while (!converter.convert(bytes, out)) {
        // A byte the code page leaves undefined.
        out += '?';
        // convert returns false only with input left, so there is a byte to drop, and each round
        // shortens the input.
        bytes.remove_prefix(1);
    }
    return out;
}

CodePageTable::CodePageTable(const char* codePage) {
    Converter converter("UTF-8", codePage);
    if (!converter.open())
        throw UnknownCodePage(codePage);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::string_view in(&byte, 1);
        std::string out;
        char32_t character = 0;
        // A byte is defined only if it converts alone to exactly one character. The check for
        // empty output is needed because a length of 0 would equal its size.
        if (converter.convert(in, out) && utf8CharacterLength(out, 0, &character) == out.size() &&
            !out.empty()) {
            defined_[b] = true;
            byteCharacters_[b] = character;
            characters_[count_++] = character;
        }
    }
    // Only the first count_ entries are filled; sorting or searching the rest would mix in their
    // zeros.
    std::sort(characters_.begin(), characters_.begin() + count_);
    for (int b = 0; b < 256; ++b)
        if (defined_[b]) {
            // Finds the byte's place after sorting. If two bytes stand for one character, the
            // higher byte is kept.
            const auto at = std::lower_bound(characters_.begin(), characters_.begin() + count_,
                                             byteCharacters_[b]);
            bytes_[static_cast<std::size_t>(at - characters_.begin())] =
                static_cast<unsigned char>(b);
        }
    // Comes last, as searchByte needs characters_ sorted and bytes_ filled.
    for (char32_t c = 0; c < lowBytes_.size(); ++c)
        lowBytes_[c] = static_cast<std::int16_t>(searchByte(c));
}

bool CodePageTable::holds(char32_t character) const {
    return std::binary_search(characters_.begin(), characters_.begin() + count_, character);
}

int CodePageTable::searchByte(char32_t character) const {
    const auto end = characters_.begin() + count_;
    // lower_bound gives the first entry not below the character, so equality must still be
    // checked.
    const auto at = std::lower_bound(characters_.begin(), end, character);
    return at != end && *at == character
               ? bytes_[static_cast<std::size_t>(at - characters_.begin())]
               : -1;
}

// Returns a byte offset, not a character number; length is not written when everything is held.
std::size_t CodePageTable::firstNotHeld(std::string_view utf8, std::size_t* length) const {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t character = 0;
        const std::size_t n = utf8CharacterLength(utf8, i, &character);
        if (n == 0 || !holds(character)) {
            if (length)
                *length = n == 0 ? 1 : n;
            return i;
        }
        i += n;
    }
    return std::string_view::npos;
}

} // namespace tavelon::platform
