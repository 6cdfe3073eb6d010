// Amounts read from the server's NUMERIC cells arrive as their decimal text and become money
// without passing through a double, sums included.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/register/money.h"
#include "money_printer.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using tavelon::assets::TMoney;
using tavelon::kestrel::TmQuery;

namespace {

using MoneyCells = tavelon::test::ProgramDatabaseTest;

TEST_F(MoneyCells, NumericCellsAndTheirSumsAreReadExactly) {
    std::unique_ptr<TmQuery> query =
        database_->openQuery("SELECT CAST('12345678901234567.89' AS NUMERIC(20,2)) AS big, "
                             "CAST('-0.01' AS NUMERIC(15,2)) AS small, "
                             "(SELECT SUM(v) FROM (VALUES (CAST('0.10' AS NUMERIC(15,2)))) AS t(v) "
                             " CROSS JOIN generate_series(1, 10)) AS tenth, "
                             "CAST(NULL AS NUMERIC(15,2)) AS nothing");
    ASSERT_NE(query, nullptr);
    const auto read = [&](const char* field) {
        return TMoney::fromDecimalText(query->FieldByName(field).AsString());
    };
    // Through a double this amount would lose its last grosze.
    EXPECT_EQ(read("big"), TMoney::fromCount(1234567890123456789));
    EXPECT_EQ(read("small"), TMoney::fromCount(-1));
    EXPECT_EQ(read("tenth"), TMoney::fromCount(100));
    EXPECT_EQ(read("nothing"), std::nullopt) << "a null cell is no amount";
}

} // namespace
