/*
 * Gives a table that runs over several printed pages its header rows again on the later ones, by
 * changing the live page with a script and taking the changes back afterwards. The constructor
 * runs the split function with the page area's numbers; the destructor runs the undo script. The
 * two scripts meet only in the page, where the first leaves a function named tavelonUndoPrint on
 * the window object. C++ holds just a weak reference to the view and the count answered, so the
 * same document has to stay loaded from one call to the other.
 */
#include "ui/reports/printed_table_headers.h"

#include <wx/webview.h>

namespace tavelon::ui {

namespace {

// Lays the page out as wide as the printed page, then walks the tables with header rows in
// order, following where the pages end: content is cut into pages of the page height, a forced
// page break starts a new page. A table that runs past the end of its page gets fixed column
// widths (as measured) and is split before the first row that would cross the end, the rest
// going into a table of its own (same attributes, column groups and a copy of the thead) with a
// page break before it. Every change is journaled so that undoing it gives back the very nodes
// and attributes that were shown.
const char* const splitFunction = R"JS(
function (minWidth, heightToWidth) {
    'use strict';
    if (window.tavelonUndoPrint)
        window.tavelonUndoPrint();
    var tables = Array.prototype.filter.call(document.querySelectorAll('table'), function (t) {
        return t.tHead && t.tHead.rows.length > 0 && shown(t) &&
               !(t.parentElement && t.parentElement.closest('table'));
    });
    if (!tables.length)
        return 0;

    var journal = [];
    window.tavelonUndoPrint = function () {
        while (journal.length)
            journal.pop()();
        delete window.tavelonUndoPrint;
    };
    function shown(el) { return el.getClientRects().length > 0; }
    function top(el) { return el.getBoundingClientRect().top + window.scrollY; }
    function bottom(el) { return el.getBoundingClientRect().bottom + window.scrollY; }
    function keepAttribute(el, name) {
        var was = el.getAttribute(name);
        journal.push(function () {
            if (was === null)
                el.removeAttribute(name);
            else
                el.setAttribute(name, was);
        });
    }
    function insert(node, parent, before) {
        parent.insertBefore(node, before || null);
        journal.push(function () { node.remove(); });
    }
    function move(node, parent, before) {
        var from = node.parentNode, next = node.nextSibling;
        parent.insertBefore(node, before || null);
        journal.push(function () { from.insertBefore(node, next); });
    }
    // Shown elements change their style attribute only as text: changed through the style
    // object, the engine may write it back after it was restored.
    function addStyle(el, text) {
        keepAttribute(el, 'style');
        var was = el.getAttribute('style');
        el.setAttribute('style', (was ? was + '; ' : '') + text);
    }
    var pageBreak = 'break-before: page; page-break-before: always';

    var scrollX = window.scrollX, scrollY = window.scrollY;
    journal.push(function () { window.scrollTo(scrollX, scrollY); });
    var root = document.documentElement;
    addStyle(root, 'width: ' + minWidth + 'px !important');
    // Content wider than the page is laid out wider by the engine (up to 1.6 times) and shrunk.
    var width = minWidth;
    tables.forEach(function (t) {
        width = Math.max(width, t.getBoundingClientRect().right + window.scrollX);
    });
    width = Math.min(width, minWidth * 1.6);
    if (width > minWidth)
        addStyle(root, 'width: ' + width + 'px !important');
    // The engine counts whole pixels; one more spares rounding.
    var pageHeight = Math.floor(Math.floor(width) * heightToWidth) - 1;

    function forced(value) {
        return ['always', 'page', 'left', 'right', 'recto', 'verso'].indexOf(value) >= 0;
    }
    var breaks = [];
    var all = document.body ? document.body.getElementsByTagName('*') : [];
    for (var i = 0; i < all.length; ++i) {
        var style = getComputedStyle(all[i]);
        if (forced(style.breakBefore) || forced(style.pageBreakBefore))
            breaks.push({ el: all[i], after: false });
        if (forced(style.breakAfter) || forced(style.pageBreakAfter))
            breaks.push({ el: all[i], after: true });
    }

    var pageTop = 0;
    // Follows the pages down to the one holding position y.
    function moveTo(y) {
        var due = [];
        breaks = breaks.filter(function (b) {
            if (!shown(b.el))
                return false;
            var at = b.after ? bottom(b.el) : top(b.el);
            if (at > y)
                return true;
            due.push(at);
            return false;
        });
        due.sort(function (a, b) { return a - b; }).forEach(function (at) {
            while (at >= pageTop + pageHeight)
                nextPage();
            pageTop = Math.max(pageTop, at);
        });
        while (y >= pageTop + pageHeight)
            nextPage();
    }
    // The engine cuts boxes where a page ends but not a line of text or a picture: one that
    // crosses the end begins the next page, moving what follows down.
    function nextPage() {
        var end = pageTop + pageHeight, start = end;
        function crossing(lineTop, lineBottom) {
            if (lineTop > pageTop && lineTop < start && lineBottom > end &&
                lineBottom - lineTop < pageHeight)
                start = lineTop;
        }
        (function look(el) {
            for (var node = el.firstChild; node; node = node.nextSibling) {
                if (node.nodeType === Node.TEXT_NODE && node.data.trim()) {
                    var range = document.createRange();
                    range.selectNodeContents(node);
                    Array.prototype.forEach.call(range.getClientRects(), function (line) {
                        crossing(line.top + window.scrollY, line.bottom + window.scrollY);
                    });
                } else if (node.nodeType === Node.ELEMENT_NODE) {
                    var box = node.getBoundingClientRect();
                    if (box.top + window.scrollY >= end || box.bottom + window.scrollY <= end)
                        continue;
                    if (['IMG', 'SVG', 'CANVAS', 'svg'].indexOf(node.tagName) >= 0)
                        crossing(box.top + window.scrollY, box.bottom + window.scrollY);
                    else
                        look(node);
                }
            }
        })(document.body);
        pageTop = start;
    }

    // Columns as wide on every page as in the whole table.
    function fixColumns(table) {
        var tableWidth = table.getBoundingClientRect().width;
        var columns = 0;
        for (var r = 0; r < table.rows.length; ++r) {
            var span = 0;
            for (var c = 0; c < table.rows[r].cells.length; ++c)
                span += table.rows[r].cells[c].colSpan;
            columns = Math.max(columns, span);
        }
        var own = Array.prototype.some.call(table.children, function (child) {
            return child.tagName === 'COLGROUP' || child.tagName === 'COL';
        });
        var model = null;
        for (var r = 0; !own && !model && r < table.rows.length; ++r)
            if (table.rows[r].cells.length === columns)
                model = table.rows[r];
        if (model) {
            var group = document.createElement('colgroup');
            for (var c = 0; c < model.cells.length; ++c) {
                var col = document.createElement('col');
                col.style.width = model.cells[c].getBoundingClientRect().width + 'px';
                group.appendChild(col);
            }
            insert(group, table, table.caption ? table.caption.nextSibling : table.firstChild);
        }
        if (own || model)
            addStyle(table, 'table-layout: fixed; width: ' + tableWidth + 'px');
        return own || model;
    }

    // withHead: the new part starts with a copy of the table's header rows; a part that
    // starts with header rows of its own does without.
    function newPart(table, part, row, withHead) {
        var next = table.cloneNode(false);
        next.setAttribute('style',
                          (next.getAttribute('style') || '') + '; margin-top: 0; ' + pageBreak);
        Array.prototype.forEach.call(table.children, function (child) {
            if (child.tagName === 'COLGROUP' || child.tagName === 'COL')
                next.appendChild(child.cloneNode(true));
        });
        if (withHead)
            next.appendChild(table.tHead.cloneNode(true));
        var section = row.parentNode;
        var rest = section.cloneNode(false);
        next.appendChild(rest);
        for (var node = row; node;) {
            var following = node.nextSibling;
            move(node, rest);
            node = following;
        }
        for (var node = section.nextSibling; node;) {
            var following = node.nextSibling;
            move(node, next);
            node = following;
        }
        insert(next, part.parentNode, part.nextSibling);
        return next;
    }

    var added = 0;
    tables.forEach(function (table) {
        moveTo(top(table));
        if (bottom(table) <= pageTop + pageHeight)
            return;
        var fixed = fixColumns(table);
        // The rows after the repeated header rows, in the order they are shown: those of the
        // bodies and of any later thead, which heads a later part of the table.
        var rows = [];
        Array.prototype.forEach.call(table.children, function (group) {
            if (group === table.tHead || group.tagName === 'TFOOT')
                return;
            if (group.tagName === 'TR')
                rows.push(group);
            else if (group.rows)
                Array.prototype.push.apply(rows, group.rows);
        });
        rows = rows.filter(shown);
        function heading(row) { return row.parentNode.tagName === 'THEAD'; }
        // A row of one cell across several columns names the rows below it.
        function caption(row) { return row.cells.length === 1 && row.cells[0].colSpan > 1; }
        var part = table;
        var partStart = 0;
        // Every split lays out anew what follows it, which made a table of many pages cost the
        // square of its rows. In a table whose columns are fixed a row's place depends only on
        // the rows above it, so the rows of its last body past the next page or two wait
        // outside the document and join that body as they are reached, in their order.
        var waiting = null, placed = rows.length, ahead = 64;
        var tail = rows.length ? rows[rows.length - 1].parentNode : null;
        var first = 0;
        while (first < rows.length && rows[first].parentNode !== tail)
            ++first;
        if (fixed && tail && tail.tagName === 'TBODY' && rows.length - first > 2 * ahead) {
            waiting = document.createDocumentFragment();
            placed = first + ahead;
            for (var node = rows[placed]; node;) {
                var following = node.nextSibling;
                move(node, waiting);
                node = following;
            }
        }
        // The waiting nodes before the row given (all of them without one) after the last row
        // placed, wherever its body has gone.
        function place(upTo) {
            var body = rows[placed - 1].parentNode;
            while (waiting.firstChild && waiting.firstChild !== upTo)
                move(waiting.firstChild, body);
        }
        rows.forEach(function (row, i) {
            // The row below is in place too: a body's last row may end differently.
            if (waiting && i + 1 >= placed && placed < rows.length) {
                var next = Math.min(rows.length, i + ahead);
                place(next < rows.length ? rows[next] : null);
                placed = next;
            }
            if (bottom(row) > pageTop + pageHeight) {
                if (i > partStart) {
                    // A page never ends on header rows: they, and the caption above them, go
                    // with the rows they head.
                    var at = i;
                    while (at - 1 > partStart &&
                           (heading(rows[at - 1]) || (caption(rows[at - 1]) && heading(rows[at]))))
                        --at;
                    var ownHead = heading(rows[at]) ||
                                  (caption(rows[at]) && at + 1 < rows.length && heading(rows[at + 1]));
                    part = newPart(table, part, rows[at], !ownHead);
                    partStart = at;
                    ++added;
                    pageTop = top(part);
                } else if (part === table && top(table) > pageTop) {
                    // The header rows and the first row do not fit at the end of the page: the
                    // table begins on the next one.
                    addStyle(table, pageBreak);
                    pageTop = top(table) - (parseFloat(getComputedStyle(table).marginTop) || 0);
                }
                // A row taller than a page is left for the engine to cut.
            }
        });
        if (waiting)
            place(null);
        if (table.tFoot && part !== table)
            move(table.tFoot, part);
    });
    return added;
}
)JS";

} // namespace

