#pragma once

// The page header of a printed report: the codes "&p" (page number), "&P" (number of pages) and
// "&d" (date) as each kind of browser fills them in.

#include <wx/datetime.h>
#include <wx/string.h>

#include <ctime>

namespace tavelon::ui {

// The header with every "&p", "&P" and "&d" replaced (case-sensitive) by the texts given; any
// other "&" stays as it is.
wxString expandHeaderCodes(const wxString& header, const wxString& page, const wxString& pages,
                           const wxString& date);

// The header for the toolkit's easy printing: "&p" and "&P" become its page-number and
// page-count macros, "&d" the C library's ctime text of the moment given (local time, with its
// line break).
wxString easyPrintingHeader(const wxString& header, std::time_t moment);

// The header line of page `page` of `pages`, "&d" being the date in the Polish display form
// (dd.mm.yyyy).
wxString printedPageHeader(const wxString& header, int page, int pages, const wxDateTime& printed);

} // namespace tavelon::ui
