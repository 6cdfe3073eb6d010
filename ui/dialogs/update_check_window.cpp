#include "ui/dialogs/update_check_window.h"

#include "ui/core/database.h"
#include "ui/windows/host_window.h"
#include "ui/core/wx_utf8.h"
#include "ui/dialogs/machine_id.h"
#include "ui/dialogs/update_check.h"

namespace tavelon::ui {

void runUpdateCheck() {
    const wxString page = updatePage(Database::get());
    if (page.empty())
        return;
    // The identifier is made only once a check can be sent.
    const wxString machineId = fromUtf8(machineIdentifier());
    if (machineId.empty())
        return;
    runDialog([&](wxWindow* parent) { checkForUpdates(page, machineId, parent); });
}

} // namespace tavelon::ui
