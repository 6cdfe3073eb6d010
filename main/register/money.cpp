#include "money.h"

#include "Kestrel/KestrelBase/tsysutils.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tavelon::assets {

namespace {

constexpr std::uint64_t kLargestPositive = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kLargestNegative = kLargestPositive + 1; // the size of INT64_MIN

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A sign and a magnitude that is known to fit.
std::int64_t signedCount(bool negative, std::uint64_t magnitude) {
    return static_cast<std::int64_t>(negative ? std::uint64_t{0} - magnitude : magnitude);
}

} // namespace

std::optional<TMoney> TMoney::fromDecimalText(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const std::uint64_t limit = negative ? kLargestNegative : kLargestPositive;

    std::uint64_t magnitude = 0;
    bool anyDigit = false;
    // Appends one digit to the magnitude; false when it would leave the range.
    const auto push = [&](unsigned digit) {
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };

    for (; i < text.size() && isDigit(text[i]); ++i) {
        anyDigit = true;
        if (!push(static_cast<unsigned>(text[i] - '0')))
            return std::nullopt;
    }
    unsigned places = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++places) {
            anyDigit = true;
            if (places < 2) {
                if (!push(static_cast<unsigned>(text[i] - '0')))
                    return std::nullopt;
            } else if (places == 2) {
                // What lies past the second place is half a grosz or more exactly when its
                // first digit is 5 or more.
                roundUp = text[i] >= '5';
            }
        }
    }
    if (!anyDigit || i != text.size())
        return std::nullopt;
    for (; places < 2; ++places)
        if (!push(0))
            return std::nullopt;
    if (roundUp) {
        if (magnitude == limit)
            return std::nullopt;
        ++magnitude;
    }
    return fromCount(signedCount(negative, magnitude));
}

void TMoney::fromDouble(double value) {
    const double x = value * 100;
    if (std::isnan(x)) {
        count_ = 0;
        return;
    }
    // Both parts keep the sign of x; twice the fraction is -1, 0 or 1 once truncated, so
    // halves go away from zero and everything else to the nearest.
    const double whole = std::trunc(x);
    const double step = std::trunc(2 * (x - whole));
    constexpr double bound = 9223372036854775808.0; // 2^63
    if (whole >= bound) {
        count_ = std::numeric_limits<std::int64_t>::max();
        return;
    }
    if (whole < -bound) {
        count_ = std::numeric_limits<std::int64_t>::min();
        return;
    }
    const auto base = static_cast<std::int64_t>(whole);
    if (step > 0 && base == std::numeric_limits<std::int64_t>::max())
        count_ = base;
    else if (step < 0 && base == std::numeric_limits<std::int64_t>::min())
        count_ = base;
    else
        count_ = base + static_cast<std::int64_t>(step);
}

std::string TMoney::toStoredString() const {
    const bool negative = count_ < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(count_)
                                             : static_cast<std::uint64_t>(count_);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return buffer;
}

std::string TMoney::toString() const {
    return kestrel::polishDisplayNumber(toStoredString());
}

} // namespace tavelon::assets
