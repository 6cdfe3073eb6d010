#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavelon::platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the UTF-8 character a byte starts, 0 when it starts none.
std::size_t leadLength(unsigned char byte) {
    if (byte < 0x80)
        return 1;
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 0;
}

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The end of the run of ASCII bytes from at, eight at a time where it can.
std::size_t asciiRunEnd(std::string_view bytes, std::size_t at) {
    while (at + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        if (word & 0x8080808080808080ULL)
            break;
        at += 8;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
}

// The table of the user files' code page, made once.
const CodePageTable& userCodePage() {
    static const CodePageTable table(kUserTextCodePage);
    return table;
}

enum class Letter { None, Latin, Other };

// What a character beyond ASCII is, as far as telling a UTF-8 text from a code-page text goes:
// a letter of the Latin alphabets of Europe (Polish among them), a letter of another script
// (or of the rarer Latin blocks, where code-page pairs such as "Ćł" or "ĘŻ" land), or none
// (punctuation, symbols, marks).
Letter letterOf(char32_t c) {
    if ((c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || (c >= 0x218 && c <= 0x21B) ||
        (c >= 0x1E00 && c <= 0x1EFF))
        return Letter::Latin;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7 || (c >= 0x300 && c <= 0x36F) ||
        (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
        (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c >= 0x1F000)
        return Letter::None;
    return Letter::Other;
}

CodePageTable tableFor(const char* codePage) {
    if (std::strcmp(codePage, kUserTextCodePage) == 0)
        return userCodePage();
    return CodePageTable(codePage);
}

// Each line of the text with its place; the line ends are handed on as they stand.
template <typename Line>
void forEachLine(std::string_view text, Line line) {
    std::size_t number = 1;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::size_t next = end;
        if (next < text.size())
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        if (!line(number, text.substr(start, end - start), text.substr(end, next - end)))
            return;
        if (next == text.size() && end == text.size())
            return;
        start = next;
        ++number;
    }
}

} // namespace

const char* encodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? "UTF-8" : "Windows-1250";
}

void EncodingDetector::feed(std::string_view bytes) {
    if (settled())
        return;
    if (!started_) {
        // Hold the first bytes until they show whether they are a byte order mark.
        while (!bytes.empty() && head_.size() < kByteOrderMark.size() &&
               kByteOrderMark[head_.size()] == bytes.front()) {
            head_ += bytes.front();
            bytes.remove_prefix(1);
        }
        if (head_ == kByteOrderMark) {
            byteOrderMark_ = true;
            return;
        }
        if (bytes.empty())
            return;
        started_ = true;
        const std::string head = std::move(head_);
        head_.clear();
        scan(head);
    }
    scan(bytes);
}

void EncodingDetector::scan(std::string_view bytes) {
    if (invalid_)
        return;
    std::size_t at = 0;
    if (!pending_.empty()) {
        const std::size_t length = leadLength(static_cast<unsigned char>(pending_[0]));
        while (pending_.size() < length && at < bytes.size())
            pending_ += bytes[at++];
        if (pending_.size() < length)
            return;
        char32_t character = 0;
        if (utf8CharacterLength(pending_, 0, &character) != length) {
            invalid_ = true;
            return;
        }
        seen(pending_, character);
        pending_.clear();
    }
    while (at < bytes.size()) {
        const std::size_t ascii = asciiRunEnd(bytes, at);
        if (ascii > at)
            afterOther_ = false;
        at = ascii;
        if (at == bytes.size())
            return;
        const std::size_t length = leadLength(static_cast<unsigned char>(bytes[at]));
        if (length == 0) {
            invalid_ = true;
            return;
        }
        if (at + length > bytes.size()) {
            // The block ends inside the character: the next block completes it.
            for (std::size_t i = at + 1; i < bytes.size(); ++i) {
                if (!isContinuationByte(static_cast<unsigned char>(bytes[i]))) {
                    invalid_ = true;
                    return;
                }
            }
            pending_.assign(bytes.substr(at));
            return;
        }
        char32_t character = 0;
        if (utf8CharacterLength(bytes, at, &character) != length) {
            invalid_ = true;
            return;
        }
        seen(bytes.substr(at, length), character);
        at += length;
    }
}

void EncodingDetector::seen(std::string_view bytes, char32_t character) {
    multiByte_ = true;
    for (const char byte : bytes)
        if (!userCodePage().defines(static_cast<unsigned char>(byte)))
            notCodePage_ = true;
    const Letter letter = letterOf(character);
    latinLetters_ = latinLetters_ || letter == Letter::Latin;
    otherLetters_ = otherLetters_ || letter == Letter::Other;
    otherWord_ = otherWord_ || (letter == Letter::Other && afterOther_);
    afterOther_ = letter == Letter::Other;
}

