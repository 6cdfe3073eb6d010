/*
 * Replaces the characters that HTML gives a meaning with entities, in one pass, so the ampersand
 * of an entity just written is not escaped again.
 */
#include "platform/html_text.h"

namespace tavelon::platform {

std::string escapeHtml(std::string_view text, Apostrophes apostrophes, Quotes quotes) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += quotes == Quotes::Escaped ? "&quot;" : "\"";
            break;
        case '\'':
            out += apostrophes == Apostrophes::Escaped ? "&#39;" : "'";
            break;
        // Bytes of multi-byte UTF-8 characters land here unchanged, as none equals an ASCII
        // character.
        default:
            out += c;
        }
    }
    return out;
}

} // namespace tavelon::platform
