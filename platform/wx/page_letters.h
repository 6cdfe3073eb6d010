#pragma once

// A notebook's tabs with key letters: Alt and the letter a tab's caption marks ("&Import")
// bring its page forward, underlined as on the toolkit's own buttons. The toolkit drops a
// tab's "&"; the tab's own label is given it here.

#include <cstddef>

class wxNotebook;
class wxString;

namespace tavelon::platform {

// Sets the tab's caption, its mark as the key letter.
void setPageCaption(wxNotebook& book, std::size_t page, const wxString& caption);

// The tab's caption with its key letter marked by "&" as it was set; the shown text when the
// tab marks none.
wxString pageCaption(const wxNotebook& book, std::size_t page);

} // namespace tavelon::platform
