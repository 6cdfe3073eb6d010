#pragma once

// Steps that the liquidation, the value change and the two hand-overs share: the columns of a
// revaluation, the refusal of a negative initial value, and the depreciation-date check as a
// follow-up step of the operation's transaction.

#include "main/register/updaters/edit_updater.h"
#include "value_scaling.h"

namespace tavelon::assets {

// The initial values edited in the dialog with the row's values, and their accumulated
// depreciation kept from the row for the handler to scale; the balance pair only when on.
void setValuationColumns(EditUpdater& operation, bool balanceOn);

// True, after telling the user, when an entered initial value (the balance one when given) is
// below zero.
bool enteredNegative(const EditUpdater& operation, const Valuation& value,
                     const Valuation* balance);

// The depreciation-date check as a follow-up step: 0 when the value may change; 1, after
// showing the refusal, when it may not; 2 when the check could not be made.
int depreciationDateStep(EditUpdater& operation, const char* refusal);

} // namespace tavelon::assets
