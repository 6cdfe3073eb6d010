/*
 * Turns each byte into the character of the same number and back, so zero bytes and bytes of no
 * valid encoding survive the round trip.
 */
#include "ui/core/binary_string.h"

namespace tavelon::ui {

wxString binaryString(std::string_view bytes) {
    wxString text;
    text.reserve(bytes.size());
    // Without the step through unsigned char, a signed char 0xE9 would become -23, not U+00E9.
    for (char byte : bytes)
        text += wxUniChar(static_cast<int>(static_cast<unsigned char>(byte)));
    return text;
}

bool binaryBytes(const wxString& text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.length());
    for (wxUniChar c : text) {
        if (c.GetValue() > 0xFF)
            return false;
        bytes += static_cast<char>(c.GetValue());
    }
    return true;
}

} // namespace tavelon::ui
