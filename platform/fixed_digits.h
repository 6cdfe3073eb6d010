#pragma once

// Numbers of a fixed width inside a text, as dates and times write them ("2024-03-01",
// "01.03.2024", "08:05:00"): no sign, no blank, every place a digit.

#include <cstddef>
#include <string_view>

namespace tavelon::platform {

// Reads the number written by exactly digits digits at text[at]; false when the text is shorter
// or one of them is no digit.
inline bool digitsAt(std::string_view text, std::size_t at, std::size_t digits, int& value) {
    if (at + digits > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace tavelon::platform
