// Export and import runs on the real server: a table through a text file and back, the file's
// bytes, every failure that must leave the table whole and report no success, and a spreadsheet
// read back by a spreadsheet reader of its own (openpyxl).
#include "tavelon/test/environment_variable.h"
#include "tavelon/test/every_update.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/own_cluster.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/python_script.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/transfer/export_import.h"
#include "ui/transfer/import_refusal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::readFile;
using tavelon::test::runPython;
using tavelon::test::TemporaryFolder;

namespace {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool contains(const wxString& text, const char* part) {
    return text.Contains(wxString::FromUTF8(part));
}

class ExportImportTest : public tavelon::test::OpenLibraryDatabaseTest {
protected:
    void SetUp() override {
        OpenLibraryDatabaseTest::SetUp();
        db().execute("CREATE TABLE wymiana (id integer NOT NULL, nazwa varchar(60), opis text, "
                     "kwota numeric(12,2), data date, czas time, ilosc smallint)");
        // Tabs, backslashes, line breaks, byte 1, letters inside and outside Windows-1250, the
        // text "NULL" beside SQL null, the delimiters inside values.
        db().execute("INSERT INTO wymiana VALUES "
                     "(1, 'Łódź', E'tab\\there back\\\\slash\\nline\\rcr \\x01 one', 1234.50, "
                     "'2024-03-01', '12:00:00', 3), "
                     "(2, 'NULL', NULL, NULL, NULL, NULL, NULL), "
                     "(3, 'Ж, przecinek; średnik', '', -0.01, '1965-06-15', '23:59:59', -1)");
        db().execute("CREATE TABLE kopia (LIKE wymiana)");
    }

    std::string file(const std::string& name) const { return (folder_ / name).string(); }

    RunResult exportTable(const std::string& path, char delimiter, bool headers,
                          const wxString& table = "wymiana") {
        ExportSettings settings;
        settings.tableName = table;
        settings.wholeTable = true;
        settings.path = wxString::FromUTF8(path);
        settings.delimiter = delimiter;
        settings.headers = headers;
        tavelon::platform::SilentProgress progress;
        return ExportRun(database(), settings).run(progress);
    }

    RunResult importInto(const wxString& table, const std::string& path, char delimiter,
                         bool headers, bool replace) {
        ImportSettings settings;
        settings.tableName = table;
        settings.path = wxString::FromUTF8(path);
        settings.delimiter = delimiter;
        settings.headers = headers;
        settings.replace = replace;
        tavelon::platform::SilentProgress progress;
        return ImportRun(database(), settings).run(progress);
    }

    TemporaryFolder folder_{"tavelon-transfer"};
    tavelon::test::LogCapture log_;
};

TEST_F(ExportImportTest, ATableGoesThroughATextFileAndBackWhole) {
    const std::vector<std::string> original = tableLines("wymiana");
    for (const char delimiter : {'\t', ',', ';'}) {
        SCOPED_TRACE(delimiter);
        const std::string path = file("wymiana.txt");
        const RunResult exported = exportTable(path, delimiter, true);
        ASSERT_TRUE(exported.done()) << exported.error;
        EXPECT_EQ(exported.rows, 3);

        db().execute("DELETE FROM kopia");
        const RunResult appended = importInto("kopia", path, delimiter, true, false);
        ASSERT_TRUE(appended.done()) << appended.error;
        EXPECT_EQ(appended.rows, 3);
        EXPECT_EQ(tableLines("kopia"), original);

        // Append adds the rows again; replace leaves them once.
        ASSERT_TRUE(importInto("kopia", path, delimiter, true, false).done());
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

// A path typed as the program's own messages write paths: "~/x.csv" is the file in the home
// folder, for the export and for the import that reads it back.
TEST_F(ExportImportTest, APathTypedWithATildeIsInTheHomeFolder) {
    const std::filesystem::path home = folder_.path() / "dom";
    std::filesystem::create_directories(home);
    const tavelon::test::EnvironmentVariable homeVariable("HOME", home.string());
    const RunResult exported = exportTable("~/x.csv", ',', true);
    ASSERT_TRUE(exported.done()) << exported.error;
    EXPECT_EQ(exported.rows, 3);
    ASSERT_TRUE(std::filesystem::exists(home / "x.csv"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "~"));
    const std::string script = R"(
import sys, csv
with open(sys.argv[1], newline="", encoding="cp1250") as f:
    for row in csv.reader(f, strict=True):
        print(row[0], row[1], row[3])
)";
    EXPECT_EQ(runPython(script, (home / "x.csv").string()),
              "id nazwa kwota\n1 Łódź 1234.50\n2 \\x4eULL NULL\n3 \\u0416\\x2c przecinek; "
              "średnik -0.01\n");
    db().execute("DELETE FROM kopia");
    const RunResult imported = importInto("kopia", "~/x.csv", ',', true, false);
    ASSERT_TRUE(imported.done()) << imported.error;
    EXPECT_EQ(tableLines("kopia"), tableLines("wymiana"));
}

TEST_F(ExportImportTest, TheCurrentViewIsExportedThroughItsOwnStatement) {
    ExportSettings settings;
    settings.viewSql = "SELECT id, nazwa FROM wymiana WHERE id > 1 ORDER BY id DESC";
    settings.tableName = "wymiana";
    settings.path = wxString::FromUTF8(file("widok.txt"));
    tavelon::platform::SilentProgress progress;
    const RunResult result = ExportRun(database(), settings).run(progress);
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(readFile(file("widok.txt")), "3\t\\u0416, przecinek; \x9crednik\r\n2\t\\x4eULL\r\n");
}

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
    EXPECT_TRUE(log_.contains(wxLOG_Error, result.error));
}

TEST_F(ExportImportTest, ARowTheServerRefusesIsNamedByItsLine) {
    const std::vector<std::string> before = tableLines("wymiana");
    // Lines of the file are counted: the header and the empty line too, so the data line that
    // breaks NOT NULL is line 4.
    writeBytes(file("null.txt"), "naglowek\r\n"
                                 "20\ta\tNULL\tNULL\tNULL\tNULL\tNULL\r\n"
                                 "\r\n"
                                 "NULL\tb\tNULL\tNULL\tNULL\tNULL\tNULL\r\n"
                                 "21\tc\tNULL\tNULL\tNULL\tNULL\tNULL\r\n");
    const RunResult result = importInto("wymiana", file("null.txt"), '\t', true, false);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "Row 4, column \"id\": the column needs a value"))
        << result.error;
    EXPECT_EQ(tableLines("wymiana"), before);
}

