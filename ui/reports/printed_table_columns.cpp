/*
 * Splits wide tables by running scripts inside the web view's page. SplitTableColumns measures the
 * tables, turns each measured line into column groups, and has the page build one copy of a table
 * per group; its destructor undoes all of it. Between the scripts the state lives in the page
 * itself, as the list of measured tables and an undo function on window, so measuring must come
 * before splitting. Tables are matched to their groups purely by line position. Finding the
 * smallest text is a separate query that changes nothing in the page.
 */
#include "ui/reports/printed_table_columns.h"

#include "ui/reports/column_pages.h"

#include <wx/tokenzr.h>
#include <wx/webview.h>

namespace tavelon::ui {

namespace {

// Lays the page out as wide as the printed page and measures each shown table, not inside
// another, that is wider than the room its container gives it: a column's width is where the
// next column's first cell begins (cells spanning columns and rows accounted for). What the
// split needs is kept with the undo journal.
const char* const columnMeasureFunction = R"JS(
function (width) {
    'use strict';
    if (window.tavelonUndoColumns)
        window.tavelonUndoColumns();
    var journal = [];
    window.tavelonUndoColumns = function () {
        while (journal.length)
            journal.pop()();
        delete window.tavelonUndoColumns;
        delete window.tavelonColumnTables;
    };
    function addStyle(el, text) {
        var was = el.getAttribute('style');
        journal.push(function () {
            if (was === null)
                el.removeAttribute('style');
            else
                el.setAttribute('style', was);
        });
        el.setAttribute('style', (was ? was + '; ' : '') + text);
    }
    var scrollX = window.scrollX, scrollY = window.scrollY;
    journal.push(function () { window.scrollTo(scrollX, scrollY); });
    addStyle(document.documentElement, 'width: ' + width + 'px !important');

    // Each row's cells as [first column, columns spanned].
    function grid(table) {
        var taken = [], map = [], columns = 0;
        for (var r = 0; r < table.rows.length; ++r) {
            taken[r] = taken[r] || [];
            var cells = [], c = 0;
            for (var i = 0; i < table.rows[r].cells.length; ++i) {
                var cell = table.rows[r].cells[i];
                while (taken[r][c])
                    ++c;
                var span = Math.max(1, cell.colSpan), down = Math.max(1, cell.rowSpan);
                for (var d = 0; d < down && r + d < table.rows.length; ++d) {
                    taken[r + d] = taken[r + d] || [];
                    for (var s = 0; s < span; ++s)
                        taken[r + d][c + s] = true;
                }
                cells.push([c, span]);
                c += span;
            }
            map.push(cells);
            columns = Math.max(columns, c, taken[r].length);
        }
        return { cells: map, columns: columns };
    }

    var found = [], lines = [];
    Array.prototype.forEach.call(document.querySelectorAll('table'), function (table) {
        if (!table.getClientRects().length ||
            (table.parentElement && table.parentElement.closest('table')))
            return;
        var box = table.getBoundingClientRect();
        var container = table.parentElement.getBoundingClientRect();
        var style = getComputedStyle(table.parentElement);
        var room = container.width - (parseFloat(style.paddingLeft) || 0) -
                   (parseFloat(style.paddingRight) || 0);
        if (box.width <= room + 0.5)
            return;
        var map = grid(table);
        var starts = [];
        for (var r = 0; r < table.rows.length; ++r)
            for (var i = 0; i < map.cells[r].length; ++i) {
                if (!table.rows[r].cells[i].getClientRects().length)
                    continue;
                var left = table.rows[r].cells[i].getBoundingClientRect().left;
                var c = map.cells[r][i][0];
                if (starts[c] === undefined || left < starts[c])
                    starts[c] = left;
            }
        var widths = [];
        for (var c = 0; c < map.columns; ++c) {
            var end = c + 1 < map.columns ? starts[c + 1] : box.right;
            if (starts[c] === undefined || end === undefined || end < starts[c])
                return;
            widths.push(end - starts[c]);
        }
        // What the table has beside its columns (its borders) takes room on every page.
        var own = box.width - widths.reduce(function (a, b) { return a + b; }, 0);
        found.push({ table: table, cells: map.cells });
        lines.push([Math.max(0, room - Math.max(0, own))].concat(widths).join(' '));
    });
    window.tavelonColumnTables = found;
    return lines.join('\n');
}
)JS";

// Prints each measured table as one copy per group of columns, put after it in its place, the
// table itself hidden: a copy holds the key columns and the group's, a cell spanning columns
// spans those it keeps and goes when it keeps none. Each copy after the first begins a page.
const char* const columnSplitFunction = R"JS(
function (groups) {
    'use strict';
    var tables = window.tavelonColumnTables;
    if (!tables || !window.tavelonUndoColumns)
        return 0;
    var undo = window.tavelonUndoColumns, added = [];
    window.tavelonUndoColumns = function () {
        added.forEach(function (f) { f(); });
        undo();
    };
    var copies = 0;
    groups.split('\n').forEach(function (line, t) {
        if (!line || t >= tables.length)
            return;
        var table = tables[t].table, cells = tables[t].cells;
        var parts = line.split(':'), keys = parseInt(parts[0], 10);
        var previous = table;
        parts[1].split(';').forEach(function (group, g) {
            var kept = {};
            for (var k = 0; k < keys; ++k)
                kept[k] = true;
            group.split(',').forEach(function (c) { kept[parseInt(c, 10)] = true; });
            var copy = table.cloneNode(true);
            copy.removeAttribute('id');
            Array.prototype.slice.call(copy.children).forEach(function (child) {
                if (child.tagName === 'COLGROUP' || child.tagName === 'COL')
                    child.remove();
            });
            for (var r = 0; r < copy.rows.length; ++r) {
                var row = copy.rows[r], drop = [];
                for (var i = 0; i < row.cells.length && i < cells[r].length; ++i) {
                    var keep = 0;
                    for (var s = 0; s < cells[r][i][1]; ++s)
                        if (kept[cells[r][i][0] + s])
                            ++keep;
                    if (keep === 0)
                        drop.push(row.cells[i]);
                    else if (keep !== row.cells[i].colSpan)
                        row.cells[i].colSpan = keep;
                }
                drop.forEach(function (cell) { cell.remove(); });
            }
            var style = copy.getAttribute('style');
            copy.setAttribute('style', (style ? style + '; ' : '') +
                              (g > 0 ? 'break-before: page; page-break-before: always; ' : '') +
                              'width: auto; min-width: 0; max-width: none');
            previous.parentNode.insertBefore(copy, previous.nextSibling);
            added.push(function () { copy.remove(); });
            previous = copy;
            ++copies;
        });
        var was = table.getAttribute('style');
        added.push(function () {
            if (was === null)
                table.removeAttribute('style');
            else
                table.setAttribute('style', was);
        });
        table.setAttribute('style', (was ? was + '; ' : '') + 'display: none !important');
    });
    return copies;
}
)JS";

