// Rows arriving in any order leave in the order of their places, whether their blocks stayed in
// memory or went through the temporary file.
#include "ui/stocktaking/placed_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using tavelon::ui::PlacedRows;

namespace {

using Row = std::vector<std::string>;

// The rows as they leave, each as its fields.
std::vector<Row> leaving(PlacedRows& rows) {
    std::vector<Row> out;
    EXPECT_TRUE(rows.forEach([&](const std::vector<std::string_view>& fields) {
        out.emplace_back(fields.begin(), fields.end());
        return true;
    }));
    return out;
}

void add(PlacedRows& rows, std::uint64_t place, const Row& row) {
    rows.add(place, std::vector<std::string_view>(row.begin(), row.end()));
}

TEST(PlacedRows, LeaveInTheOrderOfTheirPlacesWithEmptyPlacesCounted) {
    const struct {
        const char* what;
        std::uint64_t places;
        std::uint64_t rangePlaces;
        std::size_t blockBytes;
        std::vector<std::pair<std::uint64_t, Row>> added;
        std::vector<Row> left;
        std::uint64_t empty;
    } cases[] = {
        {"backwards within one range, blocks kept in memory",
         3,
         4096,
         16384,
         {{2, {"c", "3"}}, {1, {"b", "2"}}, {0, {"a", "1"}}},
         {{"a", "1"}, {"b", "2"}, {"c", "3"}},
         0},
        {"across ranges, every block written out at once",
         7,
         2,
         1,
         {{6, {"g", ""}}, {0, {"a", "x"}}, {3, {"d", "y"}}, {5, {"f", "z"}}, {1, {"", ""}}},
         {{"a", "x"}, {"", ""}, {"d", "y"}, {"f", "z"}, {"g", ""}},
         2},
        {"a place given twice keeps its rows in the order they came",
         4,
         2,
         40,
         {{3, {"d", "1"}}, {1, {"b", "first"}}, {0, {"a", "1"}}, {1, {"b", "second"}}},
         {{"a", "1"}, {"b", "first"}, {"b", "second"}, {"d", "1"}},
         1},
        {"Polish letters and a long field, partly in the file and partly not",
         3,
         1,
         64,
         {{1, {"żółć", std::string(100, 'x')}}, {0, {"Łódź", "ą"}}, {2, {"gęś", "\t\r\n"}}},
         {{"Łódź", "ą"}, {"żółć", std::string(100, 'x')}, {"gęś", "\t\r\n"}},
         0},
        {"no row at all", 5, 2, 16, {}, {}, 5},
        {"no place at all", 0, 2, 16, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlacedRows rows(2, c.places, c.rangePlaces, c.blockBytes);
        for (const auto& [place, row] : c.added)
            add(rows, place, row);
        EXPECT_EQ(leaving(rows), c.left);
        EXPECT_EQ(rows.emptyPlaces(), c.empty);
        // A second pass gives them again.
        EXPECT_EQ(leaving(rows), c.left);
        EXPECT_FALSE(rows.broken());
    }
}

// Many rows in a scattered order, more ranges than are kept apart: each range grows to hold
// more places, and every row still leaves at its place.
TEST(PlacedRows, AManyRowsScatteredOrderLeavesWhole) {
    const std::uint64_t places = 100000;
    PlacedRows rows(1, places, 16, 256);
    // Every place but multiples of 7, in an order a multiplier scatters.
    for (std::uint64_t i = 0; i < places; ++i) {
        const std::uint64_t place = i * 7919 % places;
        if (place % 7 != 0)
            add(rows, place, {std::to_string(place)});
    }
    std::uint64_t expected = 1;
    std::uint64_t count = 0;
    bool inOrder = true;
    EXPECT_TRUE(rows.forEach([&](const std::vector<std::string_view>& fields) {
        if (expected % 7 == 0)
            ++expected;
        inOrder = inOrder && fields.at(0) == std::to_string(expected);
        ++expected;
        ++count;
        return true;
    }));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(count, places - (places + 6) / 7);
    EXPECT_EQ(rows.emptyPlaces(), (places + 6) / 7);
}

TEST(PlacedRows, StopWhenTheReceiverSaysSo) {
    PlacedRows rows(1, 4, 1, 1);
    for (std::uint64_t place : {3, 2, 1, 0})
        add(rows, place, {std::to_string(place)});
    std::vector<std::string> seen;
    EXPECT_FALSE(rows.forEach([&](const std::vector<std::string_view>& fields) {
        seen.emplace_back(fields.at(0));
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1"}));
}

} // namespace