// The rows go to the server 5,000 at a time while the next ones are read: every row arrives
// across the chunks' boundaries, and a row refused in a later chunk, or a line the file cannot
// give after a refused chunk, leaves nothing of the chunks written before it.
TEST_F(ExportImportTest, RowsAcrossChunksArriveWholeOrNotAtAll) {
    db().execute("INSERT INTO kopia VALUES (1, 'stary', NULL, NULL, NULL, NULL, NULL)");
    const std::vector<std::string> before = tableLines("kopia");
    struct Case {
        int rows;
        int refusedRow;    // the id of this row is NULL; 0: none
        int shortRow;      // this line ends after its first field; 0: none
        const char* error; // empty: the import succeeds
        int nulRow = 0;    // this row's name holds a NUL character, which no text holds
    };
    const Case cases[] = {
        {4999, 0, 0, ""},
        {5000, 0, 0, ""},
        {10001, 0, 0, ""},
        {12001, 12000, 0, "Row 12000, column \"id\": the column needs a value"},
        {12001, 5001, 0, "Row 5001, column \"id\": the column needs a value"},
        {12001, 5000, 0, "Row 5000, column \"id\": the column needs a value"},
        {12001, 0, 10002, "row 10002 (counting from 1), column 1 (counting from 0)"},
        // The refused chunk is reported, not the later line read while it was written.
        {12001, 100, 7000, "Row 100, column \"id\": the column needs a value"},
        // A value refused while its chunk is made, in a later chunk, and after a refused one.
        {12001, 0, 0, "Row 11000", 11000},
        {12001, 100, 0, "Row 100, column \"id\": the column needs a value", 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rows << " rows, refused " << c.refusedRow << ", short " << c.shortRow);
        std::string text;
        for (int r = 1; r <= c.rows; ++r) {
            if (r == c.shortRow) {
                text += std::to_string(r) + "\n";
                continue;
            }
            text += (r == c.refusedRow ? std::string("NULL") : std::to_string(r + 1)) + "\tw" +
                    std::to_string(r) + (r == c.nulRow ? "\\x00" : "") + "\tNULL\t" +
                    std::to_string(r) + ".25\tNULL\tNULL\tNULL\n";
        }
        writeBytes(file("wiele.txt"), text);
        for (const bool replace : {false, true}) {
            const RunResult result = importInto("kopia", file("wiele.txt"), '\t', false, replace);
            if (*c.error) {
                EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
                EXPECT_TRUE(contains(result.error, c.error)) << result.error;
                EXPECT_EQ(tableLines("kopia"), before);
                continue;
            }
            ASSERT_TRUE(result.done()) << result.error;
            EXPECT_EQ(result.rows, c.rows);
            const auto counts = db().query(
                "SELECT count(*), count(DISTINCT id), min(id), max(id), sum(kwota), "
                "count(*) FILTER (WHERE nazwa <> 'w' || CAST(id - 1 AS text)) FROM kopia "
                "WHERE nazwa <> 'stary'");
            EXPECT_EQ(counts.at(0, 0).toString(), std::to_string(c.rows));
            EXPECT_EQ(counts.at(0, 1).toString(), std::to_string(c.rows));
            EXPECT_EQ(counts.at(0, 2).toString(), "2");
            EXPECT_EQ(counts.at(0, 3).toString(), std::to_string(c.rows + 1));
            // 1.25 + 2.25 + … + n.25
            const long long whole = static_cast<long long>(c.rows) * (c.rows + 1) / 2;
            EXPECT_EQ(counts.at(0, 4).toString(), std::to_string(whole + c.rows / 4) + "." +
                                                      (c.rows % 4 == 0   ? "00"
                                                       : c.rows % 4 == 1 ? "25"
                                                       : c.rows % 4 == 2 ? "50"
                                                                         : "75"));
            EXPECT_EQ(counts.at(0, 5).toString(), "0");
            // Appending keeps the row there before; replacing removes it.
            EXPECT_EQ(tableLines("kopia").size(), static_cast<std::size_t>(c.rows) + !replace);
            db().execute("DELETE FROM kopia");
            db().execute("INSERT INTO kopia VALUES (1, 'stary', NULL, NULL, NULL, NULL, NULL)");
        }
    }
}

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
    writeBytes(file("puste.txt"), "40\ta\tNULL\tNULL\tNULL\tNULL\tNULL\r\n\r\n\r\n"
                                  "41\tb\tNULL\tNULL\tNULL\tNULL\tNULL\r\n\r\n");
    const RunResult result = importInto("kopia", file("puste.txt"), '\t', false, false);
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(tableLines("kopia").size(), 2u);
}

TEST_F(ExportImportTest, AMissingSourceFileDeletesNothing) {
    const std::vector<std::string> before = tableLines("wymiana");
    const RunResult result = importInto("wymiana", file("brak.txt"), '\t', false, true);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "brak.txt")) << result.error;
    EXPECT_EQ(tableLines("wymiana"), before);
}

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
    EXPECT_TRUE(importInto("klucz", file("klucz.txt"), '\t', false, false).done());
}

// The server ends the import's session halfway, then restarts between two imports: nothing of
// the first is kept, its error names the lost connection and refuses no row, and the next import
// in the same process arrives whole.
TEST_F(ExportImportTest, AnImportWhoseSessionEndsKeepsNothingAndTheNextArrivesWhole) {
    db().execute("CREATE FUNCTION koniec() RETURNS trigger AS $$ BEGIN PERFORM "
                 "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ LANGUAGE plpgsql");
    db().execute("CREATE TRIGGER koniec BEFORE INSERT ON kopia FOR EACH ROW WHEN (NEW.id = 2) "
                 "EXECUTE FUNCTION koniec()");
    const std::string path = file("wymiana.txt");
    ASSERT_TRUE(exportTable(path, '\t', true).done());

    const RunResult cut = importInto("kopia", path, '\t', true, false);
    EXPECT_EQ(cut.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(cut.error, "Utracono połączenie z serwerem bazy danych")) << cut.error;
    EXPECT_TRUE(contains(cut.error, "„TAVELON”")) << cut.error;
    EXPECT_FALSE(contains(cut.error, "odrzucił")) << cut.error;
    EXPECT_EQ(tableLines("kopia"), std::vector<std::string>{});

    db().execute("DROP TRIGGER koniec ON kopia");
    tavelon::test::ownCluster().restart();
    tavelon::test::reconnectIfEnded(db(), connectionString());
    const RunResult whole = importInto("kopia", path, '\t', true, false);
    ASSERT_TRUE(whole.done()) << whole.error;
    EXPECT_EQ(tableLines("kopia"), tableLines("wymiana"));
}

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
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    // A statement the server refuses makes no file at all.
    ExportSettings settings;
    settings.viewSql = "SELECT nic FROM wymiana";
    settings.path = wxString::FromUTF8(file("zly.txt"));
    tavelon::platform::SilentProgress progress;
    const RunResult result = ExportRun(database(), settings).run(progress);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(result.error, "Error executing query:\nSELECT nic FROM wymiana"));
    EXPECT_FALSE(std::filesystem::exists(file("zly.txt")));
}

TEST_F(ExportImportTest, AnEmptyResultGivesOnlyTheHeaderLine) {
    const RunResult result = exportTable(file("pusta.txt"), ';', true, "kopia");
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(readFile(file("pusta.txt")), "id;nazwa;opis;kwota;data;czas;ilosc\r\n");
}

// Cells, formats, fonts, widths and the sheet's name as a spreadsheet reader sees them, one line
// per fact.
std::string readSpreadsheet(const std::string& path) {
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
    return runPython(script, path);
}

