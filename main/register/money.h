#pragma once

// An amount of money exact to the grosz: one signed 64-bit count of hundredths. Sums,
// differences and comparisons work on the count; a result beyond the 64-bit range wraps around
// (two's complement), never undefined.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavelon::assets {

class TMoney {
public:
    TMoney() = default;

    static TMoney fromCount(std::int64_t hundredths) {
        TMoney m;
        m.count_ = hundredths;
        return m;
    }
    // From a decimal text as the server writes a NUMERIC cell ("-1234.50", "7", "0.5"),
    // digit by digit, never through a double; places beyond the second are rounded, halves
    // away from zero. Null for any other text and for an amount beyond the 64-bit count.
    static std::optional<TMoney> fromDecimalText(std::string_view text);

    // value × 100 rounded to a whole count, halves away from zero, as the double product
    // stands (1.005 gives 100: its product is 100.49999999999999). A product beyond the range
    // of the count gives the nearest bound; NaN gives 0.
    void fromDouble(double value);
    double toDouble() const { return static_cast<double>(count_) * 0.01; }

    std::int64_t count() const { return count_; }

    // The Polish display form with exactly two decimals: "-1 234 567,89" (no-break spaces).
    std::string toString() const;
    // The same appended to out: a report writes millions of amounts into one text.
    void appendString(std::string& out) const;
    // The locale-independent stored form: "-1234567.89".
    std::string toStoredString() const;

    TMoney& operator+=(const TMoney& other) {
        count_ =
            wrap(static_cast<std::uint64_t>(count_) + static_cast<std::uint64_t>(other.count_));
        return *this;
    }
    TMoney& operator-=(const TMoney& other) {
        count_ =
            wrap(static_cast<std::uint64_t>(count_) - static_cast<std::uint64_t>(other.count_));
        return *this;
    }
    friend TMoney operator+(TMoney a, const TMoney& b) { return a += b; }
    friend TMoney operator-(TMoney a, const TMoney& b) { return a -= b; }

    friend bool operator==(const TMoney&, const TMoney&) = default;
    friend std::strong_ordering operator<=>(const TMoney&, const TMoney&) = default;

private:
    // Unsigned arithmetic is defined modulo 2^64; since C++20 the conversion back is too.
    static std::int64_t wrap(std::uint64_t bits) { return static_cast<std::int64_t>(bits); }

    std::int64_t count_ = 0;
};

} // namespace tavelon::assets
