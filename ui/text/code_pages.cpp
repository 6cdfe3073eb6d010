/*
 * Converts text between UTF-8, the local code and 8-bit code pages. The conversions by code page
 * name and the local ones delegate to the platform functions, while the table version translates
 * byte by byte with a table the caller supplies.
 */
#include "ui/text/code_pages.h"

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

std::string codePageToUtf8(std::string_view bytes, const platform::CodePageTable& codePage) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only a byte the table maps to itself is copied directly; one below 0x80 with another
        // meaning is still translated.
        if (b < 0x80 && codePage.defines(b) && codePage.characterOf(b) == b)
            out += c;
        else if (codePage.defines(b))
            platform::appendUtf8(out, codePage.characterOf(b));
        else
            out += '?';
    }
    return out;
}

} // namespace tavelon::ui
