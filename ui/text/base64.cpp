/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time. Both
 * directions share one alphabet, in which a character's position is its 6-bit value. The encoder's
 * line breaks fall between groups of four, the only place where the decoder skips them.
 */
#include "ui/text/base64.h"

namespace tavelon::ui {

namespace {
constexpr char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    // The bound of 64 keeps the alphabet's terminating zero from matching.
    for (int i = 0; i < 64; ++i)
        if (base64Alphabet[i] == c)
            return i;
    return -1;
}
} // namespace

std::string base64Encode(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    std::size_t lineLength = 0;
    auto put = [&](char c) {
        out += c;
        // 72 is a multiple of 4, so a break never splits a group. Input of 54 bytes fills one line
        // exactly and still ends with CR LF.
        if (++lineLength == 72) {
            out += "\r\n";
            lineLength = 0;
        }
    };
    for (std::size_t i = 0; i < length; i += 3) {
        // Missing bytes of the last group stay zero: the single byte 0x4D gives the values 19 and
        // 16, then padding, "TQ==".
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < length)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < length)
            group |= bytes[i + 2];
        put(base64Alphabet[(group >> 18) & 63]);
        put(base64Alphabet[(group >> 12) & 63]);
        put(i + 1 < length ? base64Alphabet[(group >> 6) & 63] : '=');
        put(i + 2 < length ? base64Alphabet[group & 63] : '=');
    }
    return out;
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++i;
            continue;
        }
        int values[4] = {-1, -1, -1, -1};
        int count = 0;
        bool end = false;
        while (count < 4 && i < text.size()) {
            if (text[i] == '=') {
                end = true;
                break;
            }
            values[count++] = base64Value(text[i++]);
        }
        // A character outside the alphabet, a line break inside a group included, ends decoding;
        // the bytes of earlier groups are kept.
        for (int k = 0; k < count; ++k)
            if (values[k] < 0)
                return out;
        // "TWFu" has the values 19, 22, 5, 46 and gives 77, 97, 110, "Man". A lone character
        // yields no byte.
        if (count >= 2)
            out.push_back(static_cast<std::uint8_t>((values[0] << 2) | (values[1] >> 4)));
        if (count >= 3)
            out.push_back(static_cast<std::uint8_t>(((values[1] & 15) << 4) | (values[2] >> 2)));
        if (count == 4)
            out.push_back(static_cast<std::uint8_t>(((values[2] & 3) << 6) | values[3]));
        if (end || count < 4)
            break;
    }
    return out;
}

} // namespace tavelon::ui