TEST_F(ExportImportTest, ASpreadsheetHoldsNumbersDatesTimesAndTextInTheirFormats) {
    db().execute("CREATE TABLE \"a/b:c*d?e[f]g\\h długa nazwa arkusza\" (\"Nazwa 9zn\" integer, "
                 "\"Nazwa 10zn\" numeric(12,2), \"x\" double precision, \"d\" date, \"t\" time, "
                 "\"s\" varchar(20))");
    db().execute("INSERT INTO \"a/b:c*d?e[f]g\\h długa nazwa arkusza\" VALUES "
                 "(1234567, 1234.50, 0.25, '2024-03-01', '12:00:00', 'Łódź'), "
                 "(NULL, NULL, NULL, '1965-06-15', NULL, NULL)");
    const std::string path = file("arkusz.XLSX");
    const RunResult result =
        exportTable(path, '\t', true, wxString::FromUTF8("a/b:c*d?e[f]g\\h długa nazwa arkusza"));
    ASSERT_TRUE(result.done()) << result.error;
    EXPECT_EQ(result.rows, 2);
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

// Each row of a table as the server writes it, so that every value compares exactly.
std::vector<std::string> rowsAsText(tavelon::odbc::Connection& connection, const char* table) {
    std::vector<std::string> rows;
    const auto rs =
        connection.query(std::string("SELECT CAST(t AS text) FROM ") + table + " AS t ORDER BY 1");
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        rows.push_back(rs.at(r, 0).toString());
    return rows;
}

TEST_F(ExportImportTest, FilesInEveryEncodingArriveLetterForLetter) {
    db().execute("CREATE TABLE dostawcy (id integer, nazwa varchar(60))");
    const std::string utf8 = "1\tBiuro Rachunkowe Żółć sp. z o.o.\r\n2\tŁódź\r\n";
    const std::vector<std::string> polish = {"1|Biuro Rachunkowe Żółć sp. z o.o.", "2|Łódź"};
    struct Case {
        const char* what;
        std::string bytes;
        bool headers;
        std::vector<std::string> rows; // empty: refused
        const char* refusal;
        const char* encoding; // as the debug log names it
    };
    const Case cases[] = {
        {"UTF-8", utf8, false, polish, nullptr, "UTF-8"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + utf8, false, polish, nullptr,
         "UTF-8 (byte order mark)"},
        {"UTF-8 with a byte order mark and a header line", "\xEF\xBB\xBFid\tnazwa\r\n" + utf8, true,
         polish, nullptr, "UTF-8 (byte order mark)"},
        {"Windows-1250", "1\tBiuro Rachunkowe \xAF\xF3\xB3\xE6 sp. z o.o.\r\n2\t\xA3\xF3\x64\x9F\n",
         false, polish, nullptr, "Windows-1250"},
        // "Ó" with "Ż" or "Ł" in Windows-1250 are valid UTF-8 too, of Cyrillic letters.
        {"Windows-1250 whose letters pair into UTF-8",
         "1\tMEBLE R\xD3\xAFNE\r\n2\tST\xD3\xA3\r\n",
         false,
         {"1|MEBLE RÓŻNE", "2|STÓŁ"},
         nullptr,
         "Windows-1250"},
        {"ASCII alone",
         "1\tBiuro\r\n2\tLodz\r\n",
         false,
         {"1|Biuro", "2|Lodz"},
         nullptr,
         "Windows-1250"},
        // 0x98 stands for nothing in Windows-1250: refused with its line (the header counts as
        // one) and its column in characters.
        {"a stray 0x98",
         "id\tnazwa\r\n1\tBiuro\r\n2\t\xA3\xF3\x64\x98\r\n",
         true,
         {},
         "Line 3, column 6 of the file",
         "Windows-1250"},
        // Valid UTF-8 up to one byte: the whole file is Windows-1250, where the second byte of
        // "Ł" (0x81) stands for nothing.
        {"UTF-8 spoilt by one byte",
         utf8 + "3\t\xB3\r\n",
         false,
         {},
         "Line 2, column 4",
         "Windows-1250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("DELETE FROM dostawcy");
        db().execute("INSERT INTO dostawcy VALUES (0, 'przed')");
        writeBytes(file("dostawcy.txt"), c.bytes);
        const tavelon::test::LogCapture log;
        const RunResult result =
            importInto("dostawcy", file("dostawcy.txt"), '\t', c.headers, true);
        if (c.rows.empty()) {
            EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
            EXPECT_TRUE(contains(result.error, c.refusal)) << result.error;
            EXPECT_TRUE(contains(result.error, "dostawcy.txt")) << result.error;
            EXPECT_EQ(tableLines("dostawcy"), std::vector<std::string>{"0|przed"});
        } else {
            ASSERT_TRUE(result.done()) << result.error;
            EXPECT_EQ(result.rows, 2);
            EXPECT_EQ(tableLines("dostawcy"), c.rows);
        }
        EXPECT_TRUE(log.contains(
            wxLOG_Debug,
            wxString::FromUTF8(std::string(": delimiter tab, encoding ") + c.encoding + ",")));
    }
}

TEST_F(ExportImportTest, EveryColumnTypeGoesOutAndComesBackEqual) {
    db().execute("CREATE TABLE typy (id integer PRIMARY KEY, kod char(5), opis varchar(10), "
                 "kwota numeric(15,2), data date, czas time, chwila timestamp, tak boolean, "
                 "okres interval, liczby integer[], dane jsonb, slowa varchar(3)[])");
    db().execute(
        "INSERT INTO typy VALUES "
        "(1, 'abcde', 'Łódź, żółw', 1234567890123.45, '2024-02-29', '23:59:59.25', "
        "'2024-03-01 12:34:56.789', true, '1 year 2 mons 3 days 04:05:06.5', '{1,NULL,-3}', "
        "'{\"a\": [1, \"ż\\tb\"], \"b\": null}', '{ab,\"c,d\",NULL}'), "
        "(2, 'a', '', -0.01, '1965-06-15', '00:00:00', '1999-12-31 23:59:59', false, "
        "'-2 days', '{}', '[]', '{}'), "
        "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    db().execute("CREATE TABLE typy_kopia (LIKE typy)");
    const std::vector<std::string> original = rowsAsText(db(), "typy");
    ASSERT_EQ(original.size(), 3u);
    for (const char delimiter : {'\t', ',', ';'}) {
        SCOPED_TRACE(delimiter);
        const RunResult exported = exportTable(file("typy.txt"), delimiter, true, "typy");
        ASSERT_TRUE(exported.done()) << exported.error;
        const RunResult imported =
            importInto("typy_kopia", file("typy.txt"), delimiter, true, true);
        ASSERT_TRUE(imported.done()) << imported.error;
        EXPECT_EQ(rowsAsText(db(), "typy_kopia"), original);
    }
    // Through the spreadsheet, as its reader sees each cell: numbers, dates and times as such,
    // fraction of a second included, every other type as its text (an empty text is a blank
    // cell, as a spreadsheet has no other).
    const std::string sheet = file("typy.xlsx");
    ASSERT_TRUE(exportTable(sheet, '\t', false, "typy").done());
    const std::string script = R"(
import sys, datetime, openpyxl
from openpyxl.utils.escape import unescape
for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():
    for c in row:
        v = unescape(c.value) if isinstance(c.value, str) else c.value
        print(c.coordinate, type(v).__name__,
              v.isoformat() if isinstance(v, datetime.time) else v)
)";
    const std::string expected = "A1 int 1\n"
                                 "B1 str abcde\n"
                                 "C1 str Łódź, żółw\n"
                                 "D1 float 1234567890123.45\n"
                                 "E1 datetime 2024-02-29 00:00:00\n"
                                 "F1 time 23:59:59.250000\n"
                                 "G1 datetime 2024-03-01 12:34:56.789000\n"
                                 "H1 str 1\n"
                                 "I1 str 1 year 2 mons 3 days 04:05:06.5\n"
                                 "J1 str {1,NULL,-3}\n"
                                 "K1 str {\"a\": [1, \"ż\\tb\"], \"b\": null}\n"
                                 "L1 str {ab,\"c,d\",NULL}\n"
                                 "A2 int 2\n"
                                 "B2 str a    \n"
                                 "C2 NoneType None\n"
                                 "D2 float -0.01\n"
                                 "E2 datetime 1965-06-15 00:00:00\n"
                                 "F2 time 00:00:00\n"
                                 "G2 datetime 1999-12-31 23:59:59\n"
                                 "H2 str 0\n"
                                 "I2 str -2 days\n"
                                 "J2 str {}\n"
                                 "K2 str []\n"
                                 "L2 str {}\n"
                                 "A3 int 3\n";
    const std::string blanks = "B3 C3 D3 E3 F3 G3 H3 I3 J3 K3 L3";
    std::string all = expected;
    for (std::size_t at = 0; at < blanks.size(); at += 3)
        all += blanks.substr(at, 2) + " NoneType None\n";
    EXPECT_EQ(runPython(script, sheet), all);

    // A CHAR(5) takes all five characters of a file's line, and a value too long is refused,
    // never cut.
    writeBytes(file("kod.txt"), "4\tabcde\tŁódź\r\n");
    db().execute("CREATE TABLE kody (id integer, kod char(5), opis varchar(10))");
    ASSERT_TRUE(importInto("kody", file("kod.txt"), '\t', false, false).done());
    EXPECT_EQ(tableLines("kody"), std::vector<std::string>{"4|abcde|Łódź"});
    writeBytes(file("kod.txt"), "5\tabcdef\tx\r\n");
    const RunResult tooLong = importInto("kody", file("kod.txt"), '\t', false, false);
    EXPECT_EQ(tooLong.outcome, RunResult::Outcome::Failed);
    EXPECT_TRUE(contains(tooLong.error, "Row 1, column \"kod\": the text is longer than 5 "
                                        "characters."))
        << tooLong.error;
    EXPECT_EQ(tableLines("kody"), std::vector<std::string>{"4|abcde|Łódź"});
}

TEST_F(ExportImportTest, ASpreadsheetKeepsEveryDigitAndTextOfTheTypesItHolds) {
    db().execute("CREATE TABLE arkusz (id bigint, kwota numeric(20,2), opis varchar(20), "
                 "kod char(5), data date, czas time, ulamek double precision)");
    db().execute("INSERT INTO arkusz VALUES "
                 "(9007199254740993, 123456789012345678.12, '_x0041_ i _X0041_', 'abcde', "
                 "'2024-02-29', '23:59:59', 0.1), "
                 "(-9007199254740992, 1234567890123.45, '=1+1', 'a', '1965-06-15', '00:00:01', "
                 "-2.5), "
                 "(12, 0.10, '_x00e9_', NULL, NULL, NULL, NULL)");
    const std::string path = file("arkusz.xlsx");
    const RunResult result = exportTable(path, '\t', false, "arkusz");
    ASSERT_TRUE(result.done()) << result.error;
    // Numbers a spreadsheet cannot hold exactly are text with every digit; the rest are numbers.
    // openpyxl hands texts over as the file stores them: the format's own unescape of "_xHHHH_"
    // gives what a spreadsheet program shows.
    const std::string script = R"(
import sys, openpyxl
from openpyxl.utils.escape import unescape
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in sheet.iter_rows():
    values = [unescape(c.value) if isinstance(c.value, str) else c.value for c in row]
    print(" | ".join(type(v).__name__ + " " + repr(v) for v in values))
)";
    const std::string expected =
        "str '9007199254740993' | str '123456789012345678.12' | str '_x0041_ i _X0041_' | "
        "str 'abcde' | datetime datetime.datetime(2024, 2, 29, 0, 0) | "
        "time datetime.time(23, 59, 59) | float 0.1\n"
        "int -9007199254740992 | float 1234567890123.45 | str '=1+1' | str 'a    ' | "
        "datetime datetime.datetime(1965, 6, 15, 0, 0) | time datetime.time(0, 0, 1) | "
        "float -2.5\n"
        "int 12 | float 0.1 | str '_x00e9_' | NoneType None | NoneType None | NoneType None | "
        "NoneType None\n";
    EXPECT_EQ(runPython(script, path), expected);
}

// LibreOffice as a Polish user runs it, converting a file: a profile of its own in the folder
// (so that tests run side by side), the formats as a filter string names them. The converted
// file's path.
std::string libreOfficeConvert(const std::filesystem::path& folder, const std::string& source,
                               const std::string& to, const std::string& inFilter = "") {
    const std::filesystem::path out = folder / "libreoffice";
    const std::string command =
        "LC_ALL=pl_PL.UTF-8 LANG=pl_PL.UTF-8 /usr/bin/soffice -env:UserInstallation=file://" +
        (folder / "libreoffice-profile").string() + " --headless" +
        (inFilter.empty() ? "" : " --infilter=\"" + inFilter + "\"") + " --convert-to \"" + to +
        "\" --outdir '" + out.string() + "' '" + source + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::filesystem::path converted =
        out /
        std::filesystem::path(source).filename().replace_extension(to.substr(0, to.find(':')));
    EXPECT_TRUE(std::filesystem::exists(converted)) << command;
    return converted.string();
}

// LibreOffice's CSV filter: field delimiter, quote, character set (76 UTF-8, 33 Windows-1250),
// first line, column formats, language; writing, the last three say quote all text cells,
// write numbers as numbers, the cells' contents not as shown.
std::string csvFilter(char delimiter, int characterSet, bool writing) {
    return "Text - txt - csv (StarCalc):" + std::to_string(static_cast<int>(delimiter)) + ",34," +
           std::to_string(characterSet) + ",1," + (writing ? ",0,true,true,false" : ",1033");
}

TEST_F(ExportImportTest, NoExportedTextFieldCanStartAFormulaOrAQuotedField) {
    db().execute("CREATE TABLE formuly (id integer, nazwa varchar(60), liczba integer, "
                 "kwota numeric(12,2))");
    db().execute("INSERT INTO formuly VALUES (1, '=1+1', -5, -5.25), (2, '+x', 5, 0), "
                 "(3, '-x', 0, 0), (4, '@x', 0, 0), (5, '-5', 0, 0), "
                 "(6, '=HYPERLINK(\"http://x.example/?\"&A1)', 0, 0), (7, E'\\tx', 0, 0), "
                 "(8, 'a=b', 0, 0), (9, '\"ABC\" Sp. z o.o.', 1, 1), (10, '\"=1+1\"', 2, 2), "
                 "(11, E'\\r=1+1', 3, 3), (12, 'x\"y', 4, 4), (13, '\"', 5, 5), "
                 "(14, 'Łódź', 6, 6)");
    db().execute("CREATE TABLE formuly_kopia (LIKE formuly)");
    const std::vector<std::string> original = rowsAsText(db(), "formuly");
    // Each field as python's csv module reads the file, in strict mode: a field that starts
    // with a quote and does not end with one stops it.
    const std::string script = R"(
import sys, csv, json
with open(sys.argv[1], newline="", encoding="cp1250") as f:
    for row in csv.reader(f, delimiter=sys.argv[2], strict=True):
        print(json.dumps(row, ensure_ascii=False))
)";
    // Each cell as LibreOffice reads the file: its kind ("s" text, "n" number, "f" formula)
    // and its value.
    const std::string cells = R"(
import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():
    print(" | ".join(c.data_type + " " + str(c.value) for c in row if c.value is not None))
)";
    const std::string expected = R"json(["1", "\\x3d1+1", "-5", "-5.25"]
