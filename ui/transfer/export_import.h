#pragma once

// The export of a view or a table to a file and the import of a delimited file into a table,
// without windows: the dialog hands them their settings and a progress window.

#include "platform/progress.h"

#include <wx/string.h>

namespace tavelon::ui {

class Database;

struct RunResult {
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    // Rows exported or imported.
    long rows = 0;
    // Why it failed, as logged.
    wxString error;

    bool done() const { return outcome == Outcome::Done; }
};

struct ExportSettings {
    // The caller's current view, exported unchanged.
    wxString viewSql;
    wxString tableName;
    // The whole table (SELECT * FROM the table) instead of the view.
    bool wholeTable = false;
    // A path ending in ".xlsx" (any letter case) gives a spreadsheet, any other delimited text.
    wxString path;
    char delimiter = '\t';
    bool headers = false;
};

// Reads the rows through a cursor in blocks and hands each to the file's exporter as it comes:
// on PostgreSQL, where it can, each row as one record text whose cells a thread of their own
// takes and writes while the next rows are read (odbc::RecordCursor), else the driver's cells.
// The progress bar's maximum is the server's planned count for a large result, an exact count
// for a small one. A failure (the statement refused, the file not made, written or saved, a
// row beyond the worksheet's limits) is logged as an error and fails the run. The file goes under
// its name only once it is whole: a failure or a cancel leaves the file of that name as it was.
class ExportRun {
public:
    ExportRun(Database& database, ExportSettings settings);
    // The statement the run reads.
    wxString statement() const;
    RunResult run(platform::ProgressSink& progress);

private:
    RunResult write(platform::ProgressSink& progress);

    Database& database_;
    ExportSettings settings_;
};

struct ImportSettings {
    wxString tableName;
    wxString path;
    // Delete the table's rows first (in the same transaction).
    bool replace = false;
    char delimiter = '\t';
    // The file begins with one line to skip.
    bool headers = false;
};

// Reads the file line by line and inserts its rows in one transaction through the batch writer,
// each field typed by its column; on PostgreSQL the server's type of each column decides the
// cast of its values. The file is UTF-8 or Windows-1250 as its bytes show (platform/
// text_encoding.h). Empty lines are skipped. Any failure (the file not opened or read, a byte
// that stands for no character, too few fields, a value its column cannot hold, a row the
// server refuses, the delete of "replace", the transaction not begun or not committed) rolls
// back all and is logged with the row, counted from 1 over the lines after the header: a row
// the server refuses as one sentence naming its column and what is wrong, with the server's
// words under it. The debug log gets a line at the start, one at the end and the refusal.
class ImportRun {
public:
    ImportRun(Database& database, ImportSettings settings);
    RunResult run(platform::ProgressSink& progress);

private:
    Database& database_;
    ImportSettings settings_;
};

// "Data exported successfully - 2 records", "… - 1 record": the count in the catalogue's
// plural form for it.
wxString exportedMessage(long rows);
wxString importedMessage(long rows);

} // namespace tavelon::ui
