/*
 * Sets up the units and default title of a properties dialog and keeps one program-wide pointer to
 * the installed factory, which scoped objects swap in and out.
 */
#include "ipropertiesdialog.h"

namespace tavelon::kestrel {

namespace {

IPropertiesDialogFactory* installedFactory = nullptr;

} // namespace

const char* const kNewValueEntry = "<nowa wartość>";

IPropertiesDialogUnit::IPropertiesDialogUnit(TCollection* collection)
    : TASUnitDef(collection) {}

IPropertiesDialog::IPropertiesDialog(TComponent* owner)
    : TASDialog(owner)
    , Caption("Właściwości")
    , units_(std::make_unique<TtASCollection<IPropertiesDialogUnit>>(this)) {}

IPropertiesDialog::~IPropertiesDialog() = default;

IPropertiesDialogFactory* IPropertiesDialogFactory::current() {
    return installedFactory;
}

// Scopes must end in reverse order of creation, since each restores the pointer it found; the
// factory isn't owned and must outlive its scope.
ScopedPropertiesDialogFactory::ScopedPropertiesDialogFactory(IPropertiesDialogFactory& factory)
    : previous_(installedFactory) {
    installedFactory = &factory;
}

ScopedPropertiesDialogFactory::~ScopedPropertiesDialogFactory() {
    installedFactory = previous_;
}

} // namespace tavelon::kestrel
