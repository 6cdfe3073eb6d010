#pragma once

// The partial hand-over: part of the item's value goes to another unit. The initial value
// (and the balance one when the table keeps it) must fall; the accumulated depreciation is
// scaled in the same proportion and the value handed over is the document's field "Wartosc".

#include "main/register/updaters/valuation_updater.h"

namespace tavelon::assets {

class GivePartUpdater : public ValuationUpdater {
public:
    GivePartUpdater(kestrel::TComponent* owner, bool correction);

private:
    // The lowered values checked and the accumulations scaled.
    bool prepareModify(kestrel::TUpdaterResult& result) override;
    // The value handed over, in the document's field "Wartosc".
    bool completeDocument() override;
    int followUp() override;
};

} // namespace tavelon::assets
