/*
 * Builds and tears down the object that holds the register together, and answers what the
 * operations ask through the register context. The constructor goes in a fixed order: settings,
 * access manager, then for each table a definition and the record window on it, and at the end the
 * user manager and the context; the destructor frees them in reverse. Window buttons come from
 * static tables pairing a caption with a member function. Opening the main window leads to
 * MainFormCreated, which keeps the grid blank, and a login to UserLoggedIn. Until that window has
 * a form, the refresh calls do nothing.
 */
#include "main/register/MainModuleUnit.h"

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/idebuglevel.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "main/register/dialog_library.h"
#include "main/register/gone_item_text.h"
#include "main/register/tavelon_app.h"
#include "main/register/updaters/add_updater.h"
#include "main/register/updaters/borrow_updater.h"
#include "main/register/updaters/existing_item_updater.h"
#include "main/register/updaters/new_item_updater.h"
#include "main/register/updaters/take_updater.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <wx/event.h>

#include <optional>
#include <span>
#include <vector>

namespace tavelon::assets {

using namespace tavelon::kestrel;

// Assigned only once the constructor has returned, and nulled by deleteMainModule before the
// delete. Code that runs while the module is being made or freed finds null here and has to use
// its own reference.
TMainModule* MainModule = nullptr;

namespace {

using Handler = void (TMainModule::*)(TObject*);

// One command button of a record window. The ampersand precedes the caption's mnemonic letter,
// which should differ within one table: the stocktakes have "Arku&sz" because "&Aktywuj" already
// takes the A, while the committees can use "&Arkusz".
struct UserButtonDef {
    const char* caption;
    const char* hint;
    const char* bitmap;
    Handler handler;
};

// The buttons are added in the order of the rows. Adding and editing are commands here because the
// main window's built-in functions for them are switched off in the constructor.
const UserButtonDef mainButtons[] = {
    {"&Dodaj Przedmiot", "Dodaje nowy przedmiot", "kestrel/add_32.bmp",
     &TMainModule::AddButtonClick},
    {"&Edycja", "Edycja właściwości przedmiotu", "kestrel/edit_32.bmp",
     &TMainModule::EditButtonClick},
    {"&Spisy", "Zarządzanie spisami środków trwałych", "clock_32.bmp",
     &TMainModule::StocktakesButtonClick},
    {"D&okumenty", "Podgląd i wydruk dokumentów", "docs_32.bmp", &TMainModule::DocumentButtonClick},
    {"&Załączniki", "Załączone dokumenty związane z przedmiotem", "attachment_32.bmp",
     &TMainModule::AttachmentsButtonClick},
    {"&Księgowość", "Opcje modułu księgowego", "calc_32.bmp", &TMainModule::AccountingButtonClick},
    {"&Wydruk Etykiet", "Wydruk etykiet z kodem kreskowym", "label_32.bmp",
     &TMainModule::LabelsButtonClick},
    {"Ko&munikacja", "Komunikacja z kolektorem danych", "comm_32.bmp",
     &TMainModule::CommunicationButtonClick},
    {"&Użytkownicy", "Menadżer Użytkowników", "user_32.bmp", &TMainModule::UsersButtonClick},
    {"Pr&awa", "Menadżer Praw", "key_32.bmp", &TMainModule::RightsButtonClick},
    {"Us&tawienia", "Parametry Pracy Systemu", "sett_32.bmp", &TMainModule::SettingsButtonClick},
    {"&Pomoc", "Pomoc programu", "help_32.bmp", &TMainModule::HelpButtonClick},
    {"O Pro&gramie", "Informacje o programie", "info_32.bmp", &TMainModule::AboutButtonClick},
};

const UserButtonDef historyButtons[] = {
    {"D&okumenty", "Podgląd i wydruk dokumentów", "docs_32.bmp",
     &TMainModule::HistoryDocumentButtonClick},
};

const UserButtonDef stocktakeButtons[] = {
    {"&Komisje", "Edycja komisji spisowych dla wybranego spisu", "users_32.bmp",
     &TMainModule::CommitteesButtonClick},
    {"&Aktywuj", "Aktywuj wybrany spis", "kestrel/ok_32.bmp", &TMainModule::ActivateButtonClick},
    {"&Zakończ", "Zakończ wybrany spis", "close_32.bmp", &TMainModule::FinishButtonClick},
    {"Róż&nice", "Raport różnicowy", "diff_32.bmp", &TMainModule::DifferencesButtonClick},
    {"Arku&sz", "Arkusz spisowy", "docs_32.bmp", &TMainModule::StocktakeSheetButtonClick},
};

const UserButtonDef committeeButtons[] = {
    {"&Wyślij", "Wyślij komisje do kolektora", "comm_32.bmp", &TMainModule::SendButtonClick},
    {"&Arkusz", "Arkusz spisowy", "docs_32.bmp", &TMainModule::CommitteeSheetButtonClick},
};

// Turns each row of a table into a button of the window. The click handler keeps references to the
// module and the window, so both must outlive the buttons; the member function pointer is copied
// into it.
void addUserButtons(TMainModule& module, IDbEditorDialog& dialog,
                    std::span<const UserButtonDef> buttons) {
    for (const UserButtonDef& def : buttons) {
        TUserButton* button = dialog.UserButtons().Add();
        button->setDisplayName(def.caption);
        button->Hint = def.hint;
        // A missing picture is logged by the loader and leaves the button without one.
        button->SetGlyph(loadGlyph(def.bitmap));
        // Whatever the command did, the keys come back to the row the user sees and the next
        // command acts on.
        button->OnClick = [&module, &dialog, handler = def.handler](TObject* sender) {
            (module.*handler)(sender);
            dialog.keysToCurrentRow();
        };
    }
}

// The record windows get the library's report and export functions.
IDbEditorDialog* newRecordWindow(TMainModule& module, ITableDefinition* definition) {
    // The library's functions are passed as they stand at this moment, so the dialog library must
    // be bound before the module is made; start-up does it in that order.
    return new IDbEditorDialog(&module, DialogLibrary.report_dialog_sql,
                               DialogLibrary.report_dialog_html, DialogLibrary.export_import_dialog,
                               definition);
}

// Callers use the definition's columns right after this returns (locationColumnsOf, findByAlias),
// so the table name is set here and not left to them.
ITableDefinition* newDefinition(TMainModule& module, const std::string& table) {
    auto* definition = new ITableDefinition(&module);
    definition->setTableName(table);
    return definition;
}

} // namespace

std::string reportSignature() {
    return "Tavelon v1.9.30";
}

TMainModule::TMainModule(TComponent* owner)
    : TComponent(owner) {
    // With an application object of another type the cast gives null and exceptions are not routed
    // here. The handler captures this, which is why the destructor has to clear it.
    if (auto* app = dynamic_cast<TavelonApp*>(wxTheApp))
        app->onException = [this](const std::exception& e) { ApplicationException(nullptr, e); };
    // Set on the class, not on one window, and before the first window is made. The added text
    // reads ", Tavelon v1.9.30".
    IDbEditorDialog::setPageHeaderAddOn(", " + reportSignature());

    Settings = std::make_unique<ITableIni>(IDatabase::global(), "_SETTINGS");
    // The keys the module reads as it is made come from one read of the table, not a round
    // trip each; later reads ask the table again.
    Settings->setLocalCached(true);
    // Support may ask for the detailed log through the settings as through the environment.
    if (Settings->ReadBool("Other", "DetailedLog", false))
        setDebugItemLines(true);
    IDbEditorDialog::setShowSysPrintDialog(Settings->ReadBool("Reports", "SysPrintDialog", true));
    ISqlProducer::setCaseSensitiveFilters(
        Settings->ReadBool("Other", "CaseSensitiveFilters", false));
    // An empty answer means no format was configured; the one in force then stays.
    const std::string dateFormat = Settings->ReadString("SqlServer", "DateFormat", "");
    if (!dateFormat.empty())
        setSqlDateFormat(dateFormat);

    KESTREL_LOG("Creating Access Manager");
    // The pointer is not kept: the destructor finds the object again through
    // IAccessManager::global(). It is made before the windows, which register themselves with it
    // further down.
    new IAccessManager(this, DialogLibrary.register_access_manager_object,
                       DialogLibrary.unregister_access_manager_object,
                       DialogLibrary.check_object_access);

    // The four tables' columns come from one question of the catalogue, not one each.
    std::optional<IDatabase::ColumnsAtOnce> columnsAtOnce;
    // Without a global database the optional stays empty and the definitions are made without the
    // shared question.
    if (IDatabase* database = IDatabase::global())
        columnsAtOnce.emplace(*database);

    KESTREL_LOG("Creating TavelonDef");
    TavelonDef = newDefinition(*this, "Tavelon");
    TavelonDef->setSortedLookups(Settings->ReadBool("Other", "SortedLookups", false));
    CheckUpdatesAtStart = Settings->ReadBool("Other", "CheckUpdates", true);
    // The settings needed for the making have all been read by now. A new read belongs above this
    // line, or it costs a round trip of its own.
    Settings->setLocalCached(false);

    KESTREL_LOG("Creating TavelonDb");
    TavelonDb = newRecordWindow(*this, TavelonDef);
    TavelonDb->Caption = mainWindowCaption;
    // Clears three bits from the full set, so every other function stays on. Adding and editing go
    // through the buttons of mainButtons instead.
    TavelonDb->Functions =
        kAllDbEditorFuncs &
        ~(funcBit(dfAddingRecords) | funcBit(dfDeletingRecords) | funcBit(dfEditingRecords));
    // Start-up replaces the width, the height and the window state with the planned ones before it
    // calls Open(), so changing these values does not change how the program opens.
    TavelonDb->Height = 530;
    TavelonDb->Width = 750;
    TavelonDb->Resizable = true;
    TavelonDb->WindowState = wsMaximized;
    // No form exists yet, so whatever needs the form or its grid waits in MainFormCreated for this
    // signal.
    TavelonDb->AfterFormCreate.connect(this, &TMainModule::MainFormCreated);
    addUserButtons(*this, *TavelonDb, mainButtons);
    addUserButtons(*this, *TavelonDb->historyDialog(), historyButtons);

    KESTREL_LOG("Searching for location fields");
    // Needs the asset table's definition. locationColumns() later hands out this same list by
    // reference.
    locationColumnsOf(*TavelonDef, LocationColumns);

    KESTREL_LOG("Creating SpisyDef");
    SpisyDef = newDefinition(*this, "Spisy");

    KESTREL_LOG("Creating SpisyDb");
    SpisyDb = newRecordWindow(*this, SpisyDef);
    SpisyDb->Caption = "Spisy";
    // Only editing is switched off: stocktakes can be added and deleted, and a request to delete
    // one is signalled to SpisyDeleteRequested.
    SpisyDb->Functions = kAllDbEditorFuncs & ~funcBit(dfEditingRecords);
    SpisyDb->Resizable = true;
    SpisyDb->Width = 600;
    SpisyDb->Height = 400;
    SpisyDb->AfterFormCreate.connect(this, &TMainModule::SpisyFormCreated);
    SpisyDb->deleteRecordRequested.connect(this, &TMainModule::SpisyDeleteRequested);
    addUserButtons(*this, *SpisyDb, stocktakeButtons);

    KESTREL_LOG("Creating SpisyCloser");
    SpisyCloser = new ITableUpdater(this);
    // The table goes in first, since the loop below walks the updater's columns.
    SpisyCloser->SetTableDef(SpisyDef);
    SpisyCloser->UpdateKind = ukModify;
    // Every column is first set to stay untouched, then the two end columns are switched on by
    // name. In the opposite order the loop would wipe them, and closing a stocktake would write no
    // end date or time.
    for (int i = 0; i < SpisyCloser->Columns().Count(); ++i)
        SpisyCloser->Columns().Items(i)->ModifyType = mtNone;
    SpisyCloser->setColumnModifyType("Data zakończenia", mtCurrDate);
    SpisyCloser->setColumnModifyType("Czas zakończenia", mtCurrDate);

    KESTREL_LOG("Creating KomisjeDef");
    KomisjeDef = newDefinition(*this, "Komisje");
    // A description without this column is no reason to stop the start: the lookup gives null, the
    // log says so and the window is made all the same.
    if (TASTableColumnDef* stocktake = findByAlias(KomisjeDef->columns(), "Nazwa Spisu"))
        stocktake->setHiddenForUser(true);
    else
        KESTREL_LOG("Column \"Nazwa Spisu\" is missing from the description of \"Komisje\"; "
                    "the committees window shows every column it has");
    // KomisjeDef is the last definition made here, so the shared answer is dropped. A further
    // definition has to be created above this line to profit from it.
    columnsAtOnce.reset();

    KESTREL_LOG("Creating KomisjeDb");
    KomisjeDb = newRecordWindow(*this, KomisjeDef);
    KomisjeDb->Caption = "Komisje";
    KomisjeDb->Resizable = true;
    KomisjeDb->Width = 600;
    KomisjeDb->Height = 400;
    KomisjeDb->AfterFormCreate.connect(this, &TMainModule::KomisjeFormCreated);
    addUserButtons(*this, *KomisjeDb, committeeButtons);

    KESTREL_LOG("Registering dialogs in Access Manager");
    TavelonDb->registerInAccessManager("Okno Główne");
    TavelonDb->historyDialog()->registerInAccessManager("Okno Historii");
    SpisyDb->registerInAccessManager("Okno Spisów");
    KomisjeDb->registerInAccessManager("Okno Komisji");

    KESTREL_LOG("Creating User Manager");
    UserManager = new TASUserManager(this);
    // Connected before start-up shows the login dialog, so the first login already reaches the
    // caption.
    UserManager->userLoggedIn.connect(this, &TMainModule::UserLoggedIn);

    // Comes last, so that operations reaching the register through the context find every window
    // and definition in place.
    context_ = std::make_unique<ScopedRegisterContext>(*this);
}

// Frees everything by hand in the reverse order of the constructor. Each window goes before the
// definition it was given, and each pointer is nulled once its object is gone.
TMainModule::~TMainModule() {
    KESTREL_LOG("TMainModule::~TMainModule()");
    // First of all, so that no operation reaches the module through the context while its parts
    // are being freed.
    context_.reset();
    if (auto* app = dynamic_cast<TavelonApp*>(wxTheApp))
        app->onException = nullptr;
    KESTREL_LOG("Deleting User Manager");
    // Goes before the main window, because its login signal ends in UserLoggedIn, which uses
    // TavelonDb without a null check.
    delete UserManager;
    UserManager = nullptr;
    KESTREL_LOG("Deleting KomisjeDb");
    delete KomisjeDb;
    KomisjeDb = nullptr;
    KESTREL_LOG("Deleting KomisjeDef");
    delete KomisjeDef;
    KomisjeDef = nullptr;
    KESTREL_LOG("Deleting SpisyCloser");
    // Works on SpisyDef, so it has to go before that definition does.
    delete SpisyCloser;
    SpisyCloser = nullptr;
    KESTREL_LOG("Deleting SpisyDb");
    delete SpisyDb;
    SpisyDb = nullptr;
    KESTREL_LOG("Deleting SpisyDef");
    delete SpisyDef;
    SpisyDef = nullptr;
    KESTREL_LOG("Deleting TavelonDb");
    delete TavelonDb;
    TavelonDb = nullptr;
    KESTREL_LOG("Deleting TavelonDef");
    delete TavelonDef;
    TavelonDef = nullptr;
    KESTREL_LOG("Deleting Access Manager");
    // Only after the windows that were registered with it.
    delete IAccessManager::global();
    KESTREL_LOG("Deleting User manager in wx section");
    // The counterpart of create_user_manager(), which start-up calls just before it makes the
    // module. The library must therefore still be loaded when the module is deleted.
    if (DialogLibrary.delete_user_manager)
        DialogLibrary.delete_user_manager();
    KESTREL_LOG("Deleting Settings");
    Settings.reset();
}

ITableIni& TMainModule::settings() {
    return *Settings;
}

ITableDefinition& TMainModule::tavelonDef() {
    return *TavelonDef;
}

// Null until the main window has its form, so callers must check it.
TDataSource* TMainModule::keyDataSource() {
    return TavelonDb->hasForm() ? TavelonDb->dataSource() : nullptr;
}

std::string TMainModule::currentItemId() const {
    return CurrentItemId;
}

// Opens the item last stored by selectCurrentItem, which has to have succeeded first; moving the
// cursor in the grid does not change CurrentItemId by itself. The caller owns the returned query.
std::unique_ptr<TmQuery> TMainModule::openCurrentItem() {
    return openItemById(CurrentItemId);
}

void TMainModule::refreshMainWindow() {
    if (TavelonDb->hasForm())
        TavelonDb->refresh();
}

// Brings only the named rows up to date instead of rereading the register. For the ids "12" and
// "15" the list passed to refreshRows has two entries, one key per row.
void TMainModule::refreshItems(const std::vector<std::string>& itemIds) {
    if (!TavelonDb->hasForm())
        return;
    // The asset table's one key column holds the item's number.
    TStringList ident;
    for (const std::string& id : itemIds)
        ident.Add(id);
    ISqlProducer* producer = TavelonDb->sqlProducer();
    // The same three names are given in refreshMainWindowOn and MainFormCreated; a change to one
    // of these calls belongs in all three.
    producer->setChangeStamp(std::string(schema::colModificationDate),
                             std::string(schema::colModificationTime),
                             std::string(schema::tableDeletedAssets));
    producer->refreshRows(ident);
}

// The variant of refreshItems for a single item that should also become the current row, as after
// adding one.
void TMainModule::refreshMainWindowOn(const std::string& itemId) {
    if (!TavelonDb->hasForm())
        return;
    TStringList ident;
    ident.Add(itemId);
    ISqlProducer* producer = TavelonDb->sqlProducer();
    producer->setChangeStamp(std::string(schema::colModificationDate),
                             std::string(schema::colModificationTime),
                             std::string(schema::tableDeletedAssets));
    // The new row is put where the sort places it and becomes the current one.
    producer->refreshRows(ident, true);
}

const TStringList& TMainModule::locationColumns() const {
    return LocationColumns;
}

// Empty while there is no user manager, which is so early in the constructor and again once the
// destructor has deleted it.
std::string TMainModule::userName() const {
    return UserManager ? UserManager->UserName() : std::string();
}

// The sender is unused, and the application's hook passes null for it. The text is logged before
// the message is shown, so the log has it while the user is still reading.
void TMainModule::ApplicationException(TObject*, const std::exception& exception) {
    KESTREL_LOG(std::string("Application exception: ") + exception.what());
    // Every exception is shown, a date that could not be encoded as well: the user must learn
    // that what they did was not done.
    platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                          exception.what());
}

