#include "ui/reports/report_document_dialog.h"

#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/replacing_file.h"
#include "platform/window_state.h"
#include "platform/wx/window_mapping.h"
#include "ui/core/file_helpers.h"
#include "ui/core/wx_utf8.h"
#include "ui/reports/html_browser.h"
#include "ui/reports/make_html_browser.h"
#include "ui/reports/report_document.h"
#include "ui/reports/report_paging.h"
#include "ui/reports/report_style.h"
#include "ui/reports/report_style_dialog.h"
#include "ui/reports/scripted_report.h"
#include "ui/reports/spooled_page.h"
#include "ui/widgets/button.h"
#include "ui/windows/picture_file.h"
#include "ui/windows/replace_question.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tavelon::ui {

namespace {

// How much of the report the first page's reading takes at a time.
constexpr std::size_t readStepBytes = 2 << 20;
// How often the page count shown follows the count behind it.
constexpr int countShownMilliseconds = 200;

} // namespace

class ReportDialog::ImplementationWIP : public wxEvtHandler,
                                        public ImplementationWIPBase<ReportDialog> {
public:
    explicit ImplementationWIP(ReportDialog* owner)
        : ImplementationWIPBase<ReportDialog>(owner) {}

    void previewClicked(wxCommandEvent&);
    void printClicked(wxCommandEvent&);
    void saveClicked(wxCommandEvent&);
    void settingsClicked(wxCommandEvent&);
    void closeClicked(wxCommandEvent&) {
        // The rest of the report is no longer read: the window's thread is not kept waiting.
        stopCounting();
        ReportDialog* window = interfaceObject();
        if (window->IsModal())
            window->EndModal(0);
        else
            window->Hide();
    }

    void setReport(std::unique_ptr<ReportBytes> bytes);
    // The page's text with the user's style changes, as the page's own part of the document.
    wxString styledPage(std::size_t page) const;
    // The browser shows the document that Save writes, so a saved report looks as it did.
    void show(std::size_t page);
    void showAgain() { show(shown); }
    // The rest of the report read on a thread of its own while the window shows its first pages.
    void startCounting();
    void stopCounting();
    // The whole report read (before it is previewed, printed or saved).
    void readWhole();
    void updatePages();
    void moveTo(std::size_t page);
    void pageTyped();
    // The whole report as one text, for a browser that cannot print it by pages.
    wxString wholeDocument() const;

    HtmlBrowser* browser = nullptr;
    std::unique_ptr<PagedReport> report;
    // Declared after the report, which it reads: ended and waited for before the report goes.
    std::unique_ptr<PageCounting> counting;
    wxTimer countShown;
    std::size_t shown = 0;
    std::vector<PageStyleChange> styleChanges;
    bool sysPrintDialog = false;
    wxString header;
    bool columnStyles = false;
    Button* settingsButton = nullptr;
    wxSizer* pagesRow = nullptr;
    wxTextCtrl* pageField = nullptr;
    // The user has typed into the page field and not yet gone there: the number typed stays.
    bool pageEdited = false;
    wxStaticText* pageCount = nullptr;
    wxButton* first = nullptr;
    wxButton* previous = nullptr;
    wxButton* next = nullptr;
    wxButton* last = nullptr;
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
    d.browser->setPrintedFileKind(platform::FileKind::Report);
    // The page takes the keys from the start: Page Down scrolls it without a Tab first.
    setInitialFocus(d.browser->pageWindow());

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(d.browser, 1, wxEXPAND);

    // The way through a report of many pages; hidden while it has one.
    d.pagesRow = new wxBoxSizer(wxHORIZONTAL);
    const auto pageButton = [&](int id, const wxString& label,
                                std::size_t (*target)(const ImplementationWIP&)) {
        auto* button = new wxButton(this, id, label);
        d.pagesRow->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
        Bind(
            wxEVT_BUTTON, [&d, target](wxCommandEvent&) { d.moveTo(target(d)); }, id);
        return button;
    };
    d.first =
        pageButton(firstId, _("Fi&rst"), [](const ImplementationWIP&) -> std::size_t { return 0; });
    d.previous = pageButton(previousId, _("Pre&vious"), [](const ImplementationWIP& w) {
        return w.shown > 0 ? w.shown - 1 : 0;
    });
    auto* pageLabel = new wxStaticText(this, wxID_ANY, _("Pa&ge"));
    d.pagesRow->Add(pageLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    d.pageField = new wxTextCtrl(this, pageFieldId, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_PROCESS_ENTER | wxTE_RIGHT);
    // Wide enough for the page numbers of the largest report, never below its own best width.
    const int numbersWidth =
        d.pageField->GetSizeFromTextSize(d.pageField->GetTextExtent("99999999")).x;
    d.pageField->SetInitialSize(wxSize(std::max(numbersWidth, d.pageField->GetBestSize().x), -1));
    d.pageField->Bind(wxEVT_TEXT, [&d](wxCommandEvent&) { d.pageEdited = true; });
    d.pageField->Bind(wxEVT_TEXT_ENTER, [&d](wxCommandEvent&) { d.pageTyped(); });
    d.pageField->Bind(wxEVT_KILL_FOCUS, [&d](wxFocusEvent& event) {
        event.Skip();
        d.pageTyped();
    });
    d.pagesRow->Add(d.pageField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    d.pageCount = new wxStaticText(this, wxID_ANY, wxString());
    d.pagesRow->Add(d.pageCount, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    d.next = pageButton(nextId, _("&Next"), [](const ImplementationWIP& w) { return w.shown + 1; });
    d.last = pageButton(lastId, _("Las&t"), [](const ImplementationWIP& w) -> std::size_t {
        return w.report ? w.report->pageCount() - 1 : 0;
    });
    box->Add(d.pagesRow, 0, wxALIGN_CENTER_HORIZONTAL);
    box->Show(d.pagesRow, false);
    d.countShown.SetOwner(&d);
    d.Bind(wxEVT_TIMER, [&d](wxTimerEvent&) { d.updatePages(); });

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
        if (event.IsShown()) {
            // Shown again after it was closed: the count goes on.
            d_->startCounting();
            return;
        }
        d_->stopCounting();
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

void ReportDialog::setPrintedFileKind(platform::FileKind kind) {
    d_->browser->setPrintedFileKind(kind);
}

void ReportDialog::setPage(const wxString& html) {
    d_->setReport(std::make_unique<ReportMemoryBytes>(html.utf8_string()));
}

void ReportDialog::setPageBytes(std::string html) {
    d_->setReport(std::make_unique<ReportMemoryBytes>(std::move(html)));
}

bool ReportDialog::setPageFile(const wxString& path) {
    auto bytes = std::make_unique<ReportFileBytes>(path.utf8_string());
    if (bytes->failed()) {
        tellFileError(wxString::Format(_("Error opening file \"%s\"."), path));
        return false;
    }
    d_->setReport(std::move(bytes));
    return true;
}

void ReportDialog::setPageSource(std::unique_ptr<ReportBytes> bytes) {
    d_->setReport(std::move(bytes));
}

void ReportDialog::ImplementationWIP::setReport(std::unique_ptr<ReportBytes> bytes) {
    stopCounting();
    styleChanges.clear();
    shown = 0;
    report = std::make_unique<PagedReport>(std::move(bytes));
    // The first page at once; the rest is read between the window's events.
    while (report->pageCount() == 0 && report->readMore(readStepBytes)) {
    }
    if (report->pageCount() == 0)
        report->readAll();
    ReportDialog* window = interfaceObject();
    const wxString firstPage = styledPage(0);
    show(0);
    switch (pageMarkers(firstPage)) {
    case PageMarkers::columnStyles:
        columnStyles = true;
        break;
    case PageMarkers::globalFontOnly:
        columnStyles = false;
        break;
    case PageMarkers::none:
        // Hidden, not disabled; nothing shows it again.
        settingsButton->Hide();
        window->Layout();
        break;
    }
    updatePages();
    startCounting();
}

void ReportDialog::ImplementationWIP::startCounting() {
    if (!report || report->finished() || counting)
        return;
    counting = std::make_unique<PageCounting>(*report);
    countShown.Start(countShownMilliseconds);
}

void ReportDialog::ImplementationWIP::stopCounting() {
    countShown.Stop();
    counting.reset();
}

void ReportDialog::ImplementationWIP::readWhole() {
    if (counting)
        counting->wait();
    stopCounting();
    report->readAll();
    updatePages();
}

void ReportDialog::ImplementationWIP::updatePages() {
    const std::size_t count = report ? report->pageCount() : 0;
    const bool complete = report && report->finished();
    if (complete && counting && counting->ended())
        stopCounting();
    ReportDialog* window = interfaceObject();
    wxSizer* box = window->GetSizer();
    const bool many = count > 1;
    if (box->IsShown(pagesRow) != many) {
        box->Show(pagesRow, many);
        window->Layout();
    }
    if (!many)
        return;
    const wxString counted = complete ? wxString::Format(_("of %zu"), count)
                                      : wxString::Format(_("of %zu so far"), count);
    if (pageCount->GetLabel() != counted) {
        pageCount->SetLabel(counted);
        // The count keeps its room as it grows: the row is laid out anew.
        window->Layout();
    }
    if (!pageEdited)
        pageField->ChangeValue(wxString::Format("%zu", shown + 1));
    first->Enable(shown > 0);
    previous->Enable(shown > 0);
    next->Enable(shown + 1 < count);
    last->Enable(shown + 1 < count);
}

void ReportDialog::ImplementationWIP::moveTo(std::size_t page) {
    pageEdited = false;
    if (!report || report->pageCount() == 0)
        return;
    page = std::min(page, report->pageCount() - 1);
    if (page != shown)
        show(page);
    updatePages();
}

void ReportDialog::ImplementationWIP::pageTyped() {
    if (!pageEdited)
        return;
    pageEdited = false;
    unsigned long number = 0;
    if (pageField->GetValue().Trim(true).Trim(false).ToULong(&number) && number >= 1)
        moveTo(static_cast<std::size_t>(number - 1));
    else
        updatePages();
}

wxString ReportDialog::ImplementationWIP::styledPage(std::size_t page) const {
    const std::string bytes = report->pageText(page);
    wxString text = fromFileBytes(bytes);
    for (const PageStyleChange& change : styleChanges)
        text = applyPageStyleChange(text, change);
    return text;
}

void ReportDialog::ImplementationWIP::show(std::size_t page) {
    shown = page;
    browser->setPage(completeHtmlDocument(styledPage(page)));
}

wxString ReportDialog::ImplementationWIP::wholeDocument() const {
    std::string whole;
    report->stream([](std::string text, bool) { return text; },
                   [&whole](std::string_view block) {
                       whole += block;
                       return true;
                   });
    wxString text = fromFileBytes(whole);
    for (const PageStyleChange& change : styleChanges)
        text = applyPageStyleChange(text, change);
    return completeHtmlDocument(text);
}

void ReportDialog::ImplementationWIP::previewClicked(wxCommandEvent&) {
    // A report still being read is printed whole once it has been.
    readWhole();
    if (report->pageCount() == 1) {
        browser->preview(completeHtmlDocument(styledPage(0)));
        return;
    }
    if (!browser->previewPages(
            report->pageCount(),
            [this](std::size_t page) { return completeHtmlDocument(styledPage(page)); },
            [this] { showAgain(); }))
        browser->preview(wholeDocument());
}

void ReportDialog::ImplementationWIP::printClicked(wxCommandEvent&) {
    readWhole();
    if (report->pageCount() == 1) {
        browser->print(completeHtmlDocument(styledPage(0)), sysPrintDialog);
        return;
    }
    if (!browser->printPages(
            report->pageCount(),
            [this](std::size_t page) { return completeHtmlDocument(styledPage(page)); },
            [this] { showAgain(); }, sysPrintDialog))
        browser->print(wholeDocument(), sysPrintDialog);
}

wxString ReportDialog::page() const {
    return d_->report ? d_->styledPage(d_->shown) : wxString();
}

std::size_t ReportDialog::pageCount() const {
    return d_->report ? d_->report->pageCount() : 0;
}

bool ReportDialog::pagesComplete() const {
    // As the window shows it: the count complete and no longer read.
    return d_->report && d_->report->finished() && !d_->counting;
}

std::size_t ReportDialog::shownPage() const {
    return d_->shown;
}

void ReportDialog::showPage(std::size_t page) {
    d_->moveTo(page);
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
    // window did: written a page at a time, whole or not at all.
    readWhole();
    platform::ReplacingFile file(toUtf8(path));
    if (file.failed()) {
        tellFileError(wxString::Format(_("Cannot create the file \"%s\": %s"), path,
                                       writeFailureReason(file.error())));
        return;
    }
    std::string after;
    const std::size_t headLength = report->head().size();
    const auto fit = [this, &after, headLength](std::string text, bool withHead) {
        if (styleChanges.empty() && !withHead)
            return text;
        // The column rules are in the head, read against the header cells of the first page,
        // apart from which the head is completed as the document's.
        const wxString between = wxString::FromUTF8("\xee\x80\x81");
        wxString styled = withHead ? fromFileBytes(text.substr(0, headLength)) + between +
                                         fromFileBytes(text.substr(headLength))
                                   : fromFileBytes(text);
        for (PageStyleChange change : styleChanges) {
            // Further parts take the global font, wherever its table is.
            if (!withHead)
                change.columns.clear();
            styled = applyPageStyleChange(styled, change);
        }
        if (!withHead)
            return toUtf8(styled);
        const size_t at = styled.find(between);
        const HtmlDocumentFrame frame = completeHtmlFrame(styled.substr(0, at));
        after = toUtf8(frame.after);
        return toUtf8(frame.before) + toUtf8(styled.substr(at + between.length()));
    };
    // A long save (many pages, a slow disk) shows how far it has come and may be cancelled,
    // which leaves the file as it was.
    const std::size_t pages = report->pageCount();
    platform::DeferredProgressScope progress(
        platform::ProgressSink::current(), toUtf8(_("Save report")), toUtf8(_("Saving the report")),
        static_cast<long>(pages), true);
    progress.countWith(
        [pages](long done) { return toUtf8(wxString::Format(_("Page %ld of %zu"), done, pages)); });
    long done = 0;
    const bool written = report->stream(fit,
                                        [&file, &progress, &done](std::string_view block) {
                                            return file.write(block) && progress.update(++done);
                                        }) &&
                         file.write(after) && file.commit();
    if (progress.cancelled())
        return;
    if (!written) {
        tellFileError(wxString::Format(_("Error writing file \"%s\": %s."), path,
                                       writeFailureReason(file.error())));
        return;
    }
    rememberReportFolder(std::filesystem::path(path.utf8_string()).parent_path());
}

void ReportDialog::ImplementationWIP::settingsClicked(wxCommandEvent&) {
    // The page stays UTF-8 throughout: no character is lost on the way. A cancelled change
    // leaves the page shown as it is, scrolled where the user left it.
    std::optional<PageStyleChange> change;
    {
        ReportSettingsDialog settings(interfaceObject());
        change = settings.choose(styledPage(shown), columnStyles);
    }
    if (!change)
        return;
    // Every page takes it, as it is shown, printed or saved.
    styleChanges.push_back(*change);
    showAgain();
}

bool ReportDialog::generateReport(const wxString& script, const wxString& dataSource,
                                  const std::vector<ReportConstant>& constants,
                                  const std::vector<ReportArrayConstant>& arrayConstants) {
    // The page goes into a file a block at a time, never whole in the program's text.
    SpooledPage file;
    if (file.failed()) {
        tellFileError(wxString::Format(_("The temporary file cannot be made: %s."),
                                       writeFailureReason(file.error())));
        return false;
    }
    if (!writeReportScript(script, dataSource, constants, arrayConstants,
                           platform::ProgressSink::current(), platform::programFolder(),
                           [&file](std::string_view bytes) { file.write(bytes); }))
        return false;
    if (file.failed()) {
        tellFileError(wxString::Format(_("The temporary file cannot be made: %s."),
                                       writeFailureReason(file.error())));
        return false;
    }
    // The window reads it by a descriptor of its own: the file goes with the window.
    return setPageFile(wxString::FromUTF8(file.path()));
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
