// The style rules of a report page read and rewritten without a window: the SQL report's column
// rules and header cells, the global font of the program's balance reports, older pages that
// name the face with "font-face", and rules that are not whole.
#include "ui/reports/report_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// The length is passed along, so the text is not measured by a closing zero. FromUTF8 gives an
// empty string for bytes that are not valid UTF-8, so the pages written here have to be valid.
wxString u8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

// Comparing UTF-8 bytes instead of wide strings lets the tests demand that a page is unchanged
// byte for byte, and prints readable text when one fails.
std::string bytes(const wxString& text) {
    return text.utf8_string();
}

// Changes the first occurrence only. A text that is not found fails the test, since otherwise the
// expected page would silently equal the original.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A page as the SQL report template writes it: three columns, the second without a header
// cell of its own, and the global font of the table.
const std::string sqlPage =
    "<html><head><meta charset=\"utf-8\"><style>\r\n"
    "// Column styles begin\r\n"
    "td.C1 { text-align: left; white-space: normal }\r\n"
    "td.C2 { text-align: justify; white-space: pre }\r\n"
    "td.C3 { text-align: right; white-space: nowrap }\r\n"
    "// Column styles end\r\n"
    "</style></head><body>\r\n"
    "<table class=\"global_font\" style=\"font-family: Times New Roman; font-size: 12pt\">\r\n"
    "<tr><td class=\"header\" id=\"H1\">Nr &amp; data</td><td class=\"header\" "
    "id=\"H3\">Wartość</td></tr>\r\n"
    "<tr><td class=\"C1\">1 € Ж</td><td class=\"C2\">x</td><td class=\"C3\">1\u00a0234,50</td>"
    "</tr></table></body></html>";

// Reads in column mode, the one that fills the column list; the font is left aside.
std::vector<ColumnStyle> columnsOf(const std::string& page) {
    return readPageStyles(u8(page), true).columns;
}

} // namespace

// The SQL page has both the column marker and the global font, and the column marker wins. The
// opening marker alone is enough, as the second page shows, and a table of another class counts as
// no marker.
TEST(ReportStyle, MarkersChooseTheMode) {
    struct Case {
        std::string page;
        PageMarkers markers;
    };
    const std::vector<Case> cases = {
        {sqlPage, PageMarkers::columnStyles},
        {"<style>// Column styles begin\n</style>", PageMarkers::columnStyles},
        {"<table class=\"global_font\" style=\"font-family: serif; font-size: 10pt\">",
         PageMarkers::globalFontOnly},
        {"<table class=\"other\">", PageMarkers::none},
        {"", PageMarkers::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageMarkers(u8(c.page)), c.markers) << c.page;
}

// Columns come in the order of their rules, not of the header cells: C2 has no header cell, yet it
// keeps its place between the others with an empty header.
TEST(ReportStyle, ReadsEveryRuleWithItsHeaderVerbatim) {
    const std::vector<ColumnStyle> columns = columnsOf(sqlPage);
    ASSERT_EQ(columns.size(), 3u);
    struct Expected {
        const char* id;
        const char* header;
        ColumnAlign align;
        // True for "normal" and false for "nowrap"; a value that is not known, such as "pre",
        // reads as true.
        bool wrap;
    };
    // justify and pre are not known: left and wrapping. The entity stays as written.
    const Expected expected[] = {{"1", "Nr &amp; data", ColumnAlign::left, true},
                                 {"2", "", ColumnAlign::left, true},
                                 {"3", "Wartość", ColumnAlign::right, false}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes(columns[i].id), expected[i].id);
        EXPECT_EQ(bytes(columns[i].header), expected[i].header);
        EXPECT_EQ(columns[i].align, expected[i].align);
        EXPECT_EQ(columns[i].wrap, expected[i].wrap);
    }
}

