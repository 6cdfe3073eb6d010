#pragma once

// How the recording stand-in of the dialog library writes a text argument in its call lines,
// shared by the stand-in and the tests that expect its lines.

#include <cstdio>
#include <string>
#include <string_view>

namespace tavelon::test {

// A text as a call line shows it: quoted, with C escapes, bytes of UTF-8 as they came.
inline std::string recordedText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
                out += code;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace tavelon::test