// The smallest computed size of the shown text, in CSS pixels.
const char* const smallestTextScript = R"JS((function () {
    'use strict';
    if (!document.body)
        return 0;
    var inTables = 0, anywhere = 0;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        var parent = node.parentElement;
        if (!node.data.trim() || !parent || !parent.getClientRects().length)
            continue;
        var size = parseFloat(getComputedStyle(parent).fontSize);
        if (!(size > 0))
            continue;
        if (!anywhere || size < anywhere)
            anywhere = size;
        if (parent.closest('td, th') && (!inTables || size < inTables))
            inTables = size;
    }
    return inTables || anywhere;
})())JS";

} // namespace

// The undo function deletes itself, so running this twice, or on a page never measured, does
// nothing. After a split it first removes the copies and shows the tables again, then runs the
// measuring journal backwards: the page's width is restored before the scroll position, which
// would otherwise be set against the wrong layout.
const char* const undoTableColumnsScript =
    "(function () { if (window.tavelonUndoColumns) window.tavelonUndoColumns(); return 0; })()";

// Each line answered is the room for columns, then the column widths. With cells starting at 1,
// 101 and 251 in a table reaching from 0 to 401, the widths are 100, 150 and 150, leaving 1 for
// the table itself; a container 300 wide then gives "299 100 150 150". A table with a column where
// no shown cell begins is left out of both the lines and the kept list, so the two stay in step.
// Measuring again first undoes the earlier change.
wxString measureTableColumnsScript(double widthPx) {
    // The C form writes a decimal point in every locale; a decimal comma would split the number
    // into two script arguments.
    return wxString("(") + columnMeasureFunction + ")(" + wxString::FromCDouble(widthPx, 4) + ")";
}

