#pragma once

// The data grid's rules without its window: which units get columns, the cell texts, the
// grid's own row selection, the keys, where a label press lands and how a dragged label moves
// its unit, and where the label overlays go.

#include "ui/core/field_type.h"
#include "ui/grids/sql_unit_def.h"

#include <wx/string.h>
#include <wx/variant.h>

#include <functional>
#include <set>
#include <vector>

namespace tavelon::ui {

// Widest a column starts when its unit has no width stored.
constexpr int kDefaultColumnWidthCap = 100;

// Whether the unit has a column of the grid.
bool unitShown(const SqlUnitDef& unit, bool showMasked);
// The display names of the units with columns, in unit order: the grid's column keys.
std::vector<wxString> gridColumnKeys(const std::vector<SqlUnitDef>& units, bool showMasked);
// The unit a column key stands for: by alias first, then by display name; null for none.
SqlUnitDef* unitOfKey(std::vector<SqlUnitDef>& units, const wxString& key);
const SqlUnitDef* unitOfKey(const std::vector<SqlUnitDef>& units, const wxString& key);
// The stored width, else the toolkit's default width but at most kDefaultColumnWidthCap.
int initialColumnWidth(int storedWidth, int defaultWidth);

// The text a cell shows: "" for null; dd.mm.yyyy for a date, HH:MM:SS for a time; a number
// of a number unit with the unit's decimals, a decimal comma and U+00A0 groups; a text looked
// up in the translation catalogue; anything else as the value writes itself.
wxString gridCellText(const wxVariant& value, FieldType type, bool number, int precision);

// What a number cell shows in the given width, measure giving a text's width: the text when it
// fits, else "###" (never a number with digits cut off), else nothing.
wxString fittedNumberText(const wxString& text, int width,
                          const std::function<int(const wxString&)>& measure);

// The grid's own row selection: selected rows and the current row.
class GridRowSelection {
public:
    // The rows whose colours changed with a selection.
    struct Change {
        std::vector<int> deselected;
        std::vector<int> selected;
    };

    // Selects the row; with range every row from the current one to it; without add the rows
    // outside that set are deselected. A selected row stays selected. The row becomes current.
    Change select(int row, bool add, bool range);
    // No row selected and none current: a new result.
    void reset();

    const std::set<int>& rows() const { return rows_; }
    bool selected(int row) const { return rows_.count(row) != 0; }
    // -1 when there is none.
    int current() const { return current_; }

private:
    std::set<int> rows_;
    // A grid that has never been filled starts at row 0, as the toolkit does.
    int current_ = 0;
};

// What a key pressed in the grid does: the row to select (-1 none) or the row activated.
struct GridKeyAction {
    int selectRow = -1;
    bool activate = false;
};
// Return activates when there are rows; Home, End, Up and Down move within the rows; every
// other key, the keypad's Enter included, does nothing.
GridKeyAction gridKeyAction(int keyCode, int currentRow, int rowCount);

// The column under x in the label window, the columns' widths in order and the grid scrolled
// by scrolledPixels: a column owns the pixels more than 3 right of its left edge and more than
// 2 left of its right edge, so a press near a border stays a resize. -1 for none.
int columnAt(const std::vector<int>& widths, int scrolledPixels, int x);

// Moves the from-th shown unit to the to-th place among the shown units (at the end when
// fewer are left); masked units that are not shown keep their place among their neighbours.
// False, with nothing changed, when from is no shown unit or equals to.
bool moveShownUnit(std::vector<SqlUnitDef>& units, bool showMasked, int from, int to);

// The column to bring into view while a label is dragged from oldTo over column c: the one
// beyond c in the direction of the movement.
int dragRevealColumn(int c, int oldTo, int columnCount);

// Whether the unit's filter holds anything.
bool filterActive(const SqlUnitDef& unit);

// Where a column label's overlays go, relative to the label window.
struct LabelOverlay {
    // The insertion line while a label is dragged over this one; -1 when none.
    int dropLineX = -1;
    // The sort icon's left edge (-1 none) and whether it is the descending one.
    int sortIconX = -1;
    bool descending = false;
    // The filter icon's left edge; -1 none.
    int filterIconX = -1;
};
// A label from x with width w; sortWidth and filterWidth are the icons' widths.
LabelOverlay labelOverlay(int x, int w, SqlSortType sort, bool filtered, bool dragTarget,
                          bool dragRight, int sortWidth, int filterWidth);

// The three corners of the current row's arrow, in a row label of width labelWidth from y with
// height rowHeight.
struct ArrowPoints {
    int x[3];
    int y[3];
};
ArrowPoints rowArrow(int y, int rowHeight, int labelWidth);

} // namespace tavelon::ui