// Runs the journal from its last entry to its first, and the order matters: a moved node remembers
// the sibling it stood before at that moment, so later moves must be reversed first for that
// sibling to be in place. Styles need it too: if the root was set to 700px and then to 800px, the
// last entry restores the 700px text and the first one the page's own; run forwards, 700px would
// remain. The function deletes itself at the end, so a second call finds nothing and answers 0.
const char* const undoRepeatedTableHeadersScript =
    "(function () { if (window.tavelonUndoPrint) window.tavelonUndoPrint(); return 0; })()";

// Wraps the function in brackets and calls it at once with the two numbers. With a width of 700
// and a ratio of 1.5 the call ends in "(700.0000, 1.500000)", and the script counts pages of 700 *
// 1.5 - 1 = 1049 pixels. If a table reaches out to 800, the root is widened to 800 and a page
// becomes 1199; the limit is 1120, 1.6 times the width. A decimal comma would turn one number into
// two arguments. Both values must be above zero, because the script steps down the document by the
// page height.
wxString repeatTableHeadersScript(const PrintedPageArea& area) {
    // Numbers in the script's own notation, whatever the program's locale.
    return wxString("(") + splitFunction + ")(" + wxString::FromCDouble(area.widthPx, 4) + ", " +
           wxString::FromCDouble(area.heightToWidth, 6) + ")";
}

