// The documents of recorded operations on the suite's history: templates of the test's own
// filled by the engine built here, the page read from the report window before it is shown,
// and the shipped templates over the rows of the demonstration data.
#include "platform/prompter.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tests/ui/reports/browser_support.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/core/database.h"
#include "ui/reports/html_browser_web.h"
#include "ui/reports/operation_documents_dialog.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/reports/report_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::ExpectedModals;
using tavelon::test::LogCapture;
using tavelon::test::TemporaryFolder;
using namespace tavelon::ui;

namespace {

// The break written between two documents of a page, spelled out in full so that the tests count
// it and check its place byte for byte.
const std::string pageBreak = "<br style=\"page-break-after: always\">";

// Counts without overlap, since each search starts after the whole of the last find: "aa" in
// "aaaa" gives 2. The piece must not be empty, because the search would then find the same place
// for ever.
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// What the report window was given, read from it before it is shown.
struct Shown {
    // Tells a window that opened with an empty page from no window at all; it stays 0 when none
    // opens.
    int windows = 0;
    std::string page;
    std::string header;
    bool sysPrintDialog = false;
};

// Gives each test a template folder of its own, a PT template and a Database for the run. Tests
// put their rows in over db(), then call page() when a window must open, or print() when the
// outcome itself is in question.
class DocumentsTest : public tavelon::test::DatabaseTest {
protected:
    // The three tables listed are the ones these tests write to. A test that changes another table
    // needs a list of its own, as the fixture for the shipped templates has.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Historia", "Dokumenty", "_SETTINGS"});
    }

    // The base goes first, before its connection string is used. In the template a bare brace
    // opens an expression, so a brace of the CSS is written as an expression giving that
    // character: {"{"} comes out as a single opening brace.
    void SetUp() override {
        DatabaseTest::SetUp();
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        // A failed assertion here ends the set-up, and the test's body is then not run; TearDown
        // still is.
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
        sources_.templateFolder = wxString::FromUTF8((folder_ / "Reports").string());
        sources_.engineFolder = tavelon::test::builtFile();
        // The folder has to be there before the template is written, because opening a file stream
        // does not create the folders on its path.
        std::filesystem::create_directories(folder_ / "Reports");
        // Each value between markers, so that a test reads exactly what the template got.
        writeTemplate("PT", "<html><head><style>.pt {\"{\"} color: black {\"}\"}</style></head>"
                            "<body>[PT {values[\"Nr Dokumentu\"]}/{values[\"Data Danych\"]}: "
                            "{escape_html(values[\"Nazwa\"])}; Komu={escape_html(values[\"Komu\"])}"
                            "; Na podstawie={escape_html(values[\"Na podstawie\"])}"
                            "; Z dnia={escape_html(values[\"Z dnia\"])}"
                            "; Data={ServerDate}]</body></html>\n");
    }
    // Releases the run's Database before the base cleans up, the reverse of SetUp. Left to the
    // member's own destructor, it would live on until after TearDown.
    void TearDown() override {
        database_.reset();
        DatabaseTest::TearDown();
    }

    // Writing a type again replaces its template, which lets a test change one between two runs.
    // Binary mode keeps the line ends as given, and the temporary stream is closed at the end of
    // the statement, so the file is complete when the run reads it.
    void writeTemplate(const std::string& type, const std::string& text) {
        std::ofstream(folder_ / "Reports" / (type + ".wrt"), std::ios::binary) << text;
    }

    // One version of an item in the history; "NULL" leaves a column empty.
    void historyRow(int id, const std::string& name, const std::string& type,
                    const std::string& number, const std::string& date) {
        // The type, number and date go into the statement as they stand, so the caller writes the
        // quotes: "'PT'" for a text, "NULL" for nothing. The name is quoted here and must not hold
        // an apostrophe.
        db().execute("INSERT INTO \"Historia\" (\"ID Przedmiotu\", \"Nazwa\", \"Kategoria\", "
                     "\"Status\", \"Typ Dokumentu\", \"Nr Dokumentu\", \"Data Danych\") VALUES (" +
                     std::to_string(id) + ", '" + name + "', 'tavelon', 'nie wyróżniony', " + type +
                     ", " + number + ", " + date + ")");
    }

    // The section is the document's key, such as 2024#PT#7. A second value for the same section
    // and key replaces the first. Values are bound as parameters, so they may hold quotes and
    // markup.
    void documentField(const std::string& section, const std::string& key,
                       const std::string& value) {
        db().execute(
            "INSERT INTO \"Dokumenty\" (\"Section\", \"Key\", \"Value\") VALUES (?, ?, ?) "
            "ON CONFLICT (\"Section\", \"Key\") DO UPDATE SET \"Value\" = EXCLUDED.\"Value\"",
            {section, key, value});
    }

