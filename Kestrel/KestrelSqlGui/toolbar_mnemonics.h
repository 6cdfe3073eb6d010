#pragma once

// What Alt with a letter does among a window's toolbar buttons; the letter a caption marks is
// the shared rule of platform/mnemonic.h.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tavelon::kestrel {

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
