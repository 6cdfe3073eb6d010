/*
 * Checks the helpers that turn program values into text for HTML, SQL and UTF-8, and the parsing
 * and ordering of version numbers. The SQL checks run from single literals and numbers up to
 * asSqlConst, which picks the written form from a value and its field type, and they run with no
 * database connection, so the dialect is either passed in or absent. Two pieces of state outlive a
 * single call: the process locale and the format given to setSqlDateFormat. A test that changes
 * either one puts it back before it ends, since later tests in the same process expect the usual
 * output.
 */
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"

#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

using namespace tavelon::ui;

namespace {

// Both kinds of quotes pass through unchanged, and letters outside ASCII are not turned into
// entities.
TEST(HtmlEscape, OnlyTheThreeMarkupCharacters) {
    EXPECT_EQ(escape_string_html("a<b & 'c' \"d\">"), "a&lt;b &amp; 'c' \"d\"&gt;");
    EXPECT_EQ(escape_string_html(wxString::FromUTF8("Łódź")), wxString::FromUTF8("Łódź"));
}

TEST(SqlText, LiteralsAndNumbers) {
    EXPECT_EQ(sqlLiteral("O'Brien"), "'O''Brien'");
    // Literal wraps in double quotes and doubles those inside, while sqlLiteral does the same with
    // single quotes. Empty text still gives a pair of quotes, never nothing.
    EXPECT_EQ(Literal(""), "\"\"");
    EXPECT_EQ(Literal("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(sqlLiteral(wxString::FromUTF8("Żółw")), wxString::FromUTF8("'Żółw'"));
    wxArrayString items;
    // An empty list gives empty text without parentheses or quotes, so a caller building an IN
    // clause has to handle that case itself.
    EXPECT_EQ(sqlLiteralList(items), "");
    items.Add("ab");
    items.Add("c'd");
    EXPECT_EQ(sqlLiteralList(items), "'ab','c''d'");
    EXPECT_EQ(sqlNumber(1234.5), "1234.50");
    EXPECT_EQ(sqlNumber(-3), "-3.00");
    EXPECT_EQ(sqlNumber(1e6), "1000000.00");
    // -0.001 rounds to zero at two decimals, and the minus sign must go with it: the result is
    // "0.00", not "-0.00".
    EXPECT_EQ(sqlNumber(-0.001), "0.00");
}

TEST(SqlText, NumbersAndTimesIgnoreTheLocale) {
    // The name is copied into a string because the pointer setlocale returns may be overwritten by
    // the next call.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // Polish writes 2.5 as "2,5", so a helper that follows the C locale would fail below. The
    // locale has to be installed on the machine; if it is not, the test stops here with nothing
    // changed.
    ASSERT_NE(std::setlocale(LC_ALL, "pl_PL.UTF-8"), nullptr);
    wxDateTime at(5, wxDateTime::Mar, 2026, 7, 8, 9);
    EXPECT_EQ(sqlNumber(2.5), "2.50");
    EXPECT_EQ(sqlTime(at), "07:08:09");
    EXPECT_EQ(doubleToString(0.5, 3), "0.500");
    double d = 0;
    // Reading is more lenient than writing: a decimal comma is accepted. Since 12.5 is exact in
    // binary, plain equality is enough.
    EXPECT_TRUE(stringToDouble("12,5", d));
    EXPECT_EQ(d, 12.5);
    // The locale belongs to the whole process. The EXPECT checks above do not leave the test when
    // they fail, so this line is still reached.
    std::setlocale(LC_ALL, saved.c_str());
}

// Day 31 cannot be a month, so swapped fields would show at once.
TEST(SqlText, DatesPerDialectFormat) {
    wxDateTime at(31, wxDateTime::Dec, 2026, 23, 59, 58);
    EXPECT_EQ(sqlDate(at, "%Y%m%d"), "20261231");
    EXPECT_EQ(sqlDate(at, "%m/%d/%Y"), "12/31/2026");
    EXPECT_EQ(sqlTime(at), "23:59:58");
}

TEST(SqlText, TheGivenDialectDecidesWithoutAnyConnection) {
    const SqlUnifier postgres("PostgreSQL");
    // The checks below mean something only while no connection exists, because otherwise the
    // format could come from it.
    ASSERT_EQ(Database::get(), nullptr);
    EXPECT_EQ(sqlDateFormat(&postgres), postgres.dateFormat());
    EXPECT_EQ(sqlDateFormat(nullptr), "%Y%m%d");
    // A format set by hand wins over the dialect's own. It stays set after the test, so it is
    // reset before the last check, which expects the dialect's format again.
    setSqlDateFormat("%d.%m.%Y");
    EXPECT_EQ(sqlDateFormat(&postgres), "%d.%m.%Y");
    setSqlDateFormat("");
    // The same NaN is written as a quoted 'NaN' for PostgreSQL and refused when no dialect is
    // given.
    EXPECT_EQ(sqlNumber(std::nan(""), &postgres), "'NaN'");
    EXPECT_THROW(sqlNumber(std::nan(""), nullptr), tavelon::platform::NumberNotWritable);
    const wxDateTime day(24, wxDateTime::Dec, 2026);
    EXPECT_EQ(asSqlConst(wxVariant(day), ftDate, sqlDateFormat(&postgres), &postgres),
              "'" + day.Format(postgres.dateFormat()) + "'");
}

TEST(SqlText, ConstantsByFieldType) {
    const wxDateTime day(1, wxDateTime::Feb, 2026);
    struct Case {
        wxVariant value;
        FieldType type;
        const char* sql;
    };
    // The field type, not the variant's own type, decides the form. A null variant gives a bare
    // null; ftFloat keeps its digits, as in 1234567.891, while ftCurrency is fixed at two
    // decimals, so the text "12,5" becomes 12.50. ftTime drops the date part, and ftBlob is quoted
    // like a string.
    const Case cases[] = {
        {wxVariant(), ftInteger, "null"},
        {wxVariant(), ftString, "null"},
        {wxVariant(), ftDate, "null"},
        {wxVariant(5L), ftInteger, "5"},
        {wxVariant(5L), ftShort, "5"},
        {wxVariant(1234567.891), ftFloat, "1234567.891"},
        {wxVariant(0.125), ftFloat, "0.125"},
        {wxVariant(1234.5), ftCurrency, "1234.50"},
        {wxVariant("12,5"), ftCurrency, "12.50"},
        {wxVariant(day), ftDate, "'20260201'"},
        {wxVariant(wxDateTime(1, wxDateTime::Feb, 2026, 13, 5, 0)), ftTime, "'13:05:00'"},
        {wxVariant("O'Brien"), ftString, "'O''Brien'"},
        {wxVariant("x"), ftBlob, "'x'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asSqlConst(c.value, c.type, "%Y%m%d"), c.sql) << c.sql;
}

// A text that is no date, time or number never becomes an invented value or a bare word.
TEST(SqlText, ConstantsOfTextsThatAreNoDateTimeOrNumber) {
    struct Case {
        wxVariant value;
        FieldType type;
        const char* sql;
    };
    // Dates and times that cannot be read, and an invalid wxDateTime, become null, but the texts
    // "inf" and "-Infinity" in number fields become zero. Readable ISO text is converted to the
    // requested format: "2026-02-01" gives '20260201'.
    const Case cases[] = {
        {wxVariant(""), ftDate, "null"},
        {wxVariant("abc"), ftDate, "null"},
        {wxVariant(wxDateTime()), ftDate, "null"},
        {wxVariant(""), ftTime, "null"},
        {wxVariant("abc"), ftTime, "null"},
        {wxVariant("2026-02-01"), ftDate, "'20260201'"},
        {wxVariant("2026-02-01 13:05:00"), ftTime, "'13:05:00'"},
        {wxVariant("inf"), ftCurrency, "0.00"},
        {wxVariant("-Infinity"), ftInteger, "0"},
    };
    // Several rows expect the same "null", so the message shows the input and the type as well.
    for (const auto& c : cases)
        EXPECT_EQ(asSqlConst(c.value, c.type, "%Y%m%d"), c.sql)
            << c.value.MakeString() << " as " << c.type;
}

// A character that UTF-8 cannot carry (a code point above U+10FFFF, a lone surrogate) costs
// itself only: the rest of the value reaches the SQL.
TEST(SqlText, OnlyWhatUtf8CannotCarryIsReplaced) {
    struct Case {
        std::wstring text;
        const char* literal;
    };
    // These values need a wchar_t of 32 bits; 0x11B6DB would not fit in 16. The last row holds the
    // highest code point UTF-8 allows, which must survive as four bytes while the quote before it
    // is doubled.
    const Case cases[] = {
        {std::wstring(L"abc") + wchar_t(0x11B6DB) + L"def", "'abc?def'"},
        {std::wstring(L"a") + wchar_t(0xD800) + L"b" + wchar_t(0xDFFF), "'a?b?'"},
        {std::wstring(L"\u0141\u00f3d\u017a") + wchar_t(0x110000), "'Łódź?'"},
        {std::wstring(L"o'") + wchar_t(0x10FFFF) + wchar_t(0x1D11E),
         "'o''\xf4\x8f\xbf\xbf\xf0\x9d\x84\x9e'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlLiteral(wxString(c.text)).utf8_string(), c.literal) << c.literal;
    EXPECT_EQ(Literal(wxString(cases[0].text)), "\"abc?def\"");
}

// No server is known here, so none reads 'NaN': such a value is refused, never written as the
// bare word "nan", which SQL reads as a column name.
TEST(SqlText, NumbersThatAreNotFiniteAreRefusedWithoutAServerThatReadsThem) {
    // A double that is not finite throws, unlike the text "inf" above, which is written as zero.
    for (double number : {NAN, INFINITY, -INFINITY}) {
        for (FieldType type : {ftFloat, ftCurrency})
            EXPECT_THROW(asSqlConst(wxVariant(number), type, "%Y%m%d"),
                         tavelon::platform::NumberNotWritable)
                << number << " as " << type;
        EXPECT_THROW(sqlNumber(number), tavelon::platform::NumberNotWritable) << number;
    }
    // Size alone is no reason to refuse: a huge finite number is written with an exponent.
    EXPECT_EQ(asSqlConst(wxVariant(-1e300), ftFloat, "%Y%m%d"), "-1e+300");
}

TEST(Version, PartsOrderingAndText) {
    Version v("1.9.30");
    // The suffix takes no part in comparison, so a beta equals its release.
    EXPECT_EQ(v, Version("1.9.30-beta"));
    // Parts compare as numbers, 10 above 9; compared as text, "1.10.0" would sort before "1.9.30".
    EXPECT_LT(v, Version("1.10.0"));
    EXPECT_GT(Version("1.10.0"), v);
    EXPECT_GT(v, Version("1.9.25"));
    EXPECT_EQ(Version("1.9").releaseNumber(), 0);
    EXPECT_EQ(Version("").majorNumber(), 0);
    // An empty part counts as 0 and keeps its place, so the 7 stays the release number.
    EXPECT_EQ(Version("2..7").minorNumber(), 0);
    EXPECT_EQ(Version("2..7").releaseNumber(), 7);
    // A fourth part is dropped, and the suffix starts after the first hyphen, so "rc-2" keeps its
    // own.
    EXPECT_EQ(Version("3.1.4.1").toString(), "3.1.4");
    EXPECT_EQ(Version("2.0.1-rc").toString(), "2.0.1-rc");
    EXPECT_EQ(Version("2.0.1-rc").suffix(), "rc");
    EXPECT_EQ(Version("2.0.1-rc-2").suffix(), "rc-2");
    // The result is the difference between the parts, 30 - 25, not just a sign.
    EXPECT_EQ(Version("1.9.30").compare(Version("1.9.25")), 5);
    EXPECT_LE(Version("1.9.30-a"), Version("1.9.30-b"));
    EXPECT_GE(Version("1.9.30-a"), Version("1.9.30-b"));
}

// The one-pass decoding gives what the toolkit's own conversion gives, for well-formed text of
// every length of character and for every kind of malformed text (which the toolkit refuses).
TEST(Utf8Conversion, FromUtf8AgreesWithTheToolkit) {
    // Two rows are picked by position below, texts[2] and texts[5], so new rows belong after them.
    // The text with an embedded zero gives its length, 13, because a plain literal would end at
    // the zero.
    std::vector<std::string> texts = {
        "",
        "ASCII only, 0123456789",
        std::string("embedded\0zero", 13),
        "Zażółć gęślą jaźń",
        "\xE2\x82\xAC euro, \xEF\xBF\xBF last of the plane",
        "\xF0\x9F\x98\x80 beyond the plane, \xF4\x8F\xBF\xBF the last code point",
        "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80",
        "cut \xC5",
        "cut \xE2\x82",
        "lone continuation \x80",
        "overlong \xC0\xAF",
        "overlong \xE0\x80\xAF",
        "overlong \xF0\x80\x80\xAF",
        "surrogate \xED\xA0\x80",
        "beyond U+10FFFF \xF4\x90\x80\x80",
        "bytes never used \xF5\x80\x80\x80 \xFF",
        "Windows-1250 \xB9\xE6\xEA",
    };
    // Long texts too, well-formed and malformed at their end.
    std::string longText;
    // Each round adds 7 characters in 11 bytes, so the text ends at 1100 bytes. The second copy is
    // spoiled by a lone lead byte at the very end, after a long valid run.
    for (int i = 0; i < 100; ++i)
        longText += "Zażółć ";
    texts.push_back(longText);
    texts.push_back(longText + "\xC5");
    for (const std::string& text : texts) {
        // For malformed bytes the toolkit gives an empty string, so one comparison covers both the
        // valid and the refused texts.
        const wxString expected = wxString::FromUTF8(text.data(), text.size());
        const wxString got = fromUtf8(text);
        EXPECT_EQ(got.length(), expected.length()) << text;
        EXPECT_TRUE(got == expected) << text;
        EXPECT_TRUE(fromUtf8(std::string_view(text)) == expected) << text;
    }
    // Well-formed text comes back whole.
    EXPECT_EQ(toUtf8(fromUtf8(texts[5])), texts[5]);
    EXPECT_EQ(fromUtf8(texts[2]).length(), 13u);
}

// The program's Polish literals go through the same conversion; a null pointer handed over by a
// caller of the exports is the empty text, not a crash.
TEST(Utf8Conversion, LiteralsAndANullPointer) {
    EXPECT_TRUE(fromUtf8("Wyliczanie amortyzacji – zażółć") ==
                wxString::FromUTF8("Wyliczanie amortyzacji – zażółć"));
    EXPECT_EQ(fromUtf8("ł").length(), 1u);
    const char* none = nullptr;
    EXPECT_TRUE(fromUtf8(none).empty());
}

// Back to UTF-8: every well-formed text whole, embedded zeros too; a code point UTF-8 cannot
// carry (a lone surrogate, one beyond U+10FFFF) becomes "?" alone.
TEST(Utf8Conversion, ToUtf8KeepsEveryCharacterAndMarksWhatUtf8CannotCarry) {
    for (const std::string& text : {std::string(), std::string("ASCII"), std::string("a\0b", 3),
                                    std::string("Zażółć gęślą jaźń"),
                                    std::string("\xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF")})
        EXPECT_EQ(toUtf8(wxString::FromUTF8(text.data(), text.size())), text) << text;
    // The bad code points are appended one by one, as no valid UTF-8 literal can hold them. The
    // final letter shows that conversion goes on after the last replacement.
    wxString odd("a");
    odd += wxUniChar(0xD800);
    odd += "b";
    odd += wxUniChar(0x110000);
    odd += wxString::FromUTF8("ł");
    EXPECT_EQ(toUtf8(odd), "a?b?ł");
}

} // namespace
