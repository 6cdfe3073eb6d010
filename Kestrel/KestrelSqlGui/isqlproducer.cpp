#include "isqlproducer.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelSqlGui/selectstatement.h"

#include <atomic>

namespace tavelon::kestrel {

namespace {

// Set once at start from the settings; read each time a statement is built.
std::atomic<bool> caseSensitive{false};

} // namespace

ISqlProducer::ISqlProducer(TComponent* owner)
    : TComponent(owner)
    , units_(std::make_unique<TtASCollection<TSqlUnitDef>>(this)) {}

ISqlProducer::~ISqlProducer() {
    // A definition that outlives the producer must not call into it.
    if (tableDef_) {
        tableDef_->OnUpdate.disconnect(this, &ISqlProducer::tableDefUpdate);
        tableDef_->OnDestroy.disconnect(this, &ISqlProducer::tableDefDestroy);
    }
}

void ISqlProducer::setTableDef(ITableDefinition* definition) {
    if (tableDef_) {
        tableDef_->OnUpdate.disconnect(this, &ISqlProducer::tableDefUpdate);
        tableDef_->OnDestroy.disconnect(this, &ISqlProducer::tableDefDestroy);
    }
    tableDef_ = definition;
    if (tableDef_) {
        tableDef_->OnUpdate.connect(this, &ISqlProducer::tableDefUpdate);
        tableDef_->OnDestroy.connect(this, &ISqlProducer::tableDefDestroy);
    }
    tableDefUpdate();
}

void ISqlProducer::setUnits(const TtASCollection<TSqlUnitDef>& units) {
    if (&units != units_.get())
        units_->Assign(units);
}

void ISqlProducer::setCaseSensitiveFilters(bool on) {
    caseSensitive = on;
}

bool ISqlProducer::caseSensitiveFilters() {
    return caseSensitive;
}

void ISqlProducer::tableDefUpdate() {
    if (!tableDef_) {
        units_->Clear();
        return;
    }
    const TtASCollection<TASTableColumnDef>& columns = tableDef_->columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TASTableColumnDef& column = *columns.Items(i);
        if (!column.hiddenForUser())
            units_->Add()->Assign(column);
    }
    KESTREL_EMIT(AfterTableDefUpdate);
}

void ISqlProducer::tableDefDestroy() {
    setTableDef(nullptr);
}

template <class F>
std::string ISqlProducer::withStatement(F piece) const {
    const IDatabase* database = IDatabase::global();
    const ISqlUnifier* connected = database ? database->sqlUnifier() : nullptr;
    // Before any connection: a server not recognised is taken as MS SQL Server.
    const ISqlUnifier unrecognised("");
    SelectStatement statement(*units_, tableDef_ ? tableDef_->tableName() : std::string(),
                              connected ? *connected : unrecognised);
    statement.totalsRow = totalsRowEnabled_;
    statement.additionalFilter = AdditionalFilter;
    statement.caseSensitive = caseSensitiveFilters();
    statement.dateFormat = sqlDateFormat();
    return piece(statement);
}

std::string ISqlProducer::generateSelectCommand() const {
    return withStatement([](const SelectStatement& s) { return s.command(); });
}

std::string ISqlProducer::generateSelectParams() const {
    return withStatement([](const SelectStatement& s) { return s.selectList(); });
}

std::string ISqlProducer::generateWhereParams() const {
    return generateWhereOrHavingParams(false);
}

std::string ISqlProducer::generateWhereOrHavingParams(bool having) const {
    return withStatement([having](const SelectStatement& s) { return s.whereOrHaving(having); });
}

std::string ISqlProducer::generateGroupByParams() const {
    return withStatement([](const SelectStatement& s) { return s.groupBy(); });
}

std::string ISqlProducer::generateOrderByParams() const {
    return withStatement([](const SelectStatement& s) { return s.orderBy(); });
}

std::string ISqlProducer::generateUnionStatement() const {
    return withStatement([](const SelectStatement& s) { return s.totals(); });
}

std::string ISqlProducer::convertMask(const std::string& value) {
    return tavelon::kestrel::convertMask(value);
}

TSqlUnitDef* ISqlProducer::addColFromTableDef(const std::string& columnName,
                                              const std::string& unitName) {
    if (!tableDef_) {
        KESTREL_LOG("No table definition: no unit for column " + columnName);
        return nullptr;
    }
    TASTableColumnDef* column = findByAlias(tableDef_->columns(), columnName);
    if (!column) {
        KESTREL_LOG("Column " + columnName + " not found in table " + tableDef_->tableName() +
                    ": no unit added");
        return nullptr;
    }
    TSqlUnitDef* unit = units_->Add();
    unit->Assign(*column);
    // The alias stays the column's.
    unit->setDisplayName(unitName);
    return unit;
}

bool ISqlProducer::hasActiveUnits(bool includeMasked) const {
    for (int i = 0; i < units_->Count(); ++i)
        if (includeMasked || !units_->Items(i)->Masked)
            return true;
    return false;
}

} // namespace tavelon::kestrel
