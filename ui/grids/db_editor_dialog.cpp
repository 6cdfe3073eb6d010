/*
 * Shows one table in a grid and carries the user's changes to it through an updater. The
 * constructor joins grid, producer and updater without running a query; execute and open first
 * call updateControls, which builds the toolbar from the plan and starts the query. The producer's
 * signals then set the lamps, release the updater's key query when the state changes and hand it
 * the new result when rows arrive. Edit and Delete share changeSelectedRecords, and updaterDone
 * brings the grid up to date after a successful change.
 */
#include "ui/grids/db_editor_dialog.h"

#include "platform/wx/picture_key.h"
#include "ui/core/database.h"
#include "ui/core/file_helpers.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_grid_details_window.h"
#include "ui/grids/filter_dialog.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/view_manager.h"
#include "ui/grids/view_manager_window.h"
#include "ui/text/date_text.h"
#include "ui/transfer/export_import_dialog.h"
#include "ui/widgets/button.h"
#include "ui/widgets/led.h"
#include "ui/widgets/tool_bar.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace tavelon::ui {

namespace {

wxBitmap picture(const wxString& name) {
    wxBitmap bitmap;
    const wxString path = imagePath(name);
    // A missing picture leaves the tool without one, not the editor without the tool.
    if (wxFileExists(path))
        bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
    return bitmap;
}

// The columns made from the description, before any saved view replaces them, in the order of
// the table's key: without an order the server returns changed rows at the end.
void sortByKey(std::vector<SqlUnitDef>& units) {
    // One unit with an order of its own is enough to leave all of them as they are. Otherwise each
    // key unit is set ascending, so a key of two columns orders by both.
    if (std::any_of(units.begin(), units.end(),
                    [](const SqlUnitDef& unit) { return unit.sortType() != sortNone; }))
        return;
    for (SqlUnitDef& unit : units)
        if (unit.key())
            unit.setSortType(sortAscending);
}

} // namespace

