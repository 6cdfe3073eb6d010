#pragma once

#include "ui/core/hidden_implementation.h"
#include "ui/core/signals.h"
#include "ui/core/unit_def.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <memory>
#include <vector>

namespace tavelon::ui {

class Database;

// One column of a table with what its column-description table says of it. Copies are deep.
// A copy made by the copy constructor starts with lookup field 0 and visible; assignment
// copies everything.
class TableColumnDef : public UnitDef {
public:
    explicit TableColumnDef(Database& database);
    TableColumnDef(const TableColumnDef& other);
    TableColumnDef& operator=(const TableColumnDef& other);
    ~TableColumnDef() override;

    Database& database() const;

    bool key() const;
    void setKey(bool key);
    // A whole SELECT whose first column gives the values and whose second, when there is one,
    // the labels.
    wxString GetLookupSQL() const;
    void SetLookupSQL(const wxString& sql);
    wxString lookupTable() const;
    void setLookupTable(const wxString& table);
    wxString lookupTableSuffixField() const;
    void setLookupTableSuffixField(const wxString& field);
    wxString lookupFallbackTable() const;
    void setLookupFallbackTable(const wxString& table);
    // The lookup table of one suffix value: the lookup table, "_" and the value with every
    // blank and "." made "_". Whether that table exists is the caller's question.
    wxString suffixedLookupTable(const wxString& suffix) const;
    // Which column of the lookup table, from 0, holds the values.
    unsigned lookupField() const;
    void setLookupField(unsigned field);
    // Null when there is no default.
    wxVariant defaultValue() const;
    void setDefault(const wxVariant& value);
    wxString attribs() const;
    void setAttribs(const wxString& attributes);
    bool hiddenForUser() const;
    void setHiddenForUser(bool hidden);
    bool calculated() const;
    void setCalculated(bool calculated);
    wxString condEnblField() const;
    void setCondEnblField(const wxString& field);
    wxArrayString& condEnblVal();
    const wxArrayString& condEnblVal() const;
    // Appends the values of a comma-separated list to those already held.
    void setCondEnblVal(const wxString& values);
    wxString condReqField() const;
    void setCondReqField(const wxString& field);
    wxArrayString& condReqVal();
    const wxArrayString& condReqVal() const;
    void setCondReqVal(const wxString& values);
    wxString chooseDynLibFile() const;
    void setChooseDynLibFile(const wxString& file);
    wxString chooseDynLibFunc() const;
    void setChooseDynLibFunc(const wxString& function);
    wxString verifyDynLibFile() const;
    void setVerifyDynLibFile(const wxString& file);
    wxString verifyDynLibFunc() const;
    void setVerifyDynLibFunc(const wxString& function);

    bool HasLookup() const;
    // The distinct lookup values for one suffix in the order met, compared case-sensitively,
    // never sorted. values is emptied; labels of a two-column lookup statement are appended
    // to labels in step with the values.
    void GetLookupList(wxArrayString& values, wxArrayString& labels,
                       const wxString& suffix = wxString()) const;

    struct Implementation;

private:
    HiddenImplementation<TableColumnDef, Implementation> d_;
};

// The description of one table: its columns in the server's order, each described by the
// table's column-description table "_<name>D", and its history table. Read at construction
// and again by update().
class TableDefinition {
public:
    // How much of its history table a definition reads.
    enum class HistoryRead {
        definition, // its definition too, as historyTableDef()
        nameOnly,   // its name alone, for work that writes the history without describing it
    };

    TableDefinition(Database& database, const wxString& tableName);
    TableDefinition(Database& database, const wxString& tableName, HistoryRead history);
    virtual ~TableDefinition();

    TableDefinition(const TableDefinition&) = delete;
    TableDefinition& operator=(const TableDefinition&) = delete;

    // Reads the columns and the description again; emits onUpdate.
    virtual void update();
    virtual bool keyExists() const;

    void setTableName(const wxString& name);
    const wxString& tableName() const { return tableName_; }
    Database& database() const { return database_; }
    std::vector<TableColumnDef>& columns() { return columns_; }
    const std::vector<TableColumnDef>& columns() const { return columns_; }
    // Replaces the columns by copies; the description is not read.
    void setColumns(const std::vector<TableColumnDef>& columns);
    const wxString& historyTable() const { return historyTable_; }
    // Null without a history table, where the chain of history tables comes back to a table
    // already in it, and where only the history table's name was read.
    TableDefinition* historyTableDef() const { return historyDef_.get(); }
    bool editable() const { return editable_; }

    const wxDateTime& lastModificationTime() const { return lastModification_; }
    void updateLastModificationTime();

    // The name of the column found by alias, then by name; the text itself when none is.
    wxString resolveAlias(const wxString& name) const;
    static wxString makePath(const wxString& section, const wxString& key);

    // The name's translation, else the name made readable: from the second character on, "_"
    // becomes a blank and an upper-case letter a blank and the lower-case letter.
    static wxString description(const wxString& name);
    wxString description() const;

    // The column's lookup values over all suffixes, in the order first met; labels only for
    // a column without suffixes.
    void GetFullLookupList(const TableColumnDef& column, wxArrayString& values,
                           wxArrayString& labels) const;
    // The values the column's suffix column can take: its own full lookup list.
    void getAllLookupTableSuffixes(const TableColumnDef& column, wxArrayString& suffixes) const;

    signal onUpdate;
    signal onDestroy;

private:
    // A history definition, with the definition that named it as its history table.
    TableDefinition(Database& database, const wxString& tableName, const TableDefinition* named);
    // Whether the table is this one or one whose history chain leads here.
    bool inHistoryChain(const wxString& table) const;

    void fullLookupList(const TableColumnDef& column, wxArrayString& values, wxArrayString& labels,
                        std::vector<wxString>& visiting) const;
    void lookupSuffixes(const TableColumnDef& column, wxArrayString& suffixes,
                        std::vector<wxString>& visiting) const;

    Database& database_;
    wxString tableName_;
    std::vector<TableColumnDef> columns_;
    wxString historyTable_;
    bool editable_ = true;
    std::unique_ptr<TableDefinition> historyDef_;
    wxDateTime lastModification_;
    const TableDefinition* namedBy_ = nullptr;
    HistoryRead history_ = HistoryRead::definition;
};

} // namespace tavelon::ui
