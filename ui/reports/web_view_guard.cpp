/*
 * Holds a web view to one page address and one resources folder, in two layers built from the same
 * two addresses. guardWebView turns off scripts in the markup and binds a navigation handler that
 * asks pageMayLoad; contentRules writes the limits on loads as a JSON rule list, which
 * compileRules has WebKit compile while the main loop keeps turning. The compiled filter then goes
 * to the view's content manager. A false result means that no filter was attached.
 */
#include "ui/reports/web_view_guard.h"

#include "platform/paths.h"
#include "ui/core/file_helpers.h"
#include "ui/core/wx_utf8.h"

#include <webkit2/webkit2.h>

#include <wx/intl.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <filesystem>
#include <memory>
#include <utility>

namespace tavelon::ui {

namespace {

constexpr long compileTimeoutMs = 10000;

// The text as a content rule's regular expression matches it literally.
wxString escapedPattern(const wxString& text) {
    wxString out;
    for (const wxUniChar c : text) {
        // In an address "a.b" becomes "a\.b", so the dot no longer matches any character, as in
        // "axb".
        if (wxString("\\^$.*+?()[]{}|").Find(c) != wxNOT_FOUND)
            out += "\\";
        out += c;
    }
    return out;
}

// The pattern as a JSON string.
wxString jsonString(const wxString& text) {
    // Applied after escapedPattern, so the backslashes added there are doubled here: "a\.b" is
    // written as "a\\.b", which the JSON parser reads back as "a\.b".
    wxString out = "\"";
    for (const wxUniChar c : text) {
        if (c == '"' || c == '\\')
            out += "\\";
        out += c;
    }
    return out + "\"";
}

// The state shared by the waiting loop and onCompiled. A filter still held here when the store
// goes is released with it.
struct Compiled {
    bool done = false;
    WebKitUserContentFilter* filter = nullptr;
    // The engine's reason when it refused the rules.
    wxString error;
};

const char* const compiledKey = "tavelon-compiled";

void onCompiled(GObject* store, GAsyncResult* result, gpointer) {
    auto* compiled = static_cast<Compiled*>(g_object_get_data(store, compiledKey));
    GError* error = nullptr;
    // Gives either a filter, whose reference is now ours, or null with the error set; the error
    // must be freed here.
    compiled->filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error) {
        compiled->error = fromUtf8(error->message);
        g_error_free(error);
    }
    // Set last, on failure too: compileRules stops waiting on this flag alone and then tells the
    // outcomes apart by the filter.
    compiled->done = true;
}

// The rules compiled by the engine into a filter; null, with the reason in problem, when that
// failed or took too long.
WebKitUserContentFilter* compileRules(const wxString& rules, wxString& problem) {
    std::filesystem::path folder;
    try {
        folder = platform::runtimeFolder() / "web-filters";
    } catch (const platform::PrivateFolderError& e) {
        problem = wxString::Format(_("the page's content filter cannot be prepared, as %s"),
                                   privateFolderProblem(e));
        return nullptr;
    }
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
    // Kept in a variable because both the pointer and the length are taken from the same UTF-8
    // buffer; g_bytes_new copies the bytes.
    const wxScopedCharBuffer text = rules.utf8_str();
    GBytes* source = g_bytes_new(text.data(), text.length());
    // The answer's state belongs to the store, which the pending answer keeps alive: a late
    // answer after a time-out still finds it.
    auto owned = std::make_unique<Compiled>();
    Compiled* compiled = owned.get();
    g_object_set_data_full(G_OBJECT(store), compiledKey, owned.release(), [](gpointer data) {
        std::unique_ptr<Compiled> state(static_cast<Compiled*>(data));
        if (state->filter)
            webkit_user_content_filter_unref(state->filter);
    });
    webkit_user_content_filter_store_save(store, "report-page", source, nullptr, onCompiled,
                                          nullptr);
    g_bytes_unref(source);
    wxStopWatch watch;
    // The answer arrives through the main context, so it has to be iterated here or onCompiled
    // would not run. The iteration does not block, which lets the time limit be checked; the short
    // sleep keeps an idle wait from spinning. Other pending events of the program may be
    // dispatched in here as well.
    while (!compiled->done && watch.Time() < compileTimeoutMs)
        if (!g_main_context_iteration(nullptr, FALSE))
            wxMilliSleep(1);
    WebKitUserContentFilter* filter = nullptr;
    if (!compiled->done)
        problem = wxString::Format(
            _("the web engine did not prepare the page's content filter within %ld seconds"),
            compileTimeoutMs / 1000);
    else if (!compiled->filter)
        problem = wxString::Format(_("the web engine refused the page's content filter (%s)"),
                                   compiled->error);
    else
        std::swap(filter, compiled->filter);
    // Only after the messages above have read the state, as this may destroy it. The swap took the
    // filter out first, so the state's cleanup does not release the one returned.
    g_object_unref(store);
    return filter;
}

} // namespace

bool pageMayLoad(const wxString& url, const wxString& pageUrl, const wxString& resourcesUrl) {
    // The page matches only as a whole address, while resourcesUrl is a prefix: its closing "/"
    // keeps a sibling such as "resources-old/" out. "%2e" is an encoded dot, looked for in lower
    // case so that "%2E" is caught too.
    if (url == pageUrl)
        return true;
    // Inside the folder only: no way back up through "..", which the engine would resolve.
    return url.StartsWith(resourcesUrl) && !url.Contains("/../") && !url.Contains("/./") &&
           !url.Lower().Contains("%2e");
}

wxString contentRules(const wxString& pageUrl, const wxString& resourcesUrl) {
    // The order matters: the first rule blocks everything, and ignore-previous-rules lifts only
    // what stands before it. The page's pattern ends with "$" and so matches that address alone;
    // the folder's is left open to match whatever follows it.
    return "[{\"trigger\":{\"url-filter\":\".*\"},\"action\":{\"type\":\"block\"}},"
           "{\"trigger\":{\"url-filter\":" +
           jsonString("^" + escapedPattern(pageUrl) + "$") +
           "},\"action\":{\"type\":\"ignore-previous-rules\"}},"
           "{\"trigger\":{\"url-filter\":" +
           jsonString("^" + escapedPattern(resourcesUrl)) +
           "},\"action\":{\"type\":\"ignore-previous-rules\"}}]";
}

bool guardWebView(wxWebView& view, const wxString& pageUrl, const wxString& resourcesUrl,
                  wxString& problem) {
    auto* webView = static_cast<WebKitWebView*>(view.GetNativeBackend());
    if (!webView || !WEBKIT_IS_WEB_VIEW(webView)) {
        problem = _("the web view does not take content filters");
        return false;
    }
    WebKitSettings* settings = webkit_web_view_get_settings(webView);
    webkit_settings_set_enable_javascript_markup(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The handler outlives this call, so it captures copies of both addresses.
    view.Bind(wxEVT_WEBVIEW_NAVIGATING, [pageUrl, resourcesUrl](wxWebViewEvent& event) {
        if (!pageMayLoad(event.GetURL(), pageUrl, resourcesUrl))
            event.Veto();
    });
    WebKitUserContentFilter* filter = compileRules(contentRules(pageUrl, resourcesUrl), problem);
    if (!filter)
        return false;
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(webView),
                                           filter);
    // The content manager holds its own reference, so the one from compileRules is given up here.
    webkit_user_content_filter_unref(filter);
    return true;
}

} // namespace tavelon::ui
