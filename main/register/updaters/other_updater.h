#pragma once

// The property change: the item's descriptive columns (those marked "E") edited in the dialog,
// with a document only when a watched column changed.

#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tobject.h"
#include "main/register/updaters/edit_updater.h"
#include "main/register/watched_fields.h"

#include <string>

namespace tavelon::assets {

class OtherUpdater : public EditUpdater {
public:
    OtherUpdater(kestrel::TComponent* owner, bool correction);

    void onFieldValuesFilled(kestrel::TObject* sender);

    const WatchedFields& watchedFields() const { return watchedFields_; }

private:
    bool documentWanted() override;
    // The first column of the update, in column order, whose definition is marked "E"; "".
    std::string firstPropertyColumn() const;

    WatchedFields watchedFields_;
};

} // namespace tavelon::assets
