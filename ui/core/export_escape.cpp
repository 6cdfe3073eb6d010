/*
 * Converts between raw bytes and a text form that fits in one field of a delimited file. Both
 * directions walk the input once, and each escape written by one must be understood by the other.
 * The wxString versions pass through UTF-8 and leave the work to the byte versions; the way back
 * also repairs the UTF-8, since \xhh can produce bytes that form no valid character.
 */
#include "ui/core/export_escape.h"

#include "platform/utf8_text.h"
#include "ui/core/wx_utf8.h"

#include <cstdio>

namespace tavelon::ui {

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit, so callers must test before computing
// with it.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string escape_string(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        switch (b) {
        case '\t':
            out += "\\t";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        // Without the doubling, a backslash followed by the letter n in the data would come back
        // as a line feed.
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        default:
            break;
        }
        if (b >= 0x20 && b <= 0x7E) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Printable letters beyond ASCII (Polish ones among them) stay readable in the file.
        char32_t cp = 0;
        std::size_t length = b >= 0x80 ? platform::utf8CharacterLength(bytes, i, &cp) : 0;
        // Control characters U+0080 to U+009F fall through and are written byte by byte: U+0085
        // becomes \xc2\x85.
        if (length > 1 && cp >= 0xA0) {
            out.append(bytes, i, length);
            i += length;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%.2x", b);
        out += hex;
        ++i;
    }
    return out;
}

std::string unescape_string(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A backslash at the very end has nothing to pair with and is copied like any other
        // character.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i++];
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
            // Both digits must exist and be valid before four characters are consumed: \x41 gives
            // 4 * 16 + 1 = 65, the letter A.
            if (i + 3 < text.size() && hexValue(text[i + 2]) >= 0 && hexValue(text[i + 3]) >= 0) {
                out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
                i += 4;
                continue;
            }
            break;
        default:
            break;
        }
        // Not an escape of ours: keep the backslash; what follows is copied as it comes.
        out += '\\';
        ++i;
    }
    return out;
}

wxString escape_string(const wxString& text) {
    return fromUtf8(escape_string(toUtf8(text)));
}

wxString unescape_string(const wxString& text) {
    return fromUtf8(platform::repairedUtf8(unescape_string(toUtf8(text))));
}

} // namespace tavelon::ui
