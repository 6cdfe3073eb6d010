/*
 * Renders barcodes to HTML and takes the markup apart again, so that the tests check cells,
 * captions and sizes rather than one long string. parseTable turns the text into a Table,
 * widthsInModules reduces its cells to a string of digits, and readCode128 decodes those digits
 * back to the encoded text. A parse problem lands in the table's error, which has to be checked
 * before the cells, since a failed parse leaves the rest incomplete. The last test skips the
 * parser, because with nothing to encode the result is an empty string.
 */
#include "ui/reports/code128.h"

#include "ui/core/wx_utf8.h"

#include "tests/ui/reports/code128_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

using tavelon::test::readCode128;
using tavelon::ui::code128Html;
using tavelon::ui::Code128Settings;
using tavelon::ui::toUtf8;

const std::string tableOpening = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">";
const std::string tableEnd = "</tr></table>";

// One table cell: "white", "black" or "image", with its texts as written.
struct Cell {
    std::string kind;
    // Kept as text so that the tests can hold the renderer to two decimals: "3.00", not "3".
    std::string width;
    std::string height;
    // Stays empty for coloured cells.
    std::string src;
};

// The parts of a rendered table; `error` says where it does not have the expected form.
struct Table {
    std::string error;
    // Tells a missing caption from an empty one.
    bool hasCaption = false;
    std::string caption;
    std::vector<Cell> cells;
};

// Walks the text once from the left, with the position in at; each part must start exactly where
// the last one ended. The first mismatch sets error and leaves what was read so far.
Table parseTable(const std::string& html) {
    Table table;
    if (html.rfind(tableOpening, 0) != 0) {
        table.error = "no table opening";
        return table;
    }
    std::size_t at = tableOpening.size();
    const std::string captionOpening = "<caption align=\"bottom\">";
    if (html.compare(at, captionOpening.size(), captionOpening) == 0) {
        const std::size_t end = html.find("</caption>\n", at);
        if (end == std::string::npos) {
            table.error = "caption not closed";
            return table;
        }
        table.hasCaption = true;
        table.caption = html.substr(at + captionOpening.size(), end - at - captionOpening.size());
        at = end + std::string("</caption>\n").size();
    }
    if (html.compare(at, 4, "<tr>") != 0) {
        table.error = "no row";
        return table;
    }
    at += 4;
    // Groups 1 to 3 belong to a coloured cell and 4 to 6 to an image cell, so group 1 taking part
    // tells which of the two matched.
    static const std::regex cell(
        "<td style=\"background-color: (white|black); width: ([0-9.]+)mm; height: ([0-9.]+)mm\">"
        "</td>\n|<td><img src=\"([^\"]*)\" alt=\"black bar\" style=\"width: ([0-9.]+)mm; height: "
        "([0-9.]+)mm\" /></td>\n");
    std::smatch match;
    // Without match_continuous the search would jump over unexpected text to the next cell and
    // hide it.
    while (std::regex_search(html.cbegin() + static_cast<std::ptrdiff_t>(at), html.cend(), match,
                             cell, std::regex_constants::match_continuous)) {
        if (match[1].matched)
            table.cells.push_back({match[1], match[2], match[3], ""});
        else
            table.cells.push_back({"image", match[5], match[6], match[4]});
        at += static_cast<std::size_t>(match.length(0));
    }
    // The loop stops at the first text that is no cell, so a malformed cell is reported here, with
    // its position.
    if (html.substr(at) != tableEnd)
        table.error = "unexpected text at " + std::to_string(at) + ": " + html.substr(at, 80);
    return table;
}

// The bar and space widths between the quiet zones, in modules; "" when a width is not a
// whole number of modules.
std::string widthsInModules(const std::vector<Cell>& cells, double module) {
    std::string widths;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 1; i + 1 < cells.size(); ++i) {
        const double modules = std::stod(cells[i].width) / module;
        // The division may leave a tiny rounding error: 0.60 / 0.3 has to count as 2, while 0.65 /
        // 0.3, about 2.17, is refused.
        if (std::abs(modules - std::round(modules)) > 1e-9)
            return "";
        // One digit is enough, since Code 128 bars and spaces are 1 to 4 modules wide: "0.90" at
        // 0.3 gives '3'.
        widths += static_cast<char>('0' + static_cast<int>(std::round(modules)));
    }
    return widths;
}

