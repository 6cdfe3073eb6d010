#include "platform/control_characters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavelon::platform {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

bool isC1Lead(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// Whether any of the eight bytes of word could start a control character: a C0 byte, DEL or the
// lead byte of a C1 character. Exact for "none", which is what lets a word be skipped.
bool mayHoldControl(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto hasZero = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
    const std::uint64_t below20 = (word - ones * 0x20) & ~word & highs;
    return (below20 | hasZero(word ^ (ones * 0x7F)) | hasZero(word ^ (ones * 0xC2))) != 0;
}

} // namespace

void appendVisibleControls(std::string& out, std::string_view text, LineBreaks breaks) {
    std::size_t plain = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Log lines are long and almost never hold a control: eight bytes are looked at at once.
        if (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!mayHoldControl(word)) {
                i += 8;
                continue;
            }
        }
        const std::size_t end = std::min(text.size(), i + 8);
        for (; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const bool control = (byte < 0x20 && !(byte == '\n' && breaks == LineBreaks::Kept)) ||
                                 byte == 0x7F || isC1Lead(text, i);
            if (!control)
                continue;
            // Plain runs are copied whole: most lines hold no control character at all.
            out.append(text, plain, i - plain);
            appendEscaped(out, byte);
            if (byte == 0xC2)
                appendEscaped(out, static_cast<unsigned char>(text[++i]));
            plain = i + 1;
        }
    }
    out.append(text, plain, text.size() - plain);
}

std::string visibleControls(std::string_view text, LineBreaks breaks) {
    std::string out;
    out.reserve(text.size());
    appendVisibleControls(out, text, breaks);
    return out;
}

} // namespace tavelon::platform
