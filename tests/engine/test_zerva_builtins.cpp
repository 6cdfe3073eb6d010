/*
 * Renders small templates through the Zerva engine and compares the text or error that comes back,
 * covering what scripts can call with no extension opened. Most tests walk a table of calls and
 * pass each, wrapped in braces, to render(), which opens a new context per call so that no case
 * sees globals set by another. Tests that expect a failure, or need the context itself for the
 * debug callback, open their own ZervaContext.
 */
#include "zerva_api.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using tavelon::test::ZervaApi;
using tavelon::test::ZervaContext;

class ZervaBuiltins : public ::testing::Test {
protected:
    // A failed run is reported with its source but does not stop the test: the text made before
    // the failure, or an empty string if there is none, goes back to the caller's own comparison.
    std::string render(const std::string& source) {
        ZervaContext context(api);
        auto result = context.render(source);
        EXPECT_EQ(result.status, ZERVA_OK) << source << ": " << result.error;
        return result.text.value_or("");
    }

    ZervaApi api;
};

// The two UTF-8 bytes of one character, U+00A0. It is joined with + because a hex escape takes in
// the digits after it: "\xA0234" in one literal would not end at A0.
const std::string nbsp = "\xC2\xA0";

// Width is counted in characters after grouping. For %'12.2f, 1234.5 becomes 8 characters, so 4
// spaces are added, although the no-break space makes it 9 bytes. Rounding comes before grouping:
// '999.5' with no decimals becomes 1000 first and so gets a separator. A value that rounds to zero
// loses its minus sign.
TEST_F(ZervaBuiltins, FormatGroupsThousandsWithTheDecimalCommaUnderTheQuoteFlag) {
    const struct {
        const char* call;
        std::string expected;
    } cases[] = {
        {"format(\"%'.2f\", 1234.5)", "1" + nbsp + "234,50"},
        {"format(\"%'.2f\", '1234.5')", "1" + nbsp + "234,50"},
        {"format(\"%'.2f\", -1234567.891)", "-1" + nbsp + "234" + nbsp + "567,89"},
        {"format(\"%'.2f\", 1234)", "1" + nbsp + "234,00"},
        {"format(\"%'.2f\", 999.99)", "999,99"},
        {"format(\"%'.0f\", '999.5')", "1" + nbsp + "000"},
        {"format(\"%'d\", 1234567)", "1" + nbsp + "234" + nbsp + "567"},
        {"format(\"%'d\", -1000)", "-1" + nbsp + "000"},
        {"format(\"[%'12.2f]\", 1234.5)", "[    1" + nbsp + "234,50]"},
        {"format(\"[%-'10.1f]\", 1234.5)", "[1" + nbsp + "234,5   ]"},
        {"format(\"%'.3e\", 12345.678)", "1,235e+04"},
        // Exact decimals are rounded half away from zero as written, not through a double.
        {"format('%.2f', '1.005')", "1.01"},
        {"format('%.2f', '-2.675')", "-2.68"},
        {"format(\"%'.2f\", '-0.004')", "0,00"},
        {"format('%.2f', -0.001)", "0.00"},
        // Without the flag: printf as in C, with a decimal point.
        {"format('%.2f', 1234.5)", "1234.50"},
        {"format('%5.1f|%-4d|%05d|%x|%X|%o', 3.14159, 42, 42, 255, 255, 8)",
         "  3.1|42  |00042|ff|FF|10"},
        {"format('%d', 12.0)", "12"},
        {"format('%d%%', '7')", "7%"},
        {"format('%g', 0.5)", "0.5"},
        // %s counts characters, not bytes.
        {"format('[%5s|%-4s|%.2s]', 'żó', 'ł', 'źdźbło')", "[   żó|ł   |źd]"},
        {"format('%s %s %s', nil, true, 1.5)", "nil true 1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(std::string("{") + c.call + "}"), c.expected) << c.call;
}

// In the Polish locale the C library prints a decimal comma, so a format that followed it would
// give 1234,50 for the plain form.
TEST_F(ZervaBuiltins, FormatDoesNotFollowTheProcessLocale) {
    // The host keeps LC_NUMERIC "C"; a host that does not still gets the same texts.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A null return leaves the locale as it was, so the skip has nothing to put back.
    if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8"))
        GTEST_SKIP() << "pl_PL.UTF-8 is not installed";
    std::string plain = render("{format('%.2f', 1234.5)}");
    std::string polish = render("{format(\"%'.2f\", 1234.5)}");
    // The locale belongs to the whole process, so it is restored before the checks. The old name
    // was copied into a string because a later setlocale call may overwrite the one returned.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(plain, "1234.50");
    EXPECT_EQ(polish, "1" + nbsp + "234,50");
}

// Only the quote flag gives the dash. Strings are matched whatever their case and with spaces
// around them, and the dash is padded as one character: width 5 gives 4 spaces, though it takes
// three bytes.
TEST_F(ZervaBuiltins, TheDisplayFormShowsADashForWhatIsNoFiniteNumber) {
    // As a server writes them into text, and as numbers.
    const std::string dash = "\u2014";
    const struct {
        const char* call;
        std::string expected;
    } cases[] = {
        {"format(\"%'.2f\", 'NaN')", dash},
        {"format(\"%'.2f\", 'Infinity')", dash},
        {"format(\"%'.2f\", '-Infinity')", dash},
        {"format(\"%'.2f\", ' nan ')", dash},
        {"format(\"%'.2f\", 0/0)", dash},
        {"format(\"%'.2f\", 1/0)", dash},
        {"format(\"%'.2f\", -1/0)", dash},
        {"format(\"[%'5.2f]\", 'NaN')", "[    " + dash + "]"},
        {"format(\"%'e\", 'Infinity')", dash},
        // The C form stays the C library's.
        {"format('%.2f', 'Infinity')", "inf"},
        {"format('%.2f', '-Infinity')", "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(std::string("{") + c.call + "}"), c.expected) << c.call;
}

// The value arguments are numbered from 2, since the format string is the first: '%d %d' with a
// single value lacks argument 3. A whole float such as 12.0 passes %d, while 1.5 does not.
TEST_F(ZervaBuiltins, FormatRefusesWhatItCannotConvert) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"format('%d', 1.5)", "number has no integer representation"},
        {"format('%d', 'dwa')", "number expected, got string"},
        {"format('%.2f', 'Infinityx')", "number expected, got string"},
        {"format('%d', 'NaN')", "number expected, got string"},
        {"format('%f', {})", "number expected, got table"},
        {"format('%d %d', 1)", "bad argument #3 to 'format' (no value)"},
        {"format('%q', 'x')", "invalid conversion '%q' to 'format'"},
        {"format('%123d', 1)", "invalid conversion"},
    };
    for (const auto& c : cases) {
        // render() would report the failure that is expected here, so each case runs in a context
        // of its own.
        ZervaContext context(api);
        auto result = context.render(std::string("{") + c.call + "}");
        EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR) << c.call;
        EXPECT_NE(result.error.find(c.message), std::string::npos)
            << c.call << ": " << result.error;
    }
}

