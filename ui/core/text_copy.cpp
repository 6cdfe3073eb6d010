#include "ui/core/text_copy.h"

#include <cstring>

namespace tavelon::ui {

std::size_t copyText(char* buffer, std::size_t size, std::string_view text) {
    if (!buffer || size == 0)
        return 0;
    std::size_t length = text.size();
    if (length >= size) {
        length = size - 1;
        // Back to the start of the character that would be cut: never half a character.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

} // namespace tavelon::ui
