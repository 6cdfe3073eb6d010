#pragma once

// How wide a grid shows a column whose width is not stored: the register's grid and the table
// editor's grid size their columns by this one rule.

namespace tavelon::platform {

// Widest a column grows to fit its header and values.
constexpr int measuredColumnWidthCap = 400;
// Room a cell keeps beside its text: the renderer's margins and the grid line.
constexpr int cellTextMargin = 8;

// Width of a column whose unit has none stored: its header's and its widest value's, with the
// cell's margins, at most measuredColumnWidthCap.
int measuredColumnWidth(int headerWidth, int widestValueWidth);

// The width of a grid's only column: the room the grid has for its cells where that is wider,
// so that a lone column never leaves most of the window empty while cutting its names.
int loneColumnWidth(int columnWidth, int cellsWidth);

} // namespace tavelon::platform