TEST(Code128Html, DefaultsDrawImageBarsBetweenQuietZones) {
    const std::string html = toUtf8(code128Html(Code128Settings(), "12"));
    const Table table = parseTable(html);
    ASSERT_EQ(table.error, "") << html;
    EXPECT_TRUE(table.hasCaption);
    EXPECT_EQ(table.caption, "12");
    // Start B, 1, 2, check, stop, between two quiet zones.
    ASSERT_EQ(table.cells.size(), 2u + 4 * 6 + 7);
    // A quiet zone is ten modules wide: 10 x 0.3 mm.
    EXPECT_EQ(table.cells.front().kind, "white");
    EXPECT_EQ(table.cells.front().width, "3.00");
    EXPECT_EQ(table.cells.back().kind, "white");
    EXPECT_EQ(table.cells.back().width, "3.00");
    // Cell 0 is a quiet zone, so bars fall on odd indexes. The stop symbol's seventh element is a
    // bar too, at index 31 of 0 to 32.
    for (std::size_t i = 1; i + 1 < table.cells.size(); ++i) {
        SCOPED_TRACE(i);
        const Cell& cell = table.cells[i];
        EXPECT_EQ(cell.kind, i % 2 == 1 ? "image" : "white");
        if (cell.kind == "image") {
            EXPECT_EQ(cell.src, "black_1.png");
        }
        EXPECT_TRUE(cell.width == "0.30" || cell.width == "0.60" || cell.width == "0.90" ||
                    cell.width == "1.20")
            << cell.width;
    }
    for (const Cell& cell : table.cells)
        EXPECT_EQ(cell.height, "15.00");
    // The cells read back as the barcode of the caption.
    const auto reading = readCode128(widthsInModules(table.cells, 0.3));
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.text, "12");
    EXPECT_NE(html.find("<td><img src=\"black_1.png\" alt=\"black bar\" style=\"width: 0.60mm; "
                        "height: 15.00mm\" /></td>\n"),
              std::string::npos);
}

TEST(Code128Html, RenderModesSizesAndCaptions) {
    Code128Settings settings;
    settings.setRenderMode(Code128Settings::rmBlackCell);
    // The quiet zones follow the module width: 10 x 0.25 gives the 2.50 expected below.
    settings.setModuleWidth(0.25f);
    settings.setHeight(12.5f);
    settings.setHumanReadable(0);
    std::string html = toUtf8(code128Html(settings, "Tav-0042"));
    Table table = parseTable(html);
    ASSERT_EQ(table.error, "") << html;
    EXPECT_FALSE(table.hasCaption);
    EXPECT_EQ(table.cells.front().width, "2.50");
    EXPECT_EQ(table.cells.back().width, "2.50");
    for (std::size_t i = 1; i + 1 < table.cells.size(); ++i)
        EXPECT_EQ(table.cells[i].kind, i % 2 == 1 ? "black" : "white");
    for (const Cell& cell : table.cells)
        EXPECT_EQ(cell.height, "12.50");
    auto reading = readCode128(widthsInModules(table.cells, 0.25));
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.text, "Tav-0042");
    EXPECT_NE(html.find("<td style=\"background-color: black; width: 0.50mm; height: "
                        "12.50mm\"></td>\n"),
              std::string::npos);

    // Other modes draw only the spaces: three to every symbol, the stop's included.
    for (const int mode : {2, -1}) {
        settings.setRenderMode(mode);
        html = toUtf8(code128Html(settings, "Tav-0042"));
        table = parseTable(html);
        ASSERT_EQ(table.error, "") << html;
        // The symbol count still comes from the black-cell reading above, which holds because the
        // text is the same.
        EXPECT_EQ(table.cells.size(), 2u + reading.values.size() * 3);
        for (const Cell& cell : table.cells)
            EXPECT_EQ(cell.kind, "white");
    }
}

// A character outside the code is dropped from the caption as well, and quotes stay unescaped. The
// second input is split in two literals because a hex escape takes in every hex digit after it, so
// the 1 would join \x85.
TEST(Code128Html, CaptionHoldsTheEncodedCharactersEscaped) {
    const struct {
        const char* input;
        const char* caption;
    } cases[] = {
        {"<&>", "&lt;&amp;&gt;"},
        {"x-\xC4\x85"
         "1",
         "x-1"},
        {"\"a\" <b>", "\"a\" &lt;b&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const Table table =
            parseTable(toUtf8(code128Html(Code128Settings(), wxString::FromUTF8(c.input))));
        ASSERT_EQ(table.error, "");
        EXPECT_EQ(table.caption, c.caption);
    }
}

TEST(Code128Html, NothingToEncodeGivesNoTable) {
    Code128Settings settings;
    EXPECT_EQ(code128Html(settings, ""), "");
    EXPECT_EQ(code128Html(settings, wxString::FromUTF8("\xC4\x85\xC5\x82")), "");
    // Code set C encodes pairs of digits, so letters leave nothing to draw.
    settings.setCodeSet(Code128Settings::csC);
    EXPECT_EQ(code128Html(settings, "abc"), "");
}

} // namespace
