/*
 * Checks the text that Value gives for its kinds of content, and that a null stays distinct from
 * an empty text although both read as "". One test switches the number locale of the whole process
 * and puts it back for the tests after it.
 */
#include "platform/odbc/value.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace tavelon::odbc;

namespace {

struct TextCase {
    Value value;
    const char* text;
};

TEST(OdbcValue, StoredTextForm) {
    const TextCase cases[] = {
        {Value(), ""},
        {Value(std::string()), ""},
        {Value(std::int64_t{-42}), "-42"},
        {Value(1234567.89), "1234567.89"},
        {Value(0.1), "0.1"},
        {Value(1e-7), "1e-07"},
        {Value(Decimal{"-1234.50"}), "-1234.50"},
        {Value("Zażółć"), "Zażółć"},
        {Value(Date{2026, 1, 5}), "2026-01-05"},
        {Value(Time{7, 5, 9}), "07:05:09"},
        {Value(Timestamp{{1999, 12, 31}, {23, 59, 58}, 0}), "1999-12-31 23:59:58"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toString(), c.text);
}

TEST(OdbcValue, NumbersIgnoreTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the string that the pointer refers to.
    std::string saved = old ? old : "C";
    // scripts/setup generates the Polish locale, whose decimal separator is ",".
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pl_PL.UTF-8"), nullptr);
    EXPECT_EQ(Value(2.5).toString(), "2.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(OdbcValue, NullAndEmptyTextDiffer) {
    EXPECT_TRUE(Value().isNull());
    EXPECT_FALSE(Value("").isNull());
    EXPECT_NE(Value(), Value(""));
    // Reading a null as text throws instead of giving an empty string.
    EXPECT_THROW(Value().text(), std::bad_variant_access);
}

} // namespace