// Runs when the main window's form is created, which is before the login. Start-up undoes the two
// holds after a successful login with setBlank(false) and enableUpdating(); after a cancelled
// login the window closes without having been filled.
void TMainModule::MainFormCreated() {
    TDbEditorForm* form = TavelonDb->form();
    TavelonDb->dbGrid()->setBlank(true);
    // The status bar names the asset another user deleted from under the cursor.
    form->describeGoneRow = goneItemText;
    TavelonDb->sqlProducer()->disableUpdating();
    // Changes are found by their stamps from the first read of the register on: the refresh
    // button and the operations bring only what changed.
    TavelonDb->sqlProducer()->setChangeStamp(std::string(schema::colModificationDate),
                                             std::string(schema::colModificationTime),
                                             std::string(schema::tableDeletedAssets));
    // The form sees every key before the focused control.
    form->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { FormKeyDown(event); });
    // Arrives after the hook above, and only for keys FormKeyDown skips: a key it keeps reaches
    // neither FormKeyPress nor the focused control.
    form->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) { FormKeyPress(event); });
}

// Puts the user and the server into the caption's suffix. For a user "jan" with no database or no
// unifier the server part is empty and the suffix is "[jan] ::: ".
void TMainModule::UserLoggedIn(std::string userName) {
    IDatabase* database = IDatabase::global();
    const std::string server =
        database && database->sqlUnifier() ? database->sqlUnifier()->serverName() : std::string();
    if (TavelonDb->hasForm())
        TavelonDb->setCaptionSuffix("[" + userName + "] ::: " + server);
}

} // namespace tavelon::assets