    // printDocuments over the suite's database: the report window, if one opens, is read and
    // closed at once.
    bool print(const std::string& sql, bool reportWhenEmpty, Shown& shown) {
        ExpectedModals answers;
        bool result = false;
        // A window that opens without a step fails the test: expect one only where asked.
        if (expectWindow_) {
            // The window is counted before its type is looked at, so a window of another kind is
            // counted as well as reported as a failure.
            answers.add([&shown](wxDialog* dialog) {
                ++shown.windows;
                if (auto* report = dynamic_cast<ReportDialog*>(dialog)) {
                    // The texts are copied out here, while the dialog still exists; the caller
                    // looks at them after the run has returned.
                    shown.page = report->page().utf8_string();
                    shown.header = report->pageHeader().utf8_string();
                    shown.sysPrintDialog = report->showSysPrintDialog();
                } else {
                    ADD_FAILURE() << "not the report window: " << dialog->GetTitle();
                }
                return int(wxID_CANCEL);
            });
        }
        // Returns only after the window, if one opened, has been answered by the step above, so
        // the caller finds its copy filled in.
        result = printDocumentsFrom(nullptr, *database_, wxString::FromUTF8(sql), reportWhenEmpty,
                                    sources_);
        return result;
    }

    // The page shown for the statement, with nothing logged on the way.
    std::string page(const std::string& sql) {
        // Leaves expectWindow_ set. A test that goes on to expect no window has to clear it before
        // calling print() again.
        LogCapture log;
        Shown shown;
        expectWindow_ = true;
        EXPECT_TRUE(print(sql, false, shown));
        // In wxWidgets a lower level is a graver one, so this comparison takes warnings and errors
        // and lets plain messages through.
        for (const auto& [level, message] : log.records())
            if (level <= wxLOG_Warning)
                ADD_FAILURE() << message;
        return shown.page;
    }

    // Keeps the order in which the errors were logged, since the tests compare them by position.
    // Warnings and messages are left out and do not disturb the counts.
    std::vector<wxString> errors(const LogCapture& log) const {
        std::vector<wxString> out;
        for (const auto& [level, message] : log.records())
            if (level == wxLOG_Error)
                out.push_back(message);
        return out;
    }

    // Asked of the server and not of the local clock, because the two may disagree about the day.
    // The format is the one the documents print, such as 29.02.2024.
    std::string serverDate() {
        return db().query("SELECT to_char(CURRENT_DATE, 'DD.MM.YYYY')").at(0, 0).toString();
    }

    TemporaryFolder folder_{"tavelon-documents"};
    // Where the run looks for templates and for the engine. Tests change a folder here to provoke
    // a failure or to use other templates.
    DocumentSources sources_;
    std::unique_ptr<Database> database_;
    // Whether print() prepares an answer for a window. While it is false, a window that opens
    // fails the test.
    bool expectWindow_ = false;
};

// The order by item number matters: it decides which row is the first of its document and in which
// order the documents follow each other.
const char* const historySql = "SELECT * FROM \"Historia\" ORDER BY \"ID Przedmiotu\"";

TEST_F(DocumentsTest, RowsOfOneDocumentGiveOneDocumentAndDocumentsAreSeparatedByOneBreak) {
    // Rows 1 to 3 share the key 2024#PT#5 and row 4 has 2024#PT#6, so four rows give two documents
    // and one break.
    historyRow(1, "Biurko", "'PT'", "5", "'2024-03-01'");
    historyRow(2, "Krzesło", "'PT'", "5", "'2024-03-01'");
    historyRow(3, "Szafa", "'PT'", "5", "'2024-03-01'");
    historyRow(4, "Regał", "'PT'", "6", "'2024-03-01'");
    const std::string shown = page(historySql);

    EXPECT_EQ(occurrences(shown, pageBreak), 1u) << shown;
    EXPECT_EQ(occurrences(shown, "[PT "), 2u) << shown;
    // Each document is filled from its first row.
    EXPECT_TRUE(contains(shown, "[PT 5/01.03.2024: Biurko;")) << shown;
    // The break stands directly before the second document, with nothing between them.
    EXPECT_TRUE(contains(shown, pageBreak + "[PT 6/01.03.2024: Regał;")) << shown;
    // The chair is in the second row of document 5, and only the first row reaches the template.
    EXPECT_FALSE(contains(shown, "Krzesło")) << shown;
    // The page around them, every document's style in its one style element.
    EXPECT_EQ(shown.rfind("<html><head><meta http-equiv=\"Content-type\" "
                          "content=\"text/html;charset=UTF-8\" /><title>Wydruk dokumentów</title>"
                          "<style>.pt { color: black }.pt { color: black }</style></head><body>[PT",
                          0),
              0u)
        << shown;
    // Nothing follows the last document, not even a break, which would print an empty sheet.
    EXPECT_TRUE(shown.ends_with("]</body></html>")) << shown;
}

