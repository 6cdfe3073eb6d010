/*
 * Builds a panel that shows either the grid or, in the same place, a list of the current row's
 * columns and values. The grid's signals come in through ImplementationWIP: an activated row opens
 * the details, a fill refreshes them, and read progress updates the strip under the grid. Opening,
 * refilling and stepping all end in updateDetails, which reads the row from the producer's result
 * again and keeps no copy of it. The current row is asked of the grid, so the two views agree on
 * it, and detailsMode_ tells which of them is shown.
 */
#include "ui/grids/db_grid_details_window.h"

#include "platform/read_progress.h"
#include "ui/core/query.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid_details.h"
#include "ui/grids/db_grid_window.h"
#include "ui/grids/sql_producer.h"
#include "ui/windows/window_helpers.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace tavelon::ui {

namespace {

constexpr int kDetailsColumns = 4;

} // namespace

// Passes the grid's signals and the menu event on to the owner. It is a wxEvtHandler so that the
// menu's Bind can take it as the handler object.
class DbGridWindow::ImplementationWIP : public wxEvtHandler,
                                        public ImplementationWIPBase<DbGridWindow> {
public:
    explicit ImplementationWIP(DbGridWindow* owner)
        : ImplementationWIPBase(owner)
        , owner(owner) {}

    void rowActivated() {
        if (showDetailsOnRowActivation)
            owner->showDetails();
    }
    void detailsViewSelected(wxCommandEvent&) { owner->showDetails(); }
    void rowsFilled() { owner->updateDetails(); }
    void readProgressed() { owner->showReadProgress(); }

    DbGridWindow* owner;
    bool showDetailsOnRowActivation = true;
    // Allocated by the toolkit: never one of the column menu's own identifiers.
    int detailsMenuId = wxID_NONE;
};

