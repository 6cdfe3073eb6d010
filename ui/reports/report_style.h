#pragma once

// The style rules that a report page carries and that the report window lets the user change
// after the report was made: one rule per column between the comment lines "// Column styles
// begin" and "// Column styles end" (td.C<id> { text-align: <align>; white-space: <wrap> }), the
// header cell of each column (<td class="header" id="H<id>">), and the table's global font
// (class="global_font" style="font-family: <face>; font-size: <n>pt[; font-weight:
// bold][; font-style: italic]"). Everything else of the page is left as it stands.

#include <wx/string.h>

#include <optional>
#include <vector>

namespace tavelon::ui {

enum class ColumnAlign { left, right, center };

// One column rule as read from the page, with the header text of its column.
struct ColumnStyle {
    wxString id;
    wxString header;
    ColumnAlign align = ColumnAlign::left;
    bool wrap = true;
};

struct PageFont {
    wxString face;
    int points = 0;
    bool bold = false;
    bool italic = false;
};

struct PageStyles {
    std::vector<ColumnStyle> columns;
    // The last well-formed global font style of the page; none when the page has none.
    std::optional<PageFont> font;
};

// What a page offers the style settings: column rules (with or without a global font), only
// the global font, or nothing.
enum class PageMarkers { columnStyles, globalFontOnly, none };
PageMarkers pageMarkers(const wxString& page);

// The column rules in page order (only in column mode) and the global font. A rule or font
// style that does not have the shape above is not read, and reading goes on after it.
PageStyles readPageStyles(const wxString& page, bool columnMode);

// The page with its style rules rewritten. In column mode every well-formed rule takes the
// values of the first of the columns given whose header text equals its column's header text
// (a rule whose header matches none stays as it was); the font style is rewritten only when a
// font is given. A malformed rule or font style stays as it was.
wxString rewritePageStyles(const wxString& page, bool columnMode,
                           const std::vector<ColumnStyle>& columns,
                           const std::optional<PageFont>& font);

// A change the user made in the style settings, applied to each page of a report as it is
// shown, printed or saved.
struct PageStyleChange {
    bool columnMode = false;
    std::vector<ColumnStyle> columns;
    std::optional<PageFont> font;
};
wxString applyPageStyleChange(const wxString& page, const PageStyleChange& change);

// The text of the header cell of the column, taken verbatim (references are not decoded): from
// the end of the first <td class="header" id="H<id>"> to the next "</td>", or to the end of
// the page without one; empty when the page has no such cell.
wxString columnHeaderText(const wxString& page, const wxString& id);

// The value of the global font's style attribute for the font.
wxString fontStyleText(const PageFont& font);

// The rule values as written into the page.
wxString alignText(ColumnAlign align);
wxString wrapText(bool wrap);

} // namespace tavelon::ui