TEST_F(DocumentsTest, TheSameTypeAndNumberInTwoYearsAreTwoDocuments) {
    // The dates are one day apart, but the keys are 2023#PT#1 and 2024#PT#1. Type and number alone
    // would merge the rows into one document.
    historyRow(1, "Biurko", "'PT'", "1", "'2023-12-31'");
    historyRow(2, "Szafa", "'PT'", "1", "'2024-01-01'");
    const std::string shown = page(historySql);
    EXPECT_EQ(occurrences(shown, pageBreak), 1u) << shown;
    EXPECT_TRUE(contains(shown, "[PT 1/31.12.2023: Biurko;")) << shown;
    EXPECT_TRUE(contains(shown, "[PT 1/01.01.2024: Szafa;")) << shown;
}

TEST_F(DocumentsTest, RowsWithoutATypeAreSkippedAndOnlyTheyGiveTheMessageWhenAskedFor) {
    // Row 1 has neither type nor number and row 3 has a number without a type: it is the missing
    // type that makes a row be skipped.
    historyRow(1, "Biurko", "NULL", "NULL", "'2024-03-01'");
    historyRow(2, "Szafa", "'PT'", "3", "'2024-03-01'");
    historyRow(3, "Regał", "NULL", "4", "'2024-03-01'");
    {
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        const std::string shown = page(historySql);
        EXPECT_EQ(occurrences(shown, "[PT "), 1u) << shown;
        EXPECT_TRUE(contains(shown, "Szafa")) << shown;
        // Skipped rows are passed over in silence as long as one document is left to show.
        EXPECT_TRUE(prompter.calls().empty());
    }
    // Takes away the one row with a type, so that the cases below have rows but no document.
    db().execute("DELETE FROM \"Historia\" WHERE \"ID Przedmiotu\" = 2");
    struct Case {
        const char* sql;
        bool reportWhenEmpty;
        std::size_t messages;
    };
    // The message depends on the flag alone: no document found and a failing statement are treated
    // alike, and both return false.
    const Case cases[] = {
        {historySql, true, 1},
        {historySql, false, 0},
        // A statement that fails finds no document either.
        {"SELECT * FROM \"Nie ma takiej\"", true, 1},
        {"SELECT * FROM \"Nie ma takiej\"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + (c.reportWhenEmpty ? " with the flag" : " without"));
        // A new prompter for each case, so that calls from the case before are not counted again.
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        Shown shown;
        // The call of page() above left this set.
        expectWindow_ = false;
        EXPECT_FALSE(print(c.sql, c.reportWhenEmpty, shown));
        EXPECT_EQ(shown.windows, 0);
        const auto calls = prompter.calls();
        ASSERT_EQ(calls.size(), c.messages);
        if (!calls.empty()) {
            EXPECT_FALSE(calls[0].isQuestion);
            EXPECT_EQ(calls[0].kind, tavelon::platform::MessageKind::Information);
            EXPECT_EQ(calls[0].text, "Brak dokumentów do wydruku.");
        }
    }
}

TEST_F(DocumentsTest, TheWindowGetsTheSettingsFlagAndTheSignedHeader) {
    historyRow(1, "Biurko", "'PT'", "1", "'2024-03-01'");
    // True shows that the setting is read at all, and false after it shows that it is read again
    // for each run.
    for (const bool flag : {true, false}) {
        // The old row is removed first, so that one row holds the setting in each pass.
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = 'Reports' AND "
                     "\"Key\" = 'SysPrintDialog'");
        db().execute(
            std::string("INSERT INTO \"_SETTINGS\" VALUES ('Reports', 'SysPrintDialog', '") +
            (flag ? "1" : "0") + "')");
        Shown shown;
        expectWindow_ = true;
        EXPECT_TRUE(print(historySql, false, shown));
        // Without this check, a window that never opened would pass as the flag being false, which
        // is also the starting value.
        EXPECT_EQ(shown.windows, 1);
        EXPECT_EQ(shown.sysPrintDialog, flag);
        // Only the end of the header is compared: a comma, a space and the signature.
        EXPECT_TRUE(shown.header.ends_with(", " + reportSignature().utf8_string())) << shown.header;
    }
}

