#pragma once

// The hand-over to another unit. An item lent to a contractor may only go to that contractor:
// its document names the contractor as the recipient instead of asking for one.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/updaters/edit_updater.h"

#include <string>

namespace tavelon::assets {

class GiveUpdater : public EditUpdater {
public:
    GiveUpdater(kestrel::TComponent* owner, bool correction);

private:
    // Remembers the item's loan state and contractor before its document is given.
    bool prepareModify(kestrel::TUpdaterResult& result) override;
    int followUp() override;

    // The item's loan state and contractor as they were before the update.
    bool lent_ = false;
    std::string contractor_;
};

} // namespace tavelon::assets
