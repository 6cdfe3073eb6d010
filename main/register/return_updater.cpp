/*
 * Records the return of an item to its owner: status and operation type are fixed values set in
 * the constructor, and perform() passes the updater to performEditOperation.
 */
#include "return_updater.h"

#include "edit_operations.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

ReturnUpdater::ReturnUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("ReturnUpdater").caption));
    beforeModify.connect(this, &ReturnUpdater::onOwnBeforeModify);
    setColumnModifyType(std::string(schema::colStatus), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colStatus), std::string(schema::statusReturnedToOwner));
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType), std::string(schema::opReturnToOwner));
}

void ReturnUpdater::onOwnBeforeModify(kestrel::TUpdaterResult& result) {
    // A return asks for a document each time, without comparing watched fields as a relocation
    // does; result becomes 2 when none is assigned.
    if (!assignItemDocument(*this, std::string(schema::opReturnToOwner)))
        result = 2;
}

bool ReturnUpdater::perform() {
    return performEditOperation(*this, editOperation("ReturnUpdater"));
}

} // namespace tavelon::assets