TEST_F(DocumentsTest, AStyleInCapitalsIsFoundAndABodilessDocumentAddsOnlyItsBreak) {
    writeTemplate("UP", "<HTML><HEAD><STYLE>.Up {\"{\"} Color: Red {\"}\"}</STYLE></HEAD>"
                        "<BODY>[UP {values[\"Nr Dokumentu\"]}]</BODY></HTML>");
    // This template has a style but no body. Its style must still reach the page.
    writeTemplate("NB", "<html><head><style>.nb {\"{\"}{\"}\"}</style></head></html>");
    historyRow(1, "Pierwszy", "'NB'", "1", "'2024-03-01'");
    historyRow(2, "Drugi", "'UP'", "2", "'2024-03-01'");
    historyRow(3, "Trzeci", "'NB'", "3", "'2024-03-01'");
    historyRow(4, "Czwarty", "'UP'", "4", "'2024-03-01'");
    const std::string shown = page(historySql);
    // The first document has no body: no break before the second; the third adds only its
    // break.
    EXPECT_TRUE(contains(shown, "<style>.nb {}.Up { Color: Red }.nb {}.Up { Color: Red }</style>"))
        << shown;
    // Document 3 comes after a body, so it adds its break and nothing else; document 4 then adds
    // its own break and body. That makes two breaks between UP 2 and UP 4.
    EXPECT_TRUE(contains(shown, "<body>[UP 2]" + pageBreak + pageBreak + "[UP 4]</body>")) << shown;
}

TEST_F(DocumentsTest, ADateIsWrittenAsTheUserReadsItAndTheExtraFieldsAreTheDocumentsOwn) {
    // The 29th cannot be a month, so the printed 29.02.2024 also shows that the day comes first.
    historyRow(1, "Biurko", "'PT'", "7", "'2024-02-29'");
    historyRow(2, "Szafa", "'PT'", "8", "'2024-02-29'");
    documentField("2024#PT#7", "Komu", "Jan <Kowalski> & syn");
    documentField("2024#PT#7", "Na podstawie", "Decyzja 1/2024");
    documentField("2024#PT#7", "Z dnia", "28.02.2024");
    // Another document's and another year's fields are not this one's.
    documentField("2023#PT#8", "Komu", "Ktoś inny");
    const std::string shown = page(historySql);
    // The name is stored with raw markup and comes out escaped because the template calls
    // escape_html on it.
    EXPECT_TRUE(contains(shown, "[PT 7/29.02.2024: Biurko; Komu=Jan &lt;Kowalski&gt; &amp; "
                                "syn; Na podstawie=Decyzja 1/2024; Z dnia=28.02.2024; Data=" +
                                    serverDate() + "]"))
        << shown;
    // A document with no fields stored under its key gets empty texts, and the template is still
    // filled without an error.
    EXPECT_TRUE(contains(shown, "[PT 8/29.02.2024: Szafa; Komu=; Na podstawie=; Z dnia=; Data="))
        << shown;
}

TEST_F(DocumentsTest, ARowWithoutADateIsPrintedUnderAnEmptyYear) {
    // The year is left empty but its separator stays, so the extra fields are looked up under
    // #PT#5. The date reaches the template as an empty text.
    historyRow(1, "Biurko", "'PT'", "5", "NULL");
    documentField("#PT#5", "Komu", "Magazyn");
    const std::string shown = page(historySql);
    EXPECT_TRUE(contains(shown, "[PT 5/: Biurko; Komu=Magazyn;")) << shown;
}