// The same page gives three columns in column mode, so the empty list comes from the flag and not
// from the page.
TEST(ReportStyle, FontOnlyModeReadsNoRules) {
    const PageStyles styles = readPageStyles(u8(sqlPage), false);
    EXPECT_TRUE(styles.columns.empty());
    // The font is optional and is empty when no whole font style was found, so it has to be
    // checked before it is dereferenced.
    ASSERT_TRUE(styles.font);
    EXPECT_EQ(bytes(styles.font->face), "Times New Roman");
    EXPECT_EQ(styles.font->points, 12);
}

// Both "font-family" and "font-face" name the face, and quotes around it are dropped: 'DejaVu
// Sans' is read as DejaVu Sans. Weight and style may be missing, together or one without the
// other, and then read as false.
TEST(ReportStyle, ReadsTheGlobalFont) {
    struct Case {
        const char* style;
        const char* face;
        int points;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"font-family: serif; font-size: 10pt", "serif", 10, false, false},
        {"font-face: Times New Roman; font-size: 10pt", "Times New Roman", 10, false, false},
        {"font-family: Arial; font-size: 9pt; font-style: italic", "Arial", 9, false, true},
        {"font-family: Arial; font-size: 14pt; font-weight: bold; font-style: italic", "Arial", 14,
         true, true},
        {"font-family: 'DejaVu Sans'; font-size: 8pt; font-weight: bold", "DejaVu Sans", 8, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const std::string page = std::string("<table class=\"global_font\" style=\"") + c.style +
                                 "\"><tr><td>a</td></tr></table>";
        const PageStyles styles = readPageStyles(u8(page), false);
        ASSERT_TRUE(styles.font);
        EXPECT_EQ(bytes(styles.font->face), c.face);
        EXPECT_EQ(styles.font->points, c.points);
        EXPECT_EQ(styles.font->bold, c.bold);
        EXPECT_EQ(styles.font->italic, c.italic);
    }
}

// The whole list read from the page goes back with one entry changed. Rules are written from that
// list, so a rule nobody touched can change too if its values were not known when read.
TEST(ReportStyle, ChangesOnlyTheValuesOfTheChosenRule) {
    std::vector<ColumnStyle> columns = columnsOf(sqlPage);
    ASSERT_EQ(columns.size(), 3u);
    columns[2].align = ColumnAlign::center;
    columns[2].wrap = true;
    const wxString rewritten = rewritePageStyles(u8(sqlPage), true, columns, std::nullopt);
    // The unknown values of the second rule are written as what they were shown as.
    std::string expected = replaced(sqlPage, "td.C3 { text-align: right; white-space: nowrap }",
                                    "td.C3 { text-align: center; white-space: normal }");
    // C2 was read as left and wrapping, and those are the values written back, in place of justify
    // and pre.
    expected = replaced(expected, "td.C2 { text-align: justify; white-space: pre }",
                        "td.C2 { text-align: left; white-space: normal }");
    EXPECT_EQ(bytes(rewritten), expected);
}

// The unknown values of C2 are replaced first, because rewriting would turn them into left and
// normal and the page would differ for that reason. With known values only, reading and writing
// back gives the same page.
TEST(ReportStyle, ConfirmingWithoutAFontLeavesTheFontStyleByteForByte) {
    const std::string page = replaced(sqlPage, "td.C2 { text-align: justify; white-space: pre }",
                                      "td.C2 { text-align: left; white-space: normal }");
    EXPECT_EQ(bytes(rewritePageStyles(u8(page), true, columnsOf(page), std::nullopt)), page);
}

