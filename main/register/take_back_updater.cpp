/*
 * Records that an item came back from a contractor by preparing fixed column values and handing
 * them to performEditOperation. The loan and contractor columns are emptied and the operation type
 * is set in the constructor, so perform() only has to look up its entry by the same key as the
 * caption.
 */
#include "take_back_updater.h"

#include "edit_operations.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

TakeBackUpdater::TakeBackUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, correction) {
    setCaption(std::string(editOperation("TakeBackUpdater").caption));
    for (std::string_view column : {schema::colLoan, schema::colContractor}) {
        setColumnModifyType(std::string(column), kestrel::mtDirectValue);
        clearColumnValue(std::string(column));
    }
    setColumnModifyType(std::string(schema::colOperationType), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colOperationType),
                   std::string(schema::opReturnFromContractor));
    // A correction leaves the document columns untouched here; a new return starts with both
    // empty.
    if (!correction) {
        clearColumnValue(std::string(schema::colDocumentType));
        clearColumnValue(std::string(schema::colDocumentNumber));
    }
}

bool TakeBackUpdater::perform() {
    return performEditOperation(*this, editOperation("TakeBackUpdater"));
}

} // namespace tavelon::assets
