/*
 * Reads the report header by one path: the form without a folder passes the application's own on,
 * and success or failure comes back unchanged from readFile.
 */
#include "ui/reports/report_helpers.h"

#include "ui/core/connection_advice.h"
#include "ui/core/file_helpers.h"

namespace tavelon::ui {

bool readReportHeader(wxString& text) {
    return readReportHeaderIn(applicationDir(), text);
}

bool readReportHeaderIn(const wxString& programFolder, wxString& text) {
    return readFile(resourcePathIn(programFolder, "resources/ReportHeader.txt"), text);
}

wxString reportSignature() {
    return wxString("Tavelon v") + runningAppVersion;
}

} // namespace tavelon::ui
