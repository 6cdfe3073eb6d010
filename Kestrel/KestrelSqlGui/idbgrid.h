#pragma once

// The read-only grid of a record window: the current result of its SQL producer, read in place
// by a virtual table and formatted as each cell is drawn, so a result of any size opens at
// once. The grid's cursor row is the data set's current row, both ways, and the one row
// highlighted. Clicks on column titles
// select columns; a right click pops up the context menu whose actions (TDbGridModel) reshape
// the producer's units. A double click on the row labels shows the current row as a list of
// names and values.

#include "Kestrel/KestrelSqlGui/dbgridmodel.h"
#include "Kestrel/KestrelSqlGui/idbgridmenu.h"

#include <wx/bitmap.h>
#include <wx/grid.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxButton;
class wxListCtrl;
class wxStaticText;

namespace tavelon::kestrel {

class IDbGridTable;
class IDbGridCover;

class IDbGrid : public wxGrid, public TObject {
public:
    explicit IDbGrid(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~IDbGrid() override;

    ISqlProducer* SqlProducer() const { return model_.SqlProducer(); }
    void setSqlProducer(ISqlProducer* producer);

    TGridAppearanceType Appearance() const { return model_.Appearance(); }
    void setAppearance(TGridAppearanceType type) { model_.setAppearance(type); }

    // Whether a right click opens the context menu.
    bool ContextMenu = true;

    // Blank mode paints nothing but white (before login).
    void setBlank(bool blank);
    bool blank() const { return blank_; }
    bool detailsShown() const { return detailsShown_; }

    TDbGridModel& model() { return model_; }
    const TDbGridModel& model() const { return model_; }

    // The data set shown, or null.
    TDataSet* dataSet() const;

    // What covers the grid instead of rows: "" when nothing does, else the text written on
    // the white surface (empty for blank mode, "Brak kolumn w widoku" without columns).
    bool covered() const;
    std::string coverText() const;

    // Columns measured on rows so far (widths of a view are measured once, not at every
    // refresh).
    int widthMeasurements() const { return widthMeasurements_; }

    // Stands the keyboard on the current row: the cursor on the data set's current record,
    // that row the one highlighted, and the focus in the grid, so that the arrows move on from
    // the row the user sees. After a window over the grid closed (an operation and its box).
    void takeKeysOnCurrentRow();

    // The record-details view's window (null before its first use) and header text.
    wxWindow* detailsPanel() const { return details_; }
    std::string detailsHeader() const;

protected:
    // Pops the context menu up; tests replace it to look at the menu.
    virtual void popUpMenu(wxMenu& menu, const wxPoint& position);

    void DrawColLabel(wxDC& dc, int col) override;

private:
    class TextInput;

    void columnsRebuilt();
    void layoutChanged();
    void refreshCover();
    // Width of a column whose unit has none stored, measured on its header and the rows read.
    int measuredWidth(int col);
    void rowsAppended();
    void rowsRefreshed();
    void followDataSet();
    // The row highlighted is the cursor's row and no other.
    void highlightCursorRow();

    // A move typed while the first rows of a result are still being read is held, and made
    // once they come: the user's first keys are not lost to an empty grid.
    void onKeyDown(wxKeyEvent& event);
    void makeHeldMoves();

    void onSelectCell(wxGridEvent& event);
    void onLabelLeftClick(wxGridEvent& event);
    void onCellLeftClick(wxGridEvent& event);
    void onRightClick(wxGridEvent& event);
    void onLabelLeftDoubleClick(wxGridEvent& event);
    void onColumnMove(wxGridEvent& event);
    void onColumnSize(wxGridSizeEvent& event);
    void onMenu(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);

    void showDetails();
    void updateDetailsView();
    void detailsButtonClick(wxCommandEvent& event);
    void placeOverlays();

    std::unique_ptr<TextInput> input_;
    TDbGridModel model_;
    IDbGridTable* table_; // owned by the grid
    IDBGridMenu menu_;
    bool blank_ = false;
    bool detailsShown_ = false;
    // Set while the grid moves its cursor to follow the data set.
    bool following_ = false;
    // Set while the grid highlights the cursor's row itself.
    bool highlighting_ = false;
    wxBitmap sortDown_;
    wxBitmap sortUp_;
    wxBitmap filter_;
    IDbGridCover* cover_ = nullptr;
    wxWindow* details_ = nullptr;
    wxStaticText* header_ = nullptr;
    wxListCtrl* list_ = nullptr;
    // Widths measured for the view, by field name.
    std::map<std::string, int> measured_;
    // The statement they were measured on.
    std::string measuredFor_;
    int widthMeasurements_ = 0;
    // The moves held until the rows come: key code and modifiers.
    std::vector<std::pair<int, int>> heldMoves_;
};

} // namespace tavelon::kestrel
