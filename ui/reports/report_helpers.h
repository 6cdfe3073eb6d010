#pragma once

// Small helpers shared by the library's report producers: the installation's report header
// and the signature added to the page header of printed reports.

#include <wx/string.h>

namespace tavelon::ui {

// The installation's report header, resources/ReportHeader.txt beside the program, read byte
// for byte. False, with the error logged, when it cannot be read.
bool readReportHeader(wxString& text);
// The same with the program's folder given.
bool readReportHeaderIn(const wxString& programFolder, wxString& text);

// "Tavelon v" and the program's version, the text callers add to a report's page header.
wxString reportSignature();

} // namespace tavelon::ui
