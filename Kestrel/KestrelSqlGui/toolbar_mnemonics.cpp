#include "Kestrel/KestrelSqlGui/toolbar_mnemonics.h"

#include "platform/mnemonic.h"

namespace tavelon::kestrel {

using platform::captionMnemonic;
using platform::mnemonicUpperCase;

MnemonicAction mnemonicAction(const std::vector<MnemonicButton>& buttons, char32_t pressed,
                              std::optional<std::size_t> focused) {
    const char32_t key = mnemonicUpperCase(pressed);
    std::vector<std::size_t> marking;
    if (key != 0)
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].usable && captionMnemonic(buttons[i].caption) == key)
                marking.push_back(i);
    if (marking.empty())
        return {};
    if (marking.size() == 1)
        return {MnemonicAction::Kind::Press, marking.front()};
    // The next one after the focused button, round to the first; with the focus on no
    // button, the first.
    if (focused)
        for (const std::size_t i : marking)
            if (i > *focused)
                return {MnemonicAction::Kind::Focus, i};
    return {MnemonicAction::Kind::Focus, marking.front()};
}

} // namespace tavelon::kestrel
