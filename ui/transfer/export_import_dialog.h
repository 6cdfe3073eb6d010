#pragma once

// The export and import dialog: its first page writes the caller's view or the whole table to
// a delimited text file or a spreadsheet, its second reads a delimited text file into the table.
// The work is done by ExportRun and ImportRun.

#include "platform/wx/dialog_base.h"

#include <memory>

class wxChoice;
class wxCommandEvent;

namespace tavelon::ui {

class Database;

// How the dialog asks for a file: the toolkit's file chooser, a script in tests.
class TransferFileChooser {
public:
    virtual ~TransferFileChooser() = default;
    // The destination of an export (text or spreadsheet), or the source of an import; empty
    // when the user cancelled.
    virtual wxString destinationFile(wxWindow* parent) = 0;
    virtual wxString sourceFile(wxWindow* parent) = 0;
};

class ExportImportDialog : public platform::DialogBase {
public:
    ExportImportDialog(wxWindow* parent, Database& database, const wxString& viewSql,
                       const wxString& tableName, int id = wxID_ANY);
    ~ExportImportDialog() override;

    // 0 tab, 1 ",", 2 ";", none selected a space.
    static char delimiterChar(wxChoice* choice);

    void setFileChooser(std::unique_ptr<TransferFileChooser> chooser);

    void exportButtonClicked(wxCommandEvent& event);
    void importButtonClicked(wxCommandEvent& event);
    void sourceFileButtonClicked(wxCommandEvent& event);
    void destinationFileButtonClicked(wxCommandEvent& event);

private:
    struct Implementation;
    std::unique_ptr<Implementation> d_;
};

} // namespace tavelon::ui
