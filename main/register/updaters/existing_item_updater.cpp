/*
 * Takes an item already owned into the register as an opening balance: perform keeps the preset id
 * and starts the inherited run, and onBeforeModify then completes the values and requests the
 * document.
 */
#include "main/register/updaters/existing_item_updater.h"

#include "platform/schema_names.h"

namespace tavelon::assets {

namespace {

using tavelon::schema::col;

} // namespace

ExistingItemUpdater::ExistingItemUpdater(kestrel::TComponent* owner, bool correction)
    : AddUpdater(owner, correction) {
    setCaption("Istniejący Przedmiot");
    beforeModify.connect(this, &ExistingItemUpdater::onBeforeModify);
    setColumnModifyType(col(schema::colLoan), kestrel::mtNone);
    setColumnModifyType(col(schema::colContractor), kestrel::mtNone);
    setCalculatedColumnsModifyType(dialogType());
    setColumnModifyType(col(schema::colFullDepreciationDate), kestrel::mtDirectValue);
    setColumnModifyType(col(schema::colInventoryNumber), dialogType());
    prepareInventoryNumber();
}

bool ExistingItemUpdater::perform(const std::string& presetItemId) {
    presetItemId_ = presetItemId;
    return run(col(schema::opOpeningBalance));
}

void ExistingItemUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    // A result already set, such as the 1 of a declined confirmation, ends the step here, so no
    // inventory number is generated for it.
    if (result != 0)
        return;
    if (!presetItemId_.empty())
        setColumnValue(col(schema::colItemId), presetItemId_);
    setFullDepreciationDate();
    applyIntangibleRule(*this);
    // The || stops at the first failure: without an inventory number no document is requested, and
    // either failure gives result 2.
    if (!generateInventoryNumber() || !assignDocument(columnValueAsString(col(schema::colCategory)),
                                                      col(schema::opOpeningBalance)))
        result = 2;
}

} // namespace tavelon::assets
