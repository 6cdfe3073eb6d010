#pragma once

// UTF-8 in and out of the toolkit's strings: the one conversion both editions use, for the texts
// of the database, of files and of the program's own Polish literals. Needs only the toolkit's
// base part.

#include "platform/utf8_text.h"

#include <wx/string.h>

#include <string>
#include <string_view>

namespace tavelon::platform {

// Decoded in one pass: the toolkit's conversion measures the text, then converts it, at several
// times the cost for the short texts of cells read by the thousand. Text that is not well-formed
// UTF-8 gets the toolkit's own answer. Into a string that keeps its storage, so that a reader of
// many cells allocates nothing for its own copy.
inline void assignUtf8(wxString& target, std::string_view s) {
    // Only where the toolkit's characters hold every code point.
    if constexpr (sizeof(wchar_t) < 4) {
        target = wxString::FromUTF8(s.data(), s.size());
        return;
    }
    // A cell's text is decoded on the stack and copied once into the string.
    constexpr std::size_t onStack = 128;
    wchar_t shortText[onStack];
    std::wstring longText;
    wchar_t* wide = shortText;
    if (s.size() > onStack) {
        longText.resize(s.size());
        wide = longText.data();
    }
    std::size_t length = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte < 0x80) {
            wide[length++] = static_cast<wchar_t>(byte);
            ++i;
            continue;
        }
        // Two bytes, as every Polish letter, decoded in place.
        if (byte >= 0xC2 && byte <= 0xDF && i + 1 < s.size() &&
            (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            wide[length++] = static_cast<wchar_t>(((byte & 0x1F) << 6) |
                                                  (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            i += 2;
            continue;
        }
        char32_t character = 0;
        const std::size_t bytes = utf8CharacterLength(s, i, &character);
        if (bytes == 0) {
            target = wxString::FromUTF8(s.data(), s.size());
            return;
        }
        wide[length++] = static_cast<wchar_t>(character);
        i += bytes;
    }
    target.assign(wide, length);
}

inline wxString fromUtf8(std::string_view s) {
    wxString text;
    assignUtf8(text, s);
    return text;
}

inline wxString fromUtf8(const std::string& s) {
    return fromUtf8(std::string_view(s));
}

// A null pointer, as a caller across the exports may pass, is the empty text.
inline wxString fromUtf8(const char* s) {
    return s ? fromUtf8(std::string_view(s)) : wxString();
}

// Character by character: wxString may hold code points that UTF-8 cannot carry (above
// U+10FFFF, lone surrogates), and each of those alone becomes "?", where the toolkit's own
// conversion would give up on the whole text.
inline std::string toUtf8(const wxString& s) {
    std::string out;
    out.reserve(s.length());
    if constexpr (sizeof(wchar_t) < 4) {
        for (wxUniChar c : s)
            appendUtf8(out, static_cast<char32_t>(c.GetValue()));
        return out;
    }
    // The string's own characters, ASCII ones copied as they are.
    const wchar_t* characters = s.wc_str();
    for (std::size_t i = 0, n = s.length(); i < n; ++i) {
        const auto c = static_cast<char32_t>(characters[i]);
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            appendUtf8(out, c);
    }
    return out;
}

} // namespace tavelon::platform
