/*
 * Marks an item as entered in error. The constructor fixes the new status, the handler run before
 * the modification gives the item its document, and perform runs the operation from its table row.
 */
#include "error_updater.h"

#include "edit_operations.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

ErrorUpdater::ErrorUpdater(kestrel::TComponent* owner)
    : EditUpdater(owner, false) {
    setCaption(std::string(editOperation("ErrorUpdater").caption));
    beforeModify.connect(this, &ErrorUpdater::onOwnBeforeModify);
    setColumnModifyType(std::string(schema::colStatus), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colStatus), std::string(schema::statusEnteredInError));
}

void ErrorUpdater::onOwnBeforeModify(kestrel::TUpdaterResult& result) {
    // Without a document the modification is refused with 2; on success result keeps its value.
    if (!assignItemDocument(*this, std::string(schema::opMarkAsError)))
        result = 2;
}

bool ErrorUpdater::perform() {
    return performEditOperation(*this, editOperation("ErrorUpdater"));
}

} // namespace tavelon::assets
