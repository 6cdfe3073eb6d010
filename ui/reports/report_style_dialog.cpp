/*
 * Turns a report page's style settings into a PageStyleChange by asking the user. choose() reads
 * the styles from the page text and then takes one of two paths: without column styles it only
 * runs the font chooser, otherwise it fills the grid, shows the window modally and reads the grid
 * back. The grid holds the columns' state between those steps, while chosenFont_ collects what the
 * Font button picked. execute() wraps choose() and applies the change to the page.
 */
#include "ui/reports/report_style_dialog.h"

#include "platform/prompter.h"
#include "platform/wx/font_choice.h"
#include "ui/widgets/button.h"
#include "ui/windows/picture_file.h"

#include <wx/display.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <utility>

namespace tavelon::ui {

namespace {

enum { alignColumn = 0, wrapColumn = 1 };

// Text that matches no choice falls back to index 0, so an unexpected cell value reads as left
// aligned or not wrapped instead of giving -1 to the casts in choose().
int choiceIndex(const wxArrayString& choices, const wxString& value) {
    const int found = choices.Index(value);
    return found == wxNOT_FOUND ? 0 : found;
}

} // namespace

PageFont pageFontOf(const wxFont& font) {
    const platform::FontChoice choice = platform::fontChoiceOf(font);
    return PageFont{wxString::FromUTF8(choice.face), choice.points, choice.bold, choice.italic};
}

wxFont fontOf(const PageFont& page) {
    return platform::fontOf(
        platform::FontChoice{page.face.utf8_string(), page.points, page.bold, page.italic});
}

// The order must follow the numeric values of ColumnAlign, because choose() uses the enum as an
// index here and casts the index back: "center" at index 2 stands for the value 2.
wxArrayString ReportSettingsDialog::alignChoices() {
    wxArrayString choices;
    choices.Add(_("left"));
    choices.Add(_("right"));
    choices.Add(_("center"));
    return choices;
}

// Index 1 has to stay the wrapping choice; choose() compares against it.
wxArrayString ReportSettingsDialog::wrapChoices() {
    wxArrayString choices;
    choices.Add(_("no wrap"));
    choices.Add(_("wrap"));
    return choices;
}

ReportSettingsDialog::ReportSettingsDialog(wxWindow* parent)
    : DialogBase(parent, wxID_ANY, _("Report settings"), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                     wxRESIZE_BORDER) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    grid_ = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxSize(300, 200), wxWANTS_CHARS);
    grid_->CreateGrid(0, 2, wxGrid::wxGridSelectCells);
    grid_->SetColLabelValue(alignColumn, _("Align"));
    grid_->SetColLabelValue(wrapColumn, _("Wrap"));
    box->Add(grid_, 1, wxEXPAND);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int id;
        wxString label;
        const char* picture;
    } buttons[] = {
        {okId, _("&OK"), "ok_32.png"},
        {cancelId, _("&Cancel"), "cancel_32.png"},
        {fontId, _("&Font"), "sett_32.png"},
    };
    for (const auto& spec : buttons)
        row->Add(
            new Button(this, spec.id, spec.label, loadPicture(spec.picture), Button::Alignment(0)),
            0, wxALL, 10);
    box->Add(row, 0, wxALIGN_CENTER_HORIZONTAL);
    // Escape is treated as a press of Cancel, so it ends in cancelClicked() and the nonzero
    // result.
    SetEscapeId(cancelId);
    SetSizer(box);
    fitToContent();
}

bool ReportSettingsDialog::execute(wxString& page, bool columnStyles) {
    const std::optional<PageStyleChange> change = choose(page, columnStyles);
    if (!change)
        return false;
    page = applyPageStyleChange(page, *change);
    return true;
}

