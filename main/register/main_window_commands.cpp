// The main window's and the history window's button handlers and the two functions the dialog
// library calls back.

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/accounting_dialog_hook.h"

namespace tavelon::assets {

using kestrel::TObject;

void TMainModule::AddButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AddButtonClick()");
}

void TMainModule::EditButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::EditButtonClick()");
}

void TMainModule::StocktakesButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::StocktakesButtonClick()");
}

void TMainModule::DocumentButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::DocumentButtonClick()");
}

void TMainModule::AttachmentsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AttachmentsButtonClick()");
}

void TMainModule::AccountingButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AccountingButtonClick()");
    if (CalcsDialog)
        CalcsDialog->showModal();
    else
        KESTREL_LOG("No accounting dialog in this program");
}

void TMainModule::LabelsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::LabelsButtonClick()");
}

void TMainModule::CommunicationButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::CommunicationButtonClick()");
}

void TMainModule::UsersButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::UsersButtonClick()");
}

void TMainModule::RightsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::RightsButtonClick()");
}

void TMainModule::SettingsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::SettingsButtonClick()");
}

void TMainModule::HelpButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::HelpButtonClick()");
}

void TMainModule::AboutButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AboutButtonClick()");
}

void TMainModule::HistoryDocumentButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::HistoryDocumentButtonClick()");
}

bool TMainModule::selectCurrentItem() {
    KESTREL_LOG("TMainModule::selectCurrentItem()");
    return false;
}

void refreshMainWindow() {
    if (MainModule)
        MainModule->refreshMainWindow();
}

void showStocktakeDifferences(const char* stocktakeName) {
    if (MainModule)
        MainModule->showDifferencesReport(stocktakeName ? stocktakeName : "");
}

} // namespace tavelon::assets
