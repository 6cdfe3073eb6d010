// The SQL list report's template run by the engine on the server through the data source, and
// the record report of a query's row.

#include "tavelon/test/every_update.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/test_paths.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/query.h"
#include "ui/reports/report_style.h"
#include "ui/reports/scripted_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using tavelon::test::LogCapture;
using namespace tavelon::ui;

namespace {

// The UTF-8 bytes of the no-break space, which the report puts between thousands: 1234.5 is
// expected as "1", this, "234,50".
const std::string nbsp = "\xC2\xA0";

// Keeps the percentages and drops the messages, whose wording is tested with the engine's binding.
class Counted : public tavelon::test::EveryUpdate<tavelon::platform::SilentProgress> {
public:
    bool update(long percent, const std::string&) override {
        shown.push_back(static_cast<int>(percent));
        return true;
    }
    std::vector<int> shown;
};

// A plain byte search in UTF-8 text. It also matches inside longer words and in the style sheet,
// which makes it strict when a test expects a piece to be absent.
bool contains(const std::string& page, const std::string& piece) {
    return page.find(piece) != std::string::npos;
}

// Runs the real template against a small table in the test database. The log and the progress
// belong to the fixture, so what they gather adds up over all the reports of one test.
class SqlReport : public tavelon::test::LibraryDatabaseTest {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        db().execute("CREATE TABLE raport (lp integer, \"ukryta\" text, wartosc numeric(12, 2), "
                     "opis text)");
        // The rows cover a null, an empty text and a text with characters that HTML must escape,
        // next to a positive, a fractional and a negative amount. "ukryta" holds the same word in
        // each row, so one search finds a leak from whichever row.
        db().execute("INSERT INTO raport VALUES (1, 'tajne', 1234.5, NULL), "
                     "(2, 'tajne', 0.5, ''), (3, 'tajne', -7, 'Łódź & <Syrenka>')");
    }

    // Builds the script from the template file, then runs it with the statement and title passed
    // as constants. Gives nothing if either step fails. A script that cannot be built also fails
    // the test, while a missing page is left to the caller, since one test expects it.
    std::optional<std::string> report(const std::string& sql, const std::string& title,
                                      const std::vector<ReportArrayConstant>& arrays,
                                      const wxString& afterRow = wxString()) {
        // afterRow becomes part of the template's code, unlike the statement and the title. This
        // lets a test break the template on purpose, as "{for" does.
        const auto script = sqlReportScriptFrom(
            tavelon::test::sourcePath("resources/Reports/sql_report.html.zrv").string(), wxString(),
            afterRow);
        EXPECT_TRUE(script);
        if (!script)
            return std::nullopt;
        const auto page =
            runReportScript(*script, wxString::FromUTF8(connectionString()),
                            sqlReportConstants({{"HEADER", ""}}, wxString::FromUTF8(sql),
                                               wxString::FromUTF8(title)),
                            arrays, progress, tavelon::test::builtFile());
        if (!page)
            return std::nullopt;
        return page->utf8_string();
    }

    std::vector<wxString> errors() const {
        std::vector<wxString> out;
        for (const auto& [level, message] : log.records())
            if (level == wxLOG_Error)
                out.push_back(message);
        return out;
    }

    // Meant for the failure text of assertions, so it must also work when nothing was logged:
    // front() of an empty vector would be undefined.
    wxString firstError() const {
        const auto logged = errors();
        return logged.empty() ? wxString() : logged.front();
    }

    LogCapture log;
    Counted progress;
};

TEST_F(SqlReport, AMaskedColumnKeepsTheNumbersOfTheOthers) {
    // "union_order" is masked too although the statement has no such column; a mask without a
    // matching column must do no harm.
    const auto page = report("SELECT lp, ukryta, wartosc FROM raport ORDER BY lp", "Spis",
                             {{"masked", "ukryta", "1"}, {"masked", "union_order", "1"}});
    ASSERT_TRUE(page) << firstError();
    // Columns are numbered by their place in the statement before masking: lp is 0, ukryta 1 and
    // wartosc 2. Hiding the middle one leaves a gap and does not turn 2 into 1.
    for (const char* present :
         {"td.C0 {", "td.C2 {", "id=\"H0\"", "id=\"H2\"", "class=\"C0\"", "class=\"C2\""})
        EXPECT_TRUE(contains(*page, present)) << present;
    // Neither the column's values, its name nor its number may remain anywhere in the page, the
    // style rules included.
    for (const char* absent : {"td.C1", "H1", "C1", "tajne", "ukryta"})
        EXPECT_FALSE(contains(*page, absent)) << absent;
    // Three rows give 0, 33 and 66, the share of rows before the current one (0/3, 1/3, 2/3) cut
    // to a whole percent; 100 is not reported.
    EXPECT_EQ(progress.shown, (std::vector<int>{0, 33, 66}));

    // The report window offers its style settings for these columns.
    const wxString shown = wxString::FromUTF8(*page);
    EXPECT_EQ(pageMarkers(shown), PageMarkers::columnStyles);
    const PageStyles styles = readPageStyles(shown, true);
    // Two entries for the three selected columns. Their ids keep the numbers from the page, so the
    // second entry has id "2": position in the list and id must not be confused.
    ASSERT_EQ(styles.columns.size(), 2u);
    EXPECT_EQ(styles.columns[0].id, "0");
    EXPECT_EQ(styles.columns[0].header, "lp");
    EXPECT_EQ(styles.columns[1].id, "2");
    EXPECT_EQ(styles.columns[1].align, ColumnAlign::center);
    EXPECT_FALSE(styles.columns[1].wrap);
    ASSERT_TRUE(styles.font);
    EXPECT_EQ(styles.font->points, 12);
}

