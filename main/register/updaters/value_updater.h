#pragma once

// The value change: a new initial value (tax, and balance when the table keeps it). A lower
// tax value is a partial liquidation that scales the accumulated depreciation in the same
// proportion; any other is a value increase.

#include "main/register/updaters/valuation_updater.h"

namespace tavelon::assets {

class ValueUpdater : public ValuationUpdater {
public:
    ValueUpdater(kestrel::TComponent* owner, bool correction);

private:
    // Chooses the pass's operation type from the entered value and scales on a fall.
    bool prepareModify(kestrel::TUpdaterResult& result) override;
    std::string documentOperation() const override { return operationType_; }
    int followUp() override;

    std::string operationType_;
};

} // namespace tavelon::assets
