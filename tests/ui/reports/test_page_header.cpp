/*
 * Turns the codes of a page header into text by two routes. easyPrintingHeader writes macros for
 * the page number and page count, and the ctime text of the moment it is given; printedPageHeader
 * puts in the real numbers and a day.month.year date. The ctime text depends on the TZ variable of
 * the process, so the cases that compare it keep a PinnedZone alive while they do. The last case
 * calls expandHeaderCodes itself, with replacements that look like codes.
 */
#include "ui/reports/page_header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace tavelon::ui;

namespace {

// Pins the local time zone for the case, so the ctime text is known; puts the old one back.
class PinnedZone {
public:
    explicit PinnedZone(const char* zone) {
        // The old value is copied before setenv, which may overwrite the text getenv points to.
        // hadOne_ keeps a TZ that was unset apart from one that was empty.
        if (const char* old = std::getenv("TZ"))
            saved_ = old, hadOne_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedZone() {
        if (hadOne_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        // TZ alone is not enough: tzset makes the C library take over the restored zone.
        tzset();
    }

private:
    std::string saved_;
    bool hadOne_ = false;
};

// 10 December 2026, 18:52:00 UTC: 19:52 in Warsaw.
constexpr std::time_t moment = 1796928720;

} // namespace

TEST(EasyPrintingHeader, CodesBecomeMacrosAndTheCtimeText) {
    PinnedZone warsaw("Europe/Warsaw");
    struct Case {
        const char* header;
        const char* expected;
    };
    // ctime ends its text with a line feed, so an expected text that ends in &d ends in "\n".
    const Case cases[] = {
        {"page &p of &P, printed &d",
         "page @PAGENUM@ of @PAGESCNT@, printed Thu Dec 10 19:52:00 2026\n"},
        {"&P", "@PAGESCNT@"},
        {"&p&P", "@PAGENUM@@PAGESCNT@"},
        // Case counts; any other "&" stays.
        {"&D &x && &", "&D &x && &"},
        {"Zużycie &p", "Zużycie @PAGENUM@"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(easyPrintingHeader(wxString::FromUTF8(c.header), moment),
                  wxString::FromUTF8(c.expected))
            << c.header;
}

TEST(EasyPrintingHeader, TakesTheMomentItIsGiven) {
    PinnedZone utc("UTC");
    EXPECT_EQ(easyPrintingHeader("&d", moment), "Thu Dec 10 18:52:00 2026\n");
}

TEST(PrintedPageHeader, PagesOfThreeWithThePolishDate) {
    const wxDateTime printed(10, wxDateTime::Dec, 2026, 19, 52);
    struct Case {
        int page;
        const char* header;
        const char* expected;
    };
    const Case cases[] = {
        {1, "strona &p z &P, wydruk &d", "strona 1 z 3, wydruk 10.12.2026"},
        {2, "strona &p z &P, wydruk &d", "strona 2 z 3, wydruk 10.12.2026"},
        {2, "&p/&P", "2/3"},
        {1, "bez kodów & && &q", "bez kodów & && &q"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printedPageHeader(wxString::FromUTF8(c.header), c.page, 3, printed),
                  wxString::FromUTF8(c.expected))
            << c.header << " page " << c.page;
}

TEST(PrintedPageHeader, ReplacedTextIsNotReadAgain) {
    // A replacement holding a code stays as it came.
    EXPECT_EQ(expandHeaderCodes("&p-&d", "&P", "9", "&p"), "&P-&p");
}
