#pragma once

// How the settings dialog shows stored settings in its choices and lists, and what it stores
// for what is chosen.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

// The confirmation method the stored text names, untranslated or translated, without regard
// to case; the first method for any other text.
int confirmationMethodIndex(const wxString& stored);
// The stored name at the index; empty for no choice.
wxString confirmationMethodName(int index);

// The label printer kind of the stored code, with regard to case; the sheet printer for any
// other text.
int labelCommTypeIndex(const wxString& stored);
wxString labelCommTypeCode(int index);

// The texts the collector choice shows, the first standing for the text-file exchange.
wxArrayString collectorTypeItems();
// The item equal to the stored kind without regard to case; the text files for any other.
int collectorTypeIndex(const wxString& stored);
// "" for the text files or no choice, else the chosen item's text.
wxString collectorTypeValue(int index);

// The names of the label templates ("*.lbt" directly in the folder, not hidden) without their
// extension, sorted by name; empty when the folder is missing.
wxArrayString labelTemplateNames(const wxString& folder);
// The name equal to the stored one without regard to case; -1 when none is.
int labelTemplateIndex(const wxArrayString& names, const wxString& stored);
// The two template folders of the program folder.
wxString itemLabelFolder(const wxString& programDir);
wxString placeLabelFolder(const wxString& programDir);

// The marks of a column list: every name the stored list holds, compared with regard to case;
// the first name when nothing is stored.
std::vector<bool> markedColumns(const wxArrayString& names, const wxString& stored);
// The marked names in list order, joined by ",".
wxString joinMarkedColumns(const wxArrayString& names, const std::vector<bool>& marked);

// The months text as the stored number: a whole number from 0 to 12, else nothing.
bool monthsOf(const wxString& text, long& months);

} // namespace tavelon::ui
