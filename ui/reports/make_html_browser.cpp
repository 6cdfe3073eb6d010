/*
 * Chooses the HtmlBrowser class for a window: the first overload asks wxWebView whether its WebKit
 * backend exists, and the second decides from that answer.
 */
#include "ui/reports/make_html_browser.h"

#include "ui/reports/html_browser_web.h"
#include "ui/reports/html_browser_wx.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/webview.h>

namespace tavelon::ui {

HtmlBrowser* makeHtmlBrowser(wxWindow* parent, int kind, const wxSize& size) {
    return makeHtmlBrowser(parent, kind, wxWebView::IsBackendAvailable(wxWebViewBackendWebKit),
                           size);
}

HtmlBrowser* makeHtmlBrowser(wxWindow* parent, int kind, bool webEngineAvailable,
                             const wxSize& size) {
    if (kind == htmlWindowBrowserKind)
        return new HtmlBrowser_wx(parent, size);
    // Kind 1 has already returned, so the warning appears just when a web view was wanted, as for
    // kind 0 without the backend.
    if (!webEngineAvailable) {
        wxLogWarning(_("The web view is not available: the report is shown in the simple HTML "
                       "window."));
        return new HtmlBrowser_wx(parent, size);
    }
    return new HtmlBrowser_web(parent, size);
}

} // namespace tavelon::ui
