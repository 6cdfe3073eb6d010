#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/ASLed.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/ifilterdialog.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "Kestrel/KestrelSqlGui/iviewpanel.h"
#include "platform/paths.h"

#include "platform/prompter.h"
#include "platform/wx/picture_key.h"
#include <wx/button.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <typeinfo>

namespace tavelon::kestrel {

namespace {

void plainMessage(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "", text);
}

} // namespace

TDbEditorForm::TDbEditorForm(wxWindow* owner, long style)
    : TASDialogForm(owner, std::string(), style) {
    producer_ = std::make_unique<ISqlProducer>();
    producer_->setDataSource(&dataSource_);
    producer_->setDispatcher(&dispatcher_);
    filterDialog_ = std::make_unique<IFilterDialog>(nullptr);
    filterDialog_->setSqlProducer(producer_.get());
    updater_ = std::make_unique<ITableUpdater>(nullptr);
    updater_->KeyDataSource = &dataSource_;
    reportHeaderPath = platform::resourceFile("ReportHeader.txt").string();

    const std::array<std::function<void()>, kDbEditorButtonCount> clicks = {
        [this] { addClick(); },    [this] { deleteClick(); }, [this] { editClick(); },
        [this] { filterClick(); }, [this] { exportClick(); }, nullptr,
        [this] { printClick(); }};
    for (int i = 0; i < kDbEditorButtonCount; ++i) {
        const TDbEditorButtonDef& def = dbEditorButtons()[i];
        TNotifyEvent onClick;
        if (clicks[i]) {
            onClick = [click = clicks[i]](TObject*) { click(); };
        }
        buttons_[i] = static_cast<TASToolbarButton*>(
            ButtonBar().AddButton(def.caption, true, loadGlyph(def.glyph), 0, def.hint, onClick));
    }

    client_ = new wxPanel(this);
    client_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    SetAlign(client_, alClient);

    bottomStrip_ = new wxPanel(client_, wxID_ANY, wxDefaultPosition, wxSize(-1, 37));
    viewPanel_ = new IViewPanel(bottomStrip_);
    // The strip grows with the view panel, which is as high as its list needs.
    const int viewHeight = viewPanel_->GetSize().y;
    const int stripHeight = std::max(37, viewHeight + 16);
    bottomStrip_->SetMinSize(wxSize(-1, stripHeight));
    refresh_ = new wxBitmapButton(bottomStrip_, wxID_ANY, loadImage("kestrel/refresh_16.bmp"),
                                  wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    const wxSize refreshSize(std::max(21, refresh_->GetBestSize().x),
                             std::max(21, refresh_->GetBestSize().y));
    refresh_->SetMinSize(refreshSize);
    platform::givePictureKey(*refresh_, wxString::FromUTF8("Odśwież widok"), {WXK_F5, wxMOD_NONE});
    refresh_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { refreshClick(); });

    // How far the grid's rows are read, and a way to stop a long read: the rows read stay. The
    // count takes the strip's free room, and at least what its text needs: never cut.
    count_ = new wxStaticText(bottomStrip_, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    count_->SetMinSize(wxSize(0, -1));
    stopRead_ = new wxButton(bottomStrip_, wxID_ANY, wxString::FromUTF8("Przerwij"));
    stopRead_->SetToolTip(wxString::FromUTF8("Przerwij wczytywanie wierszy"));
    stopRead_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { producer_->cancelRead(); });
    stopRead_->Hide();
    producer_->OnRowsRead.connect(this, &TDbEditorForm::readProgressed);
    producer_->OnCurrentRowGone.connect(this, &TDbEditorForm::currentRowGone);
    describeGoneRow = goneRowText;

    auto* right = new wxPanel(bottomStrip_, wxID_ANY, wxDefaultPosition, wxSize(270, stripHeight));
    auto* datePanel = new wxPanel(right, wxID_ANY, wxPoint(0, 0), wxSize(130, stripHeight));
    std::string today;
    if (IDatabase* database = IDatabase::global()) {
        try {
            today = todayText(database->serverDate());
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("Server date not read: ") + e.what());
        }
    }
    date_ = new wxStaticText(datePanel, wxID_ANY, wxString::FromUTF8(today), wxPoint(0, 0),
                             wxSize(130, -1), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    wxFont bold = date_->GetFont();
    bold.MakeBold();
    date_->SetFont(bold);
    // Wide enough for the whole date in the bold font, with the label's own margins.
    const int dateWidth = std::max(130, date_->GetTextExtent(date_->GetLabel()).x + 16);
    right->SetSize(dateWidth + 140, stripHeight);
    right->SetMinSize(right->GetSize());
    datePanel->SetSize(dateWidth, stripHeight);
    date_->SetSize(dateWidth, date_->GetBestSize().y);
    date_->Move(0, (stripHeight - date_->GetSize().y) / 2);
    auto* lampPanel =
        new wxPanel(right, wxID_ANY, wxPoint(right->GetSize().x - 70, 0), wxSize(70, stripHeight));
    for (int i = 0; i < 3; ++i) {
        lamps_[i] = new TASLed(lampPanel);
        lamps_[i]->Move(70 - 51 + 17 * i, (stripHeight - 15) / 2);
    }
    lamps_[2]->SetColor(lcYellow);

    // Escape closes a form shown as a dialog (the history) like any dialog.
    SetEscapeId(wxID_ANY);

    grid_ = new IDbGrid(client_);
    // The grid scrolls its rows and columns: the form needs room for a few of them, not all.
    grid_->SetMinSize(wxSize(200, 120));
    grid_->SetToolTip("Lewy Przycisk Myszy - Zaznaczanie\nPrawy Przycisk Myszy - Menu");

    // The views, the refresh button and the date in one row: a narrow window never draws
    // one over another, and grows to hold them all.
    auto* stripSizer = new wxBoxSizer(wxHORIZONTAL);
    stripSizer->AddSpacer(16);
    stripSizer->Add(viewPanel_, 0, wxALIGN_CENTRE_VERTICAL);
    stripSizer->AddSpacer(21);
    stripSizer->Add(refresh_, 0, wxALIGN_CENTRE_VERTICAL);
    // The count takes the width of its text; the room left over goes to the spacers around it,
    // which give way first where the strip is narrow, never the count.
    stripSizer->AddStretchSpacer(1);
    stripSizer->Add(count_, 0, wxALIGN_CENTRE_VERTICAL);
    stripSizer->AddStretchSpacer(1);
    stripSizer->Add(stopRead_, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 8);
    stripSizer->Add(right, 0, wxEXPAND);
    bottomStrip_->SetSizer(stripSizer);
    auto* clientSizer = new wxBoxSizer(wxVERTICAL);
    clientSizer->Add(grid_, 1, wxEXPAND);
    clientSizer->Add(bottomStrip_, 0, wxEXPAND);
    // Without a size grip: the window's own border resizes it. A text too long for the window
    // ends in an ellipsis and shows whole as the tip.
    status_ = new wxStatusBar(client_, wxID_ANY,
                              wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE);
    clientSizer->Add(status_, 0, wxEXPAND);
    client_->SetSizer(clientSizer);
    // Wide enough for the bar and the whole bottom strip (the lamps at its right end included),
    // also once the bar takes a second column.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { fitBottomStrip(); });
    });

    askPrintTitle = [](const std::string& initial) {
        return platform::Prompter::current().askText("Wydruk Rekordu", "Wpisz tytuł wydruku",
                                                     initial);
    };
}