// The page must be loaded and laid out by now, since the script measures boxes as they stand and
// passes over tables that have none. RunScript comes back with the script's answer, so the tables
// are already split when the constructor ends. Printing belongs between construction and
// destruction: once the object goes, the header rows are back to one set per table. The area is
// needed only for this call and is not kept.
RepeatedTableHeaders::RepeatedTableHeaders(wxWebView& view, const PrintedPageArea& area)
    : view_(&view) {
    // Frozen before the script runs, so that the widened root and the split tables are not painted
    // on the screen. Freeze calls are counted by the window, so this one needs exactly one Thaw,
    // which the destructor gives whether or not the script succeeded.
    view.Freeze();
    wxString result;
    // The number counts cuts, not pages. Take pages of 1049 pixels, a table starting at 100 and 60
    // body rows, with every row and the header 40 high and no borders. The bottom of row 22 lies
    // at 1020 and that of row 23 at 1060, so row 23 starts a new table. There the copied header
    // and 25 rows fill 1040 pixels, and the 13 rows left go into another table: 22 + 25 + 13 rows,
    // and the answer is 2.
    long added = 0;
    // The count is taken over only when the script ran and its answer reads as a number; otherwise
    // added_ stays 0. Zero therefore doesn't tell that the page is unchanged: a table moved whole
    // to the next page gets a page break in its style but adds no table, and the root's width is
    // set as soon as one table with header rows is found. For this reason the destructor runs the
    // undo script whatever the count. The undo function is in place before the first change, so a
    // script that stops halfway can be reversed as well.
    if (view.RunScript(repeatTableHeadersScript(area), &result) && result.ToLong(&added))
        added_ = int(added);
}

// Undoes first and thaws second; the other way round the split tables could be painted before the
// page is restored. If the window has been destroyed meanwhile, the weak reference is null and
// both steps are left out, as the page and its frozen state went with the window.
RepeatedTableHeaders::~RepeatedTableHeaders() {
    // The reference is kept as a plain wxWindow, so the web view's type has to be given back here.
    // The cast holds because the constructor is the only place that sets view_, and it takes a
    // wxWebView.
    if (auto* view = static_cast<wxWebView*>(view_.get())) {
        // The scroll position comes back last, being the first entry in the journal: by then the
        // nodes and widths are restored and the document has the height that position was measured
        // in. The answer isn't read, since a page without header rows also gives 0.
        view->RunScript(undoRepeatedTableHeadersScript);
        view->Thaw();
    }
}

} // namespace tavelon::ui
