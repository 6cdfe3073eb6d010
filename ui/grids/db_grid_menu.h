#pragma once

// The data grid's column menu without its window: which entries the menu enables and checks,
// the check of a new column's name, the SQL of the computed columns, and every command, which
// asks through a text-entry seam and the prompter and then re-runs the producer.

#include "ui/core/field_type.h"
#include "ui/grids/sql_unit_def.h"

#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

class SqlProducer;
class SqlUnifier;
class TableDefinition;

// The menu's command identifiers; a table column's entry is kFirstTableColumnId + its
// position in the table definition.
enum DbGridMenuId : int {
    idMenuTitle = 100,
    idAddColumn = 101,
    idFromDatabase = 102,
    idConstString = 103,
    idShowMasked = 104,
    idSort = 105,
    idSortNone = 106,
    idSortAscending = 107,
    idSortDescending = 108,
    idAggregate = 109,
    idSum = 110,
    idAverage = 111,
    idMinimum = 112,
    idMaximum = 113,
    idLink = 114,
    idLinkPlus = 115,
    idLinkMinus = 116,
    idLinkMultiply = 117,
    idLinkDivide = 118,
    idLinkStrings = 119,
    idUseFunction = 120,
    idSubstring = 121,
    idMaskSelected = 122,
    idRename = 123,
    idSqlSource = 124,
    idDeleteSelected = 125,
    idCountColumn = 126,
    idShowSelected = 127,
    idTotalsRow = 128,
    kFirstTableColumnId = 129,
};

// A selected grid column with its unit.
struct SelectedUnit {
    wxString key;
    const SqlUnitDef* unit = nullptr;
};

// The menu as it pops up.
struct DbGridMenuState {
    wxString title;
    bool addColumn = false;
    bool sort = false;
    // The sort entry checked (idSortNone to idSortDescending); 0 when Sort is disabled.
    int sortChecked = 0;
    bool aggregate = false;
    bool totalsChecked = false;
    bool showMaskedChecked = false;
    // Change Name, Use Function and Column's SQL Source: one column.
    bool oneColumn = false;
    bool maskSelected = false;
    bool showSelected = false;
    bool deleteSelected = false;
    bool link = false;
    bool numericLinks = false;
};

// The selected columns that have units, in grid order.
DbGridMenuState dbGridMenuState(const std::vector<SelectedUnit>& selected, unsigned producerFuncs,
                                bool totalsRow, bool showMasked);

// One entry of "From Database": a column users may see, identified by its position in the
// definition so that hidden columns leave gaps.
struct TableColumnEntry {
    int id = 0;
    wxString caption;
};
std::vector<TableColumnEntry> fromDatabaseEntries(const TableDefinition* definition);

// Why a new column may not take the name: empty, not a letter first, over 30 characters, or
// the display name of some unit, masked ones too, or its translation. "" when it may.
wxString columnNameProblem(const wxString& name, const std::vector<SqlUnitDef>& units);

// op(expression of the source).
wxString aggregateExpression(const wxString& op, const SqlUnitDef& source);

// The characters a unit takes as text when columns are linked as strings.
int linkedTextLength(const SqlUnitDef& unit);

struct LinkedExpression {
    wxString sql;
    FieldType type = ftFloat;
    // Strings only: the sum of the parts' lengths, and whether every part is constant.
    int maxLength = 0;
    bool isConst = true;
};
// The units joined by " op " between parenthesised parts, or for "||" by the dialect's
// concatenation with every part that is no text cast to VARCHAR of its length.
LinkedExpression linkExpression(const std::vector<const SqlUnitDef*>& units, const wxString& op,
                                const SqlUnifier& dialect);

// The last character a substring of the unit may reach: its maximum length for a text or file
// name that has one, else 21.
int substringLimit(const SqlUnitDef& unit);

// The typed text as a constant column: an SQL literal (quotes doubled) in the dialect's form.
wxString constantTextExpression(const wxString& text, const SqlUnifier& dialect);

// The platform's text-entry box.
class TextEntry {
public:
    virtual ~TextEntry() = default;
    // False when the user cancels; else value holds the answer.
    virtual bool ask(const wxString& message, const wxString& caption, wxString& value) = 0;
};

// The grid's columns as the menu commands see them, and the commands.
class DbGridCommands {
public:
    explicit DbGridCommands(TextEntry& entry);

    SqlProducer* producer() const { return producer_; }
    void setProducer(SqlProducer* producer) { producer_ = producer; }
    bool showMasked() const { return showMasked_; }
    void setShowMasked(bool show) { showMasked_ = show; }

    // The units of the producer that get columns now; empty without a producer.
    const std::vector<wxString>& columnKeys() const { return columnKeys_; }
    void rebuildColumnKeys();
    // Grid columns as the toolkit selected them, and the last clicked one.
    void setSelectedColumns(std::vector<int> columns) { selected_ = std::move(columns); }
    const std::vector<int>& selectedColumns() const { return selected_; }
    int clickedColumn() const { return clicked_; }
    void setClickedColumn(int column) { clicked_ = column; }

    // The unit of a grid column; null for none.
    SqlUnitDef* unitOfColumn(int column) const;

    DbGridMenuState menuState() const;
    // Carries a command out by its identifier.
    void run(int id);

    // Reports the problem through the log and answers false when the name may not be used.
    bool checkColumnName(const wxString& name) const;
    // Asks until a name passes; false, name unchanged, when the user gives nothing.
    bool askColumnName(const wxString& message, const wxString& caption, wxString& name);
    // A new unit with the name asked for, appended to the units; null when the user gave up.
    SqlUnitDef* addColumn(const wxString& message, const wxString& defaultName);
    // Asks until the answer is a whole number; false when the user gives nothing.
    bool askNumber(const wxString& caption, const wxString& message, int& value);

    void aggregateColumn(const wxString& op);
    void linkColumns(const wxString& op);
    void deleteSelectedColumns();
    void showSelectedColumns();
    void maskSelectedColumns();

private:
    std::vector<SelectedUnit> selectedUnits() const;
    SqlUnitDef* clickedUnit() const;
    SqlUnifier dialect() const;
    Database& database() const;
    // Asks whether to delete the source columns; deletes them on Yes.
    void offerSourceDeletion(const wxString& question);
    void addTableColumn(int index);
    void addConstantText();
    void addCountColumn();
    void rename();
    void showSource();
    void addSubstring();
    void update();

    TextEntry& entry_;
    SqlProducer* producer_ = nullptr;
    bool showMasked_ = false;
    std::vector<wxString> columnKeys_;
    std::vector<int> selected_;
    int clicked_ = -1;
};

} // namespace tavelon::ui