TDbEditorForm::~TDbEditorForm() {
    KESTREL_LOG("DbEditorForm::~TDbEditorForm()");
    producer_->OnRowsRead.disconnect(this, &TDbEditorForm::readProgressed);
    producer_->OnCurrentRowGone.disconnect(this, &TDbEditorForm::currentRowGone);
    // The grid and the view strip let go of the producer before it goes.
    grid_->setSqlProducer(nullptr);
    DestroyChildren();
}

void TDbEditorForm::readProgressed() {
    const TReadProgress& progress = producer_->readProgress();
    // What the last refresh said no longer holds once rows are read again.
    if (!status_->GetStatusText().empty())
        status_->SetStatusText(wxString());
    const wxString text = wxString::FromUTF8(readProgressText(progress));
    // Laid out whenever the text changes: a label sized for the text it had before, or for none
    // when the window was first laid out, would cut the new one.
    bool relayout = count_->GetLabel() != text;
    count_->SetLabel(text);
    // The text's width with a margin on each side; the window grows only when the strip's free
    // room cannot hold it.
    const int needed = text.empty() ? 0 : count_->GetTextExtent(text).x + 16;
    if (count_->GetMinSize().x != needed) {
        count_->SetMinSize(wxSize(needed, -1));
        relayout = true;
    }
    const bool reading = progress.phase == TReadProgress::Reading;
    if (stopRead_->IsShown() != reading) {
        stopRead_->Show(reading);
        relayout = true;
    }
    if (relayout) {
        bottomStrip_->Layout();
        fitBottomStrip();
    }
}

void TDbEditorForm::currentRowGone() {
    const wxString text = wxString::FromUTF8(describeGoneRow(producer_->goneCurrentRow()));
    status_->SetStatusText(text);
}

void TDbEditorForm::fitBottomStrip() {
    const int bar =
        ButtonBar().IsShown() && ButtonBar().Style() == tsVert ? ButtonBar().GetSize().x : 0;
    const int needed = bar + client_->GetSizer()->CalcMin().x;
    const int screen = wxDisplay(this).GetClientArea().width - (GetSize().x - GetClientSize().x);
    const int width = std::min(needed, screen);
    // As a least size the toolkit and the window manager widen the window to it, and leave its
    // height as it is; setting a size here could take a height not yet confirmed.
    const int outer = width + GetSize().x - GetClientSize().x;
    if (GetMinSize().x != outer)
        SetMinSize(wxSize(outer, GetMinSize().y));
}

