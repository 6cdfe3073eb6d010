#include "main/register/updaters/error_updater.h"

#include "platform/schema_names.h"

namespace tavelon::assets {

ErrorUpdater::ErrorUpdater(kestrel::TComponent* owner)
    : EditUpdater(owner, editOperation("ErrorUpdater"), false) {}

// The item keeps its operation type; the document is the marking's own.
std::string ErrorUpdater::documentOperation() const {
    return std::string(schema::opMarkAsError);
}

} // namespace tavelon::assets
