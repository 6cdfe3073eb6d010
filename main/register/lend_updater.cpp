/*
 * Fixes how each column gets its value when an item is lent out, then leaves the run to
 * performEditOperation with the table entry found under the same key as the caption.
 */
#include "lend_updater.h"

#include "edit_operations.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

LendUpdater::LendUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("LendUpdater").caption));
    // The loan state and the operation type are set directly, so they do not depend on a choice in
    // the dialog.
    setColumnModifyType(std::string(schema::colLoan), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colLoan), std::string(schema::loanLent));
    // A correction shows the contractor the item was lent to.
    setColumnModifyType(std::string(schema::colContractor),
                        correction ? kestrel::mtFromTable : kestrel::mtWithDialog);
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opLending));
    // A new lending starts without a document type and number, while a correction leaves both
    // columns alone.
    if (!correction) {
        clearColumnValue(std::string(schema::colDocumentType));
        clearColumnValue(std::string(schema::colDocumentNumber));
    }
}

bool LendUpdater::perform() {
    return performEditOperation(*this, editOperation("LendUpdater"));
}

} // namespace tavelon::assets