["2", "\\x2bx", "5", "0.00"]
["3", "\\x2dx", "0", "0.00"]
["4", "\\x40x", "0", "0.00"]
["5", "\\x2d5", "0", "0.00"]
["6", "\\x3dHYPERLINK(\"http://x.example/?\"&A1)", "0", "0.00"]
["7", "\\x09x", "0", "0.00"]
["8", "a=b", "0", "0.00"]
["9", "\\x22ABC\" Sp. z o.o.", "1", "1.00"]
["10", "\\x22=1+1\"", "2", "2.00"]
["11", "\\x0d=1+1", "3", "3.00"]
["12", "x\"y", "4", "4.00"]
["13", "\\x22", "5", "5.00"]
["14", "Łódź", "6", "6.00"]
)json";
    const std::string expectedCells = R"(n 1 | s \x3d1+1 | n -5 | n -5.25
n 2 | s \x2bx | n 5 | n 0
n 3 | s \x2dx | n 0 | n 0
n 4 | s \x40x | n 0 | n 0
n 5 | s \x2d5 | n 0 | n 0
n 6 | s \x3dHYPERLINK("http://x.example/?"&A1) | n 0 | n 0
n 7 | s \x09x | n 0 | n 0
n 8 | s a=b | n 0 | n 0
n 9 | s \x22ABC" Sp. z o.o. | n 1 | n 1
n 10 | s \x22=1+1" | n 2 | n 2
n 11 | s \x0d=1+1 | n 3 | n 3
n 12 | s x"y | n 4 | n 4
n 13 | s \x22 | n 5 | n 5
n 14 | s Łódź | n 6 | n 6
)";
    for (const char delimiter : {'\t', ',', ';'}) {
        SCOPED_TRACE(delimiter);
        const std::string path = file("formuly.csv");
        ASSERT_TRUE(exportTable(path, delimiter, false, "formuly").done());
        EXPECT_EQ(runPython(script, path, std::string(1, delimiter)), expected);
        // LibreOffice reads a semicolon as it reads a comma; each of its runs takes seconds.
        if (delimiter != ';') {
            const std::string sheet =
                libreOfficeConvert(folder_.path(), path, "xlsx", csvFilter(delimiter, 33, false));
            EXPECT_EQ(runPython(cells, sheet), expectedCells);
        }
        ASSERT_TRUE(importInto("formuly_kopia", path, delimiter, false, true).done());
        EXPECT_EQ(rowsAsText(db(), "formuly_kopia"), original);
    }
}

