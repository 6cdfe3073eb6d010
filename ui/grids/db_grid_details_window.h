#pragma once

// The panel through which the library shows a grid: the data grid and, in its place, a details
// view listing the current row's columns and values, with buttons to the previous and next
// record and back to the table. Activating a row, or the column menu's details entry, opens
// the details view.

#include "ui/core/hidden_implementation.h"

#include <wx/panel.h>

#include <set>

class wxBoxSizer;
class wxButton;
class wxListCtrl;
class wxSizeEvent;
class wxStaticText;

namespace tavelon::ui {

class DbGrid;
class SqlProducer;

class DbGridWindow : public wxPanel {
public:
    enum { idTableButton = 200, idPreviousButton = 201, idNextButton = 202 };

    DbGridWindow(wxWindow* parent, int id);
    ~DbGridWindow() override;

    DbGridWindow(const DbGridWindow&) = delete;
    DbGridWindow& operator=(const DbGridWindow&) = delete;

    void setSqlProducer(SqlProducer* producer);
    SqlProducer* sqlProducer();
    int numberOfRows();
    // Valid while the grid lives; changes with the selection.
    const std::set<int>& selectedRows();
    // -1 when there is none, 0 before the first fill.
    int selectedRow();
    // Neither scrolls nor refreshes the details view.
    void selectRow(int row, bool add, bool range);
    void scrollToSelectedRow();
    void setContextMenu(bool enabled);
    void SetShowDetailsOnRowActivatation(bool show);
    bool isDetailsMode() const { return detailsMode_; }
    DbGrid* GetDbGrid() { return grid_; }

    // Refills the details view from the current row; nothing in table mode.
    void updateDetails();
    void showDetails();

    void onTableBtn(wxCommandEvent& event);
    void onLeftBtn(wxCommandEvent& event);
    void onRightBtn(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);

    // The parts, for tests.
    wxStaticText* recordLabel() const { return recordLabel_; }
    wxListCtrl* detailsList() const { return detailsList_; }
    wxButton* previousButton() const { return previousButton_; }
    wxButton* nextButton() const { return nextButton_; }
    wxButton* tableButton() const { return tableButton_; }
    wxPanel* detailsPanel() const { return detailsPanel_; }
    // The count of rows read and the button that stops the read.
    wxStaticText* countLabel() const { return count_; }
    wxButton* stopReadButton() const { return stopRead_; }
    // The column menu's entry that opens the details view.
    int detailsMenuId() const;

    class ImplementationWIP;

private:
    // Shows the details panel or the grid.
    void showMode(bool details);
    // Moves to the row and refreshes the details view.
    void stepTo(int row);
    // The count and the stop button follow the producer's read.
    void showReadProgress();
    void onStopRead(wxCommandEvent& event);

    HiddenImplementationWithInterfacePointer<DbGridWindow> d_;
    bool detailsMode_ = false;
    wxPanel* detailsPanel_ = nullptr;
    wxStaticText* recordLabel_ = nullptr;
    wxListCtrl* detailsList_ = nullptr;
    wxButton* previousButton_ = nullptr;
    wxButton* nextButton_ = nullptr;
    wxButton* tableButton_ = nullptr;
    DbGrid* grid_ = nullptr;
    wxBoxSizer* sizer_ = nullptr;
    wxBoxSizer* readStrip_ = nullptr;
    wxStaticText* count_ = nullptr;
    wxButton* stopRead_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
