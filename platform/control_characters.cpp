#include "platform/control_characters.h"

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

} // namespace

void appendVisibleControls(std::string& out, std::string_view text, LineBreaks breaks) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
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
    out.append(text, plain, text.size() - plain);
}

std::string visibleControls(std::string_view text, LineBreaks breaks) {
    std::string out;
    out.reserve(text.size());
    appendVisibleControls(out, text, breaks);
    return out;
}

} // namespace tavelon::platform
