#pragma once

// What a report page may do in the web view: the page shows values of the register and texts an
// installation may edit (the header, the templates), so the view runs no script of the page's own
// markup and loads nothing but the page itself and files of the program's resources/ folder. The
// program's own scripts (RunScript, which printing uses) still run.

#include <wx/string.h>

class wxWebView;

namespace tavelon::ui {

// Whether the view may load or go to the address: the page itself (its base address, which
// SetPage gives) or a file under the resources folder (both as file: URLs ending with "/").
bool pageMayLoad(const wxString& url, const wxString& pageUrl, const wxString& resourcesUrl);

// The engine's content rules that block every load but those pageMayLoad allows.
wxString contentRules(const wxString& pageUrl, const wxString& resourcesUrl);

// Turns scripts of the page's markup off, vetoes navigation elsewhere and blocks every other
// load, before the view shows a page. Waits for the engine to take the rules; when it does not,
// false with the reason in problem (words for the user): nothing would stop the page's style
// sheets, fonts, sounds or films, so the view must show no page.
bool guardWebView(wxWebView& view, const wxString& pageUrl, const wxString& resourcesUrl,
                  wxString& problem);

} // namespace tavelon::ui
