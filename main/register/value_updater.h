#pragma once

// The value change: a new initial value (tax, and balance when the table keeps it). A lower
// tax value is a partial liquidation that scales the accumulated depreciation in the same
// proportion; any other is a value increase.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tobject.h"
#include "edit_updater.h"
#include "value_scaling.h"

namespace tavelon::assets {

class ValueUpdater : public EditUpdater {
public:
    ValueUpdater(kestrel::TComponent* owner, bool correction);
    bool perform();

    void onFieldValuesFilled(kestrel::TObject* sender);
    void onBeforeModify(kestrel::TUpdaterResult& result);

    double previousValue() const { return value_.previous().toDouble(); }
    double previousBalanceValue() const { return balance_.previous().toDouble(); }

private:
    bool balanceOn_;
    Valuation value_;
    Valuation balance_;
};

} // namespace tavelon::assets
