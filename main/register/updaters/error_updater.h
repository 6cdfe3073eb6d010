#pragma once

// Marks an item as entered in error; it keeps its operation type and gets the document of the
// marking.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/updaters/edit_updater.h"

namespace tavelon::assets {

class ErrorUpdater : public EditUpdater {
public:
    explicit ErrorUpdater(kestrel::TComponent* owner);

private:
    std::string documentOperation() const override;
};

} // namespace tavelon::assets
