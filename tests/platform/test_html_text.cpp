#include "platform/html_text.h"

#include <gtest/gtest.h>

using namespace tavelon::platform;

namespace {

TEST(HtmlText, MarkupCharactersBecomeEntitiesAndTheRestStays) {
    struct Case {
        const char* text;
        Apostrophes apostrophes;
        const char* escaped;
    };
    const Case cases[] = {
        {"<b>x</b> & \"y\"", Apostrophes::Kept, "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"},
        {"Środki trwałe", Apostrophes::Kept, "Środki trwałe"},
        {"O'Neil", Apostrophes::Kept, "O'Neil"},
        {"O'Neil <i>", Apostrophes::Escaped, "O&#39;Neil &lt;i&gt;"},
        // An entity already written is escaped again: data is never taken for markup.
        {"&amp;", Apostrophes::Kept, "&amp;amp;"},
        {"", Apostrophes::Escaped, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeHtml(c.text, c.apostrophes), c.escaped) << c.text;
    // The dialog library's report texts keep the double quote.
    EXPECT_EQ(escapeHtml("a \"b\" <c> & 'd'", Apostrophes::Kept, Quotes::Kept),
              "a \"b\" &lt;c&gt; &amp; 'd'");
}

} // namespace
