/*
 * Builds a two-page notebook and turns its controls into the settings of one transfer. Both pages
 * come from the same builder, whose control pointers are copied into a private state struct that
 * the button handlers read. An action handler takes the running guard, fills the settings and runs
 * the transfer to its end; on success it remembers the folder, tells the row count and closes the
 * window. A failed or cancelled run leaves the window open for another try.
 */
#include "ui/transfer/export_import_dialog.h"

#include "platform/last_folders.h"
#include "platform/prompter.h"
#include "platform/typed_path.h"
#include "platform/wx/page_letters.h"
#include "platform/wx/picture_key.h"
#include "platform/wx/reentry_guard.h"
#include "ui/core/database.h"
#include "ui/core/wx_utf8.h"
#include "ui/transfer/export_import.h"
#include "ui/transfer/import_choices.h"
#include "ui/transfer/query_exporters.h"
#include "ui/widgets/bold_static_text.h"
#include "ui/widgets/button.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tavelon::ui {

namespace {

class ToolkitFileChooser : public TransferFileChooser {
public:
    // Each opens where that kind of file went last, else in the home folder; an export
    // suggests its own name.
    wxString destinationFile(wxWindow* parent) override {
        // wxFileSelector gives an empty string when the user cancels, which is the answer the base
        // class promises. The two filters are joined with "|" because the toolkit reads its
        // wildcard as pairs of description and pattern.
        return wxFileSelector(
            wxFileSelectorPromptStr,
            fromUtf8(platform::chooserFolder(platform::FileKind::Export).string()),
            fromUtf8(platform::suggestedFileName(platform::FileKind::Export) + ".txt"), wxString(),
            _("Text files - variable field length (*.txt)|*.txt") + "|" +
                _("Spreadsheet (*.xlsx)|*.xlsx"),
            wxFD_SAVE, parent);
    }
    wxString sourceFile(wxWindow* parent) override {
        return wxFileSelector(
            wxFileSelectorPromptStr,
            fromUtf8(platform::chooserFolder(platform::FileKind::Import).string()), wxString(),
            wxString(), _("Text files - variable field length (*.txt)|*.txt"), wxFD_OPEN, parent);
    }
};

// The program's own box, over this window (the dialog that runs), so that the window manager
// gives the top back to it, not to the register.
void tellDone(const wxString& text) {
    // The toolkit's caption constant is untranslated text, so it is looked up in the catalogue
    // here.
    platform::Prompter::current().message(platform::MessageKind::Information,
                                          wxGetTranslation(wxMessageBoxCaptionStr).utf8_string(),
                                          text.utf8_string());
}

// The order is fixed by delimiterChar(), which maps positions 0, 1 and 2 to tab, comma and
// semicolon, and by the kept import choices, which store the position. An item inserted in the
// middle would change what a stored position means.
wxArrayString delimiterItems() {
    wxArrayString items;
    items.Add(_("tabulation"));
    items.Add(_("comma"));
    items.Add(_("semicolon"));
    return items;
}

} // namespace

// The control pointers are borrowed: the controls are children of the notebook's pages and the
// toolkit destroys them with their parents. The database is borrowed too and must outlive the
// dialog, since both action handlers dereference it.
struct ExportImportDialog::Implementation {
    Database* database = nullptr;
    wxString viewSql;
    wxString tableName;
    wxTextCtrl* destinationFile = nullptr;
    wxChoice* range = nullptr;
    wxChoice* exportDelimiter = nullptr;
    wxCheckBox* exportHeaders = nullptr;
    wxTextCtrl* sourceFile = nullptr;
    wxChoice* method = nullptr;
    wxChoice* importDelimiter = nullptr;
    wxCheckBox* importHeaders = nullptr;
    // Filled from the start, so the file buttons call it without a null check.
    std::unique_ptr<TransferFileChooser> chooser = std::make_unique<ToolkitFileChooser>();
    // One export or import at a time: either lets events through while it runs.
    platform::ReentryGuard running;
};

