#include "ui/reports/report_document_dialog.h"

#include "platform/paths.h"
#include "platform/window_state.h"
#include "platform/wx/window_mapping.h"
#include "ui/core/file_helpers.h"
#include "ui/core/picture_file.h"
#include "ui/core/replace_question.h"
#include "ui/core/wx_utf8.h"
#include "ui/reports/html_browser.h"
#include "ui/reports/make_html_browser.h"
#include "ui/reports/report_document.h"
#include "ui/reports/report_style.h"
#include "ui/reports/report_style_dialog.h"
#include "ui/reports/scripted_report.h"
#include "ui/widgets/button.h"

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tavelon::ui {

class ReportDialog::ImplementationWIP : public wxEvtHandler,
                                        public ImplementationWIPBase<ReportDialog> {
public:
    explicit ImplementationWIP(ReportDialog* owner)
        : ImplementationWIPBase<ReportDialog>(owner) {}

    void previewClicked(wxCommandEvent&) { browser->preview(completeHtmlDocument(page)); }
    void printClicked(wxCommandEvent&) {
        browser->print(completeHtmlDocument(page), sysPrintDialog);
    }
    // The browser shows the document that Save writes, so a saved report looks as it did.
    void show() { browser->setPage(completeHtmlDocument(page)); }
    void saveClicked(wxCommandEvent&);
    void settingsClicked(wxCommandEvent&);
    void closeClicked(wxCommandEvent&) {
        ReportDialog* window = interfaceObject();
        if (window->IsModal())
            window->EndModal(0);
        else
            window->Hide();
    }

    HtmlBrowser* browser = nullptr;
    wxString page;
    bool sysPrintDialog = false;
    wxString header;
    bool columnStyles = false;
    Button* settingsButton = nullptr;
};

ReportDialog::ReportDialog(wxWindow* parent, int browserKind)
    : DialogBase(parent, wxID_ANY, _("Report"), wxDefaultPosition, wxSize(700, 500),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                     wxRESIZE_BORDER) {
    const wxBitmap icon = loadPicture("docs_16.png");
    if (icon.IsOk()) {
        wxIcon windowIcon;
        windowIcon.CopyFromBitmap(icon);
        SetIcon(windowIcon);
    }

    ImplementationWIP& d = d_.create(this);
    d.header = _("page &p of &P, printed &d");
    d.browser = makeHtmlBrowser(this, browserKind);
    d.browser->setHeader(d.header);

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(d.browser, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    struct ButtonSpec {
        int id;
        wxString label;
        const char* picture;
        void (ImplementationWIP::*handler)(wxCommandEvent&);
    };
    const ButtonSpec buttons[] = {
        {previewId, _("P&review"), "docs_32.png", &ImplementationWIP::previewClicked},
        {printId, _("&Print"), "print_32.png", &ImplementationWIP::printClicked},
        {saveId, _("&Save report"), "export_32.png", &ImplementationWIP::saveClicked},
        {settingsId, _("S&ettings"), "sett_32.png", &ImplementationWIP::settingsClicked},
        {closeId, _("&Close"), "cancel_32.png", &ImplementationWIP::closeClicked},
    };
    for (const ButtonSpec& spec : buttons) {
        auto* button =
            new Button(this, spec.id, spec.label, loadPicture(spec.picture), Button::Alignment(0));
        row->Add(button, 0, wxALL, 10);
        Bind(wxEVT_BUTTON, spec.handler, &d, spec.id);
        if (spec.id == settingsId)
            d.settingsButton = button;
    }
    // Escape closes the window as its Close button does.
    SetEscapeId(closeId);
    // The row keeps its own width, centred under the browser.
    box->Add(row, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(box);
    // Never narrower than the buttons, which are sized to their captions.
    const int buttonsWidth = box->CalcMin().x;
    SetMinSize(wxSize(buttonsWidth, 300));
    placeAsLeft(buttonsWidth);
    // Kept as the user leaves it, for the next report.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            return;
        const wxPoint corner = platform::framedCorner(*this).value_or(GetPosition());
        const wxSize size = GetSize();
        platform::writeWindowState(platform::reportWindowStateFile(),
                                   {corner.x, corner.y, size.x, size.y, IsMaximized()});
    });
}

void ReportDialog::placeAsLeft(int leastWidth) {
    wxWindow* over = GetParent() ? GetParent() : this;
    const int display = wxDisplay::GetFromWindow(over);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    if (const std::optional<platform::WindowState> kept =
            platform::readWindowState(platform::reportWindowStateFile())) {
        const platform::WindowState placed =
            platform::placedWindowState(kept, {area.x, area.y, area.width, area.height, false});
        SetSize(placed.x, placed.y, std::max(placed.width, leastWidth), placed.height);
        Layout();
        if (kept->maximized)
            Maximize(true);
        return;
    }
    // The first time two thirds of the work area, which shows a page of a report whole.
    SetSize(wxSize(std::max(area.width * 2 / 3, leastWidth), area.height * 2 / 3));
    Layout();
}

void ReportDialog::setShowSysPrintDialog(bool show) {
    d_->sysPrintDialog = show;
}

bool ReportDialog::showSysPrintDialog() const {
    return d_->sysPrintDialog;
}

wxString ReportDialog::pageHeader() const {
    return d_->header;
}

void ReportDialog::setPageHeader(const wxString& header) {
    d_->header = header;
    d_->browser->setHeader(header);
}

void ReportDialog::setPrintScaling(PrintScaling scaling) {
    d_->browser->setPrintScaling(scaling);
}

void ReportDialog::setPage(const wxString& html) {
    ImplementationWIP& d = *d_;
    d.page = html;
    d.show();
    switch (pageMarkers(html)) {
    case PageMarkers::columnStyles:
        d.columnStyles = true;
        break;
    case PageMarkers::globalFontOnly:
        d.columnStyles = false;
        break;
    case PageMarkers::none:
        // Hidden, not disabled; nothing shows it again.
        d.settingsButton->Hide();
        Layout();
        break;
    }
}

const wxString& ReportDialog::page() const {
    return d_->page;
}

HtmlBrowser* ReportDialog::browser() const {
    return d_->browser;
}

void ReportDialog::ImplementationWIP::saveClicked(wxCommandEvent&) {
    // The chooser starts where the last report went, else in the user's documents.
    const std::filesystem::path folder =
        reportSaveFolder(rememberedReportFolder(), documentsFolder(), documentsFolder());
    // The question before replacing a file is the window's own, asked after the chooser.
    wxFileDialog chooser(interfaceObject(), _("Save report"), fromUtf8(folder.string()), wxString(),
                         _("Internet page (*.html;*.htm)|*.html;*.htm"), wxFD_SAVE);
    if (chooser.ShowModal() != wxID_OK)
        return;
    if (chooser.GetPath().empty())
        return;
    // A name typed without an extension becomes an internet page's.
    const wxString path = wxString::FromUTF8(
        reportSavePath(std::filesystem::path(chooser.GetPath().utf8_string())).string());
    if (wxFileExists(path) && !askReplaceFile(_("Save report"), path))
        return;
    // A complete document in UTF-8, without a byte-order mark, that a browser shows as the
    // window did.
    if (writeFile(path, completeHtmlDocument(page)))
        rememberReportFolder(std::filesystem::path(path.utf8_string()).parent_path());
}

void ReportDialog::ImplementationWIP::settingsClicked(wxCommandEvent&) {
    // The page stays UTF-8 throughout: no character is lost on the way. A cancelled change
    // leaves the page shown as it is, scrolled where the user left it.
    bool changed = false;
    {
        ReportSettingsDialog settings(interfaceObject());
        changed = settings.execute(page, columnStyles);
    }
    if (changed)
        show();
}

bool ReportDialog::generateReport(const wxString& script, const wxString& dataSource,
                                  const std::vector<ReportConstant>& constants,
                                  const std::vector<ReportArrayConstant>& arrayConstants) {
    const std::optional<wxString> page =
        runReportScript(script, dataSource, constants, arrayConstants,
                        platform::ProgressSink::current(), platform::programFolder());
    if (!page)
        return false;
    setPage(*page);
    return true;
}

bool ReportDialog::prepareSqlReport(const wxString& sql, const wxString& dataSource,
                                    const wxString& title,
                                    const std::vector<ReportConstant>& constants,
                                    const std::vector<ReportArrayConstant>& arrayConstants,
                                    const wxString& afterHeaderScript,
                                    const wxString& afterRowScript) {
    const std::optional<wxString> script = sqlReportScript(afterHeaderScript, afterRowScript);
    if (!script)
        return false;
    return generateReport(*script, dataSource, sqlReportConstants(constants, sql, title),
                          arrayConstants);
}

void ReportDialog::prepareRecordReport(const Query& query, const wxString& title,
                                       const std::set<wxString>& leftOut, const wxString& header) {
    setPage(recordReportPage(query, title, leftOut, header));
}

} // namespace tavelon::ui
