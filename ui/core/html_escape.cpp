/*
 * Converts text to UTF-8, escapes it for HTML with both kinds of quote kept, and converts it back.
 */
#include "ui/core/html_escape.h"

#include "platform/html_text.h"
#include "ui/core/wx_utf8.h"

namespace tavelon::ui {

wxString escape_string_html(const wxString& text) {
    return fromUtf8(
        platform::escapeHtml(toUtf8(text), platform::Apostrophes::Kept, platform::Quotes::Kept));
}

} // namespace tavelon::ui