namespace {

// What buildPage() hands back for the constructor to wire. The first choice is the one that
// differs between the pages: the range of an export, the method of an import.
struct PageControls {
    wxTextCtrl* file = nullptr;
    wxChoice* first = nullptr;
    wxChoice* delimiter = nullptr;
    wxCheckBox* headers = nullptr;
    wxWindow* fileButton = nullptr;
    wxWindow* actionButton = nullptr;
};

// One page of the notebook: a file row, a choice, the delimiter, the header switch and the
// action button. Names of the controls start with the prefix ("export", "import").
PageControls buildPage(wxNotebook* book, const wxString& prefix, const wxString& fileCaption,
                       const wxString& firstCaption, const wxArrayString& firstItems,
                       const wxString& tab, const wxString& action, const wxString& actionPicture) {
    // The page belongs to the notebook and is the parent of the controls made below; the sizers
    // pass to it through SetSizerAndFit().
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, prefix + "Page");
    auto* grid = new wxGridBagSizer(10, 10);
    PageControls c;

    grid->Add(new BoldStaticText(page, fileCaption), wxGBPosition(0, 0), wxGBSpan(1, 1),
              wxALIGN_CENTER_VERTICAL);
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    c.file = new wxTextCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, prefix + "File");
    // Room for a path the user can read.
    c.file->SetMinSize(wxSize(c.file->GetTextExtent(wxString('x', 40)).x, -1));
    // Proportion 1 gives the field all the width left beside the button, which keeps its own size.
    fileRow->Add(c.file, 1, wxEXPAND);
    auto* fileButton = new Button(page, wxID_ANY, wxString(), loadPicture("import_16.png"));
    fileButton->SetName(prefix + "FileButton");
    // Pressed by its key from anywhere in its page: the other page's button has the same.
    platform::givePictureKey(*fileButton, _("Choose the file"), {'O', wxMOD_CONTROL}, page);
    c.fileButton = fileButton;
    fileRow->Add(fileButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    grid->Add(fileRow, wxGBPosition(0, 1), wxGBSpan(1, 1), wxEXPAND);

    grid->Add(new BoldStaticText(page, firstCaption), wxGBPosition(1, 0), wxGBSpan(1, 1),
              wxALIGN_CENTER_VERTICAL);
    c.first = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, firstItems, 0,
                           wxDefaultValidator, prefix + "Choice");
    // An untouched page therefore exports the current view or appends; replacing the table's rows
    // has to be chosen by hand.
    c.first->SetSelection(0);
    grid->Add(c.first, wxGBPosition(1, 1), wxGBSpan(1, 1), wxEXPAND);

    grid->Add(new BoldStaticText(page, _("Field delimiter")), wxGBPosition(2, 0), wxGBSpan(1, 1),
              wxALIGN_CENTER_VERTICAL);
    c.delimiter = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, delimiterItems(),
                               0, wxDefaultValidator, prefix + "Delimiter");
    // Tab, unless the constructor then puts back the delimiter of the table's last import.
    c.delimiter->SetSelection(0);
    grid->Add(c.delimiter, wxGBPosition(2, 1), wxGBSpan(1, 1), wxEXPAND);

    c.headers = new wxCheckBox(page, wxID_ANY, _("Column headers"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, prefix + "Headers");
    grid->Add(c.headers, wxGBPosition(3, 0), wxGBSpan(1, 2), wxALIGN_CENTER_HORIZONTAL);

    auto* actionButton = new Button(page, wxID_ANY, action, loadPicture(actionPicture));
    actionButton->SetName(prefix + "Button");
    c.actionButton = actionButton;
    grid->Add(actionButton, wxGBPosition(4, 0), wxGBSpan(1, 2), wxALIGN_CENTER_HORIZONTAL);

    // Column 1 holds the file field and the choices, so extra width goes to them and not to the
    // captions.
    grid->AddGrowableCol(1, 1);
    auto* border = new wxBoxSizer(wxVERTICAL);
    border->Add(grid, 1, wxEXPAND | wxALL, 10);
    page->SetSizerAndFit(border);
    // Added with an empty caption, as setPageCaption() sets the text below. It needs the page's
    // index, which is the page count less one only once the page is in the book.
    book->AddPage(page, wxString());
    // The tab's key letter brings the page forward from anywhere in the window.
    platform::setPageCaption(*book, book->GetPageCount() - 1, tab);
    return c;
}

} // namespace

