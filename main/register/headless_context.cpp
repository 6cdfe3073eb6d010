/*
 * Binds the settings to "_SETTINGS" and names the asset table for work without a window.
 */
#include "main/register/headless_context.h"

#include <utility>

namespace tavelon::assets {

HeadlessContext::HeadlessContext(kestrel::IDatabase& database, std::string user)
    : settings_(&database, "_SETTINGS")
    , user_(std::move(user)) {
    definition_.setTableName("Tavelon");
}

} // namespace tavelon::assets
