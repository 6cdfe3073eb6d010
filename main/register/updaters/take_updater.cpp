/*
 * Records an item received from another unit, keeping the depreciation amounts as entered. Unlike
 * a purchase, onBeforeModify computes no starting amounts: it sets the full depreciation date,
 * applies the intangible rule and then takes the number and the document.
 */
#include "main/register/updaters/take_updater.h"

#include "platform/schema_names.h"

namespace tavelon::assets {

namespace {

using tavelon::schema::col;

} // namespace

TakeUpdater::TakeUpdater(kestrel::TComponent* owner, bool correction)
    : AddUpdater(owner, correction) {
    setCaption("Przyjecie z Innej Jednostki");
    beforeModify.connect(this, &TakeUpdater::onBeforeModify);
    setColumnModifyType(col(schema::colLoan), kestrel::mtNone);
    setColumnModifyType(col(schema::colContractor), kestrel::mtNone);
    setCalculatedColumnsModifyType(dialogType());
    // Set after the group call above, so that the direct type stands whatever that call assigned:
    // onBeforeModify supplies this date.
    setColumnModifyType(col(schema::colFullDepreciationDate), kestrel::mtDirectValue);
    setSourceColumnsModifyType(kestrel::mtNone);
    setColumnModifyType(col(schema::colInventoryNumber), dialogType());
    prepareInventoryNumber();
}

bool TakeUpdater::perform() {
    return run(col(schema::opTakeOver));
}

void TakeUpdater::onBeforeModify(kestrel::TUpdaterResult& result) {
    if (result != 0)
        return;
    setFullDepreciationDate();
    applyIntangibleRule(*this);
    // A failed number skips the document, and either failure ends the run with result 2.
    if (!generateInventoryNumber() ||
        !assignDocument(columnValueAsString(col(schema::colCategory)), col(schema::opTakeOver)))
        result = 2;
}

} // namespace tavelon::assets
