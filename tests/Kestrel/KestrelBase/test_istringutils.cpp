/*
 * Tests the conversions between program values and text: replacing and splitting, SQL identifiers,
 * literals, numbers and dates, repair of ISO-8859-2 bytes, Polish sorting, and the number and date
 * forms shown to users or stored. Most tests walk a table of inputs and expected texts, with
 * SCOPED_TRACE naming the row that failed. SQL text keeps a decimal point while display text has a
 * comma, and both are checked with PolishLocale in force. The SQL date format is state shared by
 * the whole process, so the test that sets it also clears it before it ends.
 */
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "program_database_fixture.h"
#include "tavelon/test/polish_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace tavelon::kestrel;

using tavelon::test::linesOf;

namespace {

TStringList listOf(const std::vector<std::string>& lines) {
    TStringList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

using tavelon::test::PolishLocale;

TEST(TextReplacing, ReplaceRemoveAndSplit) {
    struct Case {
        std::string text, searched, replacement;
        bool all;
        bool result;
        std::string after;
    };
    // The flag all picks replaceAll or replaceFirst, and result is whether anything was found. In
    // the "aaab" row the text shrinks pass by pass: aaab, aab, ab, b. An empty searched text
    // counts as not found and leaves the text alone.
    const Case cases[] = {
        {"a,b,,c", ",", "\n", true, true, "a\nb\n\nc"},
        {"abc", ",", "\n", true, false, "abc"},
        {"a,b,c", ",", ";", false, true, "a;b,c"},
        {"x", ",", ";", false, false, "x"},
        {"C:\\Program Files\\Tavelon", "\\", "_", true, true, "C:_Program Files_Tavelon"},
        // Each pass starts from the beginning again: what a replacement forms is replaced too.
        {"aaab", "ab", "b", true, true, "b"},
        // A replacement holding the searched text would never end: it goes on after it.
        {"a-a", "a", "aa", true, true, "aa-aa"},
        {"&Dodaj &Przedmiot", "&", "", true, true, "Dodaj Przedmiot"},
        {"Łódź", "ó", "o", true, true, "Łodź"},
        {"tekst", "", "x", true, false, "tekst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.searched);
        std::string text = c.text;
        // The text is changed in place, so each row works on its own copy and the return value is
        // checked before the text.
        EXPECT_EQ(c.all ? replaceAll(text, c.searched, c.replacement)
                        : replaceFirst(text, c.searched, c.replacement),
                  c.result);
        EXPECT_EQ(text, c.after);
    }
    std::string captions = "&Ok &Anuluj";
    EXPECT_TRUE(removeAll(captions, "&"));
    EXPECT_EQ(captions, "Ok Anuluj");
    // The first call took out both ampersands, so the second finds none and returns false.
    EXPECT_FALSE(removeAll(captions, "&"));

    struct Split {
        std::string text;
        char separator;
        std::string head, rest;
    };
    // "abc" and "x/" both leave an empty rest, so the result alone does not tell a missing
    // separator from one at the very end. In "a/b/c" just the first separator is consumed and
    // "b/c" stays for the next call.
    const Split splits[] = {
        {"abc", '/', "abc", ""}, {"a/b/c", '/', "a", "b/c"},
        {"/x", '/', "", "x"},    {"x/", '/', "x", ""},
        {"", '/', "", ""},       {"Sekcja#Klucz", '#', "Sekcja", "Klucz"},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.text);
        std::string text = s.text;
        // The call returns the part before the separator and cuts the text down to what follows
        // it, so the rest can be compared only afterwards.
        EXPECT_EQ(splitAtFirst(text, s.separator), s.head);
        EXPECT_EQ(text, s.rest);
    }
}

TEST(SqlLiterals, IdentifiersTextsAndLists) {
    struct Case {
        std::string text, identifier, literal;
    };
    // Each form doubles just its own quote sign: O'Brien stays as it is between double quotes and
    // becomes O''Brien between single ones, while "A" is doubled only in the identifier.
    const Case cases[] = {
        {"", "\"\"", "''"},
        {"Historia", "\"Historia\"", "'Historia'"},
        {"O'Brien", "\"O'Brien\"", "'O''Brien'"},
        {"Kolumna \"A\"", "\"Kolumna \"\"A\"\"\"", "'Kolumna \"A\"'"},
        {"'; DROP TABLE \"Tavelon\"; --", "\"'; DROP TABLE \"\"Tavelon\"\"; --\"",
         "'''; DROP TABLE \"Tavelon\"; --'"},
        {"Zażółć gęślą jaźń", "\"Zażółć gęślą jaźń\"", "'Zażółć gęślą jaźń'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Literal(c.text), c.identifier);
        EXPECT_EQ(sqlLiteral(c.text), c.literal);
    }
    // The flag turns the values into capitals, Polish letters included, as the "zażółć" line below
    // shows.
    EXPECT_EQ(sqlLiteralList(listOf({"ab", "cd"}), true), "'AB','CD'");
    EXPECT_EQ(sqlLiteralList(listOf({"ab", "cd"}), false), "'ab','cd'");
    EXPECT_EQ(sqlLiteralList(listOf({"zażółć", "o'k"}), true), "'ZAŻÓŁĆ','O''K'");
    EXPECT_EQ(sqlLiteralList(listOf({"jeden"}), true), "'JEDEN'");
    // An empty list gives an empty text, not a pair of quotes, so it stands for no value at all.
    EXPECT_EQ(sqlLiteralList(TStringList(), true), "");
}

// Numbers, dates and times in each dialect's SQL, under the Polish locale.
TEST(SqlLiterals, NumbersDatesAndTimesPerDialect) {
    PolishLocale polish;
    ASSERT_TRUE(polish.active()) << "the pl_PL.UTF-8 locale is missing";
    // The 999 milliseconds show that sqlTime cuts them off: rounding would give 09:04:04.
    const TDateTime date = TDateTime::fromDateAndTime(2024, 3, 5, 9, 4, 3, 999);
    struct Dialect {
        ISqlUnifier unifier;
        const char* date;
    };
    const Dialect dialects[] = {
        {ISqlUnifier(""), "20240305"},
        {ISqlUnifier("PostgreSQL Unicode"), "20240305"},
        {ISqlUnifier("Firebird"), "03/05/2024"},
    };
    for (const Dialect& d : dialects) {
        SCOPED_TRACE(d.unifier.serverName());
        // The format is passed in from the dialect, so this check does not depend on the format
        // set for the process. The time and number calls take no dialect and must give the same
        // text in each round.
        EXPECT_EQ(sqlDate(date, d.unifier.dateFormat()), d.date);
        EXPECT_EQ(sqlTime(date), "09:04:03");
        EXPECT_EQ(sqlNumber(1234.5), "1234.50");
        EXPECT_EQ(sqlNumber(-3), "-3.00");
        EXPECT_EQ(sqlNumber(1000000), "1000000.00");
        EXPECT_EQ(sqlNumber(-0.5), "-0.50");
        EXPECT_EQ(sqlNumber(12), "12.00");
        // sqlNumber rounds to two decimals, whereas sqlFloat below keeps the digits the value
        // needs and adds no zeros: 5 stays "5".
        EXPECT_EQ(sqlNumber(1234567.891), "1234567.89");
        EXPECT_EQ(sqlFloat(1234567.891), "1234567.891");
        EXPECT_EQ(sqlFloat(0.1), "0.1");
        EXPECT_EQ(sqlFloat(-2.5), "-2.5");
        EXPECT_EQ(sqlFloat(5), "5");
        EXPECT_EQ(sqlLiteral("O'Brien"), "'O''Brien'");
    }

    struct Format {
        const char* format;
        const char* expected;
    };
    // A single d or m writes no leading zero, yy keeps the last two digits of the year, and text
    // in single quotes is copied, so the quoted d is not taken for the day.
    const Format formats[] = {
        {"yyyymmdd", "20240305"},     {"mm/dd/yyyy", "03/05/2024"}, {"yyyy-mm-dd", "2024-03-05"},
        {"dd.mm.yyyy", "05.03.2024"}, {"d/m/yy", "5/3/24"},         {"yyyy/mm/dd", "2024/03/05"},
        {"'d'yyyymmdd", "d20240305"},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.format);
        EXPECT_EQ(sqlDate(date, f.format), f.expected);
    }
    EXPECT_EQ(sqlTime(TDateTime::fromTime(0, 0, 0)), "00:00:00");
    // Rounding up here would run past midnight and give 00:00:00.
    EXPECT_EQ(sqlTime(TDateTime::fromTime(23, 59, 59, 999)), "23:59:59");
    EXPECT_EQ(sqlTime(TDateTime::fromTime(17, 5, 9)), "17:05:09");
    // A default TDateTime is written as an empty text, not as some base date.
    EXPECT_EQ(sqlDate(TDateTime(), "yyyymmdd"), "");
    EXPECT_EQ(sqlDateLiteral(TDateTime::fromDate(1999, 12, 31)).front(), '\'');
    EXPECT_EQ(sqlTimeLiteral(date), "'09:04:03'");
}

TEST(SqlLiterals, SetDateFormatWinsOverTheDialect) {
    const TDateTime date = TDateTime::fromDate(2024, 12, 31);
    // No connection made in this program: the form every server reads.
    EXPECT_EQ(sqlDate(date), "20241231");
    // From here on, calls that name no format use this one, for the whole process.
    setSqlDateFormat("mm/dd/yyyy");
    EXPECT_EQ(sqlDateFormat(), "mm/dd/yyyy");
    EXPECT_EQ(sqlDate(date), "12/31/2024");
    EXPECT_EQ(sqlDateLiteral(date), "'12/31/2024'");
    // The empty format takes the setting back; without this line, later tests in the same process
    // would still write 12/31/2024.
    setSqlDateFormat("");
    EXPECT_EQ(sqlDate(date), "20241231");
}

TEST(TextRepair, IsoTextsBecomeUtf8) {
    // The six letters that differ from Windows-1250, and the rest of the Polish ones.
    EXPECT_EQ(isoToWin1250("\xA1\xA6\xAC\xB1\xB6\xBC"), "ĄŚŹąśź");
    // The d is written as \x64 because a hex escape takes in every hex digit that follows: a plain
    // d after \xF3 would become part of that escape.
    EXPECT_EQ(isoToWin1250("\xA3\xF3\x64\xBC"), "Łódź");
    EXPECT_EQ(isoToWin1250("Zaznacz \xBF\xF3\xB3ty"), "Zaznacz żółty");
    // UTF-8 texts, Polish letters included, are left as they are.
    EXPECT_EQ(isoToWin1250("Dodaj przedmiot"), "Dodaj przedmiot");
    EXPECT_EQ(isoToWin1250("Zażółć gęślą jaźń"), "Zażółć gęślą jaźń");
    EXPECT_EQ(isoToWin1250(""), "");
    // Not its own inverse: the repaired text is not repaired back.
    EXPECT_NE(isoToWin1250(isoToWin1250("\xB1")), "\xB1");
}

// Bytes that only look like UTF-8 (a surrogate, an overlong form, a code point above U+10FFFF)
// are no UTF-8 text: they are read as ISO-8859-2 like any other, and never passed on.
TEST(TextRepair, SequencesThatAreNoUtf8AreReadAsIso) {
    struct Case {
        const char* bytes;
        bool utf8;
        const char* repaired;
    };
    // The repaired column reads each byte by itself: in the overlong "/" row, 0xC0 is Ŕ and 0xAF
    // is Ż, giving C5 94 C5 BB.
    const Case cases[] = {
        {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xC2\x80"},             // surrogate U+D800
        {"\xE0\x80\x80", false, "\xC5\x95\xC2\x80\xC2\x80"},             // overlong U+0000
        {"\xC0\xAF", false, "\xC5\x94\xC5\xBB"},                         // overlong "/"
        {"\xF4\x90\x80\x80", false, "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"}, // U+110000
        {"a\xC5", false, "a\xC4\xB9"},                                   // cut short
        {"\xED\x9F\xBF", true, "\xED\x9F\xBF"},                          // U+D7FF
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},                  // U+10FFFF
    };
    for (const Case& c : cases) {
        // The trace shows the repaired text because the raw bytes of the failing rows are not
        // printable UTF-8.
        SCOPED_TRACE(c.repaired);
        EXPECT_EQ(isValidUtf8(c.bytes), c.utf8);
        EXPECT_EQ(isoToWin1250(c.bytes), c.repaired);
        EXPECT_TRUE(isValidUtf8(isoToWin1250(c.bytes)));
    }
}

TEST(TextSorting, PolishAlphabeticalOrderIgnoringCase) {
    TStringList lines =
        listOf({"żaba", "Zebra", "ąb", "ab", "Łódź", "lody", "b", "źdźbło", "zz", "Ab", "10", "2"});
    // Letters with marks are letters of their own, so "Łódź" follows "lody" and "źdźbło" follows
    // "zz". Digits compare as characters, which puts "10" before "2".
    sortStrings(lines);
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"10", "2", "ab", "Ab", "ąb", "b", "lody",
                                                        "Łódź", "Zebra", "zz", "źdźbło", "żaba"}));
    TStringList empty;
    sortStrings(empty);
    EXPECT_EQ(empty.Count(), 0);
    // The first letter decides, s before ś, although z comes after ć.
    EXPECT_LT(AnsiCompareText("sz", "ść"), 0);
    EXPECT_LT(AnsiCompareText("ść", "t"), 0);
    EXPECT_EQ(AnsiCompareText("ŻÓŁW", "żółw"), 0);
    EXPECT_GT(AnsiCompareText("abc", "ab"), 0);
}

