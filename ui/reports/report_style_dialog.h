#pragma once

// The report window's style settings: in column mode a grid of the page's columns (alignment
// and wrapping) with a Font button, in font-only mode the font dialog alone. The page text is
// read and rewritten by report_style.h; this window only shows and asks.

#include "platform/wx/dialog_base.h"
#include "ui/reports/report_style.h"

#include <wx/font.h>

#include <functional>
#include <optional>

class wxGrid;

namespace tavelon::ui {

class ReportSettingsDialog : public platform::DialogBase {
public:
    enum { okId = 6000, cancelId = 6001, fontId = 6002 };

    explicit ReportSettingsDialog(wxWindow* parent);

    // Lets the user change the page's styles (column mode, or the global font alone) and
    // rewrites them in the page, which is UTF-8 text throughout. True when the page was
    // rewritten; false, with the page untouched, when the user cancelled.
    bool execute(wxString& page, bool columnStyles);
    // As execute, but what the user chose is given back rather than written into the page:
    // none when the user cancelled.
    std::optional<PageStyleChange> choose(const wxString& page, bool columnStyles);

    wxGrid* grid() const { return grid_; }
    // The font the font dialog starts from, as read from the page.
    const wxFont& initialFont() const { return initialFont_; }

    // The translated choices of the grid's two columns.
    static wxArrayString alignChoices();
    static wxArrayString wrapChoices();

private:
    void okClicked(wxCommandEvent& event);
    void cancelClicked(wxCommandEvent& event);
    void fontClicked(wxCommandEvent& event);
    // The prompter's font chooser from initialFont; none when cancelled.
    std::optional<PageFont> chooseFont();

    wxFont initialFont_;
    std::optional<PageFont> chosenFont_;
    wxGrid* grid_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The font as the page's style names it, and back.
PageFont pageFontOf(const wxFont& font);
wxFont fontOf(const PageFont& font);

} // namespace tavelon::ui
