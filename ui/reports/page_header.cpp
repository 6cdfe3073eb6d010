/*
 * Replaces the page and date codes of a report header in one pass over the text. Both public forms
 * go through expandHeaderCodes and differ only in the texts they supply: macros for easy printing,
 * real numbers for a page drawn directly.
 */
#include "ui/reports/page_header.h"

#include "ui/core/wx_utf8.h"
#include "ui/text/date_text.h"

namespace tavelon::ui {

wxString expandHeaderCodes(const wxString& header, const wxString& page, const wxString& pages,
                           const wxString& date) {
    wxString result;
    result.reserve(header.length());
    for (auto it = header.begin(); it != header.end(); ++it) {
        auto next = it + 1;
        // The inserted text is not searched again, so a code inside it stays as it is. With page 2
        // of 7, "&p/&P" gives "2/7" and "&&p" gives "&2"; an "&" at the very end is copied.
        if (*it == '&' && next != header.end()) {
            const wxUniChar code = *next;
            const wxString* replacement = code == 'p'   ? &page
                                          : code == 'P' ? &pages
                                          : code == 'd' ? &date
                                                        : nullptr;
            if (replacement) {
                result += *replacement;
                it = next;
                continue;
            }
        }
        result += *it;
    }
    return result;
}

wxString easyPrintingHeader(const wxString& header, std::time_t moment) {
    // ctime's own buffer is shared; the text is copied at once.
    const char* text = std::ctime(&moment);
    return expandHeaderCodes(header, "@PAGENUM@", "@PAGESCNT@", text ? fromUtf8(text) : wxString());
}

wxString printedPageHeader(const wxString& header, int page, int pages, const wxDateTime& printed) {
    return expandHeaderCodes(header, wxString::Format("%d", page), wxString::Format("%d", pages),
                             dateText(printed));
}

} // namespace tavelon::ui
