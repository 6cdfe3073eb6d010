#pragma once

// The web engine prints a table's header rows once, at the start of the table. Before it lays
// the page out for printing, each table with a thead is split where a printed page ends into
// tables of their own, each starting with a copy of the header rows on a new page; afterwards the
// page is put back as it was shown.

#include <wx/string.h>
#include <wx/window.h>
// After the window: the weak reference needs the toolkit's definitions before it.
#include <wx/weakref.h>

class wxWebView;

namespace tavelon::ui {

// The printed page's content area as the engine lays it out: its width in CSS pixels and its
// height to width ratio.
struct PrintedPageArea {
    double widthPx = 0;
    double heightToWidth = 0;
};

// The script that splits the shown page's tables for pages of that area and keeps what it
// needs to undo that; it answers how many tables it added.
wxString repeatTableHeadersScript(const PrintedPageArea& area);

// The script that puts the page back as it was before the split (nothing when it was not split).
extern const char* const undoRepeatedTableHeadersScript;

// Splits the view's tables while it lives, the view not redrawn meanwhile. A page whose script
// cannot run prints as it is, its header rows once.
class RepeatedTableHeaders {
public:
    RepeatedTableHeaders(wxWebView& view, const PrintedPageArea& area);
    ~RepeatedTableHeaders();
    RepeatedTableHeaders(const RepeatedTableHeaders&) = delete;
    RepeatedTableHeaders& operator=(const RepeatedTableHeaders&) = delete;

    // The tables added for later pages.
    int addedTables() const { return added_; }

private:
    // The view may be gone by the time the page is put back: a print outlives no window.
    wxWeakRef<wxWindow> view_;
    int added_ = 0;
};

} // namespace tavelon::ui