ExportImportDialog::ExportImportDialog(wxWindow* parent, Database& database,
                                       const wxString& viewSql, const wxString& tableName, int id)
    : DialogBase(parent, id, _("Export / Import data"), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE)
    , d_(std::make_unique<Implementation>()) {
    d_->database = &database;
    d_->viewSql = viewSql;
    d_->tableName = tableName;

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new StaticBitmapCtrl(this, wxID_ANY, loadPicture("export_64.png"), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticBitmapCtrl"),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto* book = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    top->Add(book, 1, wxEXPAND | wxALL, 5);

    // The order matters: exportButtonClicked() takes position 1 as the whole table.
    wxArrayString ranges;
    ranges.Add(_("current view"));
    ranges.Add(_("database table"));
    const PageControls exporting =
        buildPage(book, "export", _("Destination file"), _("Range"), ranges, _("&Export data"),
                  _("Export &data"), "export_32.png");
    // The order matters here too: importButtonClicked() takes position 1 as replace, which deletes
    // the table's rows first.
    wxArrayString methods;
    methods.Add(_("append"));
    methods.Add(_("replace"));
    const PageControls importing = buildPage(book, "import", _("Source file"), _("Method"), methods,
                                             _("&Import data"), _("Import &data"), "import_32.png");
    d_->destinationFile = exporting.file;
    d_->range = exporting.first;
    d_->exportDelimiter = exporting.delimiter;
    d_->exportHeaders = exporting.headers;
    d_->sourceFile = importing.file;
    d_->method = importing.first;
    d_->importDelimiter = importing.delimiter;
    d_->importHeaders = importing.headers;
    // The method is not among the kept choices, so after a replace the next dialog for the table
    // starts at append again.
    if (const std::optional<ImportChoices> last = lastImportChoices(tableName)) {
        d_->importDelimiter->SetSelection(last->delimiter);
        d_->importHeaders->SetValue(last->headers);
    }

    // Connected on the dialog by id: a button's click is a command event, which climbs from the
    // button through its page and the notebook up to here. The buttons are made with wxID_ANY, so
    // the ids that tell the handlers apart come from the toolkit.
    Connect(exporting.fileButton->GetId(), wxEVT_BUTTON,
            wxCommandEventHandler(ExportImportDialog::destinationFileButtonClicked));
    Connect(exporting.actionButton->GetId(), wxEVT_BUTTON,
            wxCommandEventHandler(ExportImportDialog::exportButtonClicked));
    Connect(importing.fileButton->GetId(), wxEVT_BUTTON,
            wxCommandEventHandler(ExportImportDialog::sourceFileButtonClicked));
    Connect(importing.actionButton->GetId(), wxEVT_BUTTON,
            wxCommandEventHandler(ExportImportDialog::importButtonClicked));

    // A page first shown is laid out again: its texts are measured in their fonts only on
    // screen, and a hidden page kept the measures taken before.
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [book](wxBookCtrlEvent& event) {
        // Passes the event on to the handlers after this one; a handler that does not skip ends
        // the processing.
        event.Skip();
        // Once the toolkit has put the page on screen.
        book->CallAfter([book] {
            // Asked for at the time of the call, as another page may have come forward since the
            // event; null when no page is selected.
            if (wxWindow* page = book->GetCurrentPage())
                page->Layout();
        });
    });
    SetSizer(top);
    fitToContent();
}

// Defined here, where Implementation is complete: the unique_ptr needs the full type to delete it,
// and the header only declares it.
ExportImportDialog::~ExportImportDialog() = default;

// A null choice is treated like one with nothing selected: both give wxNOT_FOUND, which is -1 and
// falls to the default. The positions are those of delimiterItems().
char ExportImportDialog::delimiterChar(wxChoice* choice) {
    switch (choice ? choice->GetSelection() : wxNOT_FOUND) {
    case 0:
        return '\t';
    case 1:
        return ',';
    case 2:
        return ';';
    default:
        return ' ';
    }
}

