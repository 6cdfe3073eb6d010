#pragma once

// Lending an item to a contractor, entered in the dialog; the lending has no document.

#include "main/register/updaters/edit_updater.h"

namespace tavelon::assets {

class LendUpdater : public EditUpdater {
public:
    LendUpdater(kestrel::TComponent* owner, bool correction);
};

} // namespace tavelon::assets
