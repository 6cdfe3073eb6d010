#pragma once

// An item received from another unit, with its depreciation state as entered.

#include "main/register/updaters/add_updater.h"

namespace tavelon::assets {

class TakeUpdater : public AddUpdater {
public:
    TakeUpdater(kestrel::TComponent* owner, bool correction);

    // Records the receipt once; true when written.
    bool perform();
    void onBeforeModify(kestrel::TUpdaterResult& result);
};

} // namespace tavelon::assets
