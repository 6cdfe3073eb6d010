#pragma once

// The SQL producer of a grid view: its units (the output columns, each with its expression,
// sort order and filter) over one described table, and the SELECT they make, in the dialect
// of the program's connection.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavelon::kestrel {

class SelectStatement;

enum TProducerFunc : std::uint8_t {
    pfAdding = 1,
    pfDeleting = 2,
};
// A set of TProducerFunc flags.
using TProducerFuncs = std::uint8_t;

class ISqlProducer : public TComponent {
public:
    explicit ISqlProducer(TComponent* owner = nullptr);
    ~ISqlProducer() override;

    // The described table; not owned. Setting it follows the definition's updates and its
    // destruction, and adds its columns as units at once; none empties the units.
    ITableDefinition* TableDef() const { return tableDef_; }
    void setTableDef(ITableDefinition* definition);

    TtASCollection<TSqlUnitDef>& Units() { return *units_; }
    const TtASCollection<TSqlUnitDef>& Units() const { return *units_; }
    // Refills the units with a copy of each unit of the collection (TSqlUnitDef::Assign).
    void setUnits(const TtASCollection<TSqlUnitDef>& units);

    // The column functions the grid offers; statement building does not read them.
    TProducerFuncs ProducerFuncs = pfAdding | pfDeleting;
    // A condition added, unchanged, to every WHERE part (never to HAVING).
    std::string AdditionalFilter;

    bool totalsRowEnabled() const { return totalsRowEnabled_; }
    void setTotalsRowEnabled(bool on) { totalsRowEnabled_ = on; }

    // One setting for every producer of the process: off compares texts in capitals.
    static void setCaseSensitiveFilters(bool on);
    static bool caseSensitiveFilters();

    // Appends a unit for every column of the definition not hidden from the user, then
    // emits AfterTableDefUpdate; without a definition empties the units and emits nothing.
    void tableDefUpdate();
    // The definition goes: the producer lets go of it.
    void tableDefDestroy();

    // The statement and its pieces, in the dialect of the global connection (MS SQL Server
    // when there is none).
    std::string generateSelectCommand() const;
    std::string generateSelectParams() const;
    // The WHERE conditions alone, for statements of others over the same filter.
    std::string generateWhereParams() const;
    std::string generateWhereOrHavingParams(bool having) const;
    std::string generateGroupByParams() const;
    std::string generateOrderByParams() const;
    std::string generateUnionStatement() const;
    static std::string convertMask(const std::string& value);

    // A unit copied from the definition's column found by alias, then by name, named
    // unitName. Null, and logged, when there is no definition or no such column (a saved
    // view may name a column the table no longer has).
    TSqlUnitDef* addColFromTableDef(const std::string& columnName, const std::string& unitName);

    // Whether any unit is shown; masked units count only when asked.
    bool hasActiveUnits(bool includeMasked) const;

    signal AfterTableDefUpdate;

private:
    template <class F>
    std::string withStatement(F piece) const;

    ITableDefinition* tableDef_ = nullptr;
    std::unique_ptr<TtASCollection<TSqlUnitDef>> units_;
    bool totalsRowEnabled_ = false;
};

} // namespace tavelon::kestrel
