// Splitting the server's text of a row value into its fields: the quoting taken off exactly, a
// null apart from an empty text, and no text that is no record taken for one.
#include "platform/odbc/record_cursor.h"
#include "platform/record_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::platform;
using tavelon::odbc::CellType;
using tavelon::odbc::CellView;

namespace {

using Fields = std::vector<std::optional<std::string>>;

Fields splitToStrings(RecordSplitter& splitter, std::string_view record, bool& ok) {
    std::vector<RecordField> fields;
    ok = splitter.split(record, fields);
    Fields out;
    for (const RecordField& field : fields)
        out.push_back(field.null ? std::nullopt : std::optional<std::string>(field.text));
    return out;
}

TEST(RecordText, FieldsComeOutAsTheServerHadThem) {
    const std::optional<std::string> null;
    const struct {
        const char* record;
        Fields fields;
    } cases[] = {
        {"(1,abc,-0.01)", {"1", "abc", "-0.01"}},
        // An empty text is quoted; a null is nothing at all, at either end too.
        {"(,\"\",)", {null, "", null}},
        {"()", {null}},
        {"(\"\")", {""}},
        // Separators, blanks and line breaks inside quotes are the field's own.
        {"(\"a,b\",\"(x)\",\"two words\",\"line\nbreak\r\")",
         {"a,b", "(x)", "two words", "line\nbreak\r"}},
        // Quotes and backslashes are doubled inside quotes.
        {"(\"say \"\"hi\"\"\",\"back\\\\slash\",\"\"\"\",\"\\\\\")",
         {"say \"hi\"", "back\\slash", "\"", "\\"}},
        // A backslash outside quotes takes the next character as it is; quotes may open and
        // close inside a field.
        {"(a\\,b,ab\"c,d\"e,\\\\)", {"a,b", "abc,de", "\\"}},
        // A nested record or an array is one field: its own quoting, doubled again, stays.
        {"(1,\"(2,\"\"x,y\"\")\",\"{1,NULL,3}\",\"{\"\"a b\"\",\"\"c\\\\\\\\d\"\"}\")",
         {"1", "(2,\"x,y\")", "{1,NULL,3}", "{\"a b\",\"c\\\\d\"}"}},
        // Letters beyond ASCII go through byte for byte.
        {"(Łódź,\"żółw gęś\",Ж)", {"Łódź", "żółw gęś", "Ж"}},
    };
    RecordSplitter splitter;
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(splitToStrings(splitter, c.record, ok), c.fields) << c.record;
        EXPECT_TRUE(ok) << c.record;
    }
}

TEST(RecordText, TextThatIsNoRecordIsRefused) {
    const char* cases[] = {
        "",           // nothing
        "1,2",        // no parentheses
        "(1,2",       // never closed
        "(1,2)x",     // text after the record
        "(1,2))",     // closed twice
        "(\"ab,c)",   // a quote left open
        "(\"ab\"\")", // a doubled quote still inside the quotes
        "(ab\\",      // an escape at the end
        "(",          // only the opening
    };
    RecordSplitter splitter;
    std::vector<RecordField> fields;
    for (const char* record : cases)
        EXPECT_FALSE(splitter.split(record, fields)) << record;
}

TEST(RecordText, EscapedFieldsStayValidBesideEachOtherAndTheNextSplitStartsAfresh) {
    // Every field unescaped into the buffer: none may move the ones before it.
    std::string record = "(";
    Fields expected;
    for (int i = 0; i < 200; ++i) {
        record += (i ? "," : "") + std::string("\"q\"\"") + std::to_string(i) + "\\\\\"";
        expected.push_back("q\"" + std::to_string(i) + "\\");
    }
    record += ")";
    RecordSplitter splitter;
    bool ok = false;
    EXPECT_EQ(splitToStrings(splitter, record, ok), expected);
    EXPECT_TRUE(ok);
    // A shorter record after it: the fields are its own, none left from the one before.
    EXPECT_EQ(splitToStrings(splitter, "(\"x\"\"\",)", ok), (Fields{"x\"", std::nullopt}));
    EXPECT_TRUE(ok);
}

