#pragma once

// The second step of the two-stage confirmation: the item's last operation marked as
// confirmed, its type, document and data date kept.

#include "main/register/updaters/edit_updater.h"

namespace tavelon::assets {

class ConfirmUpdater : public EditUpdater {
public:
    explicit ConfirmUpdater(kestrel::TComponent* owner);
};

} // namespace tavelon::assets
