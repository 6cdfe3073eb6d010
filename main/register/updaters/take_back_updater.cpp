/*
 * Empties the loan state and the contractor already in the constructor, as direct values, so the
 * run writes both empty without asking for them.
 */
#include "main/register/updaters/take_back_updater.h"

#include "platform/schema_names.h"

namespace tavelon::assets {

TakeBackUpdater::TakeBackUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("TakeBackUpdater"), correction) {
    for (std::string_view column : {schema::colLoan, schema::colContractor}) {
        setColumnModifyType(std::string(column), kestrel::mtDirectValue);
        clearColumnValue(std::string(column));
    }
}

} // namespace tavelon::assets
