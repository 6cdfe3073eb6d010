/*
 * Copies C arrays of report constants into vectors of wxString, so the results no longer depend on
 * the caller's memory.
 */
#include "ui/core/report_constants.h"

#include "ui/core/wx_utf8.h"
#include "ui/tavelon_ui.h"

namespace tavelon::ui {

std::vector<ReportConstant> reportConstants(const tavelon_report_constant* entries) {
    std::vector<ReportConstant> constants;
    // The array needs a closing entry with a null name; an empty, non-null name does not end the
    // list.
    for (; entries && entries->name; ++entries)
        constants.push_back({fromUtf8(entries->name), fromUtf8(entries->value)});
    return constants;
}

std::vector<ReportArrayConstant>
reportArrayConstants(const tavelon_report_array_constant* entries) {
    std::vector<ReportArrayConstant> constants;
    for (; entries && entries->array; ++entries)
        constants.push_back(
            {fromUtf8(entries->array), fromUtf8(entries->key), fromUtf8(entries->value)});
    return constants;
}

} // namespace tavelon::ui
