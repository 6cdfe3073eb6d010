// Reading the server's exact decimals into doubles: the short way for amounts must give the
// very double the general conversion gives, and text that is no number must stay refused.
#include "platform/decimal_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using tavelon::platform::decimalValue;

namespace {

// The general conversion: what the short way must equal, bit for bit.
double general(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

void expectSameDouble(const std::string& text) {
    const std::optional<double> got = decimalValue(text);
    ASSERT_TRUE(got.has_value()) << text;
    const double want = general(text);
    EXPECT_EQ(std::memcmp(&*got, &want, sizeof want), 0)
        << text << " read as " << *got << ", not " << want;
}

} // namespace

TEST(DecimalText, ServerFormsGiveTheDoubleOfTheGeneralConversion) {
    for (const char* text :
         {"0", "0.00", "-0.00", "-0", "0.01", "-0.01", "0.1", "0.10", "0.07", "1234.50", "-1234.56",
          "2.675", "1.005", "0.3", "123456789012.34", "9999999999999.99", "-9999999999999.99",
          "999999999999999", "0.000000000000001", "1.", ".5", "-.5", "7",
          // Beyond fifteen digits: the general way.
          "12345678901234567.89", "0.00000000000000000001", "1234567890123456", "9007199254740993",
          "123456789012345678901234567890", "-3.14159265358979323846"})
        expectSameDouble(text);

    // Amounts of every size the register holds, two places, both signs.
    std::mt19937_64 random(98);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t cents = random() % 1000000000000000ULL;
        std::string text = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
                           std::to_string(cents % 100);
        if (i % 2)
            text.insert(0, "-");
        expectSameDouble(text);
    }
}

TEST(DecimalText, WordsAndExponentsGoTheGeneralWayAndOtherTextIsRefused) {
    EXPECT_TRUE(std::isnan(decimalValue("NaN").value()));
    EXPECT_EQ(decimalValue("Infinity"), HUGE_VAL);
    EXPECT_EQ(decimalValue("-Infinity"), -HUGE_VAL);
    EXPECT_EQ(decimalValue("1e-20"), 1e-20);
    EXPECT_EQ(decimalValue("1.7976931348623157e308"), 1.7976931348623157e308);
    for (const char* text : {"", "-", ".", "-.", "1.2.3", "12a", "a12", " 12", "12 ", "+12", "1,5",
                             "--1", "0x10", "1e", "١٢"})
        EXPECT_FALSE(decimalValue(text).has_value()) << '"' << text << '"';
}
