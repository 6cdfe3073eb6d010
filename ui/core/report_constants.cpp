#include "ui/core/report_constants.h"

#include "ui/tavelon_ui.h"

namespace tavelon::ui {

namespace {

wxString text(const char* utf8) {
    return utf8 ? wxString::FromUTF8(utf8) : wxString();
}

} // namespace

std::vector<ReportConstant> reportConstants(const tavelon_report_constant* entries) {
    std::vector<ReportConstant> constants;
    for (; entries && entries->name; ++entries)
        constants.push_back({text(entries->name), text(entries->value)});
    return constants;
}

std::vector<ReportArrayConstant>
reportArrayConstants(const tavelon_report_array_constant* entries) {
    std::vector<ReportArrayConstant> constants;
    for (; entries && entries->array; ++entries)
        constants.push_back({text(entries->array), text(entries->key), text(entries->value)});
    return constants;
}

} // namespace tavelon::ui