TEST(DisplayForms, NumberFormatsWriteTheUsersWayWhateverTheLocale) {
    PolishLocale polish;
    const std::string nbsp = "\u00a0";
    struct Case {
        const char* format;
        double value;
        std::string expected;
    };
    // Rounding comes before the sign and the section are chosen: -0.004 loses its minus, and 0.001
    // takes the third section. An empty negative section falls back to the first one with a minus.
    // The product in the last row overflows to infinity.
    const Case cases[] = {
        {",0.00", 1234567.891, "1" + nbsp + "234" + nbsp + "567,89"},
        {",0.00", -1234.5, "-1" + nbsp + "234,50"},
        {",0.00", 999.995, "1" + nbsp + "000,00"},
        {",0.00", 0, "0,00"},
        {",0.00", -0.004, "0,00"},
        // Half away from zero on the decimal the user typed, not on its binary neighbour.
        {",0.00", 2.675, "2,68"},
        {",0.00", 0.125, "0,13"},
        {",0.00", -0.125, "-0,13"},
        {",0.00", 123456789012.34, "123" + nbsp + "456" + nbsp + "789" + nbsp + "012,34"},
        {"#,##0", 1234.5, "1" + nbsp + "235"},
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        {"#.00", 0.5, ",50"},
        {"000", 7, "007"},
        {"0.00' zł'", 5, "5,00 zł"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;;'zero'", -3, "-3,00"},
        {"", 1234.5, "1234,5"},
        {",0.00", 1e300 * 1e300, "INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(DisplayForms, ExactDecimalsAreNeverRoundedThroughADouble) {
    const std::string nbsp = "\u00a0";
    // 17 digits: a double would turn the last ones into others.
    EXPECT_EQ(FormatDecimal(",0.00", "1234567890123456.78"),
              "1" + nbsp + "234" + nbsp + "567" + nbsp + "890" + nbsp + "123" + nbsp + "456,78");
    EXPECT_EQ(FormatDecimal(",0.00", "-0.005"), "-0,01");
    EXPECT_EQ(FormatDecimal(",0.00", "12"), "12,00");
    // Without a format the digits stay as given, trailing zero included; only the point becomes a
    // comma.
    EXPECT_EQ(FormatDecimal("", "-12.50"), "-12,50");
    EXPECT_EQ(FormatDecimal(",0.00", "abc"), "abc");
}

TEST(DisplayForms, DecimalCommaAndFixedDates) {
    PolishLocale polish;
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    // The sum is slightly above 0.3 in binary, and the display form must not show that tail.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(FloatToStr(-2), "-2");
    EXPECT_EQ(DateToStr(TDateTime::fromDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(TimeToStr(TDateTime::fromTime(9, 4, 3)), "09:04:03");
    EXPECT_EQ(DateToStr(TDateTime()), "");
    EXPECT_EQ(storedDateTime(TDateTime::fromDateAndTime(2024, 3, 5, 9, 4, 3, 250)),
              "2024-03-05 09:04:03.250");
    struct Case {
        const char* text;
        TDateTime expected;
    };
    // ".25" is a fraction of a second, so it means 250 milliseconds, not 25. Text that is no real
    // date or time, such as 29 February 2023 or 24:00, or is in another form, gives the default
    // TDateTime.
    const Case cases[] = {
        {"2024-03-05", TDateTime::fromDate(2024, 3, 5)},
        {"2024-3-5", TDateTime::fromDate(2024, 3, 5)},
        {"09:04:03", TDateTime::fromTime(9, 4, 3)},
        {"9:04", TDateTime::fromTime(9, 4, 0)},
        {"09:04:03.25", TDateTime::fromTime(9, 4, 3, 250)},
        {"2024-03-05 09:04:03", TDateTime::fromDateAndTime(2024, 3, 5, 9, 4, 3)},
        {"2023-02-29", TDateTime()},
        {"05.03.2024", TDateTime()},
        {"24:00", TDateTime()},
        {"2024-03-05T09:04", TDateTime()},
        {"", TDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readStoredDateTime(c.text), c.expected);
    }
}

} // namespace
