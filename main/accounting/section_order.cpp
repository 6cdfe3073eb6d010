#include "main/accounting/section_order.h"

#include "platform/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace tavelon::accounting {

namespace {

// The Polish letters with a diacritic, each sorted right after its base letter (ż after ź).
struct PolishLetter {
    char32_t upper, lower, base;
    int step;
};
constexpr PolishLetter polishLetters[] = {
    {U'Ą', U'ą', U'a', 1}, {U'Ć', U'ć', U'c', 1}, {U'Ę', U'ę', U'e', 1},
    {U'Ł', U'ł', U'l', 1}, {U'Ń', U'ń', U'n', 1}, {U'Ó', U'ó', U'o', 1},
    {U'Ś', U'ś', U's', 1}, {U'Ź', U'ź', U'z', 1}, {U'Ż', U'ż', U'z', 2},
};

// A letter's place, capitals as small letters.
std::uint64_t weight(char32_t c) {
    const auto after = [](char32_t base, int step) { return (std::uint64_t(base) << 2) + step; };
    if (c >= U'A' && c <= U'Z')
        c += 32;
    for (const PolishLetter& letter : polishLetters)
        if (c == letter.upper || c == letter.lower)
            return after(letter.base, letter.step);
    return after(c, 0);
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