TextEncoding EncodingDetector::encoding() const {
    if (byteOrderMark_)
        return TextEncoding::Utf8;
    // A text that ends inside a character (or inside what began as a byte order mark) is not
    // UTF-8.
    if (invalid_ || !pending_.empty() || !head_.empty() || !multiByte_)
        return TextEncoding::CodePage;
    // Both readings hold: the code page's letters are all Latin. A UTF-8 reading whose letters
    // beyond ASCII are only single letters of other scripts is what pairs of a code-page text's
    // Polish letters make ("STÓŁ" read as "STӣ"); a text in another script has words of them.
    if (!notCodePage_ && otherLetters_ && !latinLetters_ && !otherWord_)
        return TextEncoding::CodePage;
    return TextEncoding::Utf8;
}

TextEncoding detectEncoding(std::string_view bytes, bool* byteOrderMark) {
    EncodingDetector detector;
    detector.feed(bytes);
    if (byteOrderMark)
        *byteOrderMark = detector.byteOrderMark();
    return detector.encoding();
}

TextDecoder::TextDecoder(TextEncoding encoding, const char* codePage)
    : encoding_(encoding)
    , codePage_(tableFor(codePage)) {
    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (!codePage_.defines(static_cast<unsigned char>(b)))
            continue;
        std::string utf8;
        appendUtf8(utf8, codePage_.characterOf(static_cast<unsigned char>(b)));
        Utf8Bytes& high = highBytes_[b - 0x80];
        high.length = static_cast<std::uint8_t>(std::min(utf8.size(), sizeof high.bytes));
        std::memcpy(high.bytes, utf8.data(), high.length);
        widest_ = std::max<std::size_t>(widest_, high.length);
    }
}

// One byte is one character: the line is written into room made for its widest case, and the
// room left over is cut off at the end.
bool TextDecoder::decodeCodePage(std::string_view bytes, std::string& out, std::size_t* column,
                                 std::size_t* offset) const {
    const std::size_t start = out.size();
    // A letter's bytes are copied whole, four at a time: room for the last one's spare bytes.
    out.resize(start + bytes.size() * widest_ + sizeof(Utf8Bytes::bytes));
    char* const base = out.data();
    char* to = base + start;
    std::size_t at = 0;
    bool decoded = true;
    while (at < bytes.size()) {
        const std::size_t ascii = asciiRunEnd(bytes, at);
        std::memcpy(to, bytes.data() + at, ascii - at);
        to += ascii - at;
        at = ascii;
        if (at == bytes.size())
            break;
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const Utf8Bytes& high = highBytes_[byte - 0x80];
        if (high.length == 0) {
            if (column)
                *column = at + 1;
            if (offset)
                *offset = at;
            decoded = false;
            break;
        }
        std::memcpy(to, high.bytes, sizeof high.bytes);
        to += high.length;
        ++at;
    }
    out.resize(static_cast<std::size_t>(to - base));
    return decoded;
}

bool TextDecoder::decode(std::string_view bytes, std::string& out, std::size_t* column,
                         std::size_t* offset) const {
    if (encoding_ != TextEncoding::Utf8)
        return decodeCodePage(bytes, out, column, offset);
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t ascii = asciiRunEnd(bytes, at);
        out.append(bytes.data() + at, ascii - at);
        characters += ascii - at;
        at = ascii;
        if (at == bytes.size())
            break;
        const std::size_t length = utf8CharacterLength(bytes, at);
        if (length == 0) {
            if (column)
                *column = characters + 1;
            if (offset)
                *offset = at;
            return false;
        }
        out.append(bytes.data() + at, length);
        at += length;
        ++characters;
    }
    return true;
}

std::string TextDecoder::decodeLenient(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (!decode(bytes, out, nullptr, &at)) {
        out += '?';
        bytes.remove_prefix(at + 1);
    }
    return out;
}

std::string_view dropByteOrderMark(std::string_view bytes) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    return bytes;
}

bool decodeUserText(std::string_view bytes, std::string& utf8, TextEncoding* encoding,
                    UndecodableByte* where) {
    const TextEncoding found = detectEncoding(bytes);
    if (encoding)
        *encoding = found;
    const TextDecoder decoder(found);
    utf8.clear();
    utf8.reserve(bytes.size());
    bool decoded = true;
    forEachLine(dropByteOrderMark(bytes),
                [&](std::size_t line, std::string_view text, std::string_view end) {
                    std::size_t column = 0;
                    std::size_t at = 0;
                    if (!decoder.decode(text, utf8, &column, &at)) {
                        decoded = false;
                        if (where)
                            *where = {line, column, static_cast<unsigned char>(text[at])};
                        return false;
                    }
                    utf8.append(end);
                    return true;
                });
    return decoded;
}

std::string decodeUserTextLenient(std::string_view bytes) {
    return TextDecoder(detectEncoding(bytes)).decodeLenient(dropByteOrderMark(bytes));
}

} // namespace tavelon::platform
