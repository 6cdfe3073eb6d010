/*
 * Adds no step to EditUpdater, only the operation kind found under "ReturnUpdater".
 */
#include "main/register/updaters/return_updater.h"

namespace tavelon::assets {

ReturnUpdater::ReturnUpdater(kestrel::TComponent* owner, bool correction)
    : EditUpdater(owner, editOperation("ReturnUpdater"), correction) {}

} // namespace tavelon::assets
