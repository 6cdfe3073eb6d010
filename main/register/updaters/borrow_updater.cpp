/*
 * Adds an item borrowed from a contractor by narrowing the general adding operation. The
 * constructor switches off the depreciation and source columns and reopens the two initial values,
 * and perform() starts the shared run with the borrowing type. Two handlers act during the run:
 * one empties the document columns before the write, the other lifts the requirement on the
 * initial values in the dialog.
 */
#include "main/register/updaters/borrow_updater.h"

#include "platform/schema_names.h"

namespace tavelon::assets {

namespace {

using tavelon::schema::col;

} // namespace

BorrowUpdater::BorrowUpdater(kestrel::TComponent* owner, bool correction)
    : AddUpdater(owner, correction) {
    setCaption("Uzyczenie od Kontrahenta");
    beforeModify.connect(this, &BorrowUpdater::onBeforeModify);
    setVerifyWithDynLibs(false);
    dialogUnitValueChanged.connect(this, &BorrowUpdater::onDialogUnitValueChanged);
    // Must come before the two lines below: the list includes both initial values, and a later
    // call would switch them off again.
    setDepreciationParametersModifyType(kestrel::mtNone);
    setColumnModifyType(col(schema::colInitialValue), dialogType());
    setColumnModifyType(col(schema::colInitialValueBal), dialogType());
    setSourceColumnsModifyType(kestrel::mtNone);
}

bool BorrowUpdater::perform() {
    return run(col(schema::opBorrowing));
}

void BorrowUpdater::onBeforeModify(kestrel::TUpdaterResult&) {
    // A borrowed item gets no document.
    clearColumnValue(col(schema::colDocumentType));
    clearColumnValue(col(schema::colDocumentNumber));
}

void BorrowUpdater::onDialogUnitValueChanged(kestrel::IPropertiesDialog* dialog) {
    if (!dialog)
        return;
    // The form's units are searched first, so setRequired is called just for a value column the
    // form really has.
    for (std::string_view column : {schema::colInitialValue, schema::colInitialValueBal})
        for (int i = 0; i < dialog->Units().Count(); ++i)
            if (dialog->Units().Items(i)->DisplayName() == column)
                dialog->setRequired(col(column), false);
}

} // namespace tavelon::assets
