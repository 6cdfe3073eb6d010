#pragma once

// A PDF file written anew by the drawing library, page by page as the printout draws it: the
// web engine's own file of a report page holds its drawing in a form some ten times larger, and
// a report of thousands of pages keeps every page's file until its print is done.

#include <string>

namespace tavelon::ui {

// Writes the pages of the file from into the file to, each at its size; false, with to removed,
// when from is not readable as PDF or to cannot be written whole.
bool rewritePdf(const std::string& from, const std::string& to);

} // namespace tavelon::ui
