#pragma once

// The liquidation: the item leaves use, with the depreciation-date check and the basis of the
// liquidation asked for its document.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/updaters/edit_updater.h"

namespace tavelon::assets {

class TrashUpdater : public EditUpdater {
public:
    TrashUpdater(kestrel::TComponent* owner, bool correction);

private:
    int followUp() override;
};

} // namespace tavelon::assets
