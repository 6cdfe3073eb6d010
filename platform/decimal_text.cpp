#include "platform/decimal_text.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace tavelon::platform {

namespace {

// Powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// At most this many digits make a whole number below 2^53: held exactly by a double.
constexpr int kExactDigits = 15;

// Digits from p on into digits; where they end.
const char* readDigits(const char* p, const char* end, std::uint64_t& digits) {
    for (; p != end && static_cast<unsigned>(*p - '0') < 10; ++p)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

} // namespace

std::optional<double> decimalValue(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    // The whole number the digits make, and the places after the point. Both are exact, so one
    // division rounds as reading the decimal does.
    std::uint64_t digits = 0;
    const char* point = readDigits(p, end, digits);
    std::ptrdiff_t places = 0;
    const char* stop = point;
    if (point != end && *point == '.') {
        stop = readDigits(point + 1, end, digits);
        places = stop - point - 1;
    }
    const std::ptrdiff_t count = (point - p) + places;
    if (stop == end && count > 0 && count <= kExactDigits) {
        const double value = static_cast<double>(digits) / kPowersOfTen[places];
        return negative ? -value : value;
    }
    double value = 0;
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace tavelon::platform
