#pragma once

// The mnemonics of a window's toolbar buttons: the letter a caption marks with "&", and what
// Alt with a letter does among the window's buttons.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tavelon::kestrel {

// The character after the caption's first lone "&" (UTF-8), in upper case; 0 when it marks
// none. "&&" shows one "&" and marks nothing.
char32_t captionMnemonic(std::string_view caption);

// The upper case of a Latin letter (ASCII, Latin-1 and Latin Extended-A, so every Polish one);
// other characters as they are.
char32_t mnemonicUpperCase(char32_t c);

// One of the window's buttons, in the order the focus passes them.
struct MnemonicButton {
    std::string_view caption;
    bool usable = true; // shown and enabled
};

struct MnemonicAction {
    enum class Kind { None, Press, Focus };
    Kind kind = Kind::None;
    std::size_t button = 0;

    bool operator==(const MnemonicAction&) const = default;
};

// Alt and the pressed character: the only usable button marking it is pressed; when several
// mark it the focus goes to the next of them after the focused button, round to the first.
MnemonicAction mnemonicAction(const std::vector<MnemonicButton>& buttons, char32_t pressed,
                              std::optional<std::size_t> focused);

} // namespace tavelon::kestrel