// A text file of the export opened in a spreadsheet program and saved again as CSV, every text
// cell in quotes: each value the export escaped comes back as it was, in either encoding.
TEST_F(ExportImportTest, AnExportSavedAgainByASpreadsheetComesBackWhole) {
    const std::vector<std::string> original = tableLines("wymiana");
    struct Case {
        char exported;
        char saved;
        int characterSet;
        const char* encoding;
    };
    for (const Case& c : {Case{'\t', '\t', 76, "UTF-8"}, Case{';', ',', 33, "Windows-1250"}}) {
        SCOPED_TRACE(c.exported);
        const std::string path = file("wymiana.csv");
        ASSERT_TRUE(exportTable(path, c.exported, true).done());
        const std::string saved = libreOfficeConvert(
            folder_.path(), path, "csv:" + csvFilter(c.saved, c.characterSet, true),
            csvFilter(c.exported, 33, false));
        // The text cells are quoted, the empty ones and numbers are not.
        const std::string bytes = readFile(saved);
        EXPECT_NE(bytes.find(std::string("\"\\x4eULL\"") + c.saved + "\"NULL\""), std::string::npos)
            << bytes;
        const tavelon::test::LogCapture log;
        const RunResult result = importInto("kopia", saved, c.saved, true, true);
        ASSERT_TRUE(result.done()) << result.error;
        EXPECT_EQ(result.rows, 3);
        EXPECT_EQ(tableLines("kopia"), original);
        EXPECT_TRUE(log.contains(wxLOG_Debug, wxString::Format("encoding %s,", c.encoding)));
    }
}

// A workbook of the export saved by a spreadsheet program as CSV with every text cell quoted:
// texts with quotes, delimiters and line breaks arrive as the cells hold them, empty cells of
// numbers and dates as nothing.
TEST_F(ExportImportTest, ASpreadsheetsCsvIsReadAsTheSpreadsheetMeantIt) {
    db().execute("CREATE TABLE arkusz (id integer, nazwa varchar(60), opis text, "
                 "kwota numeric(12,2), data date, chwila timestamp)");
    db().execute("INSERT INTO arkusz VALUES "
                 "(1, 'Zażółć gęślą jaźń', E'wiersz 1\\nwiersz 2', 1234.50, '2024-02-29', "
                 "'2024-02-29 13:45:07'), "
                 "(2, '\"ABC\" Sp. z o.o.', E'a,b;c\\td', -0.01, '1965-06-15', NULL), "
                 "(3, '=1+1', 'cudzysłów \" w środku, \"\" dwa', NULL, NULL, "
                 "'1999-12-31 23:59:59'), "
                 "(4, '\"', '\"\"', 0, '2000-01-01', NULL)");
    db().execute("CREATE TABLE arkusz_kopia (LIKE arkusz)");
    const std::vector<std::string> original = rowsAsText(db(), "arkusz");
    const std::string workbook = file("arkusz.xlsx");
    ASSERT_TRUE(exportTable(workbook, '\t', true, "arkusz").done());
    for (const auto& [delimiter, characterSet] : {std::pair{',', 76}, std::pair{'\t', 33}}) {
        SCOPED_TRACE(delimiter);
        const std::string saved = libreOfficeConvert(
            folder_.path(), workbook, "csv:" + csvFilter(delimiter, characterSet, true));
        const std::string bytes = readFile(saved);
        EXPECT_NE(bytes.find("\"\"\"ABC\"\" Sp. z o.o.\""), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("\"wiersz 1\nwiersz 2\""), std::string::npos) << bytes;
        const RunResult result = importInto("arkusz_kopia", saved, delimiter, true, true);
        ASSERT_TRUE(result.done()) << result.error;
        EXPECT_EQ(result.rows, 4);
        EXPECT_EQ(rowsAsText(db(), "arkusz_kopia"), original);
    }
}

