#pragma once

// The report browser of a kind: 1 the toolkit's HTML window, any other the web engine.

#include <wx/gdicmn.h>

class wxWindow;

namespace tavelon::ui {

class HtmlBrowser;

enum HtmlBrowserKind { webBrowserKind = 0, htmlWindowBrowserKind = 1 };

// The browser of the kind, a child of parent. Where the web engine is missing the HTML window
// takes its place, with one warning logged.
HtmlBrowser* makeHtmlBrowser(wxWindow* parent, int kind, const wxSize& size = wxDefaultSize);
// The same, told whether the web engine is there.
HtmlBrowser* makeHtmlBrowser(wxWindow* parent, int kind, bool webEngineAvailable,
                             const wxSize& size = wxDefaultSize);

} // namespace tavelon::ui
