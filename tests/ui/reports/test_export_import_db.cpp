// Export and import runs on the real server: a table through a text file and back, the file's
// bytes, every failure that must leave the table whole and report no success, and a spreadsheet
// read back by a spreadsheet reader of its own (openpyxl).
#include "tests/support/file_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/reports/export_import_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::readFile;
using tavelon::test::TemporaryFolder;

namespace {

// The temporary stream closes at the end of the statement, so the bytes are on disk before an
// import opens the file. Binary mode keeps the line ends as the test wrote them, and an earlier
// file of that name is overwritten.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool contains(const wxString& text, const char* part) {
    return text.Contains(wxString::FromUTF8(part));
}

// Gives each test the filled table wymiana, an empty kopia of the same columns and a folder of its
// own. The base class has to open the database first, since SetUp creates the tables through it.
// Tests compare tableLines before and after a run to show that a failed import changed nothing.
class ExportImportTest : public tavelon::test::OpenLibraryDatabaseTest {
protected:
    void SetUp() override {
        OpenLibraryDatabaseTest::SetUp();
        // NOT NULL on id is the one constraint here, and the refused-row test depends on it.
        db().execute("CREATE TABLE wymiana (id integer NOT NULL, nazwa varchar(60), opis text, "
                     "kwota numeric(12,2), data date, czas time, ilosc smallint)");
        // Tabs, backslashes, line breaks, byte 1, letters inside and outside Windows-1250, the
        // text "NULL" beside SQL null, the delimiters inside values.
        db().execute("INSERT INTO wymiana VALUES "
                     "(1, 'Łódź', E'tab\\there back\\\\slash\\nline\\rcr \\x01 one', 1234.50, "
                     "'2024-03-01', '12:00:00', 3), "
                     "(2, 'NULL', NULL, NULL, NULL, NULL, NULL), "
                     "(3, 'Ж, przecinek; średnik', '', -0.01, '1965-06-15', '23:59:59', -1)");
        // LIKE takes over the column names, types and NOT NULL, so lines read from both tables can
        // be compared directly.
        db().execute("CREATE TABLE kopia (LIKE wymiana)");
    }

    std::string file(const std::string& name) const { return (folder_ / name).string(); }

    // Nothing here names the output format: the path's ending is what differs between the text and
    // the spreadsheet tests.
    RunResult exportTable(const std::string& path, char delimiter, bool headers,
                          const wxString& table = "wymiana") {
        ExportSettings settings;
        settings.tableName = table;
        settings.wholeTable = true;
        settings.path = wxString::FromUTF8(path);
        settings.delimiter = delimiter;
        settings.headers = headers;
        NoProgress progress;
        return ExportRun(database(), settings).run(progress);
    }

    // With headers the first line is skipped; with replace the table's rows are deleted before the
    // new ones go in, otherwise the new ones are added.
    RunResult importInto(const wxString& table, const std::string& path, char delimiter,
                         bool headers, bool replace) {
        ImportSettings settings;
        settings.tableName = table;
        settings.path = wxString::FromUTF8(path);
        settings.delimiter = delimiter;
        settings.headers = headers;
        settings.replace = replace;
        NoProgress progress;
        return ImportRun(database(), settings).run(progress);
    }

    TemporaryFolder folder_{"tavelon-exchange"};
    // Collects log messages from before SetUp on, so a test can check that an error was logged as
    // well as returned.
    tavelon::test::LogCapture log_;
};

TEST_F(ExportImportTest, ATableGoesThroughATextFileAndBackWhole) {
    const std::vector<std::string> original = tableLines("wymiana");
    for (const char delimiter : {'\t', ',', ';'}) {
        SCOPED_TRACE(delimiter);
        const std::string path = file("wymiana.txt");
        const RunResult exported = exportTable(path, delimiter, true);
        ASSERT_TRUE(exported.done()) << exported.error;
        // Counts data rows; the header line is not one of them.
        EXPECT_EQ(exported.rows, 3);

        // The pass for the previous delimiter left its rows here.
        db().execute("DELETE FROM kopia");
        const RunResult appended = importInto("kopia", path, delimiter, true, false);
        ASSERT_TRUE(appended.done()) << appended.error;
        EXPECT_EQ(appended.rows, 3);
        EXPECT_EQ(tableLines("kopia"), original);

        // Append adds the rows again; replace leaves them once.
        ASSERT_TRUE(importInto("kopia", path, delimiter, true, false).done());
        // Three rows from the first import and the same three again, as kopia has no key to refuse
        // duplicates.
        EXPECT_EQ(tableLines("kopia").size(), 6u);
        ASSERT_TRUE(importInto("kopia", path, delimiter, true, true).done());
        EXPECT_EQ(tableLines("kopia"), original);
    }
}

