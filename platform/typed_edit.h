#pragma once

// What one edit of a single-line field leaves in it, apart from any window: pasted tabs and
// line breaks made spaces and other control characters left out, and an edit that would pass
// the field's length cut to the characters that still fit, the text around it kept. Lengths
// count characters, not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavelon::platform {

struct TypedEdit {
    // What the field holds after the edit.
    std::string text;
    // The caret, in characters: behind what was put in.
    std::size_t caret = 0;
    // Tabs, line breaks or other control characters were taken out.
    bool madeOneLine = false;
    // Characters past the field's length were left out.
    bool cut = false;
};

// One edit turned `before` (its selection of `selectionLength` characters from
// `selectionStart` replaced, or the caret there when 0) into `after`. maxCharacters <= 0: no
// limit. When `after` is not `before` with one part replaced (the saved caret is an old one),
// the text is cut at its end.
TypedEdit fitTypedEdit(std::string_view before, std::size_t selectionStart,
                       std::size_t selectionLength, std::string_view after, int maxCharacters);

// The status line's words for what fitTypedEdit did, to follow "Pole „<name>” " ("" when it
// did nothing).
std::string typedEditNote(const TypedEdit& edit, int maxCharacters);

} // namespace tavelon::platform
