#pragma once

// An item borrowed from a contractor goes back to its owner; its loan state stays as it was.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/updaters/edit_updater.h"

namespace tavelon::assets {

class ReturnUpdater : public EditUpdater {
public:
    ReturnUpdater(kestrel::TComponent* owner, bool correction);
};

} // namespace tavelon::assets