TEST_F(DocumentsTest, ATemplateThatCannotBeReadOrFilledShowsNothing) {
    // A file where a type of "../x" would lead, outside the templates' folder.
    std::ofstream(folder_ / "x.wrt") << "<body>poza folderem</body>";
    writeTemplate("ERR", "<html>\n<body>\n{for i = 1, do}\n</body>\n</html>\n");
    writeTemplate("RUN", "<html>\n<body>\n\n\n{values.nic.nic}\n</body>\n</html>\n");
    const wxString missing = sources_.templateFolder + "/LT.wrt";
    const wxString failing = sources_.templateFolder + "/ERR.wrt";
    struct Case {
        const char* type;
        std::vector<wxString> logged; // pieces of the errors, in order
    };
    // LT logs two errors, one for opening the file and one for the template. The type "../x" logs
    // only the second, since its name is refused before a file is opened, although a file is
    // waiting at that place.
    const Case cases[] = {
        {"LT",
         {wxString::Format("Error opening file \"%s\"", missing),
          wxString::FromUTF8("Problem z odczytem wzorca dokumentu \"LT\".\nByć może taki "
                             "dokument nie istnieje.")}},
        {"../x",
         {wxString::FromUTF8("Problem z odczytem wzorca dokumentu \"../x\".\nByć może taki "
                             "dokument nie istnieje.")}},
        // The engine's message names the template and the line of the fault.
        {"ERR", {"ERR.wrt:3:", wxString::Format("\"%s\"", failing)}},
        {"RUN", {"RUN.wrt:5:", "RUN.wrt\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case starts with an empty history, or rows of the case before would join the run.
        db().execute("DELETE FROM \"Historia\"");
        // The document that fails comes after one that is fine: that one is not shown either.
        historyRow(1, "Biurko", "'PT'", "1", "'2024-03-01'");
        historyRow(2, "Szafa", std::string("'") + c.type + "'", "1", "'2024-03-01'");
        LogCapture log;
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        Shown shown;
        expectWindow_ = false;
        // The flag for an empty result is set, yet no prompt may appear: a failed document is
        // reported in the log and is not the same as having nothing to print.
        EXPECT_FALSE(print(historySql, true, shown));
        EXPECT_EQ(shown.windows, 0);
        EXPECT_TRUE(prompter.calls().empty());
        const std::vector<wxString> logged = errors(log);
        // The counts have to agree before the loop below uses one index for both lists.
        ASSERT_EQ(logged.size(), c.logged.size()) << (logged.empty() ? wxString() : logged[0]);
        for (std::size_t i = 0; i < logged.size(); ++i)
            EXPECT_TRUE(logged[i].Contains(c.logged[i])) << logged[i];
    }
}

// The server ends the run's session in the middle of a run: the second document's template
// ends it over a connection of its own, as an administrator would. When the server takes a new
// session, the third document's fields are read on it and every document is shown whole, without
// a message. When it lets none in, as a server shutting down does (here: the run's login is
// refused from then on), the run stops with one message naming the server and shows nothing, not
// the third document with its fields left out; once logins are taken again, the next run shows
// every document on a new session.
TEST_F(DocumentsTest, ASessionEndedInTheMiddleFinishesTheRunOnANewSessionOrStopsIt) {
    historyRow(1, "Biurko", "'PT'", "1", "'2024-03-01'");
    historyRow(2, "Szafa", "'SG'", "2", "'2024-03-01'");
    historyRow(3, "Regał", "'PT'", "3", "'2024-03-01'");
    // The third document comes after the session has ended, so seeing this value on the page
    // proves that its fields were read on a new session and not left out.
    documentField("2024#PT#3", "Komu", "Magazyn");
    // The run's login is the test's own, so that refusing it reaches no other connection.
    const std::string login = databaseName() + "_run";
    // Removes the role when the test ends, also when an assertion leaves the test early. The
    // connection it refers to belongs to the fixture and outlives it.
    struct Login {
        tavelon::odbc::Connection& db;
        std::string name;
        // Lets the role log in again. NOLOGIN turns away new sessions but does not end one already
        // open.
        void readmit() { db.execute("ALTER ROLE \"" + name + "\" LOGIN"); }
        // Errors are caught because an exception leaving a destructor would end the whole test
        // program.
        ~Login() {
            try {
                // The run's Database may still be connected here, as it is released only in
                // TearDown. The second argument waits up to 10000 milliseconds for each session to
                // be gone.
                db.execute("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                           "WHERE usename = '" +
                           name + "'");
                // The rights granted below hang on the role, and PostgreSQL does not drop a role
                // while they exist.
                db.execute("DROP OWNED BY \"" + name + "\"");
                db.execute("DROP ROLE \"" + name + "\"");
            } catch (const std::exception&) {
                // The test cluster is thrown away whole after the run anyway.
            }
        }
    };
    // Roles belong to the whole server and not to one database, so one left from an interrupted
    // run could still be there.
    db().execute("DROP ROLE IF EXISTS \"" + login + "\"");
    db().execute("CREATE ROLE \"" + login + "\" LOGIN");
    // Created right after the role, before a later step can fail and leave the role behind.
    Login runLogin{db(), login};
    // A new role has no rights on the tables of another owner, and the run both reads the history
    // and looks up fields with it.
    db().execute("GRANT ALL ON ALL TABLES IN SCHEMA public TO \"" + login + "\"");
    db().execute("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO \"" + login + "\"");
    for (const bool takesNewSessions : {true, false}) {
        SCOPED_TRACE(takesNewSessions ? "a new session is taken" : "no new session is taken");
        // Each pass starts on a connection of its own, which also replaces the one SetUp opened
        // under another login.
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect(wxString::FromUTF8(login), "")) << database_->lastError();
        // Names the session the template is to end, so it has to be read before the run. The
        // single column is found at index 1 here.
        const std::string pid =
            database_->openQuery("SELECT pg_backend_pid()")[1].MakeString().utf8_string();
        // Logins are refused before the session is ended. The other way round, the run could
        // connect again between the two statements.
        writeTemplate("SG",
                      "<html><body>[SG]" +
                          std::string(takesNewSessions ? ""
                                                       : "{local refused = sql('ALTER ROLE \"" +
                                                             login + "\" NOLOGIN')}") +
                          "{local ended = sql('SELECT pg_terminate_backend(" + pid +
                          ", 10000)')}</body></html>\n");
        if (!takesNewSessions) {
            LogCapture log;
            RecordingPrompter prompter;
            ScopedPrompter installed(prompter);
            Shown shown;
            expectWindow_ = false;
            EXPECT_FALSE(print(historySql, true, shown));
            // Logins are allowed again before the checks, since the second run below needs them.
            runLogin.readmit();
            EXPECT_EQ(shown.windows, 0);
            // The flag for an empty result was set, but a lost server must not be reported as
            // having no documents.
            EXPECT_TRUE(prompter.calls().empty());
            const std::vector<wxString> logged = errors(log);
            ASSERT_EQ(logged.size(), 1u) << (logged.empty() ? wxString() : logged[0]);
            const std::string said = logged[0].utf8_string();
            EXPECT_TRUE(said.starts_with("Nie można połączyć się z serwerem bazy danych")) << said;
            EXPECT_TRUE(contains(said, "Żaden dokument nie został pokazany.")) << said;
            // The second run needs a harmless template: the old one would refuse the login once
            // more.
            writeTemplate("SG", "<html><body>[SG]</body></html>\n");
        }
        // Both passes end here. In the first the session is lost during this run; in the second
        // the run starts after the refused one. Neither may log a warning or an error.
        const std::string shown = page(historySql);
        EXPECT_EQ(occurrences(shown, pageBreak), 2u) << shown;
        EXPECT_TRUE(contains(shown, "[SG]")) << shown;
        EXPECT_TRUE(contains(shown, "[PT 3/01.03.2024: Regał; Komu=Magazyn;")) << shown;
        // Another backend number means that the Database is working on a new session and that the
        // old one really was ended.
        EXPECT_NE(database_->openQuery("SELECT pg_backend_pid()")[1].MakeString().utf8_string(),
                  pid);
    }
}

TEST_F(DocumentsTest, WithoutTheEngineNoDocumentIsShown) {
    historyRow(1, "Biurko", "'PT'", "1", "'2024-03-01'");
    // A folder without the engine's libraries.
    sources_.engineFolder = folder_.path();
    LogCapture log;
    Shown shown;
    expectWindow_ = false;
    EXPECT_FALSE(print(historySql, true, shown));
    EXPECT_EQ(shown.windows, 0);
    const std::vector<wxString> logged = errors(log);
    // The first error is about the engine's library, the second about the template that could not
    // be filled without it.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_TRUE(logged[0].Contains("zerva")) << logged[0];
    EXPECT_TRUE(logged[1].Contains(sources_.templateFolder + "/PT.wrt")) << logged[1];
}

} // namespace

