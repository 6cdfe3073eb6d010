#pragma once

// The read-only grid of a grid view: the rows of its producer's last result, read in place by a
// virtual table and formatted as each cell is drawn, so that a result of any size opens at
// once. Its own row selection shows as cell colours, the current row as an arrow; column labels
// carry the sort and filter icons and are dragged to reorder the units; a right click opens the
// column menu, whose commands (DbGridCommands) change the producer's units and re-run it.

#include "ui/core/signals.h"
#include "ui/grids/db_grid.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/db_grid_menu_window.h"

#include <wx/bitmap.h>
#include <wx/grid.h>

#include <map>
#include <memory>
#include <set>

namespace tavelon::ui {

class DbGridTable;
class Query;
class SqlProducer;

class DbGrid : public wxGrid {
public:
    explicit DbGrid(wxWindow* parent);
    ~DbGrid() override;

    DbGrid(const DbGrid&) = delete;
    DbGrid& operator=(const DbGrid&) = delete;

    // Not owned; null lets go. The columns and rows change with the producer's next update.
    void setSqlProducer(SqlProducer* producer);
    SqlProducer* sqlProducer() const { return commands_.producer(); }

    DbGridMenu& menu() { return menu_; }
    DbGridCommands& commands() { return commands_; }

    void selectRow(int row, bool add, bool range);
    void scrollToSelectedRow();
    const std::set<int>& selectedRows() const { return selection_.rows(); }
    int currentRow() const { return selection_.current(); }

    bool contextMenuEnabled() const { return contextMenuEnabled_; }
    void setContextMenuEnabled(bool enabled) { contextMenuEnabled_ = enabled; }
    bool showMasked() const { return commands_.showMasked(); }

    // The column keys: one unit display name per grid column.
    const std::vector<wxString>& columnKeys() const { return commands_.columnKeys(); }
    int clickedColumn() const { return commands_.clickedColumn(); }
    int dragFrom() const { return dragFrom_; }
    int dragTo() const { return dragTo_; }
    // The column under x of the label window; -1 near a border or past the last column.
    int columnAt(int x) const;

    // Replaces the prompter's text box that asks for names and numbers; null puts it back.
    void setTextEntry(TextEntry* entry);
    // What asks: the prompter, or the entry set above. Its owners ask through it too.
    TextEntry& textEntry();

    // The Return key or a double click on a cell, with rows shown.
    signal rowActivated;
    // The rows of a new result are in, or rows shown were brought up to date in place; the
    // owner refreshes what depends on the current row.
    signal rowsFilled;
    // The producer's read progress changed (SqlProducer::readProgress).
    signal readProgressed;

    // Columns measured on their rows so far: a view's widths are measured once, not at every
    // refresh.
    int widthMeasurements() const { return widthMeasurements_; }

protected:
    // Pops the column menu up; tests look at it instead.
    virtual void popUpMenu(wxMenu& menu);

    void DrawColLabel(wxDC& dc, int col) override;
    void DrawRowLabel(wxDC& dc, int row) override;

private:
    class PromptedEntry;
    class ForwardingEntry;

    void updateColumns();
    void producerUpdated();
    void producerRowsRead();
    // Rows of the result shown changed in place: the row count follows, the user stands on
    // the record the producer names (the one just changed), else on the same row number.
    void producerRowsRefreshed();
    void producerDestroyed();
    // A new result is filled in; rows added to the one shown are only appended.
    void showResult();
    void fillRows(const Query& result);
    // Columns without a stored width as wide as their header and values; a lone column as
    // wide as the grid.
    void sizeColumnsToContent();
    // The width of a column without a stored one, measured once per view.
    int measuredWidth(int col);
    void fillLoneColumn();
    void connectProducer(bool connected);

    void onMenu(wxCommandEvent& event);
    void onColSize(wxGridSizeEvent& event);
    void onCellLeftDClick(wxGridEvent& event);
    void onCellLeftClick(wxGridEvent& event);
    void onCellRightClick(wxGridEvent& event);
    void onLabelLeftClick(wxGridEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onColLabelMouse(wxMouseEvent& event);

    std::unique_ptr<PromptedEntry> promptedEntry_;
    std::unique_ptr<ForwardingEntry> entry_;
    DbGridCommands commands_;
    DbGridMenu menu_;
    // Owned by the grid once set as its table.
    DbGridTable* table_;
    GridRowSelection selection_;
    bool contextMenuEnabled_ = true;
    int dragFrom_ = -1;
    int dragTo_ = -1;
    int lastTableColumnId_ = -1;
    // What a lone column's header and values need, before it takes the grid's width.
    int loneContentWidth_ = 0;
    // Widths measured for the view, by column label.
    std::map<wxString, int> measured_;
    // The statement they were measured on.
    wxString measuredFor_;
    int widthMeasurements_ = 0;
    wxBitmap sortAscendingBitmap_;
    wxBitmap sortDescendingBitmap_;
    wxBitmap filterBitmap_;
};

} // namespace tavelon::ui
