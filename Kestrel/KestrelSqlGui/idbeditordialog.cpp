/*
 * Runs an editor window over one table definition: builds the form, connects its producer,
 * updater, grid and buttons, and hands out these parts while the form exists. Open and Execute
 * both go through CreateForm, and form_ is set from there until Close or the end of Execute; the
 * accessors assert it. The plan computed in CreateForm is the base for applying access rights and
 * for the functions of the history dialog. That second dialog, present when the table has a
 * history table, runs modally with its key columns filtered to the current row here.
 */
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelSqlGui/ASLed.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/iviewcombo.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "Kestrel/KestrelSqlGui/iviewpanel.h"
#include "platform/prompter.h"

#include <typeinfo>

namespace tavelon::kestrel {

namespace {

// One value shared by all dialogs. Being a local static, it is ready even if it is used during the
// start-up of other static objects.
std::string& pageHeaderAddOnValue() {
    static std::string value;
    return value;
}

bool& showSysPrintDialogValue() {
    static bool value = true;
    return value;
}

// The columns made from the table's description, before any saved view replaces them, sort
// the rows by the table's key: without an order the server returns them as they lie, which
// moves every changed row to the end.
void sortByKey(TtASCollection<TSqlUnitDef>& units) {
    // A single unit that is already sorted leaves the whole order alone. Otherwise each column of
    // a composite key is sorted ascending, in the order of the units.
    for (int i = 0; i < units.Count(); ++i)
        if (units.Items(i)->SortType != sortNone)
            return;
    for (int i = 0; i < units.Count(); ++i)
        if (units.Items(i)->PrimaryKey)
            units.Items(i)->SortType = sortAscending;
}

} // namespace

IDbEditorDialog::IDbEditorDialog(TComponent* owner, TReportDialogSql reportDialogSql,
                                 TReportDialogHtml reportDialogHtml,
                                 TExportImportDialog exportImportDialog, ITableDefinition* tableDef)
    : TASDialog(owner)
    , tableDef_(tableDef)
    , reportDialogSql_(reportDialogSql)
    , reportDialogHtml_(reportDialogHtml)
    , exportImportDialog_(exportImportDialog) {
    // The history dialog runs this same constructor with the history table's definition, so the
    // nesting ends at a table that has no history of its own.
    if (tableDef_ != nullptr && tableDef_->historyTableDef() != nullptr) {
        history_ = new IDbEditorDialog(this, reportDialogSql, reportDialogHtml, exportImportDialog,
                                       tableDef_->historyTableDef());
        history_->Caption = "Historia";
        history_->Resizable = true;
        history_->AfterFormCreate.connect(this, &IDbEditorDialog::historyFormCreated);
    }
    // The connection below dereferences target(), so constructing a manager has to make it the
    // target.
    if (ViewManager.target() == nullptr)
        new IViewManager(this);
    if (history_ != nullptr) {
        ViewManager.target()->AfterLoadView.connect(this, &IDbEditorDialog::viewLoaded);
        // Remembered so that the destructor disconnects only what was connected.
        connectedToViews_ = true;
    }
}

// The access manager and the view manager may be gone before this dialog, hence the null checks.
// The signals are cut before the form is closed, so neither manager can call into a dialog that is
// being torn down.
IDbEditorDialog::~IDbEditorDialog() {
    if (connectedToAccess_ && IAccessManager::global() != nullptr)
        IAccessManager::global()->accessChanged.disconnect(this, &IDbEditorDialog::applyAccess);
    if (connectedToViews_ && ViewManager.target() != nullptr)
        ViewManager.target()->AfterLoadView.disconnect(this, &IDbEditorDialog::viewLoaded);
    if (form_ != nullptr)
        Close();
}

// The inner block ends the log indentation before the closing message, so only what the handlers
// log is indented.
void IDbEditorDialog::emitSignal(signal& which, const char* name) {
    const std::string text = className(typeid(*this)) + "::" + name;
    KESTREL_LOG("Emitting signal " + text);
    {
        DebugIndent indent;
        which.emit(this);
    }
    KESTREL_LOG("Finished emitting signal " + text);
}

// The order matters: the producer gets its table before its units are sorted, the plan exists
// before rights are applied, and AfterFormCreate fires before the first explicit update.
void IDbEditorDialog::CreateForm() {
    KESTREL_LOG("IDbEditorDialog::CreateForm()");
    KESTREL_ASSERT(form_ == nullptr);
    KESTREL_LOG("Creating Dialog");
    const long style =
        Resizable ? wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX
                  : wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    form_ = new TDbEditorForm(nullptr, style);
    KESTREL_ASSERT(form_ != nullptr);
    TDbEditorForm& form = *form_;

    KESTREL_LOG("Preparing Dialog");
    CreateUserButtons(form);
    form.reportDialogSql = reportDialogSql_;
    form.reportDialogHtml = reportDialogHtml_;
    form.exportImportDialog = exportImportDialog_;

    KESTREL_LOG("Connecting Dialog signals");
    const bool history = tableDef_->historyTableDef() != nullptr;
    if (history) {
        form.button(dbbHistory).OnClick = [this](TObject*) { showHistory(); };
    }
    form.deleteRecordRequested.connect(this, &IDbEditorDialog::formDeleteRequested);

    KESTREL_LOG("Setting caption and other window properties");
    form.SetTitle(wxString::FromUTF8(Caption.empty() ? tableDef_->tableName() : Caption));
    // Width and Height apply only in the normal state; the maximized and minimized states are
    // honoured only for a resizable dialog.
    if (WindowState == wsNormal)
        form.SetSize(Width, Height);
    if (Resizable && WindowState == wsMaximized)
        form.Maximize(true);
    if (Resizable && WindowState == wsMinimized)
        form.Iconize(true);
    form.pageHeaderAddOn = pageHeaderAddOnValue();

    KESTREL_LOG("Linking components");
    ISqlProducer& producer = form.producer();
    form.grid().setSqlProducer(&producer);
    // Opens a bracket that enableUpdating closes at the end of this method. Table, sorting, filter
    // and views are all set inside it, and an early return in between would leave the producer
    // disabled.
    producer.disableUpdating();
    producer.setTableDef(tableDef_);
    sortByKey(producer.Units());
    producer.AdditionalFilter = AdditionalFilter;
    form.tableUpdater().SetTableDef(tableDef_);

    KESTREL_LOG("Enabling dialog functions");
    // Kept in a member because applyAccess and showHistory start from it later.
    plan_ = planDbEditor(Functions, tableDef_->hasPrimaryKey(), history, UserButtons().Count());
    form.grid().ContextMenu = plan_.contextMenu;
    for (int i = 0; i < kDbEditorButtonCount; ++i) {
        form.button(static_cast<TDbEditorButton>(i)).Show(plan_.visible[i]);
    }
    form.ButtonBar().Show(plan_.buttonBarVisible);
    form.viewPanel().SetFunctions(plan_.viewPanelFunctions);
    // Rights count only once the dialog is registered under a name; without that, each button the
    // plan shows is also enabled.
    if (IAccessManager::global() != nullptr && !registeredName_.empty()) {
        applyAccess();
    } else {
        for (int i = 0; i < kDbEditorButtonCount; ++i) {
            form.button(static_cast<TDbEditorButton>(i)).Enable(plan_.visible[i]);
        }
    }
    form.viewPanel().Show(plan_.viewPanelVisible);
    form.bottomStrip().Show(plan_.bottomStripVisible);
    // Hiding a strip need not change its parent's size, so that parent is laid out explicitly as
    // well.
    form.Layout();
    form.bottomStrip().GetParent()->Layout();

    KESTREL_LOG("Connecting SqlProducer slots");
    producer.OnChangeState.connect(this, &IDbEditorDialog::producerStateChanged);
    producer.AfterConnectDataSource.connect(this, &IDbEditorDialog::producerConnected);

    // Handlers can still change the producer before its first explicit update. The history dialog
    // depends on this: its owner sets the key range from this signal.
    emitSignal(AfterFormCreate, "AfterFormCreate");

    if (hasFunc(Functions, dfSelectingView)) {
        KESTREL_LOG("Preparing ViewManager");
        if (ViewManager.target() != nullptr)
            ViewManager.target()->registerProducer(&producer);
        KESTREL_LOG("Preparing ViewCombo");
        form.viewPanel().viewCombo()->setTableName(tableDef_->tableName());
    }
    // With no view in the list there is none to load, so the producer is updated directly with the
    // table's own columns.
    if (form.viewPanel().viewCombo()->GetCount() == 0) {
        KESTREL_LOG("Updating view");
        producer.Update();
    }
    producer.enableUpdating();
}

// Returns at once; the form then stays until Close or the destructor.
void IDbEditorDialog::Open() {
    KESTREL_LOG("IDbEditorDialog::Open()");
    KESTREL_ASSERT(form_ == nullptr);
    modal_ = false;
    CreateForm();
    form_->Show();
}

void IDbEditorDialog::Execute() {
    KESTREL_LOG("IDbEditorDialog::Execute()");
    KESTREL_ASSERT(form_ == nullptr);
    modal_ = true;
    closedWhileModal_ = false;
    CreateForm();
    // Close clears form_ while the modal loop is still running, so a local pointer is needed to
    // reach the window afterwards.
    TDbEditorForm* form = form_;
    form->ShowModal();
    // Close unregisters the producer itself and sets closedWhileModal_, so this is done here only
    // when the window ended in another way.
    if (!closedWhileModal_ && ViewManager.target() != nullptr)
        ViewManager.target()->unregisterProducer(&form->producer());
    // Close may already have let go of it; either way this call frees the window it built.
    if (form_ == form)
        form_ = nullptr;
    freeForm(form);
    modal_ = false;
}

// Disconnects first, so that nothing the producer emits while it is destroyed reaches this dialog.
// Deleting directly is possible because ShowModal has already returned.
void IDbEditorDialog::freeForm(TDbEditorForm* form) {
    form->producer().OnChangeState.disconnect(this, &IDbEditorDialog::producerStateChanged);
    form->producer().AfterConnectDataSource.disconnect(this, &IDbEditorDialog::producerConnected);
    delete form;
}

// Needs an open form. For a modal form it only ends the loop and leaves the freeing to Execute; a
// modeless form is disconnected, hidden and destroyed later.
void IDbEditorDialog::Close() {
    KESTREL_LOG("IDbEditorDialog::Close()");
    KESTREL_ASSERT(form_ != nullptr);
    TDbEditorForm* form = form_;
    if (ViewManager.target() != nullptr)
        ViewManager.target()->unregisterProducer(&form->producer());
    // Cleared before the window goes, so handlers that run meanwhile see no form and return, as
    // producerStateChanged does.
    form_ = nullptr;
    if (modal_) {
        closedWhileModal_ = true;
        form->EndModal(wxID_OK);
    } else {
        form->producer().OnChangeState.disconnect(this, &IDbEditorDialog::producerStateChanged);
        form->producer().AfterConnectDataSource.disconnect(this,
                                                           &IDbEditorDialog::producerConnected);
        form->Hide();
        // Destroyed once the toolkit is back in its loop: Close may come from one of its handlers.
        form->Destroy();
    }
}

void IDbEditorDialog::refresh() {
    KESTREL_ASSERT(form_ != nullptr);
    form_->producer().Update();
}

void IDbEditorDialog::keysToCurrentRow() {
    if (!form_)
        return;
    // The call is queued on the grid itself, and wxWidgets drops a window's pending events with
    // the window, so the captured pointer is not used after the grid is gone.
    IDbGrid* grid = &form_->grid();
    // Posted: after the focus the closed windows give back on their way out.
    grid->CallAfter([grid] {
        if (grid->IsShownOnScreen())
            grid->takeKeysOnCurrentRow();
    });
}

void IDbEditorDialog::setCaptionSuffix(const std::string& suffix) {
    KESTREL_ASSERT(form_ != nullptr);
    form_->SetTitle(wxString::FromUTF8(suffix.empty() ? Caption : Caption + " " + suffix));
}

TDataSource* IDbEditorDialog::dataSource() {
    KESTREL_ASSERT(form_ != nullptr);
    return &form_->dataSource();
}

TmQuery* IDbEditorDialog::query() {
    KESTREL_ASSERT(form_ != nullptr);
    // The cast yields null both for no data set and for one of another type; the assertion covers
    // both.
    auto* q = dynamic_cast<TmQuery*>(form_->dataSource().DataSet());
    KESTREL_ASSERT(q != nullptr);
    return q;
}

ISqlProducer* IDbEditorDialog::sqlProducer() {
    KESTREL_ASSERT(form_ != nullptr);
    return &form_->producer();
}

ITableUpdater* IDbEditorDialog::tableUpdater() {
    KESTREL_ASSERT(form_ != nullptr);
    return &form_->tableUpdater();
}

IViewPanel* IDbEditorDialog::viewPanel() {
    KESTREL_ASSERT(form_ != nullptr);
    return &form_->viewPanel();
}

int IDbEditorDialog::producerState() {
    KESTREL_ASSERT(form_ != nullptr);
    return form_->producer().state();
}

IDbGrid* IDbEditorDialog::dbGrid() {
    KESTREL_ASSERT(form_ != nullptr);
    return &form_->grid();
}

TDbEditorForm* IDbEditorDialog::form() {
    KESTREL_ASSERT(form_ != nullptr);
    return form_;
}

IDbEditorDialog* IDbEditorDialog::historyDialog() {
    KESTREL_ASSERT(history_ != nullptr);
    return history_;
}

// Starts from the stored plan but takes the present visibility of the filter button, print button
// and view panel, which may have changed since the form was built. The signal comes after
// Functions is set and before Execute, so a listener has the last word on them. Execute returns
// when the history window is closed.
void IDbEditorDialog::showHistory() {
    TDbEditorPlan shown = plan_;
    if (form_ != nullptr) {
        shown.visible[dbbFilter] = form_->button(dbbFilter).IsShown();
        shown.visible[dbbPrint] = form_->button(dbbPrint).IsShown();
        shown.viewPanelVisible = form_->viewPanel().IsShown();
        shown.viewPanelFunctions = form_->viewPanel().Functions();
    }
    history_->Functions = historyFunctions(history_->Functions, shown);
    emitSignal(historyDialogPrepared, "historyDialogPrepared");
    history_->Execute();
}

// Runs inside the history dialog's CreateForm, before its first explicit update. Passing false
// sets the range whether or not a filter was checked.
void IDbEditorDialog::historyFormCreated() {
    applyHistoryKeyFilter(false);
}

// The view manager reports views of other tables too, hence the comparison of names. A loaded view
// can bring its own key range, so the range is set again for the current row.
void IDbEditorDialog::viewLoaded(std::string table) {
    if (history_ != nullptr && history_->hasForm() &&
        table == history_->tableDefinition()->tableName())
        applyHistoryKeyFilter(true);
}

// Walks the key columns of the main table, reads each value from the current row and sets both
// ends of the matching history filter to it. A key of 17 gives the range 17 to 17, so a composite
// key is narrowed column by column.
void IDbEditorDialog::applyHistoryKeyFilter(bool fromView) {
    if (form_ == nullptr || history_ == nullptr || !history_->hasForm())
        return;
    TDataSet* data = form_->dataSource().DataSet();
    auto& units = history_->form()->producer().Units();
    const auto& columns = tableDef_->columns();
    for (int c = 0; c < columns.Count(); ++c) {
        const TASTableColumnDef& column = *columns.Items(c);
        if (!column.PrimaryKey)
            continue;
        const TField* field = data ? data->FindField(column.DisplayName()) : nullptr;
        // A key column missing from the main data stops the whole step with a message, and columns
        // handled earlier keep their range. One missing from the history units is merely skipped.
        if (field == nullptr) {
            platform::Prompter::current().message(platform::MessageKind::Information, "",
                                                  "Brak wymaganej kolumny \"" +
                                                      column.DisplayName() + "\"");
            return;
        }
        TSqlUnitDef* unit = findByAlias(units, column.DisplayName());
        if (unit == nullptr)
            continue;
        auto& filter = unit->FilterSettings();
        // A view that leaves both ends unchecked shows the history without a key range, and stays
        // so. If either end is checked, both are replaced.
        if (fromView && !filter.FromChecked && !filter.ToChecked)
            continue;
        // The empty and null tests come first, so the text is converted only when there is a
        // value. Without a bound the column's filter is left as it was.
        const std::optional<double> bound =
            data->IsEmpty() || field->IsNull() ? std::nullopt : historyKeyBound(field->AsString());
        if (!bound) {
            KESTREL_LOG("History key " + column.DisplayName() + " is not a whole number: \"" +
                        (data->IsEmpty() ? std::string() : field->AsString()) + "\"");
            continue;
        }
        filter.FromChecked = true;
        filter.RangeFrom = *bound;
        filter.ToChecked = true;
        filter.RangeTo = *bound;
    }
}

// Needs a global access manager. Only the first name counts; later calls are logged and ignored,
// which also keeps accessChanged from being connected twice.
void IDbEditorDialog::registerInAccessManager(const std::string& name) {
    KESTREL_LOG("IDbEditorDialog::registerInAccessManager()");
    IAccessManager* access = IAccessManager::global();
    KESTREL_ASSERT(access != nullptr);
    if (!registeredName_.empty()) {
        // Once per browser: the objects and the rights connection are there already.
        KESTREL_LOG("Already registered as " + registeredName_ + "; " + name + " ignored");
        return;
    }
    access->registerGroup("Dialogs", name);
    const bool history = tableDef_->historyTableDef() != nullptr;
    for (TDbEditorButton button :
         protectedButtons(Functions, tableDef_->hasPrimaryKey(), history)) {
        // An object's identifier is the dialog's name followed by the button's suffix. The bitmap
        // lives for one turn of the loop, so the pointer is good only during the call.
        const TDbEditorButtonDef& def = dbEditorButtons()[button];
        const TBitmap bitmap = loadGlyph(def.objectGlyph);
        access->registerObject(name, name + def.objectSuffix, &bitmap, def.objectCaption);
    }
    registeredName_ = name;
    access->registerUserButtons("Okna Dialogowe", name, *this);
    access->accessChanged.connect(this, &IDbEditorDialog::applyAccess);
    connectedToAccess_ = true;
    KESTREL_LOG("IDbEditorDialog::registerInAccessManager() END");
}

// Called by CreateForm and again whenever rights change; without a form it does nothing, and the
// next CreateForm catches up.
void IDbEditorDialog::applyAccess() {
    KESTREL_LOG("Applying access settings");
    IAccessManager* access = IAccessManager::global();
    if (form_ == nullptr || access == nullptr)
        return;
    access->applyToUserButtons(*this, registeredName_);
    // Works on a copy, so each run starts from the unrestricted plan and a right that is granted
    // again enables its button again.
    TDbEditorPlan plan = plan_;
    applyDbEditorAccess(plan, registeredName_, [access](const std::string& object) {
        return access->checkAccess(object);
    });
    for (int i = 0; i < kDbEditorButtonCount; ++i) {
        form_->button(static_cast<TDbEditorButton>(i)).Enable(plan.enabled[i]);
    }
}

void IDbEditorDialog::producerStateChanged() {
    if (form_ == nullptr)
        return;
    const int state = form_->producer().state();
    // State 1 lights the first lamp, state 2 lights both, and other states light neither.
    form_->lamp(0).SetActive(state == 1 || state == 2);
    form_->lamp(1).SetActive(state == 2);
}

void IDbEditorDialog::producerConnected() {
    emitSignal(dataRefreshed, "dataRefreshed");
}

void IDbEditorDialog::formDeleteRequested() {
    emitSignal(deleteRecordRequested, "deleteRecordRequested");
}

// Forms copy this text once, in CreateForm, so a change reaches only forms built afterwards.
void IDbEditorDialog::setPageHeaderAddOn(const std::string& text) {
    pageHeaderAddOnValue() = text;
}

const std::string& IDbEditorDialog::pageHeaderAddOn() {
    return pageHeaderAddOnValue();
}

// Applies to all dialogs at once; the value is true until this is called.
void IDbEditorDialog::setShowSysPrintDialog(bool show) {
    showSysPrintDialogValue() = show;
}

bool IDbEditorDialog::showSysPrintDialog() {
    return showSysPrintDialogValue();
}

} // namespace tavelon::kestrel