void TDbEditorForm::runUpdater(const char* caption, int kind, const char* failure) {
    if (caption)
        updater_->setCaption(caption);
    updater_->UpdateKind = static_cast<TUpdateKind>(kind);
    const int result = updater_->Execute(true);
    if (result == 0 || updater_->changedMeanwhile()) {
        // Also after a refused change: the grid then shows the other user's version.
        producer_->Update();
    } else if (result == 2) {
        // A server that went away is no problem of the record: say what happened, as an error
        // as every window tells the outage.
        const IDatabase* database = IDatabase::global();
        if (database && database->serverAway())
            platform::Prompter::current().message(
                platform::MessageKind::Error, "",
                database->serverAwayMessage("Zmiany rekordu nie zostały zapisane."));
        else
            plainMessage(failure);
    }
}

void TDbEditorForm::addClick() {
    runUpdater("Dodaj Rekord", ukInsert, "Problem z dodaniem rekordu.");
}

void TDbEditorForm::editClick() {
    runUpdater("Edycja rekordu", ukModify, "Problem z modyfikacją rekordu.");
}

void TDbEditorForm::deleteClick() {
    if (!askYesNo("Czy napewno usunąć ten rekord?"))
        return;
    const std::string name = className(typeid(*this)) + "::deleteRecordRequested";
    KESTREL_LOG("Emitting signal " + name);
    {
        DebugIndent indent;
        deleteRecordRequested.emit(this);
    }
    KESTREL_LOG("Finished emitting signal " + name);
    runUpdater(nullptr, ukDelete, "Problem z usunięciem rekordu.");
}

void TDbEditorForm::filterClick() {
    if (filterDialog_->Execute())
        producer_->Update();
}

void TDbEditorForm::exportClick() {
    const auto* query = dynamic_cast<TmQuery*>(dataSource_.DataSet());
    const std::string sql = query ? query->SQL() : producer_->CurrentSql();
    const std::string table = producer_->TableDef() ? producer_->TableDef()->tableName() : "";
    if (exportImportDialog) {
        exportImportDialog(sql.c_str(), table.c_str());
    } else {
        KESTREL_LOG("No export and import function");
    }
    // Rows may have been imported, whatever the dialog says.
    producer_->Update();
}

void TDbEditorForm::refreshClick() {
    viewPanel_->refresh();
    const std::string table = producer_->TableDef() ? producer_->TableDef()->tableName() : "";
    if (ViewManager.target() != nullptr) {
        const std::string view = ViewManager.target()->currentView(table);
        if (!view.empty()) {
            ViewManager.target()->refreshView(table, view);
            return;
        }
    }
    producer_->refreshChanged();
}

void TDbEditorForm::printClick() {
    if (grid_->detailsShown()) {
        printRecord();
    } else {
        printTable();
    }
}

std::optional<std::string> TDbEditorForm::reportHeader() {
    std::optional<std::string> header = readReportHeader(reportHeaderPath);
    if (!header) {
        showInfoBox("Nie można odczytać pliku nagłówka wydruku \"" + reportHeaderPath + "\".");
    }
    return header;
}

void TDbEditorForm::printRecord() {
    const std::optional<std::string> header = reportHeader();
    if (!header)
        return;
    TDataSet* query = dataSource_.DataSet();
    if (query == nullptr || query->IsEmpty())
        return;
    const std::optional<std::string> title = askPrintTitle(recordTitle(query->RecNo()));
    if (!title)
        return;
    const std::string page = recordPageHtml(*header, *title, recordFields(*query, *producer_));
    if (reportDialogHtml) {
        reportDialogHtml(page.c_str(), IDbEditorDialog::showSysPrintDialog() ? 1 : 0);
    }
}

void TDbEditorForm::printTable() {
    const std::optional<std::string> header = reportHeader();
    if (!header)
        return;
    const std::string table = producer_->TableDef() ? producer_->TableDef()->tableName() : "";
    const std::string title =
        ViewManager.target() != nullptr ? ViewManager.target()->currentView(table) : "";
    const TTablePrintArguments arguments(*header, *producer_);
    const auto* query = dynamic_cast<TmQuery*>(dataSource_.DataSet());
    const std::string sql = query ? query->SQL() : producer_->CurrentSql();
    IDatabase* database = IDatabase::global();
    const std::string dataSourceName = database ? database->DataBaseName() : "";
    if (reportDialogSql) {
        reportDialogSql(sql.c_str(), dataSourceName.c_str(), title.c_str(), arguments.constants(),
                        arguments.arrayConstants(), "", "",
                        IDbEditorDialog::showSysPrintDialog() ? 1 : 0);
    }
}

} // namespace tavelon::kestrel
