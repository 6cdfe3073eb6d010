#include "ui/library/library_parts.h"

#include "ui/grids/view_manager.h"
#include "ui/ports/port_paths.h"
#include "ui/transfer/import_choices.h"
#include "ui/widgets/properties_dialog_window.h"

#include <iterator>

namespace tavelon::ui {

namespace {

struct Part {
    void (*start)();
    void (*stop)();
};

// The view manager is made by the first table editor that needs one; its store writes through
// the library's database, which closes after the parts stop.
void noStart() {}

// In start order; they stop in the reverse one.
constexpr Part parts[] = {
    {installLibraryPropertiesForm, removeLibraryPropertiesForm},
    {installLibraryPortPaths, removeLibraryPortPaths},
    {noStart, ViewManager::destroyGlobal},
    {noStart, forgetImportChoices},
};

bool& partsStarted() {
    static bool started = false;
    return started;
}

} // namespace

void startLibraryParts() {
    if (partsStarted())
        return;
    for (const Part& part : parts)
        part.start();
    partsStarted() = true;
}

void stopLibraryParts() {
    if (!partsStarted())
        return;
    for (auto it = std::rbegin(parts); it != std::rend(parts); ++it)
        it->stop();
    partsStarted() = false;
}

} // namespace tavelon::ui