DbEditorDialog::DbEditorDialog(wxWindow* parent, TableDefinition& tableDef,
                               std::unique_ptr<HistoryDialogCreator> creator)
    // No style for parentless dialogs: on this toolkit a modal editor would fall behind its
    // parent.
    : DialogBase(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                     wxRESIZE_BORDER)
    , tableDef_(tableDef)
    , functions_(kAllDbEditorFunctions) {
    // A plain history editor is a child window of this one and goes with it in DestroyChildren.
    // Its own constructor runs this same step, so the nesting ends at a definition that has no
    // history table.
    if (TableDefinition* history = tableDef_.historyTableDef()) {
        historyDialog_ =
            creator ? creator->create(this, history) : new DbEditorDialog(this, *history, nullptr);
        if (historyDialog_)
            historyDialog_->SetTitle(_("History"));
    }
    creator.reset();

    SetSize(700, 500);
    // The process-wide manager of saved views, kept until the library stops.
    ViewManager::ensureGlobal();

    producer_ = std::make_unique<SqlProducer>();
    updater_ = std::make_unique<TableUpdater>(&tableDef_);
    // The property form stands over the editor, not behind it.
    updater_->setDialogParent(this);

    // The main box is horizontal and holds only the column for now; updateControls inserts the
    // toolbar at index 0, to the left of it.
    mainBox_ = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    mainBox_->Add(column, 1, wxEXPAND);
    gridWindow_ = new DbGridWindow(this, wxID_ANY);
    // The grid scrolls: its own best size, every row and column, is no measure of the dialog.
    gridWindow_->SetMinSize(wxSize(300, 150));
    column->Add(gridWindow_, 1, wxEXPAND);
    bottomRow_ = new wxBoxSizer(wxHORIZONTAL);
    column->Add(bottomRow_, 0, wxEXPAND | wxALL, 5);

    viewPanel_ = new ViewPanel(this);
    bottomRow_->Add(viewPanel_, 0, wxALIGN_CENTRE_VERTICAL);
    refreshButton_ =
        new Button(this, idRefreshButton, wxString(), picture("refresh_16.png"),
                   Button::Alignment::PictureLeft, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    platform::givePictureKey(*refreshButton_, _("Refresh view"), {WXK_F5, wxMOD_NONE});
    bottomRow_->Add(refreshButton_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 12);
    bottomRow_->AddStretchSpacer();
    // The library's database is asked for the date first, and the table's own only when there is
    // none. The date is read once, when the editor is made.
    Database* global = Database::get();
    const wxDateTime today = (global ? *global : tableDef_.database()).serverDate();
    todayText_ = new wxStaticText(this, wxID_ANY, _("today: ") + dateText(today));
    bottomRow_->Add(todayText_, 0, wxALIGN_CENTRE_VERTICAL);
    bottomRow_->AddSpacer(50);
    greenLed_ = new Led(this);
    redLed_ = new Led(this);
    yellowLed_ = new Led(this);
    greenLed_->setColor(Led::Green);
    redLed_->setColor(Led::Red);
    yellowLed_->setColor(Led::Yellow);
    bottomRow_->Add(greenLed_, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 2);
    bottomRow_->Add(redLed_, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 2);
    bottomRow_->Add(yellowLed_, 0, wxALIGN_CENTRE_VERTICAL);

    gridWindow_->setSqlProducer(producer_.get());
    // Updating stays disabled while the definition, the default order and the handlers are put in
    // place. sortByKey has to come after setTableDef, because it works on the units made from that
    // definition.
    producer_->disableUpdating();
    producer_->setTableDef(&tableDef_);
    sortByKey(producer_->units());
    // stateChanged has two handlers, one for the lamps and one that releases the key query. The
    // three signals below share a handler that supplies the key query again from the current
    // result.
    producer_->stateChanged.connect(this, &DbEditorDialog::sqlProducerChangeState);
    producer_->stateChanged.connect(this, &DbEditorDialog::sqlProducerBeforeUpdate);
    producer_->updated.connect(this, &DbEditorDialog::sqlProducerUpdated);
    // The rows shown while the rest are read can be worked on already.
    producer_->resultChanged.connect(this, &DbEditorDialog::sqlProducerUpdated);
    producer_->rowsRefreshed.connect(this, &DbEditorDialog::sqlProducerUpdated);
    producer_->enableUpdating();
    SetSizer(mainBox_);
    // The printouts (db_editor_printout_window.cpp).
    Bind(wxEVT_MENU, &DbEditorDialog::btnPrintClick, this, idPrintTool);
}

DbEditorDialog::~DbEditorDialog() {
    // The handlers use the lamps, the toolbar and the updater, all destroyed below, so the signals
    // are cut off first.
    producer_->stateChanged.disconnect(this, &DbEditorDialog::sqlProducerChangeState);
    producer_->stateChanged.disconnect(this, &DbEditorDialog::sqlProducerBeforeUpdate);
    producer_->updated.disconnect(this, &DbEditorDialog::sqlProducerUpdated);
    producer_->resultChanged.disconnect(this, &DbEditorDialog::sqlProducerUpdated);
    producer_->rowsRefreshed.disconnect(this, &DbEditorDialog::sqlProducerUpdated);
    // The grid, the view combo and the history editor use the producer: they go first.
    DestroyChildren();
    // Left to the base class, the child windows would be destroyed only after these members were
    // gone, which is why they are destroyed by hand above. The updater, which was given the
    // producer's result as its key query, goes before the producer.
    updater_.reset();
    producer_.reset();
}

int DbEditorDialog::execute() {
    updateControls();
    return ShowModal();
}

void DbEditorDialog::open() {
    updateControls();
    Show();
}

// Ending the modal loop makes ShowModal in execute return wxID_OK. Neither branch destroys the
// window, so the owner can open the editor again.
void DbEditorDialog::close() {
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void DbEditorDialog::updateControls() {
    // Each call replaces the toolbar, so a pointer taken earlier from toolBar() is no longer valid
    // afterwards. Detaching it first leaves no item for a destroyed window in the sizer. The
    // handlers are bound to the dialog by tool id and need no new binding.
    if (toolBar_) {
        mainBox_->Detach(toolBar_);
        toolBar_->Destroy();
        toolBar_ = nullptr;
    }
    toolBar_ = new ToolBar(this, wxVERTICAL);
    toolBar_->toolBar()->SetToolBitmapSize(wxSize(32, 32));
    mainBox_->Insert(0, toolBar_, 0, wxEXPAND);

    // The title is written anew on each call, which drops a suffix added by setCaptionSuffix. A
    // suffix has to be added after this point, for instance in a handler of controlsCreated.
    SetTitle(!caption_.empty() ? caption_ : tableDef_.description());
    const DbEditorPlan plan =
        planDbEditor(functions_, tableDef_.keyExists(), tableDef_.historyTableDef() != nullptr);
    gridWindow_->setContextMenu(plan.contextMenu);
    for (int id : plan.tools) {
        // Never null here: the plan takes its ids from the same table that dbEditorTool searches.
        const DbEditorTool* tool = dbEditorTool(id);
        toolBar_->addButton(id, wxGetTranslation(tool->label), picture(tool->bitmap),
                            wxGetTranslation(tool->tooltip));
    }
    // Custom buttons come after the standard ones. Their captions are stored untranslated and
    // translated here, while the tooltips are shown as given.
    for (const CustomButton& button : customButtons_)
        toolBar_->addButton(button.id, wxGetTranslation(button.caption), button.bitmap,
                            button.tooltip);
    toolBar_->realize();
    toolBar_->Fit();
    toolBar_->SetSize(toolBar_->GetSize().GetWidth(), 1000);
    mainBox_->Show(toolBar_, plan.toolBarShown);

    viewPanel_->setFunctions(plan.viewPanelFunctions);
    bottomRow_->Show(viewPanel_, plan.viewPanel);
    // The record tools are set by the units and the rights together; applyAccessSettings then
    // covers the other protected tools, but only when the editor has an object name.
    enableRecordTools();
    if (!userManagerObjectName().empty())
        applyAccessSettings();

    // Handlers of controlsCreated can still change the producer before the first query. Updating
    // is enabled again only after they have run and the view combo is bound, and update() then
    // runs the query with everything in place.
    producer_->disableUpdating();
    controlsCreated.emit();
    if (plan.viewPanel)
        viewPanel_->viewCombo()->setSqlProducer(producer_.get());
    producer_->enableUpdating();
    producer_->update();
    fitToContent();
}

void DbEditorDialog::fitToContent() {
    Layout();
    // Never narrower than the toolbar beside a small grid, and the bottom row with the date and
    // the lamps: the height stays the caller's, the toolbar scrolls.
    const int needed = ClientToWindowSize(mainBox_->CalcMin()).GetWidth();
    SetMinSize(wxSize(needed, -1));
    if (GetSize().GetWidth() < needed) {
        SetSize(needed, GetSize().GetHeight());
        // The first Layout used the old width, so the children are placed again for the new one.
        Layout();
    }
}

void DbEditorDialog::setCaptionSuffix(const wxString& suffix) {
    // Works on the title as it stands, so repeated calls add up: "Orders" with "May" gives "Orders
    // May", and a further "new" gives "Orders May new". An empty suffix changes nothing.
    wxString title = GetTitle();
    if (!suffix.empty())
        title += " ";
    SetTitle(title + suffix);
}

void DbEditorDialog::addCustomButton(int id, const wxBitmap& bitmap, const wxString& caption,
                                     const wxString& tooltip) {
    customButtons_.push_back({id, bitmap, caption, tooltip});
}

Query DbEditorDialog::query() const {
    return producer_->resultQuery();
}

int DbEditorDialog::selectedRow() const {
    return gridWindow_->selectedRow();
}

const std::set<int>& DbEditorDialog::selectedRows() const {
    return gridWindow_->selectedRows();
}

unsigned DbEditorDialog::state() const {
    return producer_->state();
}

// Asks for a full update, unlike the refresh button, which goes by the current saved view or else
// calls refreshChanged.
void DbEditorDialog::refresh() {
    producer_->update();
}

void DbEditorDialog::enableRecordTools() {
    // There is no toolbar before the first updateControls, yet the producer's signals are
    // connected from the constructor on and can lead here.
    if (!toolBar_)
        return;
    // Worked out again for each new result, because a saved view can replace the units. A tool the
    // plan left out is not found in the loop and is passed over.
    const bool records = unitsYieldTableRows(producer_->units(), tableDef_);
    for (int id : {int(idDeleteTool), int(idEditTool)})
        if (toolBar_->toolBar()->FindById(id))
            toolBar_->EnableButton(id, records && toolAllowed(id));
}

// Takes the updater's result: 0 reads the written records again, 2 logs the caller's message, and
// anything else leaves the grid as it is without a message.
void DbEditorDialog::updaterDone(int result, const wxString& problem) {
    // Only the records written are read again where the producer can; else the whole view.
    if (result == 0)
        producer_->refreshRows(updater_->writtenKeys());
    else if (result == 2)
        wxLogError("%s", problem);
}

void DbEditorDialog::btnAddClick(wxCommandEvent&) {
    // Handlers receive the flag by reference; it starts true, so the operation goes ahead when no
    // handler is connected. Adding needs no selection and no check of the rows, since it touches
    // no existing record.
    bool go = true;
    addRecordRequested.emit(go);
    if (!go)
        return;
    updater_->setUpdateKind(ukInsert);
    updaterDone(updater_->execute(), _("There was a problem while adding record."));
}

// Common path of Edit and Delete. All checks come before the request signal, so handlers are asked
// only when there is at least one record to change.
void DbEditorDialog::changeSelectedRecords(int kind, const signal_1<bool&>& request,
                                           const wxString& problem) {
    const std::set<int>& selected = gridWindow_->selectedRows();
    if (selected.empty())
        return;
    // Checked here as well as in enableRecordTools: these handlers are public and can be called
    // without the toolbar, and the units can change after the buttons were last set.
    if (!unitsYieldTableRows(producer_->units(), tableDef_)) {
        wxLogError("%s", wxGetTranslation(kNotTableRowsMessage));
        return;
    }
    // Released while a run replaces the rows shown: their numbers name no record now.
    const Query* rows = updater_->keyQuery();
    if (!rows->isValid())
        return;
    // With 20 rows, the last of them totals, a selection of 4 and 19 leaves 4; a selection of 19
    // alone leaves nothing and ends without a message. The result is a set of its own, so a
    // handler that alters the grid's selection does not alter the targets.
    const std::set<int> targets =
        recordRows(selected, gridWindow_->numberOfRows(), hasTotalsRow(*rows));
    if (targets.empty())
        return;
    bool go = true;
    request.emit(go);
    if (!go)
        return;
    // The three operations share one updater, so the kind is set before every run. It comes in as
    // an int because the header does not include the updater's enum.
    updater_->setUpdateKind(static_cast<UpdateKind>(kind));
    // These are row numbers, not keys: they name the right records only while the key query is the
    // result the grid shows.
    updater_->setTargetRows(targets);
    updaterDone(updater_->execute(), problem);
}

void DbEditorDialog::btnEditClick(wxCommandEvent&) {
    changeSelectedRecords(ukModify, editRecordRequested,
                          _("There was a problem while modifying record."));
}

void DbEditorDialog::btnDeleteClick(wxCommandEvent&) {
    changeSelectedRecords(ukDelete, deleteRecordRequested,
                          _("There was a problem while deleting record."));
}

// The dialog works on the editor's own producer; the query runs again only when it reports
// success.
void DbEditorDialog::btnFilterClick(wxCommandEvent&) {
    FilterDialog dialog(this, wxID_ANY);
    dialog.setSqlProducer(*producer_);
    if (dialog.execute())
        producer_->update();
}

// The inner block destroys the dialog before the query runs. The update follows whatever the
// dialog's outcome, since an import may have written to the table.
void DbEditorDialog::btnImpExpClick(wxCommandEvent&) {
    {
        // The dialog gets the statement behind the rows now shown, together with a table name. The
        // name comes from the producer's current definition, and from the editor's own only when
        // the producer has none.
        TableDefinition* table = producer_->tableDef();
        ExportImportDialog dialog(this, tableDef_.database(), producer_->queryString(),
                                  table ? table->tableName() : tableDef_.tableName());
        dialog.ShowModal();
    }
    producer_->update();
}

// The view panel is refreshed first. A current saved view is then refreshed through the manager
// and ends the handler; without a manager or a current view, the producer's refreshChanged is used
// instead.
void DbEditorDialog::refreshButtonClick(wxCommandEvent&) {
    viewPanel_->refresh();
    ViewManager* manager = ViewManager::get();
    if (manager) {
        const wxString view = manager->currentView(producer_.get());
        if (!view.empty()) {
            manager->refreshView(producer_.get(), view);
            return;
        }
    }
    producer_->refreshChanged();
}

void DbEditorDialog::btnHistoryClick(wxCommandEvent&) {
    if (!historyDialog_)
        return;
    // Filled from the controls as they are now, not from functions_, so an export tool disabled by
    // the user's rights is not offered to the history. Without a toolbar, its three tools count as
    // not offered.
    DbEditorOffer offer;
    if (toolBar_) {
        wxToolBar* tools = toolBar_->toolBar();
        offer.filterTool = tools->FindById(idFilterTool) != nullptr;
        offer.printTool = tools->FindById(idPrintTool) != nullptr;
        offer.exportTool =
            tools->FindById(idExportTool) != nullptr && tools->GetToolEnabled(idExportTool);
    }
    offer.viewPanelShown = viewPanel_->IsShown();
    offer.viewPanelFunctions = viewPanel_->functions();
    // Set before the signal, so handlers see the restricted mask and can still adjust it, and
    // before execute, whose updateControls builds the history's toolbar from it.
    historyDialog_->setFunctions(historyFunctions(historyDialog_->functions(), offer));
    historyDialogPrepared.emit();
    historyDialog_->execute();
}

void DbEditorDialog::sqlProducerChangeState() {
    const LampStates lamps = lampStates(producer_->state());
    greenLed_->setActive(lamps.green);
    redLed_->setActive(lamps.red);
    yellowLed_->setActive(lamps.yellow);
}

void DbEditorDialog::sqlProducerBeforeUpdate() {
    // From here until the next result arrives, Edit and Delete stop at the isValid check in
    // changeSelectedRecords.
    updater_->keyQuery()->release();
}

void DbEditorDialog::sqlProducerUpdated() {
    // Gives the updater the result the grid's row numbers refer to; without it Edit and Delete
    // would stay blocked after a run. The tools are set again afterwards, as the units behind the
    // result may have changed.
    updater_->setKeyQuery(producer_->resultQuery());
    enableRecordTools();
}

void DbEditorDialog::onGainFocus(wxFocusEvent&) {
    Refresh();
    Update();
    if (toolBar_)
        toolBar_->Refresh();
}

void DbEditorDialog::onClose(wxCloseEvent&) {
    // An editor with a parent is only hidden or taken out of its modal loop, so its owner can show
    // it again.
    close();
    // An editor without a parent has no owner to dispose of it.
    if (!GetParent())
        Destroy();
}

// clang-format off
wxBEGIN_EVENT_TABLE(DbEditorDialog, platform::DialogBase)
    EVT_MENU(idAddTool, DbEditorDialog::btnAddClick)
    EVT_MENU(idDeleteTool, DbEditorDialog::btnDeleteClick)
    EVT_MENU(idEditTool, DbEditorDialog::btnEditClick)
    EVT_MENU(idFilterTool, DbEditorDialog::btnFilterClick)
    EVT_MENU(idExportTool, DbEditorDialog::btnImpExpClick)
    EVT_MENU(idHistoryTool, DbEditorDialog::btnHistoryClick)
    EVT_BUTTON(idRefreshButton, DbEditorDialog::refreshButtonClick)
    EVT_SET_FOCUS(DbEditorDialog::onGainFocus)
    EVT_CLOSE(DbEditorDialog::onClose)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace tavelon::ui