// A timestamp is a date-time cell, exact to the millisecond, for openpyxl and LibreOffice alike;
// only one no spreadsheet reads as the same day stays text.
TEST_F(ExportImportTest, ATimestampIsADateTimeCellToTheMillisecond) {
    db().execute("CREATE TABLE chwile (id integer, chwila timestamp, data date)");
    db().execute("INSERT INTO chwile VALUES "
                 "(1, '2024-02-29 13:45:07.25', '2024-02-29'), "
                 "(2, '1999-12-31 23:59:59.999', '1900-03-01'), "
                 "(3, '2024-03-01 00:00:00', '9999-12-31'), "
                 "(4, '1900-03-01 00:00:00.001', NULL), "
                 "(5, '1899-12-31 12:00:00', '1899-12-31'), "
                 "(6, NULL, '1900-02-28')");
    const std::string workbook = file("chwile.xlsx");
    ASSERT_TRUE(exportTable(workbook, '\t', false, "chwile").done());
    const std::string openpyxlScript = R"(
import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():
    print(" | ".join(type(c.value).__name__ + " " + str(c.value) +
                     (" date" if c.is_date else "") for c in row))
)";
    EXPECT_EQ(
        runPython(openpyxlScript, workbook),
        "int 1 | datetime 2024-02-29 13:45:07.250000 date | datetime 2024-02-29 00:00:00 date\n"
        "int 2 | datetime 1999-12-31 23:59:59.999000 date | datetime 1900-03-01 00:00:00 date\n"
        "int 3 | datetime 2024-03-01 00:00:00 date | datetime 9999-12-31 00:00:00 date\n"
        "int 4 | datetime 1900-03-01 00:00:00.001000 date | NoneType None\n"
        "int 5 | str 1899-12-31 12:00:00 | str 1899-12-31\n"
        "int 6 | NoneType None | str 1900-02-28\n");
    // LibreOffice's own file of the workbook: each cell's kind and the text it shows a Polish
    // user (its own date value is written to the hundredth of a second only).
    const std::string flat = libreOfficeConvert(folder_.path(), workbook, "fods");
    const std::string libreOfficeScript = R"(
import sys, xml.etree.ElementTree as tree
office = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
table = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
for row in tree.parse(sys.argv[1]).iter(table + "table-row"):
    cells = []
    for cell in row.iter(table + "table-cell"):
        kind = cell.get(office + "value-type")
        cells.append(kind + " " + " ".join("".join(cell.itertext()).split()) if kind else "-")
    while cells and cells[-1] == "-":
        cells.pop()
    if cells:
        print(" | ".join(cells))
)";
    EXPECT_EQ(runPython(libreOfficeScript, flat),
              "float 1 | date 29.02.2024 13:45:07,250 | date 2024-02-29\n"
              "float 2 | date 31.12.1999 23:59:59,999 | date 1900-03-01\n"
              "float 3 | date 01.03.2024 00:00:00,000 | date 9999-12-31\n"
              "float 4 | date 01.03.1900 00:00:00,001\n"
              "float 5 | string 1899-12-31 12:00:00 | string 1899-12-31\n"
              "float 6 | - | string 1900-02-28\n");
}

TEST_F(ExportImportTest, ARefusedRowIsOnePolishSentenceWithTheServersWordsBelow) {
    tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    db().execute("CREATE TABLE towary (id integer PRIMARY KEY)");
    db().execute("INSERT INTO towary VALUES (1)");
    db().execute("CREATE TABLE odmowy (id integer PRIMARY KEY, kod varchar(5), "
                 "kwota numeric(15,2), chwila timestamp, tak boolean, "
                 "towar integer REFERENCES towary(id))");
    db().execute("INSERT INTO odmowy VALUES (1, 'a', 1, NULL, NULL, 1)");
    struct Case {
        const char* line;
        const char* sentence;
        const char* server; // in the details; none for what the import finds itself
    };
    const Case cases[] = {
        {"3\tabcdefg\t1\tNULL\tNULL\t1",
         "Wiersz 2, kolumna \"kod\": tekst jest dłuższy niż 5 znaków.", "value too long"},
        {"NULL\ta\t1\tNULL\tNULL\t1",
         "Wiersz 2, kolumna \"id\": kolumna wymaga wartości, a plik jej nie podaje (NULL).",
         "null value"},
        {"1\ta\t1\tNULL\tNULL\t1",
         "Wiersz 2, kolumna \"id\": wartość \"1\" jest już w tabeli lub wcześniej w pliku, a "
         "klucz dopuszcza ją tylko raz.",
         "duplicate key"},
        {"3\ta\t1\tNULL\tmoże\t1",
         "Wiersz 2, kolumna \"tak\": \"może\" nie jest wartością typu boolean.", "boolean"},
        {"3\ta\t1\twczoraj\tNULL\t1",
         "Wiersz 2, kolumna \"chwila\": \"wczoraj\" nie jest datą z godziną.", "timestamp"},
        {"3\ta\t1\t2024-02-30 10:00:00\tNULL\t1",
         "Wiersz 2, kolumna \"chwila\": \"2024-02-30 10:00:00\" nie jest datą z godziną.",
         "out of range"},
        {"3\ta\t100000000000000\tNULL\tNULL\t1",
         "Wiersz 2, kolumna \"kwota\": liczba 100000000000000 jest poza zakresem typu "
         "numeric(15,2).",
         "numeric field overflow"},
        {"3\ta\t1\tNULL\tNULL\t9",
         "Wiersz 2, kolumna \"towar\": wartość \"9\" odwołuje się do wiersza, którego nie ma w "
         "tabeli \"towary\".",
         "foreign key"},
        {"3x\ta\t1\tNULL\tNULL\t1", "Wiersz 2, kolumna \"id\": \"3x\" nie jest liczbą.", nullptr},
    };
    const std::vector<std::string> before = tableLines("odmowy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        writeBytes(file("odmowy.txt"), std::string("2\tb\t1\tNULL\tNULL\t1\r\n") + c.line + "\r\n");
        const tavelon::test::LogCapture log;
        const RunResult result = importInto("odmowy", file("odmowy.txt"), '\t', false, false);
        EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
        EXPECT_EQ(result.error.BeforeFirst('\n'), wxString::FromUTF8(c.sentence));
        if (c.server) {
            EXPECT_TRUE(result.error.Contains("\n\nSzczegóły:\nERROR: ")) << result.error;
            EXPECT_TRUE(result.error.Contains(c.server)) << result.error;
            EXPECT_FALSE(result.error.Contains("parameter row")) << result.error;
        } else {
            EXPECT_FALSE(result.error.Contains("Szczegóły")) << result.error;
        }
        EXPECT_EQ(tableLines("odmowy"), before);
        // Shown to the user, and in the debug log on one line with the table.
        EXPECT_TRUE(log.contains(wxLOG_Error, result.error));
        EXPECT_TRUE(
            log.contains(wxLOG_Debug, "Import into \"odmowy\" refused: " + oneLine(result.error)));
    }
}

