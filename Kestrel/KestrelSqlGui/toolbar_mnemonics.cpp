#include "Kestrel/KestrelSqlGui/toolbar_mnemonics.h"

#include <utility>

namespace tavelon::kestrel {

namespace {

// The character starting at text[at] and its length in bytes; a broken sequence counts as
// one unknown byte.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return {0xFFFD, 1};
    }
    if (at + length > text.size())
        return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {0xFFFD, 1};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return {c, length};
}

} // namespace

char32_t mnemonicUpperCase(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    // Latin Extended-A pairs its letters upper then lower, on even codes and then, from
    // U+0139 to U+0148 and from U+0179, on odd ones; U+0138 and U+0149 have no pair.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    return c;
}

char32_t captionMnemonic(std::string_view caption) {
    for (std::size_t at = 0; at < caption.size(); ++at) {
        if (caption[at] != '&')
            continue;
        if (at + 1 >= caption.size())
            return 0;
        if (caption[at + 1] == '&') {
            ++at;
            continue;
        }
        const char32_t c = decodeUtf8(caption, at + 1).first;
        return c == 0xFFFD || c == U' ' ? 0 : mnemonicUpperCase(c);
    }
    return 0;
}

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
