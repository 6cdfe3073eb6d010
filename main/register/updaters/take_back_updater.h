#pragma once

// An item lent to a contractor comes back: its loan state and contractor are emptied; no
// document.

#include "main/register/updaters/edit_updater.h"

namespace tavelon::assets {

class TakeBackUpdater : public EditUpdater {
public:
    TakeBackUpdater(kestrel::TComponent* owner, bool correction);
};

} // namespace tavelon::assets