TEST_F(ExportImportTest, TheTextFileIsWindows1250WithCrLfAndItsOwnEscapes) {
    const std::string path = file("wymiana.txt");
    ASSERT_TRUE(exportTable(path, ',', true).done());
    const std::string bytes = readFile(path);
    const std::string expected =
        "id,nazwa,opis,kwota,data,czas,ilosc\r\n"
        "1,\xa3\xf3"
        "d\x9f,tab\\there back\\\\slash\\nline\\rcr \\x01 one,1234.50,2024-03-01,"
        "12:00:00,3\r\n"
        "2,\\x4eULL,NULL,NULL,NULL,NULL,NULL\r\n"
        "3,\\u0416\\x2c przecinek; \x9crednik,,-0.01,1965-06-15,23:59:59,-1\r\n";
    EXPECT_EQ(bytes, expected);
}

// The statement decides the rows, columns and order, here 3 before 2, although a table name is set
// too. Delimiter and headers are left at their defaults, a tab and no header line, so the comma in
// the value needs no escape.
TEST_F(ExportImportTest, TheCurrentViewIsExportedThroughItsOwnStatement) {
    ExportSettings settings;
    settings.viewSql = "SELECT id, nazwa FROM wymiana WHERE id > 1 ORDER BY id DESC";
    settings.tableName = "wymiana";
    settings.path = wxString::FromUTF8(file("widok.txt"));
    NoProgress progress;
    const RunResult result = ExportRun(database(), settings).run(progress);
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(readFile(file("widok.txt")), "3\t\\u0416, przecinek; \x9crednik\r\n2\t\\x4eULL\r\n");
}

// The third line has fields 0 and 1 only, so column 2 is the first one missing. By then the old
// rows are deleted and rows 10 and 11 were read without fault, and the table must still come back
// as it was.
TEST_F(ExportImportTest, AShortLineRollsBackEverythingTheDeleteOfReplaceToo) {
    const std::vector<std::string> before = tableLines("wymiana");
    writeBytes(file("krotki.txt"), "10\ta\tb\t1\t2024-01-01\t10:00:00\t1\r\n"
                                   "11\ta\tb\t1\t2024-01-01\t10:00:00\t1\r\n"
                                   "12\ta\r\n");
    const RunResult result = importInto("wymiana", file("krotki.txt"), '\t', false, true);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "row 3 (counting from 1), column 2 (counting from 0)"))
        << result.error;
    EXPECT_EQ(tableLines("wymiana"), before);
    // The returned error must also reach the log, in the same words.
    EXPECT_TRUE(log_.contains(wxLOG_Error, result.error));
}

// The refused row is the fourth line of the file but is named row 3: the header is not counted,
// the empty line is. Row 20, valid and ahead of it, must not stay in the table either.
TEST_F(ExportImportTest, ARowTheServerRefusesIsNamedByItsLine) {
    const std::vector<std::string> before = tableLines("wymiana");
    // The header is skipped, the empty line counts as a line, the third data line breaks NOT
    // NULL.
    writeBytes(file("null.txt"), "naglowek\r\n"
                                 "20\ta\tNULL\tNULL\tNULL\tNULL\tNULL\r\n"
                                 "\r\n"
                                 "NULL\tb\tNULL\tNULL\tNULL\tNULL\tNULL\r\n"
                                 "21\tc\tNULL\tNULL\tNULL\tNULL\tNULL\r\n");
    const RunResult result = importInto("wymiana", file("null.txt"), '\t', true, false);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "Row 3, column \"id\": the column needs a value"))
        << result.error;
    EXPECT_EQ(tableLines("wymiana"), before);
}

// Minute 77 does not exist, so the value is refused with its row and column, and the good first
// row goes with it. These lines end in a bare line feed, unlike the CrLf files of the other tests.
TEST_F(ExportImportTest, ABadTimeRejectsItsRowByLine) {
    const std::vector<std::string> before = tableLines("wymiana");
    writeBytes(file("czas.txt"), "30\ta\tb\t1\t2024-01-01\t10:00:00\t1\n"
                                 "31\ta\tb\t1\t2024-01-01\t10:77\t1\n");
    const RunResult result = importInto("wymiana", file("czas.txt"), '\t', false, false);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "Row 2, column \"czas\": \"10:77\" is not a time of day."))
        << result.error;
    EXPECT_EQ(tableLines("wymiana"), before);
}

