#pragma once

#include <string>

namespace tavelon::test {

// Every byte value once, 0 to 255 in order.
inline std::string everyByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

} // namespace tavelon::test
