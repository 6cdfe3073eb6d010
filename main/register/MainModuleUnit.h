#pragma once

// The main module: the one component that holds the register together. It owns the settings
// store, the definitions and record windows of the asset table, the stocktakes and the
// committees, the updater that closes a stocktake, the user manager and the adding operations
// kept between uses, and it is the register context through which the operations reach the
// main window. Start-up makes exactly one, after the dialog library's user manager exists.
//
// The button handlers live in units of their own: main_window_commands.cpp (main and history
// windows), stocktake_commands.cpp (stocktakes and committees windows) and scanner_keys.cpp
// (the barcode scanner's keys).

#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "main/register/register_context.h"

#include <exception>
#include <memory>
#include <string>

class wxKeyEvent;

namespace tavelon::kestrel {
class IDbEditorDialog;
class ITableDefinition;
class ITableIni;
class ITableUpdater;
class TASUserManager;
class TObject;
} // namespace tavelon::kestrel

namespace tavelon::assets {

class AccountingDialog;
class NewItemUpdater;
class ExistingItemUpdater;
class BorrowUpdater;
class TakeUpdater;

// The report signature: "Tavelon v1.9.30".
std::string reportSignature();
// The main window's caption: the brand word and the application title.
inline constexpr const char* mainWindowCaption = "Rejestr Tavelon";

class TMainModule : public kestrel::TComponent, public RegisterContext {
public:
    explicit TMainModule(kestrel::TComponent* owner);
    ~TMainModule() override;

    // Kept adding operations: null until first needed, owned by the module.
    NewItemUpdater* NewItemOp = nullptr;
    ExistingItemUpdater* ExistingItemOp = nullptr;
    BorrowUpdater* BorrowOp = nullptr;
    TakeUpdater* TakeOp = nullptr;
    // Barcode scanner state.
    bool ScannerCapturing = false;
    std::string ScannerBuffer;
    std::string ScannedPlace;
    // "ID Przedmiotu" of the main window's current row, set by selectCurrentItem.
    std::string CurrentItemId;

    kestrel::TASUserManager* UserManager = nullptr;
    std::unique_ptr<kestrel::ITableIni> Settings;
    // Whether the start checks for updates ("Other"/"CheckUpdates"), as read with the other
    // settings of the module's making.
    bool CheckUpdatesAtStart = true;
    kestrel::TStringList LocationColumns;
    kestrel::ITableDefinition* TavelonDef = nullptr;
    kestrel::IDbEditorDialog* TavelonDb = nullptr;
    kestrel::ITableDefinition* SpisyDef = nullptr;
    kestrel::IDbEditorDialog* SpisyDb = nullptr;
    kestrel::ITableUpdater* SpisyCloser = nullptr;
    kestrel::ITableDefinition* KomisjeDef = nullptr;
    kestrel::IDbEditorDialog* KomisjeDb = nullptr;

    // The accounting dialog made at start-up (not owned); null when the program has none.
    AccountingDialog* CalcsDialog = nullptr;

    // RegisterContext.
    kestrel::ITableIni& settings() override;
    kestrel::ITableDefinition& tavelonDef() override;
    kestrel::TDataSource* keyDataSource() override;
    std::string currentItemId() const override;
    std::unique_ptr<kestrel::TmQuery> openCurrentItem() override;
    void refreshMainWindow() override;
    void refreshItems(const std::vector<std::string>& itemIds) override;
    void refreshMainWindowOn(const std::string& itemId) override;
    const kestrel::TStringList& locationColumns() const override;
    std::string userName() const override;

    // Shows every exception that reaches the application's event loop.
    void ApplicationException(kestrel::TObject* sender, const std::exception& exception);
    // AfterFormCreate of the main window: blank grid, first query held back until the login.
    void MainFormCreated();
    // userLoggedIn of the user manager: the caption suffix with the user and the server kind.
    void UserLoggedIn(std::string userName);

    // Main window (main_window_commands.cpp).
    void AddButtonClick(kestrel::TObject* sender);
    void EditButtonClick(kestrel::TObject* sender);
    void StocktakesButtonClick(kestrel::TObject* sender);
    void DocumentButtonClick(kestrel::TObject* sender);
    void AttachmentsButtonClick(kestrel::TObject* sender);
    void AccountingButtonClick(kestrel::TObject* sender);
    void LabelsButtonClick(kestrel::TObject* sender);
    void CommunicationButtonClick(kestrel::TObject* sender);
    void UsersButtonClick(kestrel::TObject* sender);
    void RightsButtonClick(kestrel::TObject* sender);
    void SettingsButtonClick(kestrel::TObject* sender);
    void HelpButtonClick(kestrel::TObject* sender);
    void AboutButtonClick(kestrel::TObject* sender);
    // History window (main_window_commands.cpp).
    void HistoryDocumentButtonClick(kestrel::TObject* sender);
    // False after telling the user why; else CurrentItemId holds the selected item's id.
    bool selectCurrentItem();

    // Stocktakes and committees windows (stocktake_commands.cpp).
    void SpisyFormCreated();
    void SpisyBeforeModify(int& result);
    void SpisyUpdateCompleted();
    void SpisyDeleteRequested();
    void KomisjeFormCreated();
    void CommitteesButtonClick(kestrel::TObject* sender);
    void ActivateButtonClick(kestrel::TObject* sender);
    void FinishButtonClick(kestrel::TObject* sender);
    void DifferencesButtonClick(kestrel::TObject* sender);
    void StocktakeSheetButtonClick(kestrel::TObject* sender);
    void SendButtonClick(kestrel::TObject* sender);
    void CommitteeSheetButtonClick(kestrel::TObject* sender);
    void activateStocktakeView(const std::string& stocktakeName);
    void showDifferencesReport(const std::string& stocktakeName);
    void showInventorySheet(const std::string& committeeName);

    // Scanner keys of the main window (scanner_keys.cpp).
    void FormKeyPress(wxKeyEvent& event);
    void FormKeyDown(wxKeyEvent& event);
    void processScannedCode(const std::string& code);
    void itemScanned(const std::string& id);
    void placeScanned(const std::string& value);
    void presetPlace(kestrel::ITableUpdater& operation);

private:
    std::unique_ptr<ScopedRegisterContext> context_;
};

// The program's single main module while it exists, else null.
extern TMainModule* MainModule;

// The callbacks handed to the dialog library (main_window_commands.cpp).
void refreshMainWindow();
void showStocktakeDifferences(const char* stocktakeName);

} // namespace tavelon::assets
