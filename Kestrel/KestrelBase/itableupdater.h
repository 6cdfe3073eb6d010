#pragma once

// The one-row table updater: its columns (one TTableUpdaterUnit per column of the table, each
// with the way its value is obtained, the value to write and the key value of the stored row)
// and the operations that reach a column by name.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/ASUnitDef.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/tcomponent.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tavelon::kestrel {

enum TUpdateKind : std::uint8_t { ukModify = 0, ukInsert = 1, ukDelete = 2 };

// How a column gets the value that is written.
enum TUpdaterModifyType : std::uint8_t {
    mtNone = 0,            // not written
    mtDirectValue = 1,     // set by code
    mtWithDialog = 2,      // entered in the properties dialog
    mtFromTable = 3,       // read from the stored row (modification), then the dialog
    mtCurrDate = 4,        // the server's date or time
    mtDirectFromTable = 5, // read from the stored row, not shown
    mtAutoInc = 6,         // stored maximum plus 1, in an insert
};

class TTableUpdaterUnit;

// A calculation hook; false stops the operation.
using TCalculateEvent = std::function<bool(TTableUpdaterUnit* unit)>;

class TTableUpdaterUnit : public TASCollectionItem {
public:
    explicit TTableUpdaterUnit(TCollection* collection);
    ~TTableUpdaterUnit() override;

    // From a column definition only: name, alias and native column, and the modify type of
    // a calculated (mtNone) or automatic-number (mtAutoInc) column. Anything else raises
    // EConvertError.
    void Assign(const TPersistent& source) override;

    // Name or alias of the column definition in the updater's table definition.
    std::string NativeColumn;
    TUpdaterModifyType ModifyType = mtFromTable;
    bool UseKeyDataSource = true;
    TCalculateEvent OnCalculate;

    TASValue& Value() { return value_; }
    const TASValue& Value() const { return value_; }
    TASValue& KeyValue() { return keyValue_; }
    const TASValue& KeyValue() const { return keyValue_; }
    // Copy into the column's own values.
    virtual void SetValue(const TASValue& value) { value_.Assign(value); }
    virtual void SetKeyValue(const TASValue& value) { keyValue_.Assign(value); }

private:
    TASValue value_;
    TASValue keyValue_;
};

class ITableUpdater : public TComponent {
public:
    explicit ITableUpdater(TComponent* owner);
    ~ITableUpdater() override;

    TUpdateKind UpdateKind = ukInsert;

    ITableDefinition* TableDef() const { return tableDef_; }
    // Stores the definition (not owned); on an updater without columns also makes one
    // column per column definition, in the definition's order. Existing columns stay.
    virtual void SetTableDef(ITableDefinition* definition);

    TtASCollection<TTableUpdaterUnit>& Columns() { return *columns_; }
    const TtASCollection<TTableUpdaterUnit>& Columns() const { return *columns_; }
    // Cleared and refilled from the given collection, whose items must be column definitions.
    virtual void SetColumns(const TCollection& columns);

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption) { caption_ = caption; }
    bool useHistory() const { return useHistory_; }
    bool verifyWithDynLibs() const { return verifyWithDynLibs_; }
    void setVerifyWithDynLibs(bool on) { verifyWithDynLibs_ = on; }

    // Columns by alias, then by name. A name that matches no column logs
    // "Warning: column <name> not exist" and changes nothing; getters then give "", 0, the
    // date-time 0 or false.
    void setColumnModifyType(const std::string& name, TUpdaterModifyType type);
    void clearColumnValue(const std::string& name);
    void setColumnValue(const std::string& name, const std::string& value);
    void setColumnValue(const std::string& name, const char* value);
    void setColumnValue(const std::string& name, int value);
    void setColumnValue(const std::string& name, double value);
    // As a date: the is-time flag is off.
    void setColumnValue(const std::string& name, const TDateTime& value);
    bool columnValueAssigned(const std::string& name) const;
    std::string columnValueAsString(const std::string& name) const;
    double columnValueAsDouble(const std::string& name) const;
    TDateTime columnValueAsDate(const std::string& name) const;
    std::string keyValueAsString(const std::string& name) const;

private:
    TTableUpdaterUnit* column(const std::string& name) const;

    ITableDefinition* tableDef_ = nullptr;
    std::unique_ptr<TtASCollection<TTableUpdaterUnit>> columns_;
    std::string caption_ = "Rekordy";
    bool useHistory_ = true;
    bool verifyWithDynLibs_ = true;
};

} // namespace tavelon::kestrel