// A refused row is named by the line of the file it stands on, as an editor shows it: the
// header line and a record spread over two lines count, whether the import or the server refuses.
TEST_F(ExportImportTest, ARefusedRowIsNamedByItsLineInTheFile) {
    tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    db().execute("CREATE TABLE linie (id integer PRIMARY KEY, opis varchar(20), kod varchar(3))");
    struct Case {
        const char* bad;
        const char* sentence;
    };
    const Case cases[] = {
        {"3	c	sto", "Wiersz 5, kolumna \"id\": wartość \"3\" jest już w tabeli"},
        {"x	c	a", "Wiersz 5, kolumna \"id\": \"x\" nie jest liczbą."},
        {"4	c	abcd", "Wiersz 5, kolumna \"kod\": tekst jest dłuższy niż 3 znaki."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        writeBytes(file("linie.txt"), std::string("id\topis\tkod\r\n1\ta\tx\r\n"
                                                  "3\t\"dwa\r\nwiersze\"\ty\r\n") +
                                          c.bad + "\r\n");
        const RunResult result = importInto("linie", file("linie.txt"), '\t', true, false);
        EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
        EXPECT_TRUE(result.error.StartsWith(wxString::FromUTF8(c.sentence))) << result.error;
        EXPECT_TRUE(tableLines("linie").empty());
    }
}

TEST_F(ExportImportTest, TheDebugLogHoldsEachRunFromItsStartToItsCounts) {
    const std::string path = file("log.txt");
    const tavelon::test::LogCapture log;
    ASSERT_TRUE(exportTable(path, ';', true).done());
    ASSERT_TRUE(importInto("kopia", path, ';', true, false).done());
    std::vector<std::string> lines;
    for (const auto& [level, text] : log.records())
        if (level == wxLOG_Debug)
            lines.push_back(text.utf8_string());
    const std::vector<std::string> expected = {
        "Export of the table \"wymiana\" to \"" + path +
            "\": delimiter semicolon, encoding Windows-1250, header line",
        "Export of \"wymiana\": 3 rows written",
        "Import into \"kopia\" from \"" + path +
            "\": delimiter semicolon, encoding Windows-1250, header line skipped, appending",
        "Import into \"kopia\": 3 rows written",
    };
    EXPECT_EQ(lines, expected);
}

// Keeps the bar's maximum; cancels once a value reaches cancelAt.
class RecordingProgress : public tavelon::test::EveryUpdate<tavelon::platform::ProgressSink> {
public:
    explicit RecordingProgress(long cancelAt = -1)
        : cancelAt_(cancelAt) {}
    void begin(const std::string&, const std::string&, long maximum, bool) override {
        maximum_ = maximum;
    }
    bool update(long value, const std::string&) override {
        return cancelAt_ < 0 || value < cancelAt_;
    }
    void resize(int, int) override {}
    void end() override {}

    long maximum() const { return maximum_; }

private:
    long cancelAt_;
    long maximum_ = -2;
};

// The export of a statement as the view exports it, with the progress given.
RunResult exportView(Database& database, const std::string& sql, const std::string& table,
                     const std::string& path, char delimiter,
                     tavelon::platform::ProgressSink& progress) {
    ExportSettings settings;
    settings.viewSql = wxString::FromUTF8(sql);
    settings.tableName = wxString::FromUTF8(table);
    settings.path = wxString::FromUTF8(path);
    settings.delimiter = delimiter;
    settings.headers = true;
    return ExportRun(database, settings).run(progress);
}

// Every part of a workbook but its creation time, as text.
std::string workbookParts(const std::string& path) {
    const std::string script = R"(
import sys, zipfile
book = zipfile.ZipFile(sys.argv[1])
for name in sorted(book.namelist()):
    if name != "docProps/core.xml":
        print(name, book.read(name).decode("utf-8"))
)";
    return runPython(script, path);
}

// On PostgreSQL each row is read as the server's record text; a statement that cannot stand in a
// FROM (one ended by a semicolon) is read through the driver's cells. Both give the same bytes
// for every table and format.
TEST_F(ExportImportTest, TheRecordReadWritesTheBytesTheDriversReadWrites) {
    db().execute("CREATE TABLE krawedzie (id bigint, maly smallint, kwota numeric(15,2), "
                 "dowolna numeric, podwojna double precision, pojedyncza real, data date, "
                 "czas time, chwila timestamp, nazwa varchar(60), opis text, kod char(5))");
    db().execute("INSERT INTO krawedzie VALUES "
                 "(9007199254740993, -32768, -0.01, 12345678901234567890.123456789, 0.1, 0.1, "
                 "'2024-02-29', '23:59:59.25', '2024-03-01 12:34:56.789', 'a \"b\" (c), d', "
                 "E'back\\\\slash\\nline\\ttab', 'ab'), "
                 "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                 "(3, 0, 0, -0, 'NaN', '-Infinity', '1899-12-31', '00:00:00', "
                 "'1900-02-28 23:59:59.000001', '', repeat('ż\"\\,', 2000), ''), "
                 "(4, 1, 9999999999999.99, 1e-20, 1e300, 3.4e38, '0001-01-01', '24:00:00', "
                 "'2000-01-01 00:00:00', 'NULL', '=1+2', '-')");
    db().execute("INSERT INTO krawedzie (id, nazwa) SELECT i, 'wiersz ' || i "
                 "FROM generate_series(10, 2100) AS i");
    tavelon::platform::SilentProgress progress;
    for (const std::string table : {"wymiana", "krawedzie"}) {
        const std::string sql = "SELECT * FROM " + table;
        for (const char* kind : {"\t", ",", ";", "xlsx"}) {
            SCOPED_TRACE(table + " " + kind);
            const bool sheet = std::string(kind) == "xlsx";
            const char delimiter = sheet ? '\t' : kind[0];
            const std::string records = file(table + (sheet ? "_records.xlsx" : "_records.txt"));
            const std::string driver = file(table + (sheet ? "_driver.xlsx" : "_driver.txt"));
            const RunResult byRecords =
                exportView(database(), sql, table, records, delimiter, progress);
            ASSERT_TRUE(byRecords.done()) << byRecords.error;
            const RunResult byDriver =
                exportView(database(), sql + ";", table, driver, delimiter, progress);
            ASSERT_TRUE(byDriver.done()) << byDriver.error;
            EXPECT_EQ(byRecords.rows, byDriver.rows);
            if (sheet) {
                const std::string parts = workbookParts(records);
                EXPECT_NE(parts.find("xl/worksheets/sheet1.xml"), std::string::npos) << parts;
                EXPECT_EQ(parts, workbookParts(driver));
            } else {
                EXPECT_EQ(readFile(records), readFile(driver));
            }
        }
    }

    // Which read ran: the server's own text of the statement that called for each row (a count
    // of the rows may call for them too).
    db().execute("CREATE TABLE zapytania (tekst text)");
    db().execute("CREATE OR REPLACE FUNCTION zapisz() RETURNS integer AS $$ "
                 "INSERT INTO zapytania SELECT current_query(); SELECT 1 $$ LANGUAGE sql");
    const std::string sql = "SELECT w.*, zapisz() AS z FROM wymiana w";
    const auto reads = [this](const char* condition) {
        return db()
            .query(std::string("SELECT count(*) FROM zapytania WHERE ") + condition)
            .at(0, 0)
            .integer();
    };
    const char* byRecord = "strpos(tekst, 'ROW(tavelon_rows.*)') > 0";
    const char* byWhole = "strpos(tekst, 'SELECT w.*, zapisz() AS z FROM wymiana w;') > 0";
    ASSERT_TRUE(exportView(database(), sql, "w", file("w.txt"), '\t', progress).done());
    EXPECT_EQ(reads(byRecord), 3);
    EXPECT_EQ(reads(byWhole), 0);
    db().execute("DELETE FROM zapytania");
    ASSERT_TRUE(exportView(database(), sql + ";", "w", file("w.txt"), '\t', progress).done());
    EXPECT_EQ(reads(byRecord), 0);
    EXPECT_EQ(reads(byWhole), 3);
}

// A cancel stops the read at the row it came on, through either read, though the rows read are
// written on another thread, and leaves the file of that name as it was: nothing of the
// cancelled export goes under the name chosen, text or spreadsheet.
TEST_F(ExportImportTest, ACancelledExportStopsAtItsRowAndLeavesTheEarlierFile) {
    db().execute("CREATE TABLE duza (id integer, nazwa varchar(40))");
    db().execute("INSERT INTO duza SELECT i, 'wiersz ' || i FROM generate_series(1, 5000) AS i");
    for (const std::string name : {"duza.txt", "duza.xlsx"}) {
        const std::string earlier = "wcześniejszy plik " + name;
        std::ofstream(file(name), std::ios::binary) << earlier;
        for (const std::string end : {"", ";"}) {
            SCOPED_TRACE(name + end);
            RecordingProgress cancelling(1024);
            const RunResult result = exportView(database(), "SELECT * FROM duza ORDER BY id" + end,
                                                "duza", file(name), '\t', cancelling);
            EXPECT_EQ(result.outcome, RunResult::Outcome::Cancelled) << result.error;
            EXPECT_EQ(result.rows, 1023);
            EXPECT_EQ(readFile(file(name)), earlier);
        }
    }
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"duza.txt", "duza.xlsx"}));
}

