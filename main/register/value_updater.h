#pragma once

// The value change: a new initial value (tax, and balance when the table keeps it). A lower
// tax value is a partial liquidation that scales the accumulated depreciation in the same
// proportion; any other is a value increase.

#include "valuation_updater.h"

namespace tavelon::assets {

class ValueUpdater : public ValuationUpdater {
public:
    ValueUpdater(kestrel::TComponent* owner, bool correction);
    bool perform();

    void onBeforeModify(kestrel::TUpdaterResult& result);
};

} // namespace tavelon::assets
