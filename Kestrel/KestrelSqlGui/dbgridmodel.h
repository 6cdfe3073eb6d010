#pragma once

// The data grid without its window: the columns it shows of its producer's units, the column
// selection and the clicked column, the context menu's state, and every column action the menu
// runs. Text input goes through ITextInput and messages through the prompter, so all of it runs
// headless; the window (IDbGrid) only shows the rows and forwards the user's clicks.

#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelSqlGui/gridappearance.h"
#include "Kestrel/KestrelSqlGui/gridcolumns.h"
#include "Kestrel/KestrelSqlGui/gridmenustate.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"

#include <string>
#include <vector>

namespace tavelon::kestrel {

// The platform's text-input box.
class ITextInput {
public:
    virtual ~ITextInput() = default;
    // Shows the value for editing; false when the user cancels, else the value is the text
    // entered.
    virtual bool inputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;
};

class TDbGridModel : public TObject {
public:
    explicit TDbGridModel(ITextInput& input);
    ~TDbGridModel() override;
    TDbGridModel(const TDbGridModel&) = delete;
    TDbGridModel& operator=(const TDbGridModel&) = delete;

    // Not owned. The columns follow the producer's BeforeUpdate and AfterConnectDataSource; a
    // producer that is destroyed lets go of the grid.
    ISqlProducer* SqlProducer() const { return producer_; }
    void setSqlProducer(ISqlProducer* producer);

    const std::vector<TGridColumnSpec>& columns() const { return columns_; }
    // The unit column col shows; null for a column without one. Not logged.
    TSqlUnitDef* unitOfColumn(int col) const;
    // Whether any unit is shown (masked ones while they are shown); false without a producer.
    bool hasActiveUnits() const;
    // Mouse actions count only while a producer with a table definition is attached.
    bool mouseActive() const;

    // --- Selection (lost at every rebuild) ---
    bool selected(int col) const;
    int selectedCount() const;
    // The last mouse release's column; -1 for the indicator column or none.
    int clickedColumn() const { return clickedColumn_; }
    // Left button on a column title: toggles that column; col -1 (the indicator) clears.
    void titleClicked(int col);
    // Left button anywhere else: clears the selection.
    void cellClicked(int col);
    // Right button: an unselected column becomes the only selected one; the indicator
    // clears the selection.
    void rightClicked(int col);

    bool showMasked() const { return showMasked_; }
    TGridAppearanceType Appearance() const { return appearance_; }
    void setAppearance(TGridAppearanceType type);

    // The menu as the next pop-up shows it.
    TGridMenuState menuState() const;
    // Runs the action of the menu item of this name; tag is the table column of an
    // "mnuAddColN" entry.
    void menuItemClick(const std::string& name, int tag = 0);

    // --- Column rules and input ---
    bool checkColumnName(const std::string& name) const;
    // Asks until the name passes checkColumnName (true, name changed) or the user cancels.
    bool askColumnName(const std::string& caption, const std::string& prompt, std::string& name);
    // Asks until the text is a whole number (true, value changed) or the user cancels.
    bool askNumber(const std::string& caption, const std::string& prompt, int& value);
    // A unit appended to the producer's units with the entered name, not native; null when
    // cancelled.
    TSqlUnitDef* newUnit(const std::string& caption, const std::string& initialName);

    // --- Column actions ---
    void addFromTableColumn(int index);
    void addConstantText();
    void addCountingColumn();
    void toggleShowMasked();
    void toggleTotalsRow();
    void sortClicked(TSqlSortType type);
    void toggleFilterAsParam();
    void aggregateColumn(const std::string& function);
    void linkSelected(const std::string& op, bool textMode);
    void subString();
    void renameColumn();
    void viewSql();
    void maskSelected(bool masked);
    void deleteSelected();

    // The user dragged the column at position from to position to: the unit takes the place
    // of the unit shown there, then the producer updates.
    void columnMoved(int from, int to);
    // The grid changed a column's width: its unit keeps it.
    void columnResized(int col, int width);

    // The columns were made anew (the window remakes its own).
    signal ColumnsRebuilt;
    // Selection or appearance changed: the window repaints.
    signal LayoutChanged;
    // The shown result grew (or its read ended): the window shows the new rows, its columns
    // staying as they are.
    signal RowsAppended;
    // Rows shown were replaced, removed or put among the others: the window draws them again.
    signal RowsRefreshed;

private:
    void rebuildColumns();
    void producerDestroyed();
    void rowsRead();
    void rowsRefreshed();
    // The units of the selected columns in grid order (logged lookups).
    std::vector<TSqlUnitDef*> selectedUnits() const;
    TSqlUnitDef* clickedUnit() const;
    void removeUnits(const std::vector<TSqlUnitDef*>& units);
    void update();
    const ISqlUnifier& unifier() const;

    ITextInput& input_;
    ISqlProducer* producer_ = nullptr;
    std::vector<TGridColumnSpec> columns_{TGridColumnSpec{}};
    std::vector<char> selection_ = std::vector<char>(1, 0);
    int clickedColumn_ = -1;
    bool showMasked_ = false;
    TGridAppearanceType appearance_ = gaStandard;
    ISqlUnifier fallbackUnifier_{""};
};

} // namespace tavelon::kestrel