// The server ends the session while the rows come: no file is left, text or spreadsheet, by
// either read, and the error names the lost connection. After a restart of the server the next
// export in the same process is written whole.
TEST_F(ExportImportTest, AnExportWhoseSessionEndsMidwayLeavesNoFile) {
    // The plan counts 20,000 rows, so that no count of them runs before the read.
    const std::string sql = "SELECT i, CAST(CASE WHEN i = 15000 THEN "
                            "pg_terminate_backend(pg_backend_pid()) END AS integer) AS k "
                            "FROM generate_series(1, 20000) AS i";
    tavelon::platform::SilentProgress progress;
    for (const std::string end : {"", ";"}) {
        for (const std::string name : {"urwany.txt", "urwany.xlsx"}) {
            SCOPED_TRACE(name + end);
            const RunResult cut =
                exportView(database(), sql + end, "urwany", file(name), '\t', progress);
            EXPECT_EQ(cut.outcome, RunResult::Outcome::Failed);
            EXPECT_TRUE(contains(cut.error, "Utracono połączenie z serwerem bazy danych"))
                << cut.error;
            EXPECT_FALSE(std::filesystem::exists(file(name)));
        }
    }

    tavelon::test::ownCluster().restart();
    tavelon::test::reconnectIfEnded(db(), connectionString());
    const RunResult whole =
        exportView(database(), "SELECT i, i * 2 AS k FROM generate_series(1, 20000) AS i", "cala",
                   file("cala.txt"), '\t', progress);
    ASSERT_TRUE(whole.done()) << whole.error;
    EXPECT_EQ(whole.rows, 20000);
    const std::string text = readFile(file("cala.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20001);
    EXPECT_TRUE(text.ends_with("20000\t40000\r\n"));
}

// A large result's bar takes the server's planned count, so that no count of every row delays
// the first; a small one is counted. The rows written and reported are exact either way.
TEST_F(ExportImportTest, TheBarOfALargeExportTakesThePlannedCountAndTheRowsStayExact) {
    db().execute("CREATE TABLE planowana (id integer, nazwa varchar(20)) "
                 "WITH (autovacuum_enabled = false)");
    db().execute("INSERT INTO planowana SELECT i, 'w' || i FROM generate_series(1, 20000) AS i");
    db().execute("ANALYZE planowana");
    // The plan still counts the rows deleted after its statistics.
    db().execute("DELETE FROM planowana WHERE id > 12000");
    RecordingProgress large;
    const RunResult read = exportView(database(), "SELECT * FROM planowana", "planowana",
                                      file("planowana.txt"), '\t', large);
    ASSERT_TRUE(read.done()) << read.error;
    EXPECT_EQ(large.maximum(), 20000);
    EXPECT_EQ(read.rows, 12000);
    const std::string text = readFile(file("planowana.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12001);
    EXPECT_TRUE(text.ends_with("12000\tw12000\r\n"));

    RecordingProgress small;
    const RunResult counted = exportView(database(), "SELECT * FROM wymiana", "wymiana",
                                         file("wymiana.txt"), '\t', small);
    ASSERT_TRUE(counted.done()) << counted.error;
    EXPECT_EQ(small.maximum(), 3);
    EXPECT_EQ(counted.rows, 3);
}

// The export plans its read for every row and without compiling its expressions, on either
// read, and then gives the session its own settings back, whether the export was written,
// cancelled, stopped by a row the server could not make or refused.
TEST_F(ExportImportTest, TheReadIsPlannedWholeAndTheSessionKeepsItsSettings) {
    const auto shown = [&](const std::string& name) {
        std::string value;
        EXPECT_TRUE(database().useConnection([&](tavelon::odbc::Connection& connection) {
            value = connection.query("SHOW " + name).at(0, 0).toString();
        }));
        return value;
    };
    ASSERT_TRUE(database().useConnection([](tavelon::odbc::Connection& connection) {
        connection.execute("SET cursor_tuple_fraction = 0.3");
        connection.execute("SET jit = on");
    }));
    const std::string settings = "SELECT current_setting('cursor_tuple_fraction') AS f, "
                                 "current_setting('jit') AS j FROM generate_series(1, 2)";
    const struct Case {
        std::string sql;
        long cancelAt;
        RunResult::Outcome outcome;
        const char* file; // the file left, or nullptr for none
    } cases[] = {
        {settings, -1, RunResult::Outcome::Done, "f\tj\r\n1\toff\r\n1\toff\r\n"},
        {settings + ";", -1, RunResult::Outcome::Done, "f\tj\r\n1\toff\r\n1\toff\r\n"},
        {settings, 1, RunResult::Outcome::Cancelled, nullptr},
        {"SELECT 1 / (3000 - i) AS q FROM generate_series(1, 5000) AS i", -1,
         RunResult::Outcome::Failed, nullptr},
        {"SELECT 1 / (3000 - i) AS q FROM generate_series(1, 5000) AS i;", -1,
         RunResult::Outcome::Failed, nullptr},
        {"SELECT * FROM brak_tabeli", -1, RunResult::Outcome::Failed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::filesystem::remove(file("ustawienia.txt"));
        RecordingProgress progress(c.cancelAt);
        const RunResult result =
            exportView(database(), c.sql, "ustawienia", file("ustawienia.txt"), '\t', progress);
        EXPECT_EQ(result.outcome, c.outcome) << result.error;
        if (c.file)
            EXPECT_EQ(readFile(file("ustawienia.txt")), c.file);
        else
            EXPECT_FALSE(std::filesystem::exists(file("ustawienia.txt")));
        EXPECT_EQ(shown("cursor_tuple_fraction"), "0.3");
        EXPECT_EQ(shown("jit"), "on");
    }
}

} // namespace
