#pragma once

// An item already owned taken into the register at opening balance, with its depreciation state
// as entered; the barcode scanner presets its id.

#include "main/register/updaters/add_updater.h"
#include <string>

namespace tavelon::assets {

class ExistingItemUpdater : public AddUpdater {
public:
    ExistingItemUpdater(kestrel::TComponent* owner, bool correction);

    // Records the item once; a preset id that is not empty becomes its "ID Przedmiotu"
    // whatever the dialog held. True when written.
    bool perform(const std::string& presetItemId);
    void onBeforeModify(kestrel::TUpdaterResult& result);

    const std::string& presetItemId() const { return presetItemId_; }

private:
    std::string presetItemId_;
};

} // namespace tavelon::assets
