#pragma once

// Small helpers shared by the library's report producers: the asset table's key, name,
// location and user columns found by their attribute letters, the installation's report
// header, and the signature added to the page header of printed reports.

#include <wx/arrstr.h>
#include <wx/string.h>

namespace tavelon::ui {

class TableDefinition;

// The names of the last columns whose attribute letters hold "K", "S", "N" and "U" (one column
// may give several); "" where none does. True when K, N and U were all found; otherwise the
// error is logged and the names found are kept.
bool findKeyColumns(const TableDefinition& table, wxString& keyColumn, wxString& sColumn,
                    wxString& nameColumn, wxString& userColumn);

// The names of the columns whose attribute letters hold "L", in column order.
wxArrayString locationColumns(const TableDefinition& table);

// The installation's report header, resources/ReportHeader.txt beside the program, read byte
// for byte. False, with the error logged, when it cannot be read.
bool readReportHeader(wxString& text);
// The same with the program's folder given.
bool readReportHeaderIn(const wxString& programFolder, wxString& text);

// "Tavelon v" and the program's version, the text callers add to a report's page header.
wxString reportSignature();

} // namespace tavelon::ui