// The parts are written in a fixed order of family, size, weight and style, and weight or style is
// left out when not set. A page that used "font-face" gets "font-family" instead.
TEST(ReportStyle, WritesTheChosenFontAsFontFamily) {
    struct Case {
        const char* name;
        std::string page;
        // False in each of these cases, so the empty column list passed along with the font
        // touches no rule.
        bool columnMode;
        PageFont font;
        std::string style;
    };
    const std::string balance = "<h3>Raport</h3><table class=\"global_font\" "
                                "style=\"font-family: serif; font-size: 10pt\"><tr></tr></table>";
    const std::string older =
        "<table class=\"global_font\" style=\"font-face: Times New Roman; font-size: 10pt\">";
    const std::vector<Case> cases = {
        {"bold",
         balance,
         false,
         {"Arial", 10, true, false},
         "font-family: Arial; font-size: 10pt; font-weight: bold"},
        {"italic",
         balance,
         false,
         {"Arial", 11, false, true},
         "font-family: Arial; font-size: 11pt; font-style: italic"},
        {"both",
         balance,
         false,
         {"DejaVu Serif", 9, true, true},
         "font-family: DejaVu Serif; font-size: 9pt; font-weight: bold; font-style: italic"},
        {"older page",
         older,
         false,
         {"Times New Roman", 10, false, false},
         "font-family: Times New Roman; font-size: 10pt"},
        {"a face that would end the attribute",
         balance,
         false,
         {"Bad\"; x", 10, false, false},
         "font-family: Bad x; font-size: 10pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The font is replaced only where a whole font style could be read, so a page that fails
        // here would say nothing about the writing.
        ASSERT_TRUE(readPageStyles(u8(c.page), false).font);
        EXPECT_EQ(bytes(fontStyleText(c.font)), c.style);
        const std::string rewritten =
            bytes(rewritePageStyles(u8(c.page), c.columnMode, {}, c.font));
        // The value to replace lies between this text and the next quote. A quote inside the face
        // would therefore end the attribute early, which is why the face Bad"; x is written as Bad
        // x, without the quote and the semicolon.
        const std::string prefix = "class=\"global_font\" style=\"";
        const auto begin = c.page.find(prefix) + prefix.size();
        const auto end = c.page.find('"', begin);
        // Puts the expected page together from the original text around the style value, so a
        // change anywhere else fails the test too.
        EXPECT_EQ(rewritten, c.page.substr(0, begin) + c.style + c.page.substr(end));
    }
}

// The two rewrites change the length of the text at different places: the rules in the head and
// the font style in the table further down. Both have to land correctly in one pass over the page.
TEST(ReportStyle, ColumnModeRewritesRulesAndTheChosenFontTogether) {
    std::vector<ColumnStyle> columns = columnsOf(sqlPage);
    columns[0].align = ColumnAlign::right;
    const std::string rewritten =
        bytes(rewritePageStyles(u8(sqlPage), true, columns, PageFont{"Arial", 10, true, false}));
    EXPECT_NE(rewritten.find("td.C1 { text-align: right; white-space: normal }"),
              std::string::npos);
    EXPECT_NE(rewritten.find("class=\"global_font\" style=\"font-family: Arial; font-size: 10pt; "
                             "font-weight: bold\">"),
              std::string::npos);
    // Characters of two and three bytes in UTF-8 have to come through the conversion to wxString
    // and back.
    EXPECT_NE(rewritten.find("1 € Ж"), std::string::npos);
}

// The expected page differs from the original in the font alone, so even justify and pre, which
// column mode would replace, stay as written.
TEST(ReportStyle, FontOnlyModeLeavesTheRules) {
    const std::string rewritten =
        bytes(rewritePageStyles(u8(sqlPage), false, {}, PageFont{"Arial", 10, false, false}));
    EXPECT_EQ(rewritten, replaced(sqlPage, "font-family: Times New Roman; font-size: 12pt",
                                  "font-family: Arial; font-size: 10pt"));
}

// A broken style is skipped as a whole: it gives no column and no font, it is not repaired on
// writing, and it must not stop the reading of the whole rule beside it.
TEST(ReportStyle, MalformedRulesAndFontsStayAsTheyAre) {
    // Each page holds one style without its terminator and one whole rule, which is still read
    // and rewritten: after the broken one, or before it where the broken one runs to the end.
    const std::string good = "td.C9 { text-align: right; white-space: nowrap }\n"
                             "<td class=\"header\" id=\"H9\">Kwota</td>\n";
    struct Case {
        const char* why;
        std::string piece;
        // True for a piece with no end of its own. Put in front, it would run on into the good
        // rule, so it goes behind it.
        bool last;
    };
    const std::vector<Case> cases = {
        {"no ; after the alignment", "td.C7 { text-align: right white-space: nowrap }\n", false},
        {"no space after the wrap value", "td.C7 { text-align: right; white-space: nowrap}\n",
         false},
        {"no space after the id", "td.C7{ text-align: right; white-space: nowrap }\n", false},
        {"no id", "td.C { text-align: right; white-space: nowrap }\n", false},
        {"the page ends in the rule", "td.C7 { text-align: right; white-space: nowrap", true},
        {"no size", "<table class=\"global_font\" style=\"font-family: Arial\">", false},
        {"no unit", "<table class=\"global_font\" style=\"font-family: Arial; font-size: 10\">",
         false},
        {"no face", "<table class=\"global_font\" style=\"font-size: 10pt\">", false},
        {"no closing quote",
         "<table class=\"global_font\" style=\"font-family: Arial; font-size: 10pt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string page = c.last ? good + c.piece : c.piece + good;
        const PageStyles styles = readPageStyles(u8(page), true);
        // Only C9 may be found. A second entry would mean that the broken C7 was read in part or
        // with values taken from the rule after it.
        ASSERT_EQ(styles.columns.size(), 1u);
        EXPECT_EQ(bytes(styles.columns[0].header), "Kwota");
        EXPECT_FALSE(styles.font);

        std::vector<ColumnStyle> columns = styles.columns;
        columns[0].align = ColumnAlign::center;
        // A font is passed although none could be read. It must not be written anywhere, so the
        // alignment of C9 is the only difference expected.
        const std::string rewritten =
            bytes(rewritePageStyles(u8(page), true, columns, PageFont{"Arial", 12, true, true}));
        EXPECT_EQ(rewritten,
                  replaced(page, "td.C9 { text-align: right;", "td.C9 { text-align: center;"));
    }
}

// Columns are matched by their header text, and the first entry with that text decides. Both
// headers are "Kwota", so C2 also gets right and normal, and the center and nowrap set on the
// second entry are not used.
TEST(ReportStyle, ColumnsWithTheSameHeaderTakeTheFirstRowsValues) {
    const std::string page = "td.C1 { text-align: left; white-space: normal }\n"
                             "td.C2 { text-align: left; white-space: normal }\n"
                             "<td class=\"header\" id=\"H1\">Kwota</td>"
                             "<td class=\"header\" id=\"H2\">Kwota</td>";
    std::vector<ColumnStyle> columns = columnsOf(page);
    ASSERT_EQ(columns.size(), 2u);
    columns[0].align = ColumnAlign::right;
    columns[1].align = ColumnAlign::center;
    columns[1].wrap = false;
    const std::string rewritten = bytes(rewritePageStyles(u8(page), true, columns, std::nullopt));
    EXPECT_EQ(rewritten, "td.C1 { text-align: right; white-space: normal }\n"
                         "td.C2 { text-align: right; white-space: normal }\n"
                         "<td class=\"header\" id=\"H1\">Kwota</td>"
                         "<td class=\"header\" id=\"H2\">Kwota</td>");
}

// The id has to match in full: asked for 1, the search passes over H12 and finds H1 behind it. A
// cell without its closing tag is read to the end of the page. A missing cell and an empty one
// both give an empty text, so the caller cannot tell them apart.
TEST(ReportStyle, AHeaderCellIsReadUpToItsEnd) {
    struct Case {
        const char* page;
        const char* id;
        const char* header;
    };
    const Case cases[] = {
        {"<td class=\"header\" id=\"H1\">Nr &amp; data</td>", "1", "Nr &amp; data"},
        {"<td class=\"header\" id=\"H12\">Dwa</td><td class=\"header\" id=\"H1\">Jeden</td>", "1",
         "Jeden"},
        {"<td class=\"header\" id=\"H1\">bez końca", "1", "bez końca"},
        {"<td class=\"header\" id=\"H1\">Jeden</td>", "2", ""},
        {"<td class=\"header\" id=\"H1\"></td>", "1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes(columnHeaderText(u8(c.page), u8(c.id))), c.header) << c.page;
}
