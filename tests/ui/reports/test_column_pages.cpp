// A table too wide for the page printed as a spreadsheet prints it: its columns in groups that
// each fit the page, across the pages in order, the leading columns that name a row repeated at
// the left of each group.
#include "ui/reports/column_pages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <numeric>
#include <string>
#include <vector>

using tavelon::ui::ColumnPages;
using tavelon::ui::splitColumns;

namespace {

using Groups = std::vector<std::vector<int>>;

// How wide the group's page is, its key columns included.
double pageWidth(const std::vector<double>& widths, const ColumnPages& pages, std::size_t group) {
    double width = 0;
    for (int key = 0; key < pages.keyColumns; ++key)
        width += widths[key];
    for (int column : pages.groups[group])
        width += widths[column];
    return width;
}

} // namespace

TEST(ColumnPages, WideTablesGoAcrossPagesWithTheirKeyColumnsOnEach) {
    const struct {
        const char* name;
        std::vector<double> widths;
        double page;
        int keys;
        Groups groups;
    } cases[] = {
        {"no columns", {}, 100, 0, {}},
        {"fits", {30, 30, 30}, 100, 0, {{0, 1, 2}}},
        {"fits exactly", {50, 50}, 100, 0, {{0, 1}}},
        {"a single column wider than the page", {150}, 100, 0, {{0}}},
        {"two narrow keys, the rest in pages", {10, 20, 35, 35, 35, 35}, 100, 2, {{2, 3}, {4, 5}}},
        {"the second column would take too much: one key",
         {20, 40, 30, 30, 30},
         100,
         1,
         {{1, 2}, {3, 4}}},
        {"a first column too wide to repeat", {40, 30, 30, 30}, 100, 0, {{0, 1, 2}, {3}}},
        {"a column wider than the room beside the keys stands alone",
         {10, 95, 30, 30},
         100,
         1,
         {{1}, {2, 3}}},
        {"forty-eight columns of a register",
         std::vector<double>(48, 60),
         1000,
         2,
         {{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
          {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
          {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43},
          {44, 45, 46, 47}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ColumnPages pages = splitColumns(c.widths, c.page);
        EXPECT_EQ(pages.keyColumns, c.keys);
        EXPECT_EQ(pages.groups, c.groups);
        // Every column printed once, in order, keys included.
        std::vector<int> printed(static_cast<std::size_t>(pages.keyColumns));
        std::iota(printed.begin(), printed.end(), 0);
        for (std::size_t g = 0; g < pages.groups.size(); ++g) {
            printed.insert(printed.end(), pages.groups[g].begin(), pages.groups[g].end());
            // Every page fits, but for a column that alone is wider than the room.
            if (pages.groups[g].size() > 1) {
                EXPECT_LE(pageWidth(c.widths, pages, g), c.page + 0.5) << "group " << g;
            }
        }
        std::vector<int> all(c.widths.size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(printed, all);
    }
}

// The page's measure of a table, read whatever the program's locale, and the groups given back
// to it; nothing for a table that fits or a line that cannot be read.
TEST(ColumnPages, TheMeasuredLineGivesTheGroupsTheScriptSplitsBy) {
    const struct {
        const char* measured;
        const char* groups;
    } cases[] = {
        {"100 10 20 35 35 35 35", "2:2,3;4,5"},
        {"100.5 10.25 20.25 30 30.5 30 30", "2:2,3;4,5"},
        {"100 30 30 30", ""},
        {"100 150", ""},
        {"", ""},
        {"100", ""},
        {"100 40,5 40", ""},
        {"100 -40 200", ""},
        {"100 40 abc", ""},
        {"100 nan 200", ""},
    };
    std::setlocale(LC_NUMERIC, "pl_PL.UTF-8");
    for (const auto& c : cases)
        EXPECT_EQ(tavelon::ui::columnGroupsText(c.measured), c.groups) << c.measured;
    std::setlocale(LC_NUMERIC, "C");
}
