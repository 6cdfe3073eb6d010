// The form of a grid column's name: the first rule broken, in order.
#include "platform/column_name.h"

#include <gtest/gtest.h>

#include <string>

using tavelon::platform::ColumnNameFault;
using tavelon::platform::columnNameFault;

namespace {

TEST(ColumnNameForm, ReportsTheFirstRuleBroken) {
    const std::string thirty(30, 'a');
    struct Case {
        std::string name;
        ColumnNameFault fault;
    } cases[] = {
        {"", ColumnNameFault::Empty},
        {"1kolumna", ColumnNameFault::FirstNotLetter},
        {" nazwa", ColumnNameFault::FirstNotLetter},
        {"_nazwa", ColumnNameFault::FirstNotLetter},
        // Polish letters are letters in any locale, the C one included.
        {"Żaba", ColumnNameFault::None},
        {"ćma", ColumnNameFault::None},
        {thirty, ColumnNameFault::None},
        {thirty + "a", ColumnNameFault::TooLong},
        // Characters, not bytes: 30 Polish letters take 60 bytes and pass.
        {"Ż" + std::string(29, 'a'), ColumnNameFault::None},
        {std::string("\xC5\xBB") + std::string(29, 'a') + "\xC5\xBB", ColumnNameFault::TooLong},
        // A digit first is reported before a length over 30.
        {"9" + thirty, ColumnNameFault::FirstNotLetter},
        // A broken byte first is no letter.
        {"\xFF"
         "abc",
         ColumnNameFault::FirstNotLetter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnNameFault(c.name), c.fault) << c.name;
}

} // namespace
