// The order of a report's sections: the Polish alphabet whatever the server's collation, letter
// case only breaking ties, the section without a key last.

#include "main/accounting/section_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tavelon::accounting::sortSectionKeys;

namespace {

using Keys = std::vector<std::string>;

struct OrderCase {
    const char* name;
    Keys given;
    Keys sorted;
};

class SectionOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SectionOrder, SortsAsAPolishReaderDoes) {
    Keys keys = GetParam().given;
    sortSectionKeys(keys);
    EXPECT_EQ(keys, GetParam().sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SectionOrder,
    ::testing::Values(
        // Each letter with a diacritic right after its base letter, not after "z" as bytes sort.
        OrderCase{"Diacritics",
                  {"Zakład", "Łódź", "Ćwiczenia", "Biuro", "Lublin", "Cło", "Ala"},
                  {"Ala", "Biuro", "Cło", "Ćwiczenia", "Lublin", "Łódź", "Zakład"}},
        OrderCase{"ZetsInTheirOrder", {"żuraw", "źrebię", "zebra"}, {"zebra", "źrebię", "żuraw"}},
        // Capitals weigh as small letters; the case decides only between equal words.
        OrderCase{"CaseBreaksTiesOnly",
                  {"biuro", "Biuro", "Adam", "ĄB", "ąa"},
                  {"Adam", "ąa", "ĄB", "Biuro", "biuro"}},
        OrderCase{"KeylessLast", {"", "4", "0", "10"}, {"0", "10", "4", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
