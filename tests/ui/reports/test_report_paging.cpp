// A report document split into pages: each page a document of its own with the report's head,
// the elements open where it starts reopened and those open where it ends closed, a table's
// header rows repeated; the pages' own parts making up the document again; the same pages
// whatever blocks the bytes arrive in, and while a file still grows.
#include "ui/reports/report_paging.h"

#include "tavelon/test/eventually.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using tavelon::ui::PageCounting;
using tavelon::ui::PagedReport;
using tavelon::ui::ReportFileBytes;
using tavelon::ui::ReportMemoryBytes;
using tavelon::ui::ReportPageLimits;
using tavelon::ui::ReportPager;

namespace {

// Runs the whole path from bytes to page texts: the document is fed in blocks, finish() settles
// the last page, and each page's text is then built from the pager's records and the bytes
// themselves. The default block of 1 << 20 bytes is larger than the documents passed here, so they
// arrive in one piece. A block of 0 would loop forever.
std::vector<std::string> pagesOf(const std::string& document, ReportPageLimits limits,
                                 std::size_t block = 1 << 20) {
    ReportPager pager(limits);
    // The last piece may be shorter than a block: substr cuts the length to what is left. An empty
    // document feeds nothing and goes straight to finish().
    for (std::size_t at = 0; at < document.size(); at += block)
        pager.feed(std::string_view(document).substr(at, block));
    pager.finish();
    const ReportMemoryBytes bytes(document);
    std::vector<std::string> pages;
    for (std::size_t page = 0; page < pager.pageCount(); ++page)
        pages.push_back(pager.pageText(page, bytes));
    return pages;
}

// Both ends are included, so rows(5, 5) is one row, rows(0, 0, "th") is "<tr><th>0</th></tr>", and
// a range with from above to gives an empty string. The number in the cell shows on which page a
// row landed.
std::string rows(int from, int to, const char* cell = "td") {
    std::string out;
    for (int i = from; i <= to; ++i)
        out += "<tr><" + std::string(cell) + ">" + std::to_string(i) + "</" + cell + "></tr>";
    return out;
}

// The title has letters of two bytes in UTF-8, so a feed of one byte at a time also cuts
// characters in two. The style names td in plain text, which must not count as a cell.
const std::string head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>td { "
                         "color: red }</style><title>Łódź</title></head><body>";

} // namespace

// The expected texts fix the closing rules: a page cut short gets closing tags for what is open,
// down to body and html, while the last page ends exactly as the document does. The sectioned
// table ends without </body>, so its last page has none either, though the pages before it do.
TEST(ReportPaging, PagesRepeatTheHeadAndTheTablesHeaderAndCloseWhatIsOpen) {
    const std::string thead = "<thead><tr><th>Nr</th></tr></thead>";
    // This break does not end a page while a row limit is set: with a limit of 4, the first two
    // tables of 3 rows share a page. The limit is reached inside the second table, which is still
    // kept whole, so that page holds 6 rows.
    const std::string sheet = "<div style=\"page-break-before: always\"><table>";
    const std::string pageBreak = "<br style=\"page-break-after: always\">";
    const struct {
        const char* name;
        std::string document;
        // The row limit of a page. Rows in thead are not counted: with a limit of 2 the long table
        // puts rows 1 and 2 under its header. A leading th row outside thead is counted: with a
        // limit of 3 the first page holds that row and two more. With 0 the pages end at the page
        // breaks instead.
        std::size_t rows;
        // A cut falls where the next row starts, not where the last one ends, so a script standing
        // after row 2 stays on the page of row 2 and is not carried to the next.
        std::vector<std::string> pages;
    } cases[] = {
        {"a document smaller than a page is one page as written",
         head + "<table>" + thead + "<tbody>" + rows(1, 3) + "</tbody></table></body></html>",
         5,
         {head + "<table>" + thead + "<tbody>" + rows(1, 3) + "</tbody></table></body></html>"}},
        {"a long table goes on under its header rows",
         head + "<table class=\"global_font\">" + thead + "<tbody>" + rows(1, 5) +
             "</tbody></table></body></html>",
         2,
         {head + "<table class=\"global_font\">" + thead + "<tbody>" + rows(1, 2) +
              "</tbody></table></body></html>",
          head + "<table class=\"global_font\">" + thead + "<tbody>" + rows(3, 4) +
              "</tbody></table></body></html>",
          head + "<table class=\"global_font\">" + thead + "<tbody>" + rows(5, 5) +
              "</tbody></table></body></html>"}},
        {"leading rows of header cells are the header of a table without thead",
         head + "<table>" + rows(0, 0, "th") + rows(1, 4) + "</table></body></html>",
         3,
         {head + "<table>" + rows(0, 0, "th") + rows(1, 2) + "</table></body></html>",
          head + "<table>" + rows(0, 0, "th") + rows(3, 4) + "</table></body></html>"}},
        {"rows and cells left open are closed where the page ends",
         head + "<table><tr><td>1<p><tr><td>2<p><tr><td>3</table></body></html>",
         2,
         {head + "<table><tr><td>1<p><tr><td>2<p></table></body></html>",
          head + "<table><tr><td>3</table></body></html>"}},
        {"a table in sections goes on under the header of its section",
         head +
             "<table><tbody><tr><td>A</td></tr></tbody><thead><tr><th>H1</th></tr></thead>"
             "<tbody>" +
             rows(1, 2) + "</tbody><thead><tr><th>H2</th></tr></thead><tbody>" + rows(3, 4) +
             "</tbody></table>",
         2,
         {head + "<table><tbody><tr><td>A</td></tr></tbody><thead><tr><th>H1</th></tr></thead>"
                 "<tbody><tr><td>1</td></tr></tbody></table></body></html>",
          head + "<table><thead><tr><th>H1</th></tr></thead><tbody><tr><td>2</td></tr>"
                 "</tbody><thead><tr><th>H2</th></tr></thead><tbody><tr><td>3</td></tr>"
                 "</tbody></table></body></html>",
          head + "<table><thead><tr><th>H2</th></tr></thead><tbody><tr><td>4</td></tr>"
                 "</tbody></table>"}},
        {"short tables in blocks, as sheets of labels, stay whole: pages end between them",
         head + "<div><table>" + rows(1, 3) + "</table></div>" + sheet + rows(4, 6) +
             "</table></div>" + sheet + rows(7, 9) + "</table></div></body></html>",
         4,
         {head + "<div><table>" + rows(1, 3) + "</table></div>" + sheet + rows(4, 6) +
              "</table></div></body></html>",
          head + sheet + rows(7, 9) + "</table></div></body></html>"}},
        {"documents printed each on sheets of its own are never split",
         head + "<h1>A</h1>" + pageBreak + "<h1>B</h1><p>1</p><p>2</p>" + pageBreak +
             "<h1>C</h1></body></html>",
         0,
         {head + "<h1>A</h1>" + pageBreak + "</body></html>",
          head + "<h1>B</h1><p>1</p><p>2</p>" + pageBreak + "</body></html>",
          head + "<h1>C</h1></body></html>"}},
        {"rows without their table, a fragment of one, are cut as a long table's",
         "<tbody>" + rows(1, 3) + "</tbody>",
         2,
         {"<tbody>" + rows(1, 2) + "</tbody>", "<tbody>" + rows(3, 3) + "</tbody>"}},
        {"a fragment without head keeps its style on every page",
         "<style>p { margin: 0 }</style><div><table>" + rows(1, 3) + "</table></div>",
         2,
         {"<style>p { margin: 0 }</style><div><table>" + rows(1, 2) + "</table></div>",
          "<style>p { margin: 0 }</style><div><table>" + rows(3, 3) + "</table></div>"}},
        {"markup in comments, scripts and quoted values is not read as tags",
         head + "<table>" + rows(1, 1) + "<!-- <tr><td>x</td></tr> --><tr title=\"a>b\"><td>2" +
             "</td></tr><script>if (a<b) document.write('<tr>')</script>" + rows(3, 3) + "</table>",
         2,
         {head + "<table>" + rows(1, 1) + "<!-- <tr><td>x</td></tr> --><tr title=\"a>b\"><td>2" +
              "</td></tr><script>if (a<b) document.write('<tr>')</script></table></body></html>",
          head + "<table>" + rows(3, 3) + "</table>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte limit of 1 << 20 is far above the size of these documents, so only the row
        // limit or the page breaks can end a page here.
        const std::vector<std::string> whole = pagesOf(c.document, {c.rows, 1 << 20});
        EXPECT_EQ(whole, c.pages);
        // Bytes arriving a few at a time, a tag cut in two, make the same pages.
        for (std::size_t block : {1u, 3u, 7u})
            EXPECT_EQ(pagesOf(c.document, {c.rows, 1 << 20}, block), c.pages) << block;
    }
}

// Reopened tags keep the spelling they had in the document, such as <TBody>, while closing tags
// added at a cut are written in lower case. The last page shows the document's own
// </TBody></TABLE>, since nothing had to be added there.
TEST(ReportPaging, TagsAreReadInAnyCaseAndBreaksInAnyAttribute) {
    const std::string upperRows = "<TR><TD>1</TD></TR><Tr><Td>2</tD></tR><TR><TD>3</TD></TR>";
    const std::string thead = "<THEAD><TR><TH>Nr</TH></TR></THEAD>";
    // The <tr> in this string must not count as a row: if it did, the limit of 2 would be reached
    // one row early and row 2 would move to the second page.
    const std::string script = "<SCRIPT>document.write('<tr><td>x')</Script>";
    // The self-closed div ends up alone on its page: the text before it is cut off as well as the
    // text after it. The br of the test above differs, staying at the end of the page it closes.
    const std::string afterBreak = "<DIV Style=\"Page-Break-After: always\"/>";
    // The words stand in a title, not in a style, and still start a new page, because the break is
    // looked for in the whole tag.
    const std::string beforeBreak = "<h1 title=\"PAGE-BREAK-BEFORE\">C</h1>";
    const std::string commented = "<!-- <div style=\"page-break-before: always\"> -->";
    const struct {
        const char* name;
        std::string document;
        std::size_t rows;
        std::vector<std::string> pages;
    } cases[] = {
        {"upper-case tags are cut, reopened and closed as lower-case ones",
         head + "<TABLE>" + thead + "<TBody>" + script + upperRows + "</TBody></TABLE>" +
             "</body></html>",
         2,
         {head + "<TABLE>" + thead + "<TBody>" + script +
              "<TR><TD>1</TD></TR><Tr><Td>2</tD></tR></tbody></table></body></html>",
          head + "<TABLE>" + thead + "<TBody><TR><TD>3</TD></TR></TBody></TABLE></body></html>"}},
        {"a break in any attribute and any case counts, a self-closed one breaks after itself, "
         "one in a comment does not",
         head + "<h1>A</h1>" + afterBreak + "<h1>B</h1>" + commented + "<p>1</p>" + beforeBreak +
             "<p>2</p></body></html>",
         0,
         {head + "<h1>A</h1></body></html>", head + afterBreak + "</body></html>",
          head + "<h1>B</h1>" + commented + "<p>1</p></body></html>",
          head + beforeBreak + "<p>2</p></body></html>"}},
        {"a void element's break ends the page after it; an unclosed one before the next block",
         head + "<P>1<HR STYLE=\"page-break-after:always\"><P>2<BR/><P>3</body></html>",
         0,
         {head + "<P>1</body></html>",
          head + "<HR STYLE=\"page-break-after:always\"></body></html>",
          head + "<P>2<BR/><P>3</body></html>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pagesOf(c.document, {c.rows, 1 << 20}), c.pages);
        // Blocks of 1 and 5 bytes split tag names, attribute values and comment marks, so the
        // state of a half-read tag has to survive from one feed to the next.
        for (std::size_t block : {1u, 5u})
            EXPECT_EQ(pagesOf(c.document, {c.rows, 1 << 20}, block), c.pages) << block;
    }
}

// The limit of 400 rows is out of reach, since the tables have 20 rows in all, so the 150 bytes
// decide. Ten paragraphs of 48 bytes make 480 bytes and ten tables of 68 bytes make 680, which
// needs more than two pages in both cases.
TEST(ReportPaging, TextOutsideTablesIsCutBetweenBlocksByItsBytes) {
    // Paragraphs with inline markup, and documents of many small tables one after another.
    const struct {
        const char* name;
        std::string block;
    } cases[] = {
        {"paragraphs", "<p>Akapit @ <b>tłusty</b> <i>i pochyły</i></p>"},
        {"tables", "<table><tr><th>Dokument @</th></tr><tr><td>Środek</td></tr></table>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> blocks;
        std::string body;
        for (int i = 0; i < 10; ++i) {
            std::string block = c.block;
            // The digit makes each block unique, so a lost block cannot be hidden by an equal one.
            // Each block needs its '@': without it find gives npos and replace throws.
            block.replace(block.find('@'), 1, std::to_string(i));
            blocks.push_back(block);
            body += block;
        }
        const std::vector<std::string> pages =
            pagesOf(head + "<div>" + body + "</div>", {400, 150});
        ASSERT_GT(pages.size(), 2u);
        // The closing tags added at the end of each page stay in the joined text. A block cut in
        // two would have them in its middle and would not be found whole.
        std::string joined;
        for (const std::string& page : pages) {
            // Each page starts with the head, reopens the div and ends closing it.
            ASSERT_EQ(page.rfind(head + "<div>", 0), 0u) << page;
            // The tag is looked for anywhere in the page because what follows it differs: pages
            // cut short go on to close body and html, while the last one ends with the div, as the
            // document does.
            ASSERT_NE(page.find("</div>"), std::string::npos) << page;
            // Drops the repeated head and the 5 characters of the reopened <div>, leaving the
            // page's own part with its closing tags.
            joined += page.substr(head.size() + 5);
        }
        // No block is split.
        for (const std::string& block : blocks)
            EXPECT_NE(joined.find(block), std::string::npos) << joined;
    }
}

TEST(ReportPaging, TheStreamedDocumentIsTheDocumentAndEveryRowIsOnOnePage) {
    std::string document = head + "<table><thead><tr><th>Nr</th></tr></thead><tbody>";
    for (int i = 1; i <= 2500; ++i)
        document += "<tr><td>Środek " + std::to_string(i) + "</td></tr>\n";
    document += "</tbody></table></body></html>";
    PagedReport report(std::make_unique<ReportMemoryBytes>(document), {400, 1 << 20});
    // Each call takes in up to 4096 bytes, and the loop ends when readMore reports that nothing is
    // left to read.
    while (report.readMore(4096)) {
    }
    // Six pages of 400 rows hold 2400, and the remaining 100 make the seventh.
    ASSERT_EQ(report.pageCount(), 7u);
    std::string streamed;
    // The first function gets each piece of text and hands back what is to be written, here
    // unchanged; the second takes the blocks and returns whether to go on.
    ASSERT_TRUE(report.stream([](std::string text, bool) { return text; },
                              [&](std::string_view block) {
                                  streamed += block;
                                  return true;
                              }));
    EXPECT_EQ(streamed, document);
    // The header row repeated on each page says "Nr", not "Środek", so only the document's own
    // rows are counted. A row on two pages would push the sum over 2500, a lost one would leave it
    // below.
    std::size_t seen = 0;
    for (std::size_t page = 0; page < report.pageCount(); ++page) {
        const std::string text = report.pageText(page);
        // The longest row takes 31 bytes, so 400 rows need at most 12400. The 32 per row and the
        // further 1024 leave room for the head, the header row and the closing tags.
        EXPECT_LE(text.size(), 400 * 32 + 1024);
        for (std::size_t at = text.find("Środek "); at != std::string::npos;
             at = text.find("Środek ", at + 1))
            ++seen;
    }
    EXPECT_EQ(seen, 2500u);
    // A write refused stops the stream.
    EXPECT_FALSE(report.stream([](std::string text, bool) { return text; },
                               [](std::string_view) { return false; }));
}

TEST(ReportPaging, AFileIsPagedWhileItGrows) {
    // The process number in the name keeps test runs going on at the same time from writing to one
    // file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("report-paging-" + std::to_string(getpid()) + ".html");
    std::ofstream out(path, std::ios::binary);
    out << head << "<table><tbody>" << rows(1, 5);
    // The report reads the file by its path, so rows still in the stream's buffer would be missing
    // for it and from the file size the loop below compares with.
    out.flush();
    PagedReport report(std::make_unique<ReportFileBytes>(path.string()), {2, 1 << 20});
    // The document is not complete: what is read waits for more.
    while (report.readMore(3, false) &&
           report.pager().length() < std::filesystem::file_size(path)) {
    }
    // Rows 1 to 4 fill two pages. Row 5 is read but belongs to no counted page yet, because more
    // rows may still join it.
    EXPECT_EQ(report.pageCount(), 2u);
    EXPECT_FALSE(report.pager().finished());
    EXPECT_EQ(report.pageText(1),
              head + "<table><tbody>" + rows(3, 4) + "</tbody></table></body></html>");
    // Goes on where the first write ended, so row 6 joins row 5 on the third page instead of
    // starting another. Closing the stream then puts the bytes in the file before readAll looks
    // for them.
    out << rows(6, 6) << "</tbody></table></body></html>";
    out.close();
    report.readAll();
    ASSERT_TRUE(report.pager().finished());
    ASSERT_EQ(report.pageCount(), 3u);
    EXPECT_EQ(report.pageText(2),
              head + "<table><tbody>" + rows(5, 6) + "</tbody></table></body></html>");
    std::filesystem::remove(path);
}

namespace {

// A row takes about 60 bytes, so 30000 rows make over 1.8 million bytes: enough for more than 200
// blocks of 8192, and for a count that takes a while to finish.
std::string longReport(int rowCount) {
    std::string document = head + "<table><thead><tr><th>Nr</th></tr></thead><tbody>";
    for (int i = 1; i <= rowCount; ++i)
        document +=
            "<tr><td align=\"right\">" + std::to_string(i) + "</td><td>Środek trwały</td></tr>\n";
    return document + "</tbody></table></body></html>";
}

// A document's bytes whose reads are counted; the read numbered holdAt waits until let go.
class HeldBytes : public tavelon::ui::ReportBytes {
public:
    // Reads are numbered from 1, so holdAt 3 stops the third one, and 0 would stop none.
    HeldBytes(std::string bytes, int holdAt)
        : bytes_(std::move(bytes))
        , holdAt_(holdAt) {}
    // The wait gives up the lock while it sleeps, which is what lets held(), reads() and letGo()
    // run on the test's thread meanwhile. The read is counted before it waits, so a held read is
    // already part of reads().
    std::string read(std::uint64_t offset, std::size_t length) const override {
        std::unique_lock guard(lock_);
        if (++reads_ == holdAt_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(guard, [this] { return !held_; });
        }
        // An offset past the end would make substr throw; brought down to the size, it gives an
        // empty string.
        return bytes_.substr(
            static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size())), length);
    }
    int reads() const {
        std::lock_guard guard(lock_);
        return reads_;
    }
    bool held() const {
        std::lock_guard guard(lock_);
        return held_;
    }
    // Call it only once held() is true. Called earlier it has no lasting effect: the read would
    // set held_ afterwards and wait for another call.
    void letGo() {
        std::lock_guard guard(lock_);
        held_ = false;
        changed_.notify_all();
    }

private:
    std::string bytes_;
    int holdAt_;
    // The lock, the condition and both counters are mutable because read() is const and has to
    // change them.
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    mutable int reads_ = 0;
    mutable bool held_ = false;
};

} // namespace

// The count read on a thread of its own while the pages are read on another is the whole
// count, with the same pages as a report read alone.
TEST(ReportPaging, TheCountReadOnItsOwnThreadIsTheWholeCount) {
    const std::string document = longReport(30000);
    PagedReport alone(std::make_unique<ReportMemoryBytes>(document), {400, 1 << 20});
    alone.readAll();
    ASSERT_EQ(alone.pageCount(), 75u);

    PagedReport report(std::make_unique<ReportMemoryBytes>(document), {400, 1 << 20});
    // Reads just far enough for the first page to be known, so that its text can be taken before
    // the counting thread starts.
    while (report.pageCount() == 0 && report.readMore(4096)) {
    }
    const std::string first = report.pageText(0);
    {
        PageCounting counting(report, 8192);
        // The window's side: the first page and the pages known so far, while the count grows.
        ASSERT_TRUE(tavelon::test::eventually([&] {
            EXPECT_EQ(report.pageText(0), first);
            // Taken once and used for both the check and the index, as the count may grow between
            // two calls. Page 0 is compared above, so only a later page is of interest here.
            const std::size_t known = report.pageCount();
            if (known > 1) {
                EXPECT_EQ(report.pageText(known - 1), alone.pageText(known - 1));
            }
            return counting.ended();
        }));
    }
    ASSERT_TRUE(report.finished());
    ASSERT_EQ(report.pageCount(), alone.pageCount());
    for (std::size_t page = 0; page < report.pageCount(); ++page)
        EXPECT_EQ(report.pageText(page), alone.pageText(page)) << page;
}

// Stopped, the thread ends after the block it is reading, leaving the report where it was.
TEST(ReportPaging, AStoppedCountEndsAfterItsBlock) {
    auto held = std::make_unique<HeldBytes>(longReport(30000), 3);
    // Taken before the pointer is moved into the report. The object itself stays where it is, so
    // the reference holds as long as the report lives.
    HeldBytes& bytes = *held;
    PagedReport report(std::move(held), {400, 1 << 20});
    {
        PageCounting counting(report, 4096);
        // Waits until the thread is inside its third read, so that the stop request surely comes
        // in the middle of a block.
        ASSERT_TRUE(tavelon::test::eventually([&] { return bytes.held(); }));
        counting.requestStop();
        // The thread is still held in read(), so it cannot have ended yet. letGo() has to come
        // before wait(), which would otherwise wait for a thread that cannot move.
        EXPECT_FALSE(counting.ended());
        bytes.letGo();
        counting.wait();
        EXPECT_TRUE(counting.ended());
    }
    EXPECT_EQ(bytes.reads(), 3);
    EXPECT_FALSE(report.finished());
    // The block being read when the stop came is still taken in, not dropped: three blocks of 4096
    // make 12288 bytes.
    EXPECT_EQ(report.pager().length(), 3u * 4096);
}
