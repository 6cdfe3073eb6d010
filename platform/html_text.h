#pragma once

// Text put into the HTML pages of reports and record views.

#include <string>
#include <string_view>

namespace tavelon::platform {

// Whether an apostrophe is escaped as well, for text that may stand in an attribute quoted
// with single quotes.
enum class Apostrophes { Kept, Escaped };
// Whether the double quote is escaped: kept only where the text never stands in an attribute
// (the dialog library's report texts, which keep it as they always have).
enum class Quotes { Escaped, Kept };

// The text with "&", "<", ">" and '"' (and the apostrophe when asked; not the quote when asked)
// written as entities, so that data shows as written and never becomes markup; everything else,
// UTF-8 included, as it stands.
std::string escapeHtml(std::string_view text, Apostrophes apostrophes = Apostrophes::Kept,
                       Quotes quotes = Quotes::Escaped);

} // namespace tavelon::platform