std::optional<PageStyleChange> ReportSettingsDialog::choose(const wxString& page,
                                                            bool columnStyles) {
    // The dialog object can be used more than once, so a font picked in an earlier call must not
    // slip into this change.
    chosenFont_.reset();
    const PageStyles styles = readPageStyles(page, columnStyles);
    initialFont_ =
        styles.font ? fontOf(*styles.font) : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);

    if (!columnStyles) {
        chosenFont_ = chooseFont();
        if (!chosenFont_)
            return std::nullopt;
        return PageStyleChange{false, {}, chosenFont_};
    }

    const wxArrayString aligns = alignChoices();
    const wxArrayString wraps = wrapChoices();
    // Rows left from an earlier call go first, or the new columns would be appended below them and
    // read back too.
    if (grid_->GetNumberRows() > 0)
        grid_->DeleteRows(0, grid_->GetNumberRows());
    for (const ColumnStyle& column : styles.columns) {
        grid_->AppendRows(1);
        const int r = grid_->GetNumberRows() - 1;
        // The grid takes ownership of an editor it is given, hence a new one for each cell.
        grid_->SetCellEditor(r, alignColumn, new wxGridCellChoiceEditor(aligns, false));
        grid_->SetCellEditor(r, wrapColumn, new wxGridCellChoiceEditor(wraps, false));
        grid_->SetRowLabelValue(r, column.header);
        grid_->SetCellValue(r, alignColumn, aligns[static_cast<int>(column.align)]);
        grid_->SetCellValue(r, wrapColumn, wraps[column.wrap ? 1 : 0]);
    }
    // Sized to the columns' header texts and choices, within the display.
    grid_->SetRowLabelSize(wxGRID_AUTOSIZE);
    grid_->AutoSizeColumns(false);
    // Every choice is measured, not just the one now shown, so a cell showing "left" still has
    // room for "center" once edited.
    for (int c = 0; c < grid_->GetNumberCols(); ++c) {
        int widest = 0;
        for (const wxString& choice : c == alignColumn ? aligns : wraps)
            widest = std::max(widest, grid_->GetTextExtent(choice).x);
        // Room for the choice editor's drop-down button.
        grid_->SetColSize(c, std::max(grid_->GetColSize(c), widest + 40));
    }
    const wxRect screen = wxDisplay(static_cast<const wxWindow*>(this)).GetClientArea();
    wxSize wanted = grid_->GetBestSize() + wxSize(4, 4);
    // The inner max keeps clamp's upper bound from falling below its lower one, which would be
    // undefined: a display 360 wide gives 270, raised to 300, while one 1920 wide allows up to
    // 1440.
    wanted.x = std::clamp(wanted.x, 300, std::max(300, screen.width * 3 / 4));
    wanted.y = std::clamp(wanted.y, 200, std::max(200, screen.height * 3 / 4));
    grid_->SetMinSize(wanted);
    fitToContent();

    if (ShowModal() != 0)
        return std::nullopt;
    // A cell still being edited holds its new text in the editor only; without this step the loop
    // below would read the old value.
    grid_->SaveEditControlValue();

    std::vector<ColumnStyle> chosen;
    for (int r = 0; r < grid_->GetNumberRows(); ++r) {
        ColumnStyle column;
        column.header = grid_->GetRowLabelValue(r);
        column.align =
            static_cast<ColumnAlign>(choiceIndex(aligns, grid_->GetCellValue(r, alignColumn)));
        column.wrap = choiceIndex(wraps, grid_->GetCellValue(r, wrapColumn)) == 1;
        chosen.push_back(column);
    }
    return PageStyleChange{true, chosen, chosenFont_};
}

std::optional<PageFont> ReportSettingsDialog::chooseFont() {
    // No caption: the font chooser's own names what it asks.
    const std::optional<platform::FontChoice> chosen =
        platform::Prompter::current().askFont("", platform::fontChoiceOf(initialFont_));
    if (!chosen)
        return std::nullopt;
    return PageFont{wxString::FromUTF8(chosen->face), chosen->points, chosen->bold, chosen->italic};
}

void ReportSettingsDialog::okClicked(wxCommandEvent&) {
    EndModal(0);
}

void ReportSettingsDialog::cancelClicked(wxCommandEvent&) {
    EndModal(1);
}

void ReportSettingsDialog::fontClicked(wxCommandEvent&) {
    // A font chooser cancelled keeps the font chosen before it.
    if (std::optional<PageFont> font = chooseFont())
        chosenFont_ = std::move(font);
}

// clang-format off
wxBEGIN_EVENT_TABLE(ReportSettingsDialog, platform::DialogBase)
    EVT_BUTTON(ReportSettingsDialog::okId, ReportSettingsDialog::okClicked)
    EVT_BUTTON(ReportSettingsDialog::cancelId, ReportSettingsDialog::cancelClicked)
    EVT_BUTTON(ReportSettingsDialog::fontId, ReportSettingsDialog::fontClicked)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace tavelon::ui
