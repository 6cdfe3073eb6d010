/*
 * Works out what the grid shows and how it reacts, taking plain values and returning plain
 * results. Column keys and label moves both rely on unitShown, so a position counted among the
 * columns means the same unit in both. Only GridRowSelection keeps state between calls: the
 * selected rows and the current row, from which the next range starts.
 */
#include "ui/grids/db_grid.h"

#include "platform/polish_number.h"
#include "ui/core/collection_item.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/date_text.h"
#include "ui/text/time_text.h"

#include <wx/defs.h>
#include <wx/intl.h>

#include <algorithm>
#include <string>

namespace tavelon::ui {

namespace {

// Grouped thousands with exactly the unit's decimals.
std::string numberFormat(int precision) {
    // Precision 2 gives "#,##0.00"; zero or less leaves out the decimal point.
    std::string format = "#,##0";
    if (precision > 0)
        format += "." + std::string(static_cast<std::size_t>(precision), '0');
    return format;
}

} // namespace

bool unitShown(const SqlUnitDef& unit, bool showMasked) {
    return showMasked || !unit.masked();
}

std::vector<wxString> gridColumnKeys(const std::vector<SqlUnitDef>& units, bool showMasked) {
    std::vector<wxString> keys;
    for (const SqlUnitDef& unit : units)
        if (unitShown(unit, showMasked))
            keys.push_back(unit.displayName());
    return keys;
}

SqlUnitDef* unitOfKey(std::vector<SqlUnitDef>& units, const wxString& key) {
    return findByAlias(units, key);
}

const SqlUnitDef* unitOfKey(const std::vector<SqlUnitDef>& units, const wxString& key) {
    return findByAlias(units, key);
}

// Zero means no stored width. A default of 140 is cut to 100 and one of 80 stays, while a stored
// 250 is kept, since the cap applies to defaults only.
int initialColumnWidth(int storedWidth, int defaultWidth) {
    return storedWidth != 0 ? storedWidth : std::min(defaultWidth, kDefaultColumnWidthCap);
}

wxString gridCellText(const wxVariant& value, FieldType type, bool number, int precision) {
    if (value.IsNull())
        return {};
    const wxString kind = value.GetType();
    if (kind == "datetime") {
        // Dates and times are never written in the machine's locale form.
        if (type == ftTime)
            return timeText(value.GetDateTime());
        return dateText(value.GetDateTime());
    }
    // A number unit's value of any other kind falls through to the plain text forms below.
    if (number) {
        const std::string format = numberFormat(precision);
        if (kind == "double")
            return fromUtf8(platform::FormatFloat(format, value.GetDouble()));
        // Formatted from its digits, because a double can't hold every 64-bit integer exactly.
        if (kind == "long" || kind == "longlong")
            return fromUtf8(platform::FormatDecimal(format, toUtf8(value.MakeString())));
        if (kind == "string")
            // An exact decimal as the server wrote it: never rounded through a double.
            return fromUtf8(platform::FormatDecimal(format, toUtf8(value.GetString())));
    }
    if (kind == "string") {
        // A stored text that is a catalogue entry shows translated; "" has no entry.
        const wxString text = value.GetString();
        return text.empty() ? text : wxGetTranslation(text);
    }
    return value.MakeString();
}

wxString fittedNumberText(const wxString& text, int width,
                          const std::function<int(const wxString&)>& measure) {
    if (measure(text) <= width)
        return text;
    const wxString hashes = "###";
    return measure(hashes) <= width ? hashes : wxString();
}

// With row 2 current, a range to row 5 covers 2 to 5 and makes 5 current, so the next range starts
// at 5. After reset there is no current row, and a range selects just the row itself.
GridRowSelection::Change GridRowSelection::select(int row, bool add, bool range) {
    std::set<int> wanted;
    if (range && current_ >= 0) {
        for (int r = std::min(row, current_); r <= std::max(row, current_); ++r)
            wanted.insert(r);
    } else {
        wanted.insert(row);
    }
    Change change;
    if (!add) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // steps forward only past rows it keeps.
        for (auto it = rows_.begin(); it != rows_.end();) {
            if (wanted.count(*it) == 0) {
                change.deselected.push_back(*it);
                it = rows_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // insert reports false for a row already selected, which keeps unchanged rows out of the
    // change.
    for (const int r : wanted)
        if (rows_.insert(r).second)
            change.selected.push_back(r);
    current_ = row;
    return change;
}

void GridRowSelection::reset() {
    rows_.clear();
    current_ = -1;
}

// With no rows the last row works out as -1, so End and Down select nothing for a current row of
// -1 or 0. With rows but none current, Down selects row 0.
GridKeyAction gridKeyAction(int keyCode, int currentRow, int rowCount) {
    GridKeyAction action;
    switch (keyCode) {
    case WXK_RETURN:
        action.activate = rowCount > 0;
        break;
    case WXK_HOME:
        if (currentRow > 0)
            action.selectRow = 0;
        break;
    case WXK_END:
        if (currentRow < rowCount - 1)
            action.selectRow = rowCount - 1;
        break;
    case WXK_UP:
        if (currentRow > 0)
            action.selectRow = currentRow - 1;
        break;
    case WXK_DOWN:
        if (currentRow < rowCount - 1)
            action.selectRow = currentRow + 1;
        break;
    default:
        break;
    }
    return action;
}

// Widths 50 and 40, not scrolled: x from 4 to 47 is column 0, 54 to 87 is column 1, and 48 to 53
// belongs to neither.
int columnAt(const std::vector<int>& widths, int scrolledPixels, int x) {
    int left = -scrolledPixels;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int right = left + widths[i];
        if (left + 3 < x && x < right - 2)
            return static_cast<int>(i);
        left = right;
    }
    return -1;
}

bool moveShownUnit(std::vector<SqlUnitDef>& units, bool showMasked, int from, int to) {
    if (from < 0 || to < 0 || from == to)
        return false;
    // The countdown runs only for shown units, because && skips it for the others.
    auto nthShown = [&](int n) {
        auto it = units.begin();
        for (; it != units.end(); ++it)
            if (unitShown(*it, showMasked) && n-- == 0)
                break;
        return it;
    };
    const auto source = nthShown(from);
    if (source == units.end())
        return false;
    SqlUnitDef moved = *source;
    units.erase(source);
    // Counted again after the erase, which invalidated the iterators and closed the gap, so to is
    // the final place. Moving 0 to 2 in A, B, C finds only two units left and appends, giving B,
    // C, A.
    units.insert(nthShown(to), std::move(moved));
    return true;
}

// With 5 columns, a drag from 1 over 3 reveals 4. Equal columns count as a move to the left, and
// both ends are clamped.
int dragRevealColumn(int c, int oldTo, int columnCount) {
    if (c > oldTo)
        return std::min(c + 1, columnCount - 1);
    return std::max(c - 1, 0);
}

// A filter object with neither bound checked and nothing selected counts as inactive.
bool filterActive(const SqlUnitDef& unit) {
    const UnitDefFilterSettings* filter = unit.filterSettings();
    return filter &&
           (filter->fromChecked() || filter->toChecked() || !filter->listSelected().IsEmpty());
}

// With x 100, w 80 and icons 10 wide, the sort icon starts at 167 and the filter icon beside it at
// 157. Without sorting the filter icon takes 167 itself. The drop line lies at 102 or 178.
LabelOverlay labelOverlay(int x, int w, SqlSortType sort, bool filtered, bool dragTarget,
                          bool dragRight, int sortWidth, int filterWidth) {
    LabelOverlay overlay;
    if (dragTarget)
        overlay.dropLineX = dragRight ? x + w - 2 : x + 2;
    const int iconX = x + w - 3 - sortWidth;
    if (sort != sortNone) {
        overlay.sortIconX = iconX;
        overlay.descending = sort == sortDescending;
    }
    if (filtered)
        overlay.filterIconX = sort != sortNone ? iconX - filterWidth : iconX;
    return overlay;
}

ArrowPoints rowArrow(int y, int rowHeight, int labelWidth) {
    // Rounded down to an even number so that the tip lies exactly midway: height 20 gives 18, and
    // corners 3, 9 and 15 below y.
    const int c = ((rowHeight - 1) / 2) * 2;
    return {{4, labelWidth - 3, 4}, {y + 3, y + c / 2, y + c - 3}};
}

} // namespace tavelon::ui
