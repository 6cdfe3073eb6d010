/*
 * Prepares the value columns of an operation and supplies two checks that give their verdict to
 * the caller after telling the user of a refusal.
 */
#include "liquidation_steps.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "platform/schema_names.h"

namespace tavelon::assets {

void setValuationColumns(EditUpdater& operation, bool balanceOn) {
    operation.setColumnModifyType(std::string(schema::colInitialValue), kestrel::mtFromTable);
    operation.setColumnModifyType(std::string(schema::colAccumulated), kestrel::mtDirectFromTable);
    if (!balanceOn)
        return;
    operation.setColumnModifyType(std::string(schema::colInitialValueBal), kestrel::mtFromTable);
    operation.setColumnModifyType(std::string(schema::colAccumulatedBal),
                                  kestrel::mtDirectFromTable);
}

bool enteredNegative(const EditUpdater& operation, const Valuation& value,
                     const Valuation* balance) {
    const TMoney zero;
    // Zero itself passes and -0.01 is refused. The balance value is read only when a balance
    // valuation was given.
    if (value.entered(operation) < zero || (balance && balance->entered(operation) < zero)) {
        kestrel::showInfoBox(kNegativeValue);
        return true;
    }
    return false;
}

// Only a refusal shows a message here. Failed leaves the switch and returns 2, so the caller can
// tell a forbidden change from a check that could not be made.
int depreciationDateStep(EditUpdater& operation, const char* refusal) {
    switch (operation.valueChangeCheck()) {
    case ValueChangeCheck::Allowed:
        return 0;
    case ValueChangeCheck::Refused:
        kestrel::showInfoBox(refusal);
        return 1;
    case ValueChangeCheck::Failed:
        break;
    }
    return 2;
}

} // namespace tavelon::assets