TEST_F(ExportImportTest, EmptyLinesAreSkippedNotTheEndOfTheData) {
    // Two empty lines in the middle and one at the end: an import that stopped at the first would
    // report one row instead of two.
    writeBytes(file("puste.txt"), "40\ta\tNULL\tNULL\tNULL\tNULL\tNULL\r\n\r\n\r\n"
                                  "41\tb\tNULL\tNULL\tNULL\tNULL\tNULL\r\n\r\n");
    const RunResult result = importInto("kopia", file("puste.txt"), '\t', false, false);
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(tableLines("kopia").size(), 2u);
}

// Run with replace, since the danger is in the order of steps: if the old rows were deleted for
// good before the source was opened, a mistyped path would empty the table.
TEST_F(ExportImportTest, AMissingSourceFileDeletesNothing) {
    const std::vector<std::string> before = tableLines("wymiana");
    const RunResult result = importInto("wymiana", file("brak.txt"), '\t', false, true);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "brak.txt")) << result.error;
    EXPECT_EQ(tableLines("wymiana"), before);
}

// The reference from zalezna makes the server refuse the DELETE, so the import must end there:
// glowna keeps its row 1 and does not gain the 2 from the file.
TEST_F(ExportImportTest, ARefusedDeleteOfReplaceStopsTheImport) {
    // A row that another table still refers to cannot be deleted.
    db().execute("CREATE TABLE glowna (id integer PRIMARY KEY)");
    db().execute("INSERT INTO glowna VALUES (1)");
    db().execute("CREATE TABLE zalezna (id integer REFERENCES glowna(id))");
    db().execute("INSERT INTO zalezna VALUES (1)");
    writeBytes(file("glowna.txt"), "2\r\n");
    const RunResult result = importInto("glowna", file("glowna.txt"), '\t', false, true);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "glowna")) << result.error;
    EXPECT_EQ(tableLines("glowna"), std::vector<std::string>{"1"});
}

// With a deferred key both inserts succeed, and the second 1 is found to be a duplicate only when
// the transaction commits. An import that ignored the commit's result would report success for
// rows that are not there.
TEST_F(ExportImportTest, ACommitTheServerRefusesIsReportedAndLeavesTheTableWhole) {
    // The key is checked only at the commit.
    db().execute("CREATE TABLE klucz (id integer UNIQUE DEFERRABLE INITIALLY DEFERRED)");
    db().execute("INSERT INTO klucz VALUES (1)");
    writeBytes(file("klucz.txt"), "2\r\n1\r\n");
    const RunResult result = importInto("klucz", file("klucz.txt"), '\t', false, false);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "could not be committed")) << result.error;
    EXPECT_EQ(tableLines("klucz"), std::vector<std::string>{"1"});
    // The connection is usable again afterwards.
    writeBytes(file("klucz.txt"), "2\r\n");
    // Would fail if the refused commit had left the connection inside a broken transaction.
    EXPECT_TRUE(importInto("klucz", file("klucz.txt"), '\t', false, false).done());
}

// Covers three points of failure: a folder that does not exist, for text and spreadsheet alike, a
// device that refuses the bytes, and a statement that fails on the server.
TEST_F(ExportImportTest, ADestinationThatCannotBeWrittenIsAnErrorNotASuccess) {
    for (const std::string name : {"brak/plik.txt", "brak/plik.xlsx"}) {
        const RunResult result = exportTable(file(name), '\t', true);
        EXPECT_EQ(result.outcome, RunResult::Outcome::Failed) << name;
        EXPECT_TRUE(contains(result.error, "brak/plik")) << result.error;
        EXPECT_FALSE(std::filesystem::exists(file(name)));
    }
    // A device that takes no bytes: the rows cannot be written, and the device stays.
    if (std::filesystem::exists("/dev/full")) {
        const RunResult full = exportTable("/dev/full", '\t', true);
        EXPECT_EQ(full.outcome, RunResult::Outcome::Failed);
        EXPECT_TRUE(contains(full.error, "Cannot write the file \"/dev/full\"")) << full.error;
        // An export that replaced or removed its target after a failure would have taken the
        // device away.
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    // A statement the server refuses makes no file at all.
    ExportSettings settings;
    // The table has no column nic, so the server rejects the statement before there is a row to
    // write.
    settings.viewSql = "SELECT nic FROM wymiana";
    settings.path = wxString::FromUTF8(file("zly.txt"));
    NoProgress progress;
    const RunResult result = ExportRun(database(), settings).run(progress);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "Error executing query:\nSELECT nic FROM wymiana"));
    EXPECT_FALSE(std::filesystem::exists(file("zly.txt")));
}

