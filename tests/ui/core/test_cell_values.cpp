// The values a result hands out of the cells it read, without a server.
#include "ui/core/cell_values.h"

#include "platform/odbc/cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tavelon;
using tavelon::ui::CellValues;

namespace {

// Feeds hand-built cells to a CellValues and checks the wxVariant that comes back, so the
// conversion from ODBC cell to variant is tested with no cursor behind it. A cell is a type tag
// plus the member that belongs to that type, so a test must set both. Each test reads several
// cells through one object, because decoded text is kept between calls and must not leak from one
// value into the next. The last test covers the step that chooses a cell type for a field type.
odbc::CellView textCell(std::string_view bytes, odbc::CellType type = odbc::CellType::Text) {
    odbc::CellView cell;
    cell.type = type;
    cell.text = bytes;
    return cell;
}

TEST(CellValues, NullAndNumbersKeepTheirWholeValue) {
    CellValues values;
    EXPECT_TRUE(values.value(odbc::CellView()).IsNull());

    odbc::CellView big;
    big.type = odbc::CellType::Integer;
    // This is 2^53 + 1, the first whole number a double cannot hold: a detour through double would
    // give 9007199254740992.
    big.integer = std::int64_t{9007199254740993};
    const wxVariant integer = values.value(big);
    EXPECT_EQ(integer.GetType(), "long");
    EXPECT_EQ(integer.GetLong(), 9007199254740993L);
    EXPECT_TRUE(integer.GetName().empty());

    odbc::CellView real;
    real.type = odbc::CellType::Double;
    // In single precision this would come back as 1234567.875.
    real.real = 1234567.89;
    EXPECT_EQ(values.value(real).GetDouble(), 1234567.89);
}

TEST(CellValues, TextIsUtf8AndOtherBytesAreKeptOnePerCharacter) {
    CellValues values;
    EXPECT_EQ(values.value(textCell("Zażółć")).GetString(), wxString::FromUTF8("Zażółć"));
    // The decoded text is kept between values: the second one is not the first one's.
    EXPECT_EQ(values.value(textCell("ab")).GetString(), "ab");
    // The byte 0xFF never occurs in UTF-8, so the text cannot be decoded as such and each byte
    // becomes the character with the same number.
    const wxString latin = values.value(textCell("a\xff")).GetString();
    ASSERT_EQ(latin.length(), 2u);
    EXPECT_EQ(latin[1].GetValue(), 0xFFu);
    EXPECT_EQ(values.value(textCell("12.50", odbc::CellType::Decimal)).GetString(), "12.50");
    // The explicit length is needed because the data starts with a zero byte: measured as a C
    // string it would be empty.
    const wxString binary =
        values.value(textCell(std::string_view("\0\x80", 2), odbc::CellType::Binary)).GetString();
    ASSERT_EQ(binary.length(), 2u);
    EXPECT_EQ(binary[0].GetValue(), 0u);
    EXPECT_EQ(binary[1].GetValue(), 0x80u);
}

TEST(CellValues, DatesAreLocalMidnightAndStampsKeepTheirTime) {
    CellValues values;
    odbc::CellView date;
    date.type = odbc::CellType::Date;
    date.date = {2024, 2, 29};
    // The second read of the same date must not be altered by anything kept from the first.
    for (int read = 0; read < 2; ++read) {
        const wxDateTime day = values.value(date).GetDateTime();
        EXPECT_EQ(day, wxDateTime(29, wxDateTime::Feb, 2024, 0, 0, 0, 0)) << read;
    }

    odbc::CellView stamp;
    stamp.type = odbc::CellType::Timestamp;
    stamp.timestamp = {{2023, 12, 31}, {23, 59, 58}, 0};
    EXPECT_EQ(values.value(stamp).GetDateTime(),
              wxDateTime(31, wxDateTime::Dec, 2023, 23, 59, 58, 0));
    // A stamp at midnight is the date's own midnight.
    stamp.timestamp = {{2024, 2, 29}, {}, 0};
    EXPECT_EQ(values.value(stamp).GetDateTime(), wxDateTime(29, wxDateTime::Feb, 2024, 0, 0, 0, 0));

    odbc::CellView time;
    time.type = odbc::CellType::Time;
    time.time = {7, 30, 5};
    // A wxDateTime cannot hold a time without a day, so only the clock parts are compared and the
    // result does not depend on when the test runs.
    const wxDateTime today = values.value(time).GetDateTime();
    EXPECT_EQ(today.GetHour(), 7);
    EXPECT_EQ(today.GetMinute(), 30);
    EXPECT_EQ(today.GetSecond(), 5);
}

TEST(CellValues, EachFieldTypeAsksForItsCells) {
    using ui::detail::cellTypeOf;
    EXPECT_EQ(cellTypeOf(ui::ftInteger), odbc::CellType::Integer);
    EXPECT_EQ(cellTypeOf(ui::ftShort), odbc::CellType::Integer);
    // Double precision even for currency: a single-precision read loses the grosze.
    EXPECT_EQ(cellTypeOf(ui::ftCurrency), odbc::CellType::Double);
    EXPECT_EQ(cellTypeOf(ui::ftFloat), odbc::CellType::Double);
    // A date field is read as a timestamp, not as a Date cell; a stamp at midnight gives the same
    // value as the plain date, as checked above.
    EXPECT_EQ(cellTypeOf(ui::ftDate), odbc::CellType::Timestamp);
    EXPECT_EQ(cellTypeOf(ui::ftTime), odbc::CellType::Time);
    EXPECT_EQ(cellTypeOf(ui::ftBlob), odbc::CellType::Binary);
    EXPECT_EQ(cellTypeOf(ui::ftString), odbc::CellType::Text);
    EXPECT_EQ(cellTypeOf(ui::ftAutoInc), odbc::CellType::Text);
}

} // namespace
