#pragma once

// The user interface speaks Polish whatever the machine's LANG says: the toolkit's own texts
// come from its Polish catalogue and message catalogues added later are looked up in Polish.

#include <wx/intl.h>

namespace tavelon::platform {

// Sets the locale up for Polish and loads the toolkit's catalogue. A machine without the
// pl_PL.UTF-8 locale still gets the Polish texts. Numbers keep the C form afterwards, since
// stored texts and SQL are written with "." (display goes through the Polish formatters).
void initPolishLocale(wxLocale& locale);

} // namespace tavelon::platform
