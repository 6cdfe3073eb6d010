#pragma once

// The location change: the item's location columns edited in the dialog. It gets a document
// only when a watched location column changed, and then records the previous location in the
// document's field "Przekazujący".

#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tobject.h"
#include "main/register/updaters/edit_updater.h"
#include "main/register/watched_fields.h"

namespace tavelon::assets {

class PlaceUpdater : public EditUpdater {
public:
    PlaceUpdater(kestrel::TComponent* owner, bool correction);

    void onFieldValuesFilled(kestrel::TObject* sender);

    const WatchedFields& watchedFields() const { return watchedFields_; }

private:
    bool documentWanted() override;
    int followUp() override;

    WatchedFields watchedFields_;
};

} // namespace tavelon::assets
