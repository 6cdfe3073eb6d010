/*
 * Passes conversions on to the platform layer; local text is taken to be UTF-8 already, so both
 * local functions make the same repairing call and change no code page.
 */
#include "ui/core/code_pages.h"

#include "platform/utf8_text.h"

namespace tavelon::ui {

std::string local_to_utf8(std::string_view bytes) {
    return platform::repairedUtf8(bytes);
}

std::string utf8_to_local(std::string_view bytes) {
    return platform::repairedUtf8(bytes);
}

std::string utf8ToCodePage(std::string_view utf8, const char* codePage) {
    return platform::utf8ToCodePage(utf8, codePage);
}

std::string codePageToUtf8(std::string_view bytes, const char* codePage) {
    return platform::codePageToUtf8(bytes, codePage);
}

} // namespace tavelon::ui
