#pragma once

// Tables wider than the printed page, printed as a spreadsheet prints them. Before the page is
// laid out for printing, each such table is measured, its columns put in groups that fit the
// page (column_pages.h), and the table printed as one copy per group: the key columns and the
// group's columns, each copy after the first on a new page. Afterwards the page is put back as
// it was shown.

#include <wx/string.h>
#include <wx/window.h>
// After the window: the weak reference needs the toolkit's definitions before it.
#include <wx/weakref.h>

class wxWebView;

namespace tavelon::ui {

// The script that lays the page out widthPx (CSS pixels) wide and answers, for each table wider
// than the room it has, one line (column_pages.h's columnGroupsText reads it); it keeps what it
// needs to split the tables and to undo everything.
wxString measureTableColumnsScript(double widthPx);

// The script that prints each measured table (in the order measured) as copies of the groups
// given: one line a table, "keys:group;group;..." with a group's columns separated by commas
// (an empty line leaves the table as it is). It answers how many copies it made.
wxString splitTableColumnsScript(const wxString& groups);

// The script that puts the page back as it was (nothing when it was not changed).
extern const char* const undoTableColumnsScript;

// Splits the view's wide tables while it lives, for pages widthPx wide. A page whose scripts
// cannot run prints as it is.
class SplitTableColumns {
public:
    SplitTableColumns(wxWebView& view, double widthPx);
    ~SplitTableColumns();
    SplitTableColumns(const SplitTableColumns&) = delete;
    SplitTableColumns& operator=(const SplitTableColumns&) = delete;

    // The copies made for groups of columns.
    int copies() const { return copies_; }

private:
    // The view may be gone by the time the page is put back: a print outlives no window.
    wxWeakRef<wxWindow> view_;
    int copies_ = 0;
};

// The size in points of the smallest text the view's page shows in its tables' cells, else
// anywhere on the page: the columns are what a wide page is drawn smaller and split for, so a
// small note above a table does not split a table that fits at its own least size. 0 when the
// page shows no text or cannot be measured.
double webPageSmallestTextPoints(wxWebView& view);

} // namespace tavelon::ui
