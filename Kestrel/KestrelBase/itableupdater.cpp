#include "itableupdater.h"

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idebug.h"

namespace tavelon::kestrel {

// --- TTableUpdaterUnit ---

TTableUpdaterUnit::TTableUpdaterUnit(TCollection* collection)
    : TASCollectionItem(collection) {}

TTableUpdaterUnit::~TTableUpdaterUnit() {
    KESTREL_LOG("TTableUpdaterUnit::~TTableUpdaterUnit()");
}

void TTableUpdaterUnit::Assign(const TPersistent& source) {
    const auto* definition = dynamic_cast<const TASTableColumnDef*>(&source);
    if (!definition) {
        // Only column definitions make columns; the class library refuses the rest.
        TCollectionItem::Assign(source);
        return;
    }
    setDisplayName(definition->DisplayName());
    setAlias(definition->alias());
    NativeColumn = definition->DisplayName();
    if (definition->calculated())
        ModifyType = mtNone;
    if (definition->type == ftAutoInc)
        ModifyType = mtAutoInc;
}

// --- ITableUpdater ---

ITableUpdater::ITableUpdater(TComponent* owner)
    : TComponent(owner)
    , columns_(std::make_unique<TtASCollection<TTableUpdaterUnit>>(this)) {
    if (IAccessManager* access = IAccessManager::global()) {
        access->registerGroup("System", "Funkcje administracyjne");
        access->registerObject("Funkcje administracyjne", "Uzupełnianie tabel pomocnicznych",
                               nullptr, "");
    }
}

ITableUpdater::~ITableUpdater() {
    KESTREL_LOG("ITableUpdater::~ITableUpdater()");
    SetTableDef(nullptr);
    columns_.reset();
}

void ITableUpdater::SetTableDef(ITableDefinition* definition) {
    tableDef_ = definition;
    if (definition && columns_->Count() == 0)
        columns_->Assign(definition->columns());
}

void ITableUpdater::SetColumns(const TCollection& columns) {
    columns_->Assign(columns);
}

TTableUpdaterUnit* ITableUpdater::column(const std::string& name) const {
    TTableUpdaterUnit* unit = findByAlias(*columns_, name);
    if (!unit)
        KESTREL_LOG("Warning: column " + name + " not exist");
    return unit;
}

void ITableUpdater::setColumnModifyType(const std::string& name, TUpdaterModifyType type) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->ModifyType = type;
}

void ITableUpdater::clearColumnValue(const std::string& name) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().clear();
}

void ITableUpdater::setColumnValue(const std::string& name, const std::string& value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setString(value);
}

void ITableUpdater::setColumnValue(const std::string& name, const char* value) {
    setColumnValue(name, std::string(value ? value : ""));
}

void ITableUpdater::setColumnValue(const std::string& name, int value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setInteger(value);
}

void ITableUpdater::setColumnValue(const std::string& name, double value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setFloat(value);
}

void ITableUpdater::setColumnValue(const std::string& name, const TDateTime& value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setDate(value);
}

bool ITableUpdater::columnValueAssigned(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit && unit->Value().isSet();
}

std::string ITableUpdater::columnValueAsString(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asString() : std::string();
}

double ITableUpdater::columnValueAsDouble(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asFloat() : 0.0;
}

TDateTime ITableUpdater::columnValueAsDate(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asDateTime() : TDateTime(0.0);
}

std::string ITableUpdater::keyValueAsString(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->KeyValue().asString() : std::string();
}

} // namespace tavelon::kestrel
