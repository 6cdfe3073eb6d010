#include "ui/dialogs/about.h"
#include "ui/core/wx_utf8.h"

namespace tavelon::ui {

namespace {

// The year the program was first released under this name.
constexpr int firstYear = 2026;

} // namespace

wxString copyrightYears(int first, int last) {
    // A last year before the first also gives one year: 2026 and 2025 give "2026".
    if (last <= first)
        return wxString::Format("%d", first);
    return wxString::Format("%d-%d", first, last);
}

wxString buildCopyrightYears() {
    return copyrightYears(firstYear, TAVELON_BUILD_YEAR);
}

wxString copyrightLine(const wxString& years) {
    return fromUtf8("Copyright © ") + years;
}

wxString makerLine() {
    return "Autorzy programu Tavelon";
}

wxString linkLine() {
    // The line stays blank until AboutDialog::setCopyright2 gives it a text.
    return wxString();
}

const char* noticeText() {
    return "This program is protected by copyright law. It may be used only under the terms "
           "of its licence; copying or distributing it, in whole or in part, without permission "
           "is prohibited. All rights reserved.";
}

} // namespace tavelon::ui
