/*
 * Checks the engine's string helpers from inside templates. A table of calls is wrapped in braces
 * one by one, compiled and run in one shared context, and the rendered text is compared with the
 * expected text. The helpers exist in a context only between ext_string_init and ext_string_close,
 * so the first test installs them before its loop and the second watches a helper vanish.
 */
#include "zerva_api.h"

#include <gtest/gtest.h>

namespace {

using tavelon::test::ZervaApi;
using tavelon::test::ZervaContext;

class ZervaString : public ::testing::Test {
protected:
    ZervaApi api;
};

TEST_F(ZervaString, HelpersCountCharactersAndKnowPolishLetters) {
    // Positions start at 1 and count characters, not bytes: substring('Łódź Kaliska', 2, 3) skips
    // the two-byte Ł and takes three characters, giving "ódź".
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"trim('\xC2\xA0 Ala ma kota \\t\\n')", "Ala ma kota"},
        {"trim('   ')", ""},
        {"upper('zażółć gęślą jaźń')", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {"lower('ZAŻÓŁĆ GĘŚLĄ JAŹŃ')", "zażółć gęślą jaźń"},
        {"upper(nil)", ""},
        {"replace('a.b.c', '.', '/')", "a/b/c"},
        {"replace('a%b', '%', '%%')", "a%%b"},
        {"replace('abc', '', 'x')", "abc"},
        {"#split('a;b;;c', ';')", "4"},
        {"split('a;b;;c', ';')[3]", ""},
        {"split('Łódź', ';')[1]", "Łódź"},
        {"length('żółw')", "4"},
        {"length(nil)", "0"},
        {"substring('Łódź Kaliska', 2, 3)", "ódź"},
        {"substring('Łódź', 3)", "dź"},
        {"substring('Łódź', 9)", ""},
        // Positions and counts at the ends of the integers: compared, never added.
        {"substring('Łódź', 2, 9223372036854775807)", "ódź"},
        {"substring('Łódź', 4, 9223372036854775807)", "ź"},
        {"substring('Łódź', 9223372036854775807, 9223372036854775807)", ""},
        {"substring('Łódź', -9223372036854775808, 2)", "Łó"},
        {"substring('Łódź', 2, -9223372036854775808)", "ódź"},
        {"substring('Łódź', 2, 0)", ""},
        {"substring('Łódź', 3, 2)", "dź"},
        {"substring('Łódź', 3, 3)", "dź"},
        {"substring('', 1, 9223372036854775807)", ""},
        // Bytes that are no character (an overlong "/", a surrogate) stand for themselves.
        {"upper('\xC0\xAF')", "\xC0\xAF"},
        {"length('\xC0\xAF')", "2"},
        {"lower('\xED\xA0\x80')", "\xED\xA0\x80"},
    };
    ZervaContext context(api);
    ASSERT_EQ(api.ext_string_init(context.get()), 0);
    for (const auto& c : cases) {
        ASSERT_FALSE(context.compile(std::string("{") + c.call + "}"));
        auto result = context.run();
        EXPECT_EQ(result.status, ZERVA_OK) << c.call << ": " << result.error;
        // An absent text counts as empty here, so calls such as upper(nil) pass whether the engine
        // reports no text or "".
        EXPECT_EQ(result.text.value_or(""), c.expected) << c.call;
    }
}

TEST_F(ZervaString, CloseTakesTheHelpersAway) {
    ZervaContext context(api);
    ASSERT_EQ(api.ext_string_init(context.get()), 0);
    ASSERT_FALSE(context.compile("{type(upper)}"));
    EXPECT_EQ(context.run().text, "function");
    api.ext_string_close(context.get());
    // Nothing is compiled again: the same compiled template looks upper up anew on each run.
    EXPECT_EQ(context.run().text, "nil");
}

} // namespace
