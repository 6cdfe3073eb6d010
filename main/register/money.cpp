#include "money.h"

#include "Kestrel/KestrelBase/tsysutils.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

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
    // magnitude * 10 + digit stays within the limit exactly when magnitude is below a tenth of
    // it, or at that tenth with a digit no larger than its last: no division for each digit.
    const std::uint64_t tenth = limit / 10;
    const std::uint64_t last = limit % 10;

    std::uint64_t magnitude = 0;
    bool anyDigit = false;
    // Appends one digit to the magnitude; false when it would leave the range.
    const auto push = [&](unsigned digit) {
        if (magnitude > tenth || (magnitude == tenth && digit > last))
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

namespace {

// 20 digits, 6 separators of up to 2 bytes, the point and the sign.
using CountText = char[48];

// The count's sign and its whole and hundredth parts written backwards from the buffer's end,
// the whole part's thousands apart by the separator when one is given: the report pages write
// millions of amounts, and the general number formatter costs many times this.
std::string_view writeCount(std::int64_t count, std::string_view groupSeparator, char point,
                            CountText& buffer) {
    const bool negative = count < 0;
    std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(count)
                                       : static_cast<std::uint64_t>(count);
    char* at = buffer + sizeof buffer;
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    *--at = point;
    int written = 0;
    do {
        if (written > 0 && written % 3 == 0)
            for (auto c = groupSeparator.rbegin(); c != groupSeparator.rend(); ++c)
                *--at = *c;
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++written;
    } while (magnitude > 0);
    if (negative)
        *--at = '-';
    return std::string_view(at, static_cast<std::size_t>(buffer + sizeof buffer - at));
}

// Grouped by a no-break space, decimal comma; a zero has no sign, as none is left.
std::string_view displayCount(std::int64_t count, CountText& buffer) {
    return writeCount(count, "\xC2\xA0", ',', buffer);
}

} // namespace

std::string TMoney::toStoredString() const {
    CountText buffer;
    return std::string(writeCount(count_, {}, '.', buffer));
}

std::string TMoney::toString() const {
    CountText buffer;
    return std::string(displayCount(count_, buffer));
}

void TMoney::appendString(std::string& out) const {
    CountText buffer;
    out += displayCount(count_, buffer);
}

} // namespace tavelon::assets
