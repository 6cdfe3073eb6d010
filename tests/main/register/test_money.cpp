// Money exact to the grosz: rounding from doubles, exact reading of decimal texts, sums that
// wrap instead of overflowing, and the Polish display form whatever the machine's locale.

#include "Kestrel/KestrelBase/tsysutils.h"
#include "main/register/money.h"
#include "money_printer.h"
#include "tavelon/test/polish_locale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using tavelon::assets::TMoney;

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
const std::string nbsp = "\xC2\xA0";

TMoney fromDouble(double value) {
    TMoney m;
    m.fromDouble(value);
    return m;
}

TEST(MoneyFromDouble, HalvesAwayFromZeroAsTheDoubleProductStands) {
    struct Case {
        double value;
        std::int64_t count;
    };
    const Case cases[] = {
        {2.675, 268}, // the product is exactly 267.5
        {1.005, 100}, // the product is 100.49999999999999
        {0.015, 2},   {-0.015, -2}, {-2.675, -268}, {10.004, 1000}, {0.0, 0},
        {-0.0, 0},    {0.29, 29},   {-0.004, 0},    {0.005, 1},     {123456789.01, 12345678901},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromDouble(c.value).count(), c.count) << c.value;
}

TEST(MoneyFromDouble, ProductsBeyondTheCountStopAtItsBounds) {
    EXPECT_EQ(fromDouble(1e300).count(), kMax);
    EXPECT_EQ(fromDouble(-1e300).count(), kMin);
    EXPECT_EQ(fromDouble(std::numeric_limits<double>::infinity()).count(), kMax);
    EXPECT_EQ(fromDouble(std::numeric_limits<double>::quiet_NaN()).count(), 0);
}

TEST(MoneyFromDecimalText, NumericCellsAreReadDigitByDigit) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> count;
    };
    const Case cases[] = {
        {"1234.50", 123450},
        {"-1234.50", -123450},
        {"7", 700},
        {"0.5", 50},
        {"-0.01", -1},
        {"+3.1", 310},
        {"12,34", 1234}, // the comma that older stored texts carry
        // A double holds no more than about 16 digits: this one would lose its grosze.
        {"12345678901234567.89", 1234567890123456789},
        {"92233720368547758.07", kMax},
        {"-92233720368547758.08", kMin},
        {"2.675", 268},
        {"1.005", 101}, // the text is exact: a half, away from zero
        {"-1.005", -101},
        {"1.0049999", 100},
        {"92233720368547758.08", std::nullopt},
        {"92233720368547758.075", std::nullopt},
        {"-92233720368547758.09", std::nullopt},
        {"922337203685477580.7", std::nullopt}, // the second place passes the range
        {"-9223372036854775.80", -922337203685477580},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e5", std::nullopt},
        {" 1", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TMoney> m = TMoney::fromDecimalText(c.text);
        ASSERT_EQ(m.has_value(), c.count.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->count(), *c.count) << c.text;
        }
    }
}

TEST(MoneyArithmetic, ExactSumsSignedComparisonsAndDefinedWrapping) {
    TMoney sum;
    for (int i = 0; i < 10; ++i)
        sum += fromDouble(0.1);
    EXPECT_EQ(sum, TMoney::fromCount(100)); // ten times 0.1 in doubles is 0.9999999999999999

    EXPECT_LT(fromDouble(-0.01), fromDouble(0.0));
    EXPECT_GT(fromDouble(0.0), fromDouble(-0.01));
    EXPECT_FALSE(fromDouble(-0.01) == fromDouble(0.0));
    EXPECT_EQ(TMoney::fromCount(500) - TMoney::fromCount(750), TMoney::fromCount(-250));
    EXPECT_EQ(TMoney().count(), 0);

    // Past the range the count wraps around instead of being undefined.
    EXPECT_EQ((TMoney::fromCount(kMax) + TMoney::fromCount(1)).count(), kMin);
    EXPECT_EQ((TMoney::fromCount(kMin) - TMoney::fromCount(1)).count(), kMax);
    TMoney m = TMoney::fromCount(kMax);
    m += TMoney::fromCount(kMax);
    EXPECT_EQ(m.count(), -2);
}

TEST(MoneyText, PolishDisplayFormWhateverTheMachineLocale) {
    struct Case {
        std::int64_t count;
        std::string display;
        std::string stored;
    };
    const Case cases[] = {
        {123456789, "1" + nbsp + "234" + nbsp + "567,89", "1234567.89"},
        {-123456789, "-1" + nbsp + "234" + nbsp + "567,89", "-1234567.89"},
        {0, "0,00", "0.00"},
        {-1, "-0,01", "-0.01"},
        {5, "0,05", "0.05"},
        {100000, "1" + nbsp + "000,00", "1000.00"},
        {99999, "999,99", "999.99"},
        {kMin, "-92" + nbsp + "233" + nbsp + "720" + nbsp + "368" + nbsp + "547" + nbsp + "758,08",
         "-92233720368547758.08"},
    };
    const auto check = [&](const char* where) {
        for (const Case& c : cases) {
            EXPECT_EQ(TMoney::fromCount(c.count).toString(), c.display) << where << " " << c.count;
            EXPECT_EQ(TMoney::fromCount(c.count).toStoredString(), c.stored) << where;
        }
    };
    check("C");
    tavelon::test::PolishLocale polish;
    ASSERT_TRUE(polish.active()) << "the pl_PL.UTF-8 locale is missing";
    check("pl_PL.UTF-8");
}

// The display form written digit by digit equals the general number formatter's form of the
// stored text, at every length and either sign.
TEST(MoneyText, DisplayFormEqualsTheNumberFormattersAtEveryLength) {
    std::int64_t checked = 0;
    for (std::int64_t power = 1; power <= kMax / 10; power *= 10) {
        for (const std::int64_t count : {power - 1, power, power + 1, power * 7 + 3}) {
            for (const std::int64_t signedCount : {count, -count}) {
                const TMoney money = TMoney::fromCount(signedCount);
                EXPECT_EQ(money.toString(),
                          tavelon::kestrel::polishDisplayNumber(money.toStoredString()))
                    << signedCount;
                ++checked;
            }
        }
    }
    for (const std::int64_t count : {kMax, kMin, kMin + 1}) {
        const TMoney money = TMoney::fromCount(count);
        EXPECT_EQ(money.toString(), tavelon::kestrel::polishDisplayNumber(money.toStoredString()));
    }
    EXPECT_GT(checked, 100);
}

// Appended to a report's text, an amount is its display form after what the text held.
TEST(MoneyText, AnAmountAppendedIsItsDisplayFormAfterTheText) {
    for (const std::int64_t count :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{123456789}, kMax, kMin}) {
        const TMoney money = TMoney::fromCount(count);
        std::string out = "<td align=\"right\">";
        money.appendString(out);
        EXPECT_EQ(out, "<td align=\"right\">" + money.toString()) << count;
    }
}

} // namespace