// An integer is shown as it is, and a numeric gets two decimals, a decimal comma and grouped
// thousands. A null and an empty text both become "&nbsp;", so row 1 and row 2 end with the same
// cell.
TEST_F(SqlReport, ValuesAreShownTheWayAccountantsReadThem) {
    const auto page = report("SELECT lp, wartosc, opis FROM raport ORDER BY lp", "Spis", {});
    ASSERT_TRUE(page) << firstError();
    EXPECT_TRUE(contains(*page, "<td class=\"C0\">1</td><td class=\"C1\">1" + nbsp +
                                    "234,50</td><td class=\"C2\">&nbsp;</td>"))
        << *page;
    EXPECT_TRUE(contains(*page, "<td class=\"C1\">0,50</td><td class=\"C2\">&nbsp;</td>"));
    EXPECT_TRUE(contains(*page, "<td class=\"C1\">-7,00</td>"
                                "<td class=\"C2\">Łódź &amp; &lt;Syrenka&gt;</td>"));

    // Dates and times of day as the rest of the program writes them.
    const auto dates = report("SELECT DATE '2026-03-07' AS d, "
                              "TIMESTAMP '2026-12-31 08:05:00' AS t, 12 AS n",
                              "Daty", {});
    ASSERT_TRUE(dates) << firstError();
    // The date and the timestamp are recognised by their column types and turned to
    // day.month.year; the integer beside them stays plain.
    EXPECT_TRUE(contains(*dates, "<td class=\"C0\">07.03.2026</td>"
                                 "<td class=\"C1\">31.12.2026 08:05:00</td>"
                                 "<td class=\"C2\">12</td>"))
        << *dates;
}

TEST_F(SqlReport, NoNumberAndInfinitiesShowADashInsteadOfEndingTheReport) {
    // Has a numeric and a double precision column because both types can hold these special
    // values. The numeric is declared without a scale, yet 1234.5 is still shown with two
    // decimals.
    db().execute(
        "CREATE TABLE pomiary (lp integer, dokladna numeric, przyblizona double precision)");
    db().execute("INSERT INTO pomiary VALUES (1, 'NaN', 'NaN'), (2, 'Infinity', 'Infinity'), "
                 "(3, '-Infinity', '-Infinity'), (4, NULL, NULL), (5, 1234.5, 0.25)");
    const auto page =
        report("SELECT lp, dokladna, przyblizona FROM pomiary ORDER BY lp", "Pomiary", {});
    ASSERT_TRUE(page) << firstError();
    EXPECT_EQ(errors(), std::vector<wxString>{});
    const std::string dash = "\u2014";
    // Rows 1 to 3 hold NaN, Infinity and -Infinity in both columns, and all must look alike: the
    // sign of the infinity is not shown. Row 4 shows that a null stays an empty cell and does not
    // become a dash.
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(contains(*page, "<td class=\"C0\">" + std::to_string(row) +
                                        "</td><td class=\"C1\">" + dash + "</td><td class=\"C2\">" +
                                        dash + "</td>"))
            << "row " << row << "\n"
            << *page;
    EXPECT_TRUE(contains(*page, "<td class=\"C0\">4</td><td class=\"C1\">&nbsp;</td>"
                                "<td class=\"C2\">&nbsp;</td>"));
    EXPECT_TRUE(contains(*page, "<td class=\"C0\">5</td><td class=\"C1\">1" + nbsp +
                                    "234,50</td><td class=\"C2\">0,25</td>"));
}

