#pragma once

// Named values handed to a scripted report: plain constants and items of array constants.

#include <wx/string.h>

#include <vector>

struct tavelon_report_constant;
struct tavelon_report_array_constant;

namespace tavelon::ui {

struct ReportConstant {
    wxString name;
    wxString value;
};

// One item of the script array named by array.
struct ReportArrayConstant {
    wxString array;
    wxString key;
    wxString value;
};

// The caller's entries up to the first one without a name (or array), in order; null texts
// read as empty, a null list as none.
std::vector<ReportConstant> reportConstants(const tavelon_report_constant* entries);
std::vector<ReportArrayConstant> reportArrayConstants(const tavelon_report_array_constant* entries);

} // namespace tavelon::ui
