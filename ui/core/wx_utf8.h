#pragma once

// UTF-8 in and out of the toolkit's strings, for the text units of ui/core.

#include "platform/utf8_text.h"

#include <wx/string.h>

#include <string>
#include <string_view>

namespace tavelon::ui {

// Every UTF-8 text, the program's Polish literals among them: fromUtf8("Zażółć").
inline wxString fromUtf8(std::string_view s) {
    return wxString::FromUTF8(s.data(), s.size());
}

// Character by character: wxString may hold code points that UTF-8 cannot carry (above
// U+10FFFF, lone surrogates), and each of those alone becomes "?", where the toolkit's own
// conversion would give up on the whole text.
inline std::string toUtf8(const wxString& s) {
    std::string out;
    out.reserve(s.length());
    for (wxUniChar c : s)
        platform::appendUtf8(out, static_cast<char32_t>(c.GetValue()));
    return out;
}

} // namespace tavelon::ui
