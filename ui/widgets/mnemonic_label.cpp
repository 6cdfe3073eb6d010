/*
 * Splits a label at its first "&" and matches pressed characters against the marked one by
 * comparing upper cases.
 */
#include "ui/widgets/mnemonic_label.h"

#include <cwctype>

namespace tavelon::ui {

namespace {

wchar_t upperCase(wchar_t c) {
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

} // namespace

MnemonicLabel splitMnemonic(std::wstring_view label) {
    MnemonicLabel split;
    const std::size_t mark = label.find(L'&');
    if (mark == std::wstring_view::npos) {
        split.before = label;
        return split;
    }
    split.before = label.substr(0, mark);
    // A "&" at the end leaves mnemonic and after empty; otherwise mark + 2 is at most the length,
    // which substr accepts.
    if (mark + 1 < label.size()) {
        split.mnemonic = label.substr(mark + 1, 1);
        split.after = label.substr(mark + 2);
    }
    return split;
}

wchar_t mnemonicKey(std::wstring_view label) {
    const MnemonicLabel split = splitMnemonic(label);
    return split.mnemonic.empty() ? 0 : upperCase(split.mnemonic[0]);
}

bool isMnemonicKey(wchar_t key, wchar_t pressed) {
    // Without the test for 0, a pressed 0 would match a label that marks no mnemonic.
    return key != 0 && upperCase(pressed) == upperCase(key);
}

} // namespace tavelon::ui