// Takes ownership and destroys the chooser in use. Null is ignored, so there is always one to
// call.
void ExportImportDialog::setFileChooser(std::unique_ptr<TransferFileChooser> chooser) {
    if (chooser)
        d_->chooser = std::move(chooser);
}

// The delimiter is switched both ways, so choosing a .txt file after an .xlsx one gives it back.
void ExportImportDialog::destinationFileButtonClicked(wxCommandEvent&) {
    const wxString path = d_->chooser->destinationFile(this);
    // A cancelled chooser must not wipe a path already in the field.
    if (path.empty())
        return;
    d_->destinationFile->SetValue(path);
    // A spreadsheet has no delimiter. Typing a path leaves the choice as it is.
    d_->exportDelimiter->Enable(!isSpreadsheetPath(path));
}

void ExportImportDialog::sourceFileButtonClicked(wxCommandEvent&) {
    const wxString path = d_->chooser->sourceFile(this);
    if (!path.empty())
        d_->sourceFile->SetValue(path);
}

void ExportImportDialog::exportButtonClicked(wxCommandEvent& event) {
    // The turn stays in scope until the handler returns, so it spans the closing message as well
    // as the run. A click that arrives meanwhile gets no turn and is dropped. The cast gives null
    // when the event's source is not a window.
    const auto turn = d_->running.enter(dynamic_cast<wxWindow*>(event.GetEventObject()));
    if (!turn)
        return;
    // Read from the controls once, before the run: events get through while it works, and a later
    // edit of the fields must not reach it.
    ExportSettings settings;
    settings.viewSql = d_->viewSql;
    settings.tableName = d_->tableName;
    settings.wholeTable = d_->range->GetSelection() == 1;
    settings.path = d_->destinationFile->GetValue();
    settings.delimiter = delimiterChar(d_->exportDelimiter);
    settings.headers = d_->exportHeaders->GetValue();
    const RunResult result =
        ExportRun(*d_->database, settings).run(platform::ProgressSink::current());
    if (result.outcome == RunResult::Outcome::Failed) {
        // Shown now: the dialog stays open for another try.
        wxLog::FlushActive();
        return;
    }
    // Returns before the success message without showing anything, and the dialog stays open.
    if (result.outcome == RunResult::Outcome::Cancelled)
        return;
    // ExportRun expands a typed "~" in its own copy of the settings, so the path here is still as
    // typed and is expanded again. Only a finished export moves the remembered folder.
    platform::rememberFolderOf(platform::FileKind::Export,
                               platform::expandTypedPath(toUtf8(settings.path)));
    tellDone(exportedMessage(result.rows));
    // EndModal() is for a dialog shown with ShowModal(). The code is 0 after an export and after
    // an import, so the caller cannot tell from it which one ran.
    EndModal(0);
}

void ExportImportDialog::importButtonClicked(wxCommandEvent& event) {
    const auto turn = d_->running.enter(dynamic_cast<wxWindow*>(event.GetEventObject()));
    if (!turn)
        return;
    ImportSettings settings;
    settings.tableName = d_->tableName;
    settings.path = d_->sourceFile->GetValue();
    settings.replace = d_->method->GetSelection() == 1;
    settings.delimiter = delimiterChar(d_->importDelimiter);
    settings.headers = d_->importHeaders->GetValue();
    // Kept before the run, so a failed or cancelled import also leaves its choices for the next
    // dialog on this table. The position is stored and not the character, because SetSelection()
    // takes a position back.
    keepImportChoices(d_->tableName,
                      {d_->importDelimiter->GetSelection(), d_->importHeaders->GetValue()});
    const RunResult result =
        ImportRun(*d_->database, settings).run(platform::ProgressSink::current());
    // A cancel shares the path of a failure. The flush shows what the log has gathered now, while
    // the dialog is still open.
    if (!result.done()) {
        wxLog::FlushActive();
        return;
    }
    platform::rememberFolderOf(platform::FileKind::Import,
                               platform::expandTypedPath(toUtf8(settings.path)));
    tellDone(importedMessage(result.rows));
    EndModal(0);
}

} // namespace tavelon::ui
