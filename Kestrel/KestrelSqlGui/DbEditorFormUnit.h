#pragma once

// The window of a record browser: the grid of one table with a vertical button bar for adding,
// deleting, editing, filtering, exporting, history and printing, and a bottom strip with the
// saved-view panel, a refresh button, today's date and three status lamps. Its browser
// (IDbEditorDialog) wires it; the window handles its own buttons.

#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/uidispatcherwx.h"
#include "Kestrel/KestrelSqlGui/ASDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/dbeditorlogic.h"
#include "ui/tavelon_ui.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class wxBitmapButton;
class wxButton;
class wxPanel;
class wxStaticText;
class wxStatusBar;

namespace tavelon::kestrel {

class IDbGrid;
class IFilterDialog;
class ISqlProducer;
class ITableUpdater;
class IViewPanel;
class TASLed;
class TASToolbarButton;

using TReportDialogSql = decltype(&::report_dialog_sql);
using TReportDialogHtml = decltype(&::report_dialog_html);
using TExportImportDialog = decltype(&::export_import_dialog);

class TDbEditorForm : public TASDialogForm {
public:
    // The style gives the border: a fixed one with the system menu unless the browser asks for
    // a sizeable window.
    explicit TDbEditorForm(wxWindow* owner, long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~TDbEditorForm() override;

    TDataSource& dataSource() { return dataSource_; }
    ISqlProducer& producer() const { return *producer_; }
    ITableUpdater& tableUpdater() const { return *updater_; }
    IFilterDialog& filterDialog() const { return *filterDialog_; }
    IDbGrid& grid() const { return *grid_; }
    IViewPanel& viewPanel() const { return *viewPanel_; }
    TASToolbarButton& button(TDbEditorButton which) const { return *buttons_[which]; }
    wxBitmapButton& refreshButton() const { return *refresh_; }
    TASLed& lamp(int index) const { return *lamps_[index]; }
    wxPanel& bottomStrip() const { return *bottomStrip_; }
    wxStaticText& dateLabel() const { return *date_; }
    // The count of rows read, and the button that stops a read under way.
    wxStaticText& countLabel() const { return *count_; }
    wxButton& stopReadButton() const { return *stopRead_; }
    // The line under the strip that says what happened to the rows shown.
    wxStatusBar& statusBar() const { return *status_; }
    // Its words for the row under the cursor that a refresh took out, gone from the table
    // (goneRowText unless replaced).
    std::function<std::string(const std::vector<std::pair<std::string, std::string>>&)>
        describeGoneRow;

    std::string pageHeaderAddOn;
    signal deleteRecordRequested;

    TReportDialogSql reportDialogSql = nullptr;
    TReportDialogHtml reportDialogHtml = nullptr;
    TExportImportDialog exportImportDialog = nullptr;
    // The print title question; the prompter's text box unless replaced. None when cancelled.
    std::function<std::optional<std::string>(const std::string& initial)> askPrintTitle;

    // The button actions.
    void addClick();
    void editClick();
    void deleteClick();
    void filterClick();
    void exportClick();
    void refreshClick();
    void printClick();
    // The two prints behind the print button: the current record as a page, the whole table.
    void printRecord();
    void printTable();

    // Where the report header is read from (the program folder unless replaced).
    std::string reportHeaderPath;

private:
    // Grows the form to hold its bar and its whole bottom strip, and keeps it from shrinking
    // below that.
    void fitBottomStrip();
    void readProgressed();
    void currentRowGone();
    void runUpdater(const char* caption, int kind, const char* failure);
    // The header file's text; none, after telling the user, when it cannot be read.
    std::optional<std::string> reportHeader();

    TDataSource dataSource_;
    TWxDispatcher dispatcher_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<IFilterDialog> filterDialog_;
    std::unique_ptr<ITableUpdater> updater_;
    std::array<TASToolbarButton*, kDbEditorButtonCount> buttons_{};
    wxPanel* client_ = nullptr;
    wxPanel* bottomStrip_ = nullptr;
    IViewPanel* viewPanel_ = nullptr;
    wxBitmapButton* refresh_ = nullptr;
    wxStaticText* date_ = nullptr;
    wxStaticText* count_ = nullptr;
    wxButton* stopRead_ = nullptr;
    wxStatusBar* status_ = nullptr;
    std::array<TASLed*, 3> lamps_{};
    IDbGrid* grid_ = nullptr;
};

} // namespace tavelon::kestrel