// A comma is read as a decimal point, and text that is no number gives nothing, hence the empty
// place between two bars. Tables count named keys too: {a = 1, b = 2, 3} gives 3, where Lua's #
// gives 1.
TEST_F(ZervaBuiltins, NumberCountsItemsAndReadsNumbers) {
    EXPECT_EQ(render("{number(nil)}|{number(7)}|{number('12')}|{number(' 12,5 ')}|"
                     "{number('abc')}|{number({a = 1, b = 2, 3})}|{number({})}"),
              "0|7|12|12.5||3|0");
    // A table that knows its own count is asked for it.
    EXPECT_EQ(render("{number(setmetatable({}, {__len = function() return 4 end}))}"), "4");
}

TEST_F(ZervaBuiltins, EscapeHtmlEscapesMarkupAndKeepsPolishLetters) {
    // The ampersands of the entities must not be escaped again, or &lt; would come out as
    // &amp;lt;.
    EXPECT_EQ(render("{escape_html('<a href=\"x\">Łódź & \\'co\\'</a>')}"),
              "&lt;a href=&quot;x&quot;&gt;Łódź &amp; &#39;co&#39;&lt;/a&gt;");
    EXPECT_EQ(render("[{escape_html(nil)}|{escape_html(12)}]"), "[|12]");
}

TEST_F(ZervaBuiltins, ScriptsCannotReachOutsideTheProcess) {
    const char* absent[] = {
        "io",        "package",    "require",      "debug",     "dofile",
        "loadfile",  "os.execute", "os.exit",      "os.getenv", "os.remove",
        "os.rename", "os.tmpname", "os.setlocale",
    };
    // The os.* names also need os itself to stay: indexing a missing table would be a run-time
    // error, not nil.
    for (const char* name : absent)
        EXPECT_EQ(render(std::string("{") + name + " == nil}"), "true") << name;
    // What stays: time and dates, text loading of code.
    EXPECT_EQ(render("{type(os.time())}|{type(os.date)}|{load('return 1 + 1')()}"),
              "number|function|2");
    // Compiled chunks could break the interpreter: load refuses them.
    EXPECT_EQ(render("{select(2, load(string.dump(function() return 1 end)))}"),
              "attempt to load a binary chunk (mode is 't')");
}

// The callback is a plain function with no user pointer, so it finds its list through this global.
// While it is null, messages are dropped.
std::vector<std::string>* printed = nullptr;

void collect(const char* message) {
    if (printed)
        printed->push_back(message);
}

TEST_F(ZervaBuiltins, PrintAndErrorsGoToTheDebugCallbackNotToTheOutput) {
    std::vector<std::string> messages;
    printed = &messages;
    {
        // The inner block ends the context while the list is still set, so a message sent during
        // its teardown would still have somewhere to go.
        ZervaContext context(api);
        api.set_debug_callback(context.get(), collect);
        // Output made before error() is kept, and print leaves nothing between a and b.
        auto result = context.render("a{print('liczba', 1, nil)}b\n{error('stop')}");
        EXPECT_EQ(result.text, "ab\n");
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], "liczba\t1\tnil");
        EXPECT_EQ(messages[1], result.error);
    }
    printed = nullptr;
}

} // namespace
