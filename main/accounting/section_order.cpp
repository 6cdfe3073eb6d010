#include "main/accounting/section_order.h"

#include "platform/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace tavelon::accounting {

namespace {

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
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = platform::utf8CharacterLength(text, i, &c);
        // A byte that starts no character stands for itself.
        if (length == 0)
            c = static_cast<unsigned char>(text[i]);
        out.push_back(weight(c));
        i += length == 0 ? 1 : length;
    }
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
