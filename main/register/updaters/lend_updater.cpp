#include "main/register/updaters/lend_updater.h"

#include "platform/schema_names.h"

namespace tavelon::assets {

LendUpdater::LendUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("LendUpdater"), correction) {
    setColumnModifyType(std::string(schema::colLoan), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colLoan), std::string(schema::loanLent));
    // A correction shows the contractor the item was lent to.
    setColumnModifyType(std::string(schema::colContractor),
                        correction ? kestrel::mtFromTable : kestrel::mtWithDialog);
}

} // namespace tavelon::assets
