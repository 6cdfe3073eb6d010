#pragma once

// The partial hand-over: part of the item's value goes to another unit. The initial value
// (and the balance one when the table keeps it) must fall; the accumulated depreciation is
// scaled in the same proportion and the value handed over is the document's field "Wartosc".

#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tobject.h"
#include "edit_updater.h"
#include "value_scaling.h"

namespace tavelon::assets {

class GivePartUpdater : public EditUpdater {
public:
    GivePartUpdater(kestrel::TComponent* owner, bool correction);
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
