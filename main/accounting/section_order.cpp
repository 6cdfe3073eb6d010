#include "main/accounting/section_order.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace tavelon::accounting {

namespace {

// The next code point of UTF-8 text; a byte that starts no sequence stands for itself.
char32_t nextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char first = byte(i);
    int length = first < 0x80           ? 1
                 : (first >> 5) == 0x6  ? 2
                 : (first >> 4) == 0xE  ? 3
                 : (first >> 3) == 0x1E ? 4
                                        : 1;
    if (i + length > text.size())
        length = 1;
    for (int k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            length = 1;
    char32_t c = length == 1 ? first : first & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (byte(i + k) & 0x3F);
    i += length;
    return c;
}

// Lower case of the Polish letters and of ASCII.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    switch (c) {
    case U'Ą':
        return U'ą';
    case U'Ć':
        return U'ć';
    case U'Ę':
        return U'ę';
    case U'Ł':
        return U'ł';
    case U'Ń':
        return U'ń';
    case U'Ó':
        return U'ó';
    case U'Ś':
        return U'ś';
    case U'Ź':
        return U'ź';
    case U'Ż':
        return U'ż';
    default:
        return c;
    }
}

// A letter's place: each Polish letter with a diacritic right after its base letter.
std::uint64_t weight(char32_t c) {
    c = folded(c);
    const auto after = [](char32_t base, int step) { return (std::uint64_t(base) << 2) + step; };
    switch (c) {
    case U'ą':
        return after(U'a', 1);
    case U'ć':
        return after(U'c', 1);
    case U'ę':
        return after(U'e', 1);
    case U'ł':
        return after(U'l', 1);
    case U'ń':
        return after(U'n', 1);
    case U'ó':
        return after(U'o', 1);
    case U'ś':
        return after(U's', 1);
    case U'ź':
        return after(U'z', 1);
    case U'ż':
        return after(U'z', 2);
    default:
        return after(c, 0);
    }
}

std::vector<std::uint64_t> weights(const std::string& text) {
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i < text.size();)
        out.push_back(weight(nextCodePoint(text, i)));
    return out;
}

} // namespace

bool sectionKeyBefore(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return !a.empty() && b.empty();
    return std::forward_as_tuple(weights(a), a) < std::forward_as_tuple(weights(b), b);
}

void sortSectionKeys(std::vector<std::string>& keys) {
    std::stable_sort(keys.begin(), keys.end(), sectionKeyBefore);
}

} // namespace tavelon::accounting
