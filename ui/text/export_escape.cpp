#include "ui/text/export_escape.h"

#include "platform/utf8_text.h"
#include "platform/wx/wx_utf8.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tavelon::ui {

using platform::fromUtf8;
using platform::toUtf8;

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Which bytes a text keeps as they are, by what else the options ask for.
constexpr std::array<bool, 256> plainTable(bool (*keeps)(unsigned)) {
    std::array<bool, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = keeps(b);
    return table;
}

constexpr bool printableButBackslash(unsigned b) {
    return b >= 0x20 && b <= 0x7E && b != '\\';
}

constexpr std::array<bool, 256> kPrintable = plainTable(printableButBackslash);
constexpr std::array<bool, 256> kPrintableButComma =
    plainTable([](unsigned b) { return printableButBackslash(b) && b != ','; });
constexpr std::array<bool, 256> kPrintableButSemicolon =
    plainTable([](unsigned b) { return printableButBackslash(b) && b != ';'; });
constexpr std::array<bool, 256> kAscii = plainTable([](unsigned b) { return b < 0x80; });
constexpr std::array<bool, 256> kEvery = plainTable([](unsigned) { return true; });

} // namespace

std::string escape_string(const std::string& bytes) {
    return escape_string(bytes, EscapeOptions());
}

std::string escape_string(std::string_view bytes, const EscapeOptions& options) {
    std::string out;
    out.reserve(bytes.size() + 8);
    append_escaped(out, bytes, options);
    return out;
}

void append_escaped(std::string& out, std::string_view bytes, const EscapeOptions& options) {
    const std::size_t at = out.size();
    out.resize(at + escapedSizeBound(bytes.size()));
    char* const end = write_escaped(out.data() + at, bytes, options);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* write_escaped(char* out, std::string_view bytes, const EscapeOptions& options) {
    const auto hexByte = [&out](unsigned char b) {
        static constexpr char digits[] = "0123456789abcdef";
        out[0] = '\\';
        out[1] = 'x';
        out[2] = digits[b >> 4];
        out[3] = digits[b & 15];
        out += 4;
    };
    const auto pair = [&out](char second) {
        out[0] = '\\';
        out[1] = second;
        out += 2;
    };
    // A comma or a semicolon is escaped only where it is the delimiter.
    const unsigned char delimiter = options.delimiter == ',' || options.delimiter == ';'
                                        ? static_cast<unsigned char>(options.delimiter)
                                        : 0;
    // Bytes that stay as they are: printable ASCII but the backslash and that delimiter; with
    // charactersOnly, every byte the code page keeps.
    const std::array<bool, 256>& plainBytes = options.charactersOnly
                                                  ? (options.codePage ? kAscii : kEvery)
                                              : delimiter == ',' ? kPrintableButComma
                                              : delimiter == ';' ? kPrintableButSemicolon
                                                                 : kPrintable;
    const auto plain = [&plainBytes](unsigned char b) { return plainBytes[b]; };
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    // A first character that starts a formula, or that a spreadsheet drops before one, or a
    // quote that would make the reader take the field for a quoted one.
    if (options.guardFormula && !options.charactersOnly && size > 0 &&
        std::string_view("=+-@\"\t\r").find(data[0]) != std::string_view::npos) {
        hexByte(static_cast<unsigned char>(data[0]));
        i = 1;
    }
    while (i < size) {
        // Plain bytes are copied as they are scanned: most runs are a few bytes between
        // letters, shorter than a call to copy them would be worth.
        while (i < size && plain(static_cast<unsigned char>(data[i])))
            *out++ = data[i++];
        if (i == size)
            break;
        const unsigned char b = static_cast<unsigned char>(data[i]);
        switch (options.charactersOnly ? 0 : b) {
        case '\t':
            pair('t');
            ++i;
            continue;
        case '\n':
            pair('n');
            ++i;
            continue;
        case '\r':
            pair('r');
            ++i;
            continue;
        case '\\':
            pair('\\');
            ++i;
            continue;
        default:
            break;
        }
        if (b >= 0x20 && b <= 0x7E) {
            // The delimiter.
            hexByte(b);
            ++i;
            continue;
        }
        // Printable letters beyond ASCII (Polish ones among them) stay readable in the file.
        char32_t cp = 0;
        std::size_t length = 0;
        if (b >= 0xC2 && b <= 0xDF && !options.binary && i + 1 < size &&
            (static_cast<unsigned char>(data[i + 1]) & 0xC0) == 0x80) {
            // Two bytes, as every Polish letter: decoded here, the commonest case of a cell.
            cp = (static_cast<char32_t>(b & 0x1F) << 6) |
                 (static_cast<unsigned char>(data[i + 1]) & 0x3F);
            length = 2;
        } else if (b >= 0x80 && !options.binary) {
            length = platform::utf8CharacterLength(bytes, i, &cp);
        }
        if (length > 1 && cp >= 0xA0) {
            if (!options.codePage) {
                std::memcpy(out, data + i, length);
                out += length;
            } else if (const int byte = options.codePage->byteOf(cp); byte >= 0) {
                *out++ = static_cast<char>(byte);
            } else {
                char text[16];
                const int written =
                    cp <= 0xFFFF
                        ? std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(cp))
                        : std::snprintf(text, sizeof text, "\\U%08x", static_cast<unsigned>(cp));
                std::memcpy(out, text, static_cast<std::size_t>(written));
                out += written;
            }
            i += length;
            continue;
        }
        if (options.charactersOnly)
            *out++ = '?';
        else
            hexByte(b);
        ++i;
    }
    return out;
}

std::string unescape_string(const std::string& text) {
    std::string out;
    append_unescaped(out, text);
    return out;
}

void append_unescaped(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            // The bytes up to the next backslash go in at once.
            const void* next = std::memchr(text.data() + i + 1, '\\', text.size() - i - 1);
            const std::size_t end =
                next ? static_cast<std::size_t>(static_cast<const char*>(next) - text.data())
                     : text.size();
            out.append(text.data() + i, end - i);
            i = end;
            continue;
        }
        switch (text[i + 1]) {
        case '\\':
            out += '\\';
            i += 2;
            continue;
        case 'n':
            out += '\n';
            i += 2;
            continue;
        case 'r':
            out += '\r';
            i += 2;
            continue;
        case 't':
            out += '\t';
            i += 2;
            continue;
        case 'x':
            if (i + 3 < text.size() && hexValue(text[i + 2]) >= 0 && hexValue(text[i + 3]) >= 0) {
                out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
                i += 4;
                continue;
            }
            break;
        case 'u':
        case 'U': {
            const std::size_t digits = text[i + 1] == 'u' ? 4 : 8;
            char32_t cp = 0;
            std::size_t d = 0;
            while (d < digits && i + 2 + d < text.size() && hexValue(text[i + 2 + d]) >= 0)
                cp = cp * 16 + static_cast<char32_t>(hexValue(text[i + 2 + d++]));
            if (d == digits && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                platform::appendUtf8(out, cp);
                i += 2 + digits;
                continue;
            }
            break;
        }
        default:
            break;
        }
        // Not an escape of ours: keep the backslash; what follows is copied as it comes.
        out += '\\';
        ++i;
    }
}

wxString escape_string(const wxString& text) {
    return fromUtf8(escape_string(toUtf8(text)));
}

wxString unescape_string(const wxString& text) {
    return fromUtf8(platform::repairedUtf8(unescape_string(toUtf8(text))));
}

} // namespace tavelon::ui