// For "1:1,2;3" the first copy keeps columns 0, 1 and 2, and the second keeps 0 and 3, columns
// counting from 0. A heading over columns 1 to 3 spans two columns in the first copy and one in
// the second. The script answers 0 when nothing has been measured.
wxString splitTableColumnsScript(const wxString& groups) {
    wxString quoted;
    // A raw line break would end the quoted script string with a syntax error, so it goes in as an
    // escape. Other characters pass unchanged: groups must hold no single quote or backslash.
    for (const wxUniChar ch : groups)
        quoted += ch == '\n' ? wxString("\\n") : wxString(ch);
    return wxString("(") + columnSplitFunction + ")('" + quoted + "')";
}

// The page stays at the measured width until destruction, even when no table is split, so the
// object must live until the page has been laid out for printing.
SplitTableColumns::SplitTableColumns(wxWebView& view, double widthPx)
    : view_(&view) {
    // Frozen before the first change, so that the altered layout is not painted on screen. The
    // early return below is still matched by the destructor's Thaw.
    view.Freeze();
    wxString measured;
    if (!view.RunScript(measureTableColumnsScript(widthPx), &measured))
        return;
    wxString groups;
    bool any = false;
    // Empty tokens are kept because a dropped line would shift the groups of every later table
    // onto the wrong one.
    wxStringTokenizer lines(measured, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        const std::string text = columnGroupsText(line.utf8_string());
        // One table with groups is enough to run the split; with none, the second script is
        // skipped.
        any = any || !text.empty();
        // The line is added even when empty: it holds the table's place, and the split script
        // passes over it.
        groups += wxString::FromUTF8(text) + "\n";
    }
    wxString result;
    long copies = 0;
    // If the script fails or answers no number, copies_ stays 0; the destructor still undoes
    // whatever was changed.
    if (any && view.RunScript(splitTableColumnsScript(groups), &result) && result.ToLong(&copies))
        copies_ = int(copies);
}

// The weak reference gives null once the window is destroyed, and then there is neither a page to
// restore nor a freeze to lift. Otherwise the page is restored before Thaw, so the copies are not
// painted in between.
SplitTableColumns::~SplitTableColumns() {
    if (auto* view = static_cast<wxWebView*>(view_.get())) {
        view->RunScript(undoTableColumnsScript);
        view->Thaw();
    }
}

// Text in table cells wins even when smaller text stands elsewhere: cells at 12 pixels and a note
// at 8 give 9 points, not 6. A result of 0 makes chooseReadablePrintFit keep the plain fit without
// splitting.
double webPageSmallestTextPoints(wxWebView& view) {
    wxString result;
    double pixels = 0;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!view.RunScript(smallestTextScript, &result) || !result.ToCDouble(&pixels) || !(pixels > 0))
        return 0;
    // A CSS pixel is 3/4 of a point, true on paper.
    return pixels * 0.75;
}

} // namespace tavelon::ui