TEST_F(SqlReport, NoRowsGiveTheHeaderRowAndNoProgress) {
    // No row has a negative lp, so the header cells can only come from the column names of the
    // result, not from a first row.
    const auto page = report("SELECT lp, opis FROM raport WHERE lp < 0", "Pusty", {});
    ASSERT_TRUE(page) << firstError();
    EXPECT_TRUE(contains(*page, "<td class=\"header\" id=\"H0\">lp</td>"
                                "<td class=\"header\" id=\"H1\">opis</td></tr>"));
    EXPECT_FALSE(contains(*page, "class=\"C0\""));
    EXPECT_TRUE(progress.shown.empty());
}

TEST_F(SqlReport, TheTitleAndTheStatementAreDataNotTemplateCode) {
    // The closing brace would end a template expression and "{os.exit()}" would start one, if the
    // title or a column name were pasted into the script. Passed as data, they appear on the page
    // as text, with "&" escaped.
    const auto page = report("SELECT 'x' AS \"a } {os.exit()}\"", "A & B } {os.exit()}", {});
    ASSERT_TRUE(page) << firstError();
    EXPECT_TRUE(contains(*page, "<title>A &amp; B } {os.exit()}</title>"));
    EXPECT_TRUE(contains(*page, "<h1>A &amp; B } {os.exit()}</h1>"));
    EXPECT_TRUE(contains(*page, ">a } {os.exit()}</td>"));
    EXPECT_EQ(errors(), std::vector<wxString>{});
}

TEST_F(SqlReport, AFailingTemplateOrStatementGivesNoPageAndNamesTheLine) {
    struct Case {
        const char* name;
        const char* sql;
        const char* afterRow;
        const char* message;
    };
    // The first case breaks the template itself, the second gives a sound template a statement
    // that the server rejects. 42P01 is PostgreSQL's code for an undefined table, and it must
    // survive into the message.
    const Case cases[] = {
        {"compilation", "SELECT 1 AS a", "{for", "Zerva engine compilation error:\ntemplate:"},
        {"missing table", "SELECT * FROM brak_tabeli", "",
         "Zerva engine run-time error:\ntemplate:1: sql: [42P01]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by both cases, so each one compares with the count before it: the
        // second starts at 1 and must end at 2. The newest message is then the last.
        const std::size_t before = errors().size();
        EXPECT_FALSE(report(c.sql, "T", {}, wxString::FromUTF8(c.afterRow)));
        const auto logged = errors();
        ASSERT_EQ(logged.size(), before + 1);
        EXPECT_TRUE(logged.back().StartsWith(c.message)) << logged.back();
    }
}

// A fixture of its own, because this report needs no script: it is built straight from an open
// query.
class RecordReport : public tavelon::test::OpenLibraryDatabaseTest {};

TEST_F(RecordReport, ShowsTheRowEscapedWithPolishDatesAndWithoutMaskedColumns) {
    Query query = database().openQuery(
        "SELECT CAST(NULL AS text) AS pusta, DATE '2026-03-07' AS data, '<b>x</b>' AS opis, "
        "'tajne' AS ukryta, 12 AS lp",
        {});
    // Moves to the first row; recordReportPage shows the row the query stands on, so this has to
    // come first.
    ASSERT_TRUE(query.next());
    // "$(ROWS)" in the title has the form of a placeholder and must come out unchanged. The last
    // argument is ready HTML and is inserted without escaping, in contrast to the title and the
    // values.
    const std::string page =
        recordReportPage(query, "Rekord nr 1 & $(ROWS)", {"ukryta"}, "<p>Firma</p>").utf8_string();
    // A null gives an empty cell here, not the "&nbsp;" of the list report.
    EXPECT_TRUE(contains(page, "<tr><td>pusta</td><td align=\"right\"></td></tr>")) << page;
    EXPECT_TRUE(contains(page, "<tr><td>data</td><td align=\"right\">07.03.2026</td></tr>"));
    EXPECT_TRUE(
        contains(page, "<tr><td>opis</td><td align=\"right\">&lt;b&gt;x&lt;/b&gt;</td></tr>"));
    EXPECT_TRUE(contains(page, "<tr><td>lp</td><td align=\"right\">12</td></tr>"));
    // The name and the value are looked for separately, as a row could lose its value and still
    // give away that the column exists.
    EXPECT_FALSE(contains(page, "ukryta"));
    EXPECT_FALSE(contains(page, "tajne"));
    // The title is text, escaped, and no placeholder of its own.
    EXPECT_TRUE(contains(page, "<h1>Rekord nr 1 &amp; $(ROWS)</h1>"));
    EXPECT_TRUE(contains(page, "\n<p>Firma</p>\n"));
    EXPECT_TRUE(contains(page, "Column's name"));
    // No style markers: the report window hides its Settings.
    EXPECT_EQ(pageMarkers(wxString::FromUTF8(page)), PageMarkers::none);
}

} // namespace
