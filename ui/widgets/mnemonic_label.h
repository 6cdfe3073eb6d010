#pragma once

// The mnemonic of a label: the character after its first "&", drawn underlined and pressed
// with Alt.

#include <string>
#include <string_view>

namespace tavelon::ui {

struct MnemonicLabel {
    std::wstring before;   // the text before the first "&" (the whole label without one)
    std::wstring mnemonic; // the one character after it; empty when "&" ends the label
    std::wstring after;    // the rest, a later "&" included as it stands

    // The label as shown: without its first "&".
    std::wstring shown() const { return before + mnemonic + after; }
};

MnemonicLabel splitMnemonic(std::wstring_view label);

// The key of Alt + mnemonic: the upper case of the character after the first "&", 0 when the
// label marks none.
wchar_t mnemonicKey(std::wstring_view label);

// Whether a pressed character is the key of that mnemonic, whatever its case.
bool isMnemonicKey(wchar_t key, wchar_t pressed);

} // namespace tavelon::ui