// kopia has not been filled in this test. No rows is still a success: the file is made and holds
// the column names alone.
TEST_F(ExportImportTest, AnEmptyResultGivesOnlyTheHeaderLine) {
    const RunResult result = exportTable(file("pusta.txt"), ';', true, "kopia");
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(readFile(file("pusta.txt")), "id;nazwa;opis;kwota;data;czas;ilosc\r\n");
}

// Cells, formats, fonts, widths and the sheet's name as a spreadsheet reader sees them, one line
// per fact.
std::string readSpreadsheet(const std::string& path) {
    // Header cells are recognised by their bold font. An empty cell that is not bold prints as
    // blank, so the expected text tells a null from an empty string or a zero.
    const std::string script = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
print("sheets", len(book.worksheets), sheet.title)
for row in sheet.iter_rows():
    for c in row:
        if c.value is None and not c.font.b:
            print(c.coordinate, "blank")
        else:
            print(c.coordinate, type(c.value).__name__, repr(c.value), c.number_format,
                  "bold" if c.font.b else "plain")
for letter, dim in sorted(sheet.column_dimensions.items()):
    if dim.width:
        print("width", letter, dim.width)
)";
    // The script is written next to the spreadsheet, inside the test's temporary folder.
    const std::string scriptPath = path + ".py";
    writeBytes(scriptPath, script);
    // Error output is merged in, so a Python failure such as a missing openpyxl shows up in the
    // failed comparison instead of as an empty text.
    const std::string command = "/usr/bin/python3 " + scriptPath + " '" + path + "' 2>&1";
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until fread returns 0. A chunk may end in the middle of a UTF-8 letter, which does
        // no harm as the bytes are only joined.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST_F(ExportImportTest, ASpreadsheetHoldsNumbersDatesTimesAndTextInTheirFormats) {
    // The table's name holds the characters a sheet name may not have, / : * ? [ ] and \, and is
    // longer than the 31 characters allowed.
    db().execute("CREATE TABLE \"a/b:c*d?e[f]g\\h długa nazwa arkusza\" (\"Nazwa 9zn\" integer, "
                 "\"Nazwa 10zn\" numeric(12,2), \"x\" double precision, \"d\" date, \"t\" time, "
                 "\"s\" varchar(20))");
    db().execute("INSERT INTO \"a/b:c*d?e[f]g\\h długa nazwa arkusza\" VALUES "
                 "(1234567, 1234.50, 0.25, '2024-03-01', '12:00:00', 'Łódź'), "
                 "(NULL, NULL, NULL, '1965-06-15', NULL, NULL)");
    // The ending is in capitals, so the choice of the spreadsheet format must not depend on case.
    const std::string path = file("arkusz.XLSX");
    const RunResult result =
        exportTable(path, '\t', true, wxString::FromUTF8("a/b:c*d?e[f]g\\h długa nazwa arkusza"));
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(result.rows, 2);
    // In the sheet's name each forbidden character becomes an underscore and the rest is cut at 31
    // characters, which ends it at "ark". Dates and times are numbers in the file, and the reader
    // returns them as datetime and time because of their cell formats. The width fits 11
    // characters of 7 pixels plus 5 of padding: 82 / 7 = 11.714, cut down to a multiple of 1/256,
    // is 11.7109375.
    const std::string expected = "sheets 1 a_b_c_d_e_f_g_h długa nazwa ark\n"
                                 "A1 str 'Nazwa 9zn' General bold\n"
                                 "B1 str 'Nazwa 10zn' General bold\n"
                                 "C1 str 'x' General bold\n"
                                 "D1 str 'd' General bold\n"
                                 "E1 str 't' General bold\n"
                                 "F1 str 's' General bold\n"
                                 "A2 int 1234567 #,##0 plain\n"
                                 "B2 float 1234.5 \"$\"#,##0.00_);(\"$\"#,##0.00) plain\n"
                                 "C2 float 0.25 #,##0.00 plain\n"
                                 "D2 datetime datetime.datetime(2024, 3, 1, 0, 0) mm-dd-yy plain\n"
                                 "E2 time datetime.time(12, 0) h:mm:ss plain\n"
                                 "F2 str 'Łódź' General plain\n"
                                 "A3 blank\n"
                                 "B3 blank\n"
                                 "C3 blank\n"
                                 "D3 datetime datetime.datetime(1965, 6, 15, 0, 0) mm-dd-yy plain\n"
                                 "E3 blank\n"
                                 "F3 blank\n"
                                 // 11 characters as the spreadsheet shows them: the file
                                 // keeps the width with the cell's padding.
                                 "width B 11.7109375\n";
    EXPECT_EQ(readSpreadsheet(path), expected);
}

} // namespace
