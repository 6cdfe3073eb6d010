#pragma once

// How a table wider than the printed page goes on paper, as a spreadsheet prints it: its columns
// in groups that each fit the page's width, one group after another, the leading columns that
// name a row repeated at the left of every group.

#include <string>
#include <vector>

namespace tavelon::ui {

struct ColumnPages {
    // The leading columns repeated at the left of every group.
    int keyColumns = 0;
    // Each group's columns after the key columns, as 0-based indices in the table's order; one
    // group of every column when the table fits.
    std::vector<std::vector<int>> groups;
};

// At most this many leading columns are repeated, and only while together they take no more
// than this share of the page's width: the rest of the page is for the other columns.
constexpr int mostKeyColumns = 2;
constexpr double mostKeyShare = 1.0 / 3;

// The groups of a table whose columns are as wide as widths, on a page pageWidth wide (same
// unit). A column wider than the room beside the key columns is a group of its own.
ColumnPages splitColumns(const std::vector<double>& widths, double pageWidth);

// The page's script measures a table as one line, "room width width ...": the width it has on
// the page, then its columns' widths (numbers in C notation). The groups as the script splits
// the table by: "keys:column,column;column,...", empty when the table fits or the line cannot
// be read.
std::string columnGroupsText(const std::string& measured);

} // namespace tavelon::ui
