#pragma once

// The accounting correction: the values and depreciation parameters of an item edited in the
// dialog. An item borrowed from a contractor offers only its two initial values and keeps its
// operation type.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/updaters/edit_updater.h"

namespace tavelon::assets {

class CorrectionUpdater : public EditUpdater {
public:
    CorrectionUpdater(kestrel::TComponent* owner, bool correction);
};

} // namespace tavelon::assets