// The order of creation counts: the implementation must exist before the signals are connected to
// it, and the grid before its menu is extended.
DbGridWindow::DbGridWindow(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxSUNKEN_BORDER) {
    ImplementationWIP& d = d_.create(this);

    sizer_ = new wxBoxSizer(wxVERTICAL);
    grid_ = new DbGrid(this);
    grid_->rowActivated.connect(&d, &ImplementationWIP::rowActivated);
    grid_->rowsFilled.connect(&d, &ImplementationWIP::rowsFilled);
    grid_->readProgressed.connect(&d, &ImplementationWIP::readProgressed);

    d.detailsMenuId = wxWindow::NewControlId();
    grid_->menu().AppendSeparator();
    grid_->menu().Append(d.detailsMenuId, _("Switch to d&etails view"), wxString());
    // On the menu itself, so that the menu handles it before the grid could.
    grid_->menu().Bind(wxEVT_MENU, &ImplementationWIP::detailsViewSelected, &d, d.detailsMenuId);

    sizer_->Add(grid_, 1, wxEXPAND);
    // Under the grid while a read goes on and after it: how many rows came, and a way to stop.
    readStrip_ = new wxBoxSizer(wxHORIZONTAL);
    count_ = new wxStaticText(this, wxID_ANY, wxString());
    stopRead_ = new wxButton(this, wxID_ANY, _("Stop"));
    stopRead_->SetToolTip(_("Stop reading the rows"));
    stopRead_->Bind(wxEVT_BUTTON, &DbGridWindow::onStopRead, this);
    readStrip_->Add(count_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT | wxRIGHT, 8);
    readStrip_->AddStretchSpacer();
    readStrip_->Add(stopRead_, 0, wxALL, 2);
    sizer_->Add(readStrip_, 0, wxEXPAND);
    detailsPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxNO_BORDER);
    sizer_->Add(detailsPanel_, 1, wxEXPAND);

    auto* details = new wxBoxSizer(wxVERTICAL);
    recordLabel_ = new wxStaticText(detailsPanel_, wxID_ANY, _("Record"));
    setFontWeight(recordLabel_, wxFONTWEIGHT_BOLD);
    details->Add(recordLabel_, 0, wxALIGN_CENTRE | wxTOP | wxBOTTOM, 10);
    detailsList_ =
        new wxListCtrl(detailsPanel_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    // Columns 0 and 3 stay blank and frame the name and the value; onSize sets the widths again
    // when the window changes.
    const int width = detailsList_->GetSize().GetWidth() / kDetailsColumns;
    detailsList_->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, width);
    detailsList_->InsertColumn(1, _("Column's name"), wxLIST_FORMAT_LEFT, width);
    detailsList_->InsertColumn(2, _("Value"), wxLIST_FORMAT_LEFT, width);
    detailsList_->InsertColumn(3, wxString(), wxLIST_FORMAT_LEFT, width);
    details->Add(detailsList_, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The ids are those of the event table. Clicks, being command events, travel up from the
    // details panel to this window, where the table handles them.
    previousButton_ = new wxButton(detailsPanel_, idPreviousButton, "&<<");
    tableButton_ = new wxButton(detailsPanel_, idTableButton, _("&Table"));
    nextButton_ = new wxButton(detailsPanel_, idNextButton, "&>>");
    buttons->AddStretchSpacer();
    buttons->Add(previousButton_, 0);
    buttons->Add(tableButton_, 0);
    buttons->Add(nextButton_, 0);
    buttons->AddStretchSpacer();
    details->Add(buttons, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    detailsPanel_->SetSizerAndFit(details);
    SetSizerAndFit(sizer_);
    // Hidden after the fit, so that the fitted size was worked out with both views and the strip
    // in place.
    detailsPanel_->Hide();
    sizer_->Show(readStrip_, false, true);
    Layout();
}

// The member d_ dies before the wxPanel base deletes the child windows, so the grid outlives the
// handler and must let go of it here.
DbGridWindow::~DbGridWindow() {
    ImplementationWIP* d = d_.get();
    grid_->rowActivated.disconnect(d, &ImplementationWIP::rowActivated);
    grid_->rowsFilled.disconnect(d, &ImplementationWIP::rowsFilled);
    grid_->readProgressed.disconnect(d, &ImplementationWIP::readProgressed);
    grid_->menu().Unbind(wxEVT_MENU, &ImplementationWIP::detailsViewSelected, d, d->detailsMenuId);
}

void DbGridWindow::setSqlProducer(SqlProducer* producer) {
    grid_->setSqlProducer(producer);
}

SqlProducer* DbGridWindow::sqlProducer() {
    return grid_->sqlProducer();
}

int DbGridWindow::numberOfRows() {
    return grid_->GetNumberRows();
}

const std::set<int>& DbGridWindow::selectedRows() {
    return grid_->selectedRows();
}

int DbGridWindow::selectedRow() {
    return grid_->currentRow();
}

void DbGridWindow::selectRow(int row, bool add, bool range) {
    grid_->selectRow(row, add, range);
}

void DbGridWindow::scrollToSelectedRow() {
    grid_->scrollToSelectedRow();
}

void DbGridWindow::setContextMenu(bool enabled) {
    grid_->setContextMenuEnabled(enabled);
}

void DbGridWindow::SetShowDetailsOnRowActivatation(bool show) {
    d_->showDetailsOnRowActivation = show;
}

int DbGridWindow::detailsMenuId() const {
    return d_->detailsMenuId;
}

void DbGridWindow::showMode(bool details) {
    detailsPanel_->Show(details);
    grid_->Show(!details);
    Layout();
    detailsMode_ = details;
}

// The mode is switched first because updateDetails does nothing in table mode. Called in details
// mode, this just refreshes.
void DbGridWindow::showDetails() {
    if (!detailsMode_)
        showMode(true);
    updateDetails();
}

// The list is built anew for each refresh: one line per grid column, with the value left blank if
// the row, the unit or the result's column can't be found.
void DbGridWindow::updateDetails() {
    if (!detailsMode_)
        return;
    const int current = grid_->currentRow();
    const int rows = grid_->GetNumberRows();
    const DetailsSteps steps = detailsSteps(current, rows);
    previousButton_->Enable(steps.previous);
    nextButton_->Enable(steps.next);
    if (rows < 1) {
        recordLabel_->SetLabel(_("No records"));
        detailsList_->DeleteAllItems();
        detailsPanel_->Layout();
        return;
    }
    // Rows count from 0 in the grid and from 1 for the reader: row 4 is shown as 5. The panel is
    // laid out again because the new text may need another width.
    recordLabel_->SetLabel(wxString::Format(_("Record Number: %d"), current + 1));
    detailsPanel_->Layout();

    SqlProducer* producer = grid_->sqlProducer();
    Query result = producer ? producer->resultQuery() : Query();
    // The test for a negative row comes before the cast, which would turn -1 into a huge row
    // number.
    const bool onRow =
        result.isValid() && current >= 0 && result.gotoRow(static_cast<unsigned>(current));
    // Nothing between Freeze and Thaw may return early, or the list would stay frozen.
    detailsList_->Freeze();
    detailsList_->DeleteAllItems();
    const int columns = grid_->GetNumberCols();
    for (int i = 0; i < columns; ++i) {
        const long item = detailsList_->InsertItem(i, wxString());
        detailsList_->SetItem(item, 1, grid_->GetColLabelValue(i));
        wxString value;
        const SqlUnitDef* unit = grid_->commands().unitOfColumn(i);
        // Matched by the unit's name, not by the position i, so the result's columns need not
        // stand in the grid's order. The unsigned -1 means no such column.
        const unsigned number = onRow && unit ? result.columnNumberByName(unit->displayName())
                                              : static_cast<unsigned>(-1);
        if (number != static_cast<unsigned>(-1))
            value =
                detailsValueText(result[number], result.columnTypeByNumber(number), unit->number());
        detailsList_->SetItem(item, 2, value);
    }
    detailsList_->Thaw();
}

void DbGridWindow::stepTo(int row) {
    grid_->selectRow(row, false, false);
    grid_->scrollToSelectedRow();
    updateDetails();
}

void DbGridWindow::showReadProgress() {
    SqlProducer* producer = grid_->sqlProducer();
    const platform::ReadProgress progress =
        producer ? producer->readProgress() : platform::ReadProgress();
    count_->SetLabel(fromUtf8(platform::readProgressText(progress)));
    // Never cut: the label takes its best size for the new text.
    count_->InvalidateBestSize();
    // Showing the strip recursively also shows the stop button, so the button's own state must be
    // set afterwards: when the phase is neither Idle nor Reading, the count stays and the button
    // goes.
    sizer_->Show(readStrip_, progress.phase != platform::ReadProgress::Idle, true);
    stopRead_->Show(progress.phase == platform::ReadProgress::Reading);
    Layout();
}

void DbGridWindow::onStopRead(wxCommandEvent&) {
    if (SqlProducer* producer = grid_->sqlProducer())
        producer->cancelRead();
}

void DbGridWindow::onTableBtn(wxCommandEvent&) {
    showMode(false);
}

void DbGridWindow::onLeftBtn(wxCommandEvent&) {
    const int current = grid_->currentRow();
    if (current >= 1)
        stepTo(current - 1);
}

// From -1, no current row, this goes to row 0 if there are rows.
void DbGridWindow::onRightBtn(wxCommandEvent&) {
    const int current = grid_->currentRow();
    if (current < grid_->GetNumberRows() - 1)
        stepTo(current + 1);
}

void DbGridWindow::onSize(wxSizeEvent& event) {
    // Size events may come while the window is still being built.
    if (detailsList_) {
        // A width of 803 gives four columns of 200; the remaining 3 pixels stay unused.
        const int width = event.GetSize().GetWidth() / kDetailsColumns;
        for (int i = 0; i < kDetailsColumns; ++i)
            detailsList_->SetColumnWidth(i, width);
    }
    // Skipped so that the default handling, which lays out the sizer, still runs.
    event.Skip();
}

// clang-format off
wxBEGIN_EVENT_TABLE(DbGridWindow, wxPanel)
    EVT_SIZE(DbGridWindow::onSize)
    EVT_BUTTON(DbGridWindow::idTableButton, DbGridWindow::onTableBtn)
    EVT_BUTTON(DbGridWindow::idPreviousButton, DbGridWindow::onLeftBtn)
    EVT_BUTTON(DbGridWindow::idNextButton, DbGridWindow::onRightBtn)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace tavelon::ui
