#pragma once

// The base of the operations that change an item's initial value (the tax one, and the balance
// one when the table keeps it) and scale its accumulated depreciation with it: both valuations
// are remembered as the row held them, and every pass over the entered values starts again
// from there.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tobject.h"
#include "main/register/updaters/edit_updater.h"
#include "main/register/value_scaling.h"

namespace tavelon::assets {

class ValuationUpdater : public EditUpdater {
public:
    void onFieldValuesFilled(kestrel::TObject* sender);

protected:
    ValuationUpdater(kestrel::TComponent* owner, const EditOperationKind& kind, bool correction);

    // Puts the accumulations back as the row held them; false, with the user told, when an
    // entered value is below zero.
    bool restoreAndCheckEntered();

    bool balanceOn_;
    Valuation value_;
    Valuation balance_;
};

} // namespace tavelon::assets
