#pragma once

// An item borrowed from a contractor: no depreciation parameters, no document, values optional.

#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "main/register/updaters/add_updater.h"

namespace tavelon::assets {

class BorrowUpdater : public AddUpdater {
public:
    BorrowUpdater(kestrel::TComponent* owner, bool correction);

    // Records the borrowing once; true when written.
    bool perform();
    void onBeforeModify(kestrel::TUpdaterResult& result);
    // The values may stay empty: a borrowed item need not have one.
    void onDialogUnitValueChanged(kestrel::IPropertiesDialog* dialog);
};

} // namespace tavelon::assets