namespace {

// An amount as the documents show it: grouped by threes with U+00A0 and a decimal comma.
std::string polishAmount(const std::string& stored) {
    // "27800.00" gives 27, a no-break space and 800,00; "500" gives 500,00. Decimals are taken
    // over as stored, neither rounded nor filled up, so "5.5" gives 5,5. A minus sign would be
    // counted as a digit, so amounts are expected without one.
    const std::size_t point = stored.find('.');
    std::string whole = stored.substr(0, point);
    const std::string decimals = point == std::string::npos ? "00" : stored.substr(point + 1);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: in 27800 before the 8,
        // with three left. The check on i keeps one from the front of 800.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += "\xC2\xA0";
        grouped += whole[i];
    }
    return grouped + "," + decimals;
}

// The shipped templates over the demonstration data: its rows as the operations wrote them.
class ShippedTemplates : public DocumentsTest {
protected:
    // Goes past the suite set-up of DocumentsTest to the database's own, because the sample data
    // is loaded before the tables are named and the list needs one table more.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadSampleData();
        keepTables({"Tavelon", "Historia", "Dokumenty", "_SETTINGS"});
    }

    // The folder is changed after the inherited set-up, which points it at the temporary one.
    // Templates written with writeTemplate therefore do not take part in these tests.
    void SetUp() override {
        DocumentsTest::SetUp();
        sources_.templateFolder = tavelon::test::sourcePath("resources/Reports").string();
    }

    // The first column of the first row as text; the statement has to return a row.
    std::string scalar(const std::string& sql) { return db().query(sql).at(0, 0).toString(); }
};

