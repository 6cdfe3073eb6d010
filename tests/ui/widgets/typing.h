#pragma once

// Typing into an entry without a window: each key goes through a key filter, and the keys it
// passes are appended, as the toolkit appends them at the end of the text.

#include <wx/string.h>

#include <functional>

namespace tavelon::ui::testing {

// filter(current text, typed character) → whether the key reaches the entry.
inline wxString typeInto(wxString text, const wxString& keys,
                         const std::function<bool(const wxString&, int)>& filter) {
    for (wxUniChar key : keys)
        if (filter(text, static_cast<int>(key.GetValue())))
            text << key;
    return text;
}

inline wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

} // namespace tavelon::ui::testing