// The cells of the server's texts, as the driver reads the same values; a text the column's type
// does not read so stays the server's text.
TEST(RecordText, ServerTextsBecomeTheDriversCellsOrStayText) {
    const auto cellOf = [](CellType type, auto set) {
        CellView cell;
        cell.type = type;
        set(cell);
        return cell;
    };
    const auto integer = [&](std::int64_t v) {
        return cellOf(CellType::Integer, [v](CellView& c) { c.integer = v; });
    };
    const auto real = [&](double v) {
        return cellOf(CellType::Double, [v](CellView& c) { c.real = v; });
    };
    const auto text = [&](const char* v) {
        return cellOf(CellType::Text, [v](CellView& c) { c.text = v; });
    };
    const auto date = [&](int y, int m, int d) {
        return cellOf(CellType::Date, [=](CellView& c) { c.date = {y, m, d}; });
    };
    const auto time = [&](int h, int m, int s) {
        return cellOf(CellType::Time, [=](CellView& c) { c.time = {h, m, s}; });
    };
    const auto timestamp = [&](tavelon::odbc::Date d, tavelon::odbc::Time t, std::uint32_t ns) {
        return cellOf(CellType::Timestamp, [=](CellView& c) { c.timestamp = {d, t, ns}; });
    };
    const struct {
        const char* text;
        CellType type;
        CellView cell;
    } cases[] = {
        {"-9223372036854775808", CellType::Integer, integer(INT64_MIN)},
        {"9223372036854775808", CellType::Integer, text("9223372036854775808")},
        {"12a", CellType::Integer, text("12a")},
        {"Infinity", CellType::Double, real(HUGE_VAL)},
        {"-Infinity", CellType::Double, real(-HUGE_VAL)},
        {"1e+300", CellType::Double, real(1e300)},
        {"0.1", CellType::Double, real(0.1)},
        {"4.9e-324", CellType::Double, real(4.9e-324)},
        {"2024-02-29", CellType::Date, date(2024, 2, 29)},
        {"2024-02-29 BC", CellType::Date, text("2024-02-29 BC")},
        {"infinity", CellType::Date, text("infinity")},
        {"12345-01-01", CellType::Date, text("12345-01-01")},
        {"23:59:59.999999", CellType::Time, time(23, 59, 59)},
        {"24:00:00", CellType::Time, time(24, 0, 0)},
        {"23:59", CellType::Time, text("23:59")},
        {"2024-03-01 12:34:56.789", CellType::Timestamp,
         timestamp({2024, 3, 1}, {12, 34, 56}, 789000000)},
        {"1999-12-31 23:59:59.000001", CellType::Timestamp,
         timestamp({1999, 12, 31}, {23, 59, 59}, 1000)},
        {"2024-03-01 12:34:56.", CellType::Timestamp, text("2024-03-01 12:34:56.")},
        {"2024-03-01 12:34:56+01", CellType::Timestamp, text("2024-03-01 12:34:56+01")},
        {"-0.00", CellType::Decimal,
         cellOf(CellType::Decimal, [](CellView& c) { c.text = "-0.00"; })},
        {"", CellType::Text, text("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CellView cell;
        const bool read = tavelon::odbc::recordCell(c.text, c.type, cell);
        EXPECT_EQ(read, c.cell.type == c.type);
        EXPECT_EQ(cell.type, c.cell.type);
        EXPECT_EQ(cell.integer, c.cell.integer);
        EXPECT_EQ(std::memcmp(&cell.real, &c.cell.real, sizeof cell.real), 0) << cell.real;
        EXPECT_EQ(cell.text, c.cell.text);
        EXPECT_EQ(cell.date, c.cell.date);
        EXPECT_EQ(cell.time, c.cell.time);
        EXPECT_EQ(cell.timestamp, c.cell.timestamp);
    }
    // NaN is no number equal to itself.
    CellView nan;
    EXPECT_TRUE(tavelon::odbc::recordCell("NaN", CellType::Double, nan));
    EXPECT_TRUE(std::isnan(nan.real));
}

} // namespace
