/*
 * Keeps the state behind each field of the properties dialog and picks the factory that makes the
 * dialogs. A unit's accessors work directly on one hidden record, so a constructor has to create
 * it before anything reads it. The factory comes from two process-wide pointers, the scoped one
 * hiding the standard one while it is set.
 */
#include "ui/core/properties_dialog.h"

#include <atomic>

namespace tavelon::ui {

struct PropertiesDialogUnit::Implementation {
    bool list = false;
    wxArrayString values;
    wxArrayString labels;
    wxVariant value;
    bool modified = false;
    PropertiesDialogPanel* panel = nullptr;
};

PropertiesDialogUnit::PropertiesDialogUnit() {
    d_.create();
}

PropertiesDialogUnit::PropertiesDialogUnit(const wxString& name, const wxArrayString& values,
                                           const wxArrayString& labels, const wxVariant& value)
    : UnitDef(name, ftString) {
    Implementation& d = d_.create();
    d.list = true;
    d.values = values;
    d.labels = labels;
    d.value = value;
}

PropertiesDialogUnit::PropertiesDialogUnit(const wxString& name, FieldType type,
                                           const wxVariant& value)
    : UnitDef(name, type) {
    d_.create().value = value;
}

PropertiesDialogUnit::PropertiesDialogUnit(const PropertiesDialogUnit& other) = default;
PropertiesDialogUnit& PropertiesDialogUnit::operator=(const PropertiesDialogUnit& other) = default;
PropertiesDialogUnit::~PropertiesDialogUnit() = default;

bool PropertiesDialogUnit::isList() const {
    return d_->list;
}
void PropertiesDialogUnit::setList(bool list) {
    d_->list = list;
}
const wxArrayString& PropertiesDialogUnit::values() const {
    return d_->values;
}
void PropertiesDialogUnit::setValues(const wxArrayString& values) {
    d_->values = values;
}
const wxArrayString& PropertiesDialogUnit::labels() const {
    return d_->labels;
}
void PropertiesDialogUnit::setLabels(const wxArrayString& labels) {
    d_->labels = labels;
}
wxVariant PropertiesDialogUnit::value() const {
    return d_->value;
}
void PropertiesDialogUnit::setValue(const wxVariant& value) {
    // Leaves the modified flag alone: only reportChange() and setModified() touch it.
    d_->value = value;
}
bool PropertiesDialogUnit::modified() const {
    return d_->modified;
}
void PropertiesDialogUnit::setModified(bool modified) {
    d_->modified = modified;
}
PropertiesDialogPanel* PropertiesDialogUnit::panel() const {
    return d_->panel;
}
void PropertiesDialogUnit::setPanel(PropertiesDialogPanel* panel) {
    d_->panel = panel;
}
void PropertiesDialogUnit::reportChange() {
    // Set before the signal goes out, so a handler that asks modified() already gets true.
    d_->modified = true;
    valueChanged.emit(displayName());
}

namespace {
std::atomic<PropertiesDialog::Factory*> installedFactory{nullptr};
std::atomic<PropertiesDialog::Factory*> standardFactory{nullptr};
} // namespace

PropertiesDialog::~PropertiesDialog() = default;

PropertiesDialog::Factory* PropertiesDialog::factory() {
    // Loaded once into a local, so the pointer tested is the one returned even if another thread
    // swaps it in between.
    if (Factory* installed = installedFactory.load())
        return installed;
    return standardFactory.load();
}

void PropertiesDialog::setStandardFactory(Factory* factory) {
    standardFactory.store(factory);
}

// Scopes must end in reverse order of their start. With A installed, then B, B remembers A and A
// remembers null; ending A first would clear B's factory, and ending B would then bring A back
// after its scope.
PropertiesDialog::ScopedFactory::ScopedFactory(Factory& factory)
    : previous_(installedFactory.exchange(&factory)) {}

PropertiesDialog::ScopedFactory::~ScopedFactory() {
    installedFactory.store(previous_);
}

} // namespace tavelon::ui
