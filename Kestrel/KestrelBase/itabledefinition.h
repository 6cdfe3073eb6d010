#pragma once

// Table definitions: the real columns of a table as the server lists them, described by the
// table's column-description table "_" + table + "D" (a settings table whose sections are the
// column names and "#" for the table itself), the lookup lists of the columns, and the
// operations that open or find a table's row by its primary key.

#include "Kestrel/KestrelBase/ASUnitDef.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <memory>
#include <string>

namespace tavelon::kestrel {

class ITableDefinition;
class ITableIni;

// The field type of a type word of a description table (exact, case-sensitive); ftUnknown for
// any other word.
TFieldType fieldTypeOfWord(const std::string& word);

class TASTableColumnDef : public TASUnitDef {
public:
    explicit TASTableColumnDef(TCollection* collection);

    // What TASUnitDef copies; from another column also the primary-key flag, the lookup
    // table, suffix field, fallback table and index, and the default value.
    void Assign(const TPersistent& source) override;

    bool PrimaryKey = false;
    // Empty: no lookup list.
    std::string LookupTable;
    std::string Attributes;
    // Unset unless the description gives a non-empty default.
    TASValue DefaultValue;

    const std::string& lookupTableSuffixField() const { return lookupTableSuffixField_; }
    void setLookupTableSuffixField(const std::string& field) { lookupTableSuffixField_ = field; }
    const std::string& lookupFallbackTable() const { return lookupFallbackTable_; }
    void setLookupFallbackTable(const std::string& table) { lookupFallbackTable_ = table; }
    int lookupIndex() const { return lookupIndex_; }
    bool calculated() const { return calculated_; }
    void setCalculated(bool on) { calculated_ = on; }
    // Set only by code: such a column is never offered to the user.
    bool hiddenForUser() const { return hiddenForUser_; }
    void setHiddenForUser(bool on) { hiddenForUser_ = on; }

    const std::string& condEnblField() const { return condEnblField_; }
    void setCondEnblField(const std::string& field) { condEnblField_ = field; }
    TStringList& condEnblVal() { return condEnblVal_; }
    const TStringList& condEnblVal() const { return condEnblVal_; }
    // The values between commas (the empty piece after a last comma left out), each replaced
    // by its translation; the previous values are dropped.
    void setCondEnblVal(const std::string& values);
    const std::string& condReqField() const { return condReqField_; }
    void setCondReqField(const std::string& field) { condReqField_ = field; }
    TStringList& condReqVal() { return condReqVal_; }
    const TStringList& condReqVal() const { return condReqVal_; }
    void setCondReqVal(const std::string& values);

    const std::string& chooseDllFile() const { return chooseDllFile_; }
    void setChooseDllFile(const std::string& file) { chooseDllFile_ = file; }
    const std::string& chooseDllFunc() const { return chooseDllFunc_; }
    void setChooseDllFunc(const std::string& function) { chooseDllFunc_ = function; }
    const std::string& verifyDllFile() const { return verifyDllFile_; }
    void setVerifyDllFile(const std::string& file) { verifyDllFile_ = file; }
    const std::string& verifyDllFunc() const { return verifyDllFunc_; }
    void setVerifyDllFunc(const std::string& function) { verifyDllFunc_ = function; }

    // The distinct values (letter case ignored, the first kept) of the lookup table, or of the
    // table LookupTable + "_" + suffix (blanks and "." of the suffix made "_") when the column
    // has a suffix field; the fallback table when that table does not exist. An empty suffix,
    // or no table to read, gives an empty list. Sorted when the definition sorts lookups.
    void GetLookupList(TStringList* list, const std::string& suffix);
    // Every value of the suffix column's own full lookup list.
    void getAllLookupTableSuffixes(TStringList* list);
    // The union of the lookup lists over all suffixes, without duplicates.
    void GetFullLookupList(TStringList* list);

    // The definition whose columns hold this one; null outside one.
    ITableDefinition* tableDefinition() const;

private:
    std::string lookupTableSuffixField_;
    std::string lookupFallbackTable_;
    int lookupIndex_ = 0;
    bool calculated_ = false;
    bool hiddenForUser_ = false;
    std::string condEnblField_;
    TStringList condEnblVal_;
    std::string condReqField_;
    TStringList condReqVal_;
    std::string chooseDllFile_;
    std::string chooseDllFunc_;
    std::string verifyDllFile_;
    std::string verifyDllFunc_;
    // Set while the full list of this column is being made: a suffix column that leads back
    // here gives no suffixes instead of recursing for ever.
    bool listingFull_ = false;
};

class ITableDefinition : public TComponent {
public:
    explicit ITableDefinition(TComponent* owner);
    ~ITableDefinition() override;

    // Stores the name and reads the description (update).
    void setTableName(const std::string& name);
    const std::string& tableName() const { return tableName_; }

    // Reads the columns and the description again, then emits OnUpdate. Every column object
    // is made anew.
    virtual void update();
    virtual bool hasPrimaryKey() const;

    TtASCollection<TASTableColumnDef>& columns() { return *columns_; }
    const TtASCollection<TASTableColumnDef>& columns() const { return *columns_; }
    const std::string& historyTable() const { return historyTable_; }
    // The definition of the history table; null without one, and for a history table that
    // is already in this definition's chain.
    ITableDefinition* historyTableDef() const { return historyDef_; }
    // False until the first reading.
    bool editable() const { return editable_; }
    bool sortedLookups() const { return sortedLookups_; }
    void setSortedLookups(bool on) { sortedLookups_ = on; }

    // The name of the column found by alias, then by name; the text itself when none is.
    std::string resolveAlias(const std::string& text) const;

    // The whole table, in the query handed in or a new one; null when it cannot be opened
    // (a query handed in is then destroyed).
    std::unique_ptr<TmQuery> openTable(std::unique_ptr<TmQuery> query = nullptr);
    // The table's row with the primary-key values of the data set's current row; null for an
    // empty data set, for a key column missing from the data set (the user is told) and when
    // the statement fails.
    std::unique_ptr<TmQuery> openCurrentRow(TDataSet* dataSet,
                                            std::unique_ptr<TmQuery> query = nullptr);
    // The texts of the primary-key fields of the current row, in column order; empty when a
    // key field is missing.
    void getIdent(TDataSet* dataSet, TStringList* ident);
    // Moves to the first row whose key fields have the texts of ident; to the first row when
    // none has.
    void locate(TDataSet* dataSet, TStringList* ident);
    // Moves to the first row from row from on whose key fields have the texts of ident; false,
    // the current row as it was, when none has (rows read later may hold it).
    bool locateFrom(TDataSet& dataSet, const TStringList& ident, int from);

    signal OnUpdate;
    signal OnDestroy;

private:
    void readDescription(IDatabase& database);
    void readColumn(ITableIni& ini, const std::string& name);
    void readHistory(ITableIni& ini);
    // The definition whose history definition this one is, or null.
    const ITableDefinition* historyParent() const;

    std::string tableName_;
    std::unique_ptr<TtASCollection<TASTableColumnDef>> columns_;
    std::string historyTable_;
    bool editable_ = false;
    ITableDefinition* historyDef_ = nullptr; // owned as a component
    bool sortedLookups_ = false;
};

// "SELECT * FROM " and the quoted table name.
std::string tableStatement(const std::string& table);

} // namespace tavelon::kestrel
