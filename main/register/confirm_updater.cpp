/*
 * Prepares an edit that sets the confirmed mark of an item's data to yes; the constructor sets up
 * the columns, and perform runs the updater under the same operation entry that supplied its
 * caption.
 */
#include "confirm_updater.h"

#include "edit_operations.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

ConfirmUpdater::ConfirmUpdater(kestrel::TComponent* owner)
    : EditUpdater(owner, false) {
    setCaption(std::string(editOperation("ConfirmUpdater").caption));
    for (std::string_view column :
         {schema::colDocumentType, schema::colDocumentNumber, schema::colDataDate})
        setColumnModifyType(std::string(column), kestrel::mtNone);
    setColumnValue(std::string(schema::colDataConfirmed), std::string(schema::valueYes));
}

bool ConfirmUpdater::perform() {
    return performEditOperation(*this, editOperation("ConfirmUpdater"));
}

} // namespace tavelon::assets
