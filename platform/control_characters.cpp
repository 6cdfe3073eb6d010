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

// Sixteen bytes looked at at once (the compiler's vector types: one SSE2 step on x86-64).
using Block = unsigned char __attribute__((vector_size(16)));

// Whether any byte of the block could start a control character: a C0 byte, DEL or the lead
// byte of a C1 character. Exact for "none", which is what lets a block be skipped.
bool mayHoldControl(const char* bytes) {
    Block block;
    std::memcpy(&block, bytes, sizeof block);
    const auto flagged = (block < 0x20) | (block == 0x7F) | (block == 0xC2);
    std::uint64_t halves[2];
    std::memcpy(halves, &flagged, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

void appendVisibleControls(std::string& out, std::string_view text, LineBreaks breaks) {
    std::size_t plain = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Log lines are long and almost never hold a control: a block at a time.
        constexpr std::size_t step = sizeof(Block);
        if (i + step <= text.size() && !mayHoldControl(text.data() + i)) {
            i += step;
            continue;
        }
        const std::size_t end = std::min(text.size(), i + step);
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

std::string singleLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the LF after it makes the one space
        if (byte == '\t' || byte == '\n' || byte == '\r') {
            out += ' ';
        } else if (byte < 0x20 || byte == 0x7F) {
            continue;
        } else if (isC1Lead(text, i)) {
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool holdsControls(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F || isC1Lead(text, i))
            return true;
    }
    return false;
}

std::string visibleControls(std::string_view text, LineBreaks breaks) {
    std::string out;
    out.reserve(text.size());
    appendVisibleControls(out, text, breaks);
    return out;
}

} // namespace tavelon::platform
