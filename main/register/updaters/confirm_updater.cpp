/*
 * Marks the selected item's last operation as confirmed: the constructor replaces the confirmation
 * value set by the base and takes the data date out of the dialog.
 */
#include "main/register/updaters/confirm_updater.h"

#include "platform/schema_names.h"

namespace tavelon::assets {

ConfirmUpdater::ConfirmUpdater(kestrel::TComponent* owner)
    : EditUpdater(owner, editOperation("ConfirmUpdater"), false) {
    setColumnModifyType(std::string(schema::colDataDate), kestrel::mtNone);
    setColumnValue(std::string(schema::colDataConfirmed), std::string(schema::valueYes));
}

} // namespace tavelon::assets
