#include "ui/core/text_copy.h"

#include "platform/utf8_text.h"

#include <cstring>

namespace tavelon::ui {

std::size_t copyText(char* buffer, std::size_t size, std::string_view text) {
    if (!buffer || size == 0)
        return 0;
    // Never half a character: one that does not fit is left out whole.
    const std::size_t length = platform::utf8PrefixLength(text, size - 1);
    // An empty view may have no data at all, and memcpy must not be given a null source.
    if (length > 0)
        std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

} // namespace tavelon::ui
