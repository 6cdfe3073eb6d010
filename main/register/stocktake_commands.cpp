// The stocktakes and committees windows: their form and updater handlers and their buttons.

#include "Kestrel/KestrelBase/idebug.h"
#include "main/register/MainModuleUnit.h"

namespace tavelon::assets {

using kestrel::TObject;

void TMainModule::SpisyFormCreated() {
    KESTREL_LOG("TMainModule::SpisyFormCreated()");
}

void TMainModule::SpisyBeforeModify(int&) {
    KESTREL_LOG("TMainModule::SpisyBeforeModify()");
}

void TMainModule::SpisyDeleteRequested() {
    KESTREL_LOG("TMainModule::SpisyDeleteRequested()");
}

void TMainModule::KomisjeFormCreated() {
    KESTREL_LOG("TMainModule::KomisjeFormCreated()");
}

void TMainModule::CommitteesButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::CommitteesButtonClick()");
}

void TMainModule::ActivateButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::ActivateButtonClick()");
}

void TMainModule::FinishButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::FinishButtonClick()");
}

void TMainModule::DifferencesButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::DifferencesButtonClick()");
}

void TMainModule::StocktakeSheetButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::StocktakeSheetButtonClick()");
}

void TMainModule::SendButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::SendButtonClick()");
}

void TMainModule::CommitteeSheetButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::CommitteeSheetButtonClick()");
}

void TMainModule::activateStocktakeView(const std::string& stocktakeName) {
    KESTREL_LOG("TMainModule::activateStocktakeView(" + stocktakeName + ")");
}

void TMainModule::showDifferencesReport(const std::string& stocktakeName) {
    KESTREL_LOG("TMainModule::showDifferencesReport(" + stocktakeName + ")");
}

void TMainModule::showInventorySheet(const std::string& committeeName) {
    KESTREL_LOG("TMainModule::showInventorySheet(" + committeeName + ")");
}

} // namespace tavelon::assets