TEST_F(ShippedTemplates, EachDocumentTypeShowsItsRowEscaped) {
    struct Case {
        const char* type;
        const char* title;
        // For a type the demonstration data does not hold: the operation that gives it.
        const char* operation;
        // The item that is given the operation; unused where there is no operation.
        int item;
    };
    const Case cases[] = {
        {"OT", "Przyjęcie środka trwałego", nullptr, 0},
        {"BO", "Bilans otwarcia", nullptr, 0},
        {"MT", "Zmiana miejsca użytkowania", nullptr, 0},
        {"LT", "Likwidacja środka trwałego", nullptr, 0},
        {"MW", "Zwiększenie wartości środka trwałego", nullptr, 0},
        {"PT", "Przekazanie środka trwałego", "przekazanie", 1},
        {"KK", "Korekta księgowa środka trwałego", "korekta księgowa", 2},
        {"ZW", "Zwrot środka trwałego właścicielowi", "zwrot właścicielowi", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string type = c.type;
        if (c.operation) {
            // If the sample data ever gained this type, the row chosen further down might not be
            // the one prepared here, so the test stops instead.
            ASSERT_EQ(scalar("SELECT COUNT(*) FROM \"Historia\" WHERE \"Typ Dokumentu\" = '" +
                             type + "'"),
                      "0");
            const std::string id = std::to_string(c.item);
            db().execute("UPDATE \"Tavelon\" SET \"Typ Operacji\" = ?, \"Typ Dokumentu\" = ?, "
                         "\"Nr Dokumentu\" = 1, \"Data Danych\" = DATE '2024-06-03', "
                         "\"Kontrahent\" = 'Gmina Zielona' WHERE \"ID Przedmiotu\" = " +
                             id,
                         {std::string(c.operation), type});
            // Copies the whole row by position, which relies on both tables having the same
            // columns in the same order.
            db().execute("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\" WHERE "
                         "\"ID Przedmiotu\" = " +
                         id);
        }
        // Takes the earliest document of the type, so the choice does not depend on the order in
        // which the server returns rows.
        const std::string id =
            scalar("SELECT \"ID Przedmiotu\" FROM \"Historia\" WHERE \"Typ Dokumentu\" = '" + type +
                   "' ORDER BY \"Data Danych\", \"Nr Dokumentu\" LIMIT 1");
        const std::string where =
            " WHERE \"ID Przedmiotu\" = " + id + " AND \"Typ Dokumentu\" = '" + type + "'";
        // Puts markup into the name, so that the page shows whether the shipped template escapes
        // it.
        db().execute("UPDATE \"Historia\" SET \"Nazwa\" = '<Zarząd & Co>'" + where);
        // The server turns the date and the amount into text, so the amount keeps its stored
        // decimals. The year is made an integer to serve in both the key and the printed number.
        const tavelon::odbc::ResultSet row =
            db().query("SELECT \"Nr Dokumentu\", to_char(\"Data Danych\", 'DD.MM.YYYY'), "
                       "EXTRACT(YEAR FROM \"Data Danych\")::int, \"Ozn Inwent\", "
                       "\"Wartosc Poczatkowa\"::text FROM \"Historia\"" +
                       where);
        // Builds the same key as the run does, for example 2024#PT#1.
        const std::string section =
            row.at(0, 2).toString() + "#" + type + "#" + row.at(0, 0).toString();
        documentField(section, "Na podstawie", "Decyzja <nr 5> & aneks");

        const std::string shown = page("SELECT * FROM \"Historia\"" + where);
        EXPECT_EQ(occurrences(shown, "class=\"dokument\""), 1u) << shown;
        EXPECT_TRUE(contains(shown, c.title)) << shown;
        EXPECT_TRUE(contains(shown, type + " nr " + row.at(0, 0).toString() + "/" +
                                        row.at(0, 2).toString()))
            << shown;
        EXPECT_TRUE(contains(shown, "z dnia " + row.at(0, 1).toString())) << shown;
        EXPECT_TRUE(contains(shown, "&lt;Zarząd &amp; Co&gt;")) << shown;
        // The raw form must be absent too: a template could print the name once escaped and once
        // not.
        EXPECT_FALSE(contains(shown, "<Zarząd")) << shown;
        // The angle brackets around the value require it to fill its element alone, not to be part
        // of a longer text.
        EXPECT_TRUE(contains(shown, ">" + row.at(0, 3).toString() + "<")) << shown;
        EXPECT_TRUE(contains(shown, polishAmount(row.at(0, 4).toString()))) << shown;
        EXPECT_TRUE(contains(shown, "Decyzja &lt;nr 5&gt; &amp; aneks")) << shown;
        EXPECT_TRUE(contains(shown, "Wydrukowano " + serverDate())) << shown;
    }
}

TEST_F(ShippedTemplates, ARelocationPrintsWhereTheItemCameFromAndWhereItWent) {
    // The demonstration's copier went from the office building's secretariat to the warehouse.
    TemporaryFolder prints("tavelon-documents-print");
    const auto pdf = prints / "mt.pdf";
    bool printed = false;
    ExpectedModals answers;
    // This window has to run for real, since the web view loads and prints its page while events
    // are handled. print() would close it at once, so the run is called directly below.
    answers.add([&](wxDialog* dialog) {
        return tavelon::test::whenRunning(dialog, [&](wxDialog* shown) {
            auto* report = dynamic_cast<ReportDialog*>(shown);
            auto* browser = report ? dynamic_cast<HtmlBrowser_web*>(report->browser()) : nullptr;
            if (!browser) {
                ADD_FAILURE() << "no web view in " << shown->GetTitle();
                // Without this the modal window would stay open and the run would not return.
                shown->EndModal(0);
                return;
            }
            wxString text;
            // The view may look idle before loading has begun, so the text itself has to arrive as
            // well.
            EXPECT_TRUE(tavelon::ui::testing::waitFor([&] {
                return !browser->webView()->IsBusy() &&
                       browser->webView()->RunScript(
                           "document.body ? document.body.textContent : ''", &text) &&
                       text.Contains("Zmiana");
            }));
            {
                // Has to be in place before the button is clicked and to stay until the file is
                // written, hence the block around both.
                tavelon::test::PrintToFile answer(pdf);
                // The toolkit's print dialog runs; PrintToFile answers it.
                answers.add([](wxDialog*) { return int(wxID_NONE); });
                tavelon::test::clickButton(shown->FindWindow(ReportDialog::printId));
                printed = tavelon::ui::testing::waitFor(
                    [&] {
                        // A file that exists may still be empty, so its size is checked as well.
                        return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0;
                    },
                    60000);
            }
            shown->EndModal(0);
        });
    });
    EXPECT_TRUE(printDocumentsFrom(nullptr, *database_,
                                   "SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\" = 'MT'",
                                   false, sources_));
    // Stops here if nothing was printed, as there would be no file to read.
    ASSERT_TRUE(printed);
    const std::vector<std::string> pages = tavelon::test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& page = pages[0];
    const auto before = page.find("Dotychczasowe miejsce użytkowania");
    const auto after = page.find("Nowe miejsce użytkowania");
    ASSERT_NE(before, std::string::npos) << page;
    ASSERT_NE(after, std::string::npos) << page;
    // The order has to hold before the text is cut, since the length below is the distance between
    // the two headings.
    ASSERT_LT(before, after);
    const std::string was = page.substr(before, after - before);
    const std::string is = page.substr(after);
    for (const char* place : {"Administracja", "Biurowiec", "Sekretariat"})
        EXPECT_TRUE(contains(was, place)) << place << "\n" << page;
    // The unit is the same before and after; only the building and the room differ.
    for (const char* place : {"Administracja", "Magazyn centralny", "Hala magazynowa"})
        EXPECT_TRUE(contains(is, place)) << place << "\n" << page;
    EXPECT_FALSE(contains(was, "Magazyn")) << page;
}

TEST_F(ShippedTemplates, AnIncreaseOfValueShowsTheValueBeforeAndTheIncrease) {
    // The demonstration's file server rose from 27 800,00 to 31 450,00.
    const std::string shown = page("SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\" = 'MW'");
    // The no-break space in UTF-8, which the templates put between groups of digits.
    const std::string nbsp = "\xC2\xA0";
    EXPECT_TRUE(contains(shown, "przed zwiększeniem</td><td class=\"kwota\">27" + nbsp + "800,00<"))
        << shown;
    // The increase is the difference of the two values: 31 450,00 less 27 800,00 is 3 650,00.
    EXPECT_TRUE(contains(shown, "Kwota zwiększenia</td><td class=\"kwota\">3" + nbsp + "650,00<"))
        << shown;
    EXPECT_TRUE(contains(shown, "po zwiększeniu</td><td class=\"kwota\">31" + nbsp + "450,00<"))
        << shown;
}

TEST_F(ShippedTemplates, TheNetValueOfALiquidationIsExactToTheGrosz) {
    // 1234567.89 less 1000000.90 is 234566.99. Neither amount has an exact binary form, so a
    // subtraction in floating point that is then cut off could come out a grosz short.
    db().execute("UPDATE \"Historia\" SET \"Wartosc Poczatkowa\" = 1234567.89, "
                 "\"Umorzenie Narast\" = 1000000.90 WHERE \"Typ Dokumentu\" = 'LT'");
    const std::string shown = page("SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\" = 'LT'");
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow
    // it: the 2 of 234 would become part of the escape.
    EXPECT_TRUE(contains(shown, "1\xC2\xA0"
                                "234\xC2\xA0"
                                "567,89"))
        << shown;
    EXPECT_TRUE(contains(shown, "1\xC2\xA0"
                                "000\xC2\xA0"
                                "000,90"))
        << shown;
    // The bracket in front keeps the tail of a longer amount, such as 1 234 566,99, from matching.
    EXPECT_TRUE(contains(shown, ">234\xC2\xA0"
                                "566,99<"))
        << shown;
}

} // namespace
