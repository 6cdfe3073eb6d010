// A refused import of the dialog library, run in the program's process: its sentence with the
// file's row reaches the program's debug log, as support reads it.

#include "Kestrel/KestrelSqlGui/debug_log_target.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/transfer/export_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tavelon::ui;
using tavelon::test::LogMark;
using tavelon::test::readProgramLog;
using tavelon::test::TemporaryFolder;

namespace {

class DebugLogImport : public tavelon::test::OpenLibraryDatabaseTest {
protected:
    // The tab-separated file imported into the table, the program's debug log taking the
    // library's lines.
    RunResult importFile(const char* table, const std::string& path) {
        tavelon::kestrel::DebugLogTarget target;
        ImportSettings settings;
        settings.tableName = table;
        settings.path = wxString::FromUTF8(path);
        settings.delimiter = '\t';
        tavelon::platform::SilentProgress progress;
        return ImportRun(database(), settings).run(progress);
    }
};

TEST_F(DebugLogImport, ARefusedImportLeavesItsSentenceAndRowInTheDebugLog) {
    db().execute("CREATE TABLE odmowy (id integer PRIMARY KEY, kod varchar(5))");
    TemporaryFolder folder("tavelon-import-log");
    const std::string path = (folder.path() / "odmowy.txt").string();
    std::ofstream(path, std::ios::binary) << "1\tabc\r\n2\tabcdefg\r\n";

    // The library's own sentence, in Polish as the user reads it.
    const tavelon::test::PolishCatalogue catalogue;
    ASSERT_TRUE(catalogue.loaded());
    LogMark log;
    const RunResult result = importFile("odmowy", path);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    const std::string sentence = "Wiersz 2, kolumna \"kod\": tekst jest dłuższy niż 5 znaków.";
    // Shown to the user (an error of the toolkit's log) and noted by the import itself.
    EXPECT_EQ(log.countStarting("Error: " + sentence), 1)
        << ::testing::PrintToString(log.messages());
    EXPECT_EQ(log.countStarting("Library: Import into \"odmowy\" from \"" + path + "\""), 1);
    EXPECT_EQ(log.countStarting("Library: Import into \"odmowy\" refused: " + sentence), 1);
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM odmowy").at(0, 0).toString(), "0");
}

// A field with a carriage return, an escape sequence, a line break and a bell, as a hostile file
// brings them (the first and third as the file format's "\\r" and "\\n"): the user's sentence
// and every line of the debug log show them by their codes, so no line of the log is overwritten
// or forged.
TEST_F(DebugLogImport, ControlCharactersOfARefusedValueAreShownByTheirCodes) {
    db().execute("CREATE TABLE odmowy_znaki (id integer PRIMARY KEY, ilosc integer)");
    TemporaryFolder folder("tavelon-import-log");
    const std::string path = (folder.path() / "odmowy.txt").string();
    std::ofstream(path, std::ios::binary)
        << "1\t12\r\n2\t7\\r\x1b[2K2024-01-01 12:00:00,1 x.cpp(1):\x1b[1Agotowe\\n\x07\r\n";

    const tavelon::test::PolishCatalogue catalogue;
    ASSERT_TRUE(catalogue.loaded());
    const std::string start = readProgramLog();
    const RunResult result = importFile("odmowy_znaki", path);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    const std::string shown =
        "\"7\\x0D\\x1B[2K2024-01-01 12:00:00,1 x.cpp(1):\\x1B[1Agotowe\\x0A\\x07\"";
    EXPECT_EQ(result.error.utf8_string(),
              "Wiersz 2, kolumna \"ilosc\": " + shown + " nie jest liczbą.");
    const std::string written = readProgramLog().substr(start.size());
    for (const char c : written)
        EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    const std::vector<std::string> lines = tavelon::test::splitLines(written);
    int withValue = 0;
    for (const std::string& line : lines) {
        if (line.find(shown) != std::string::npos)
            ++withValue;
        // Every line is one of the log's own, with its head.
        EXPECT_NE(line.find("):\t\t\t"), std::string::npos) << line;
    }
    EXPECT_EQ(withValue, 2) << written;
}

// A committee's row the server refuses: the server's words stay under the sentence, but the
// detail that echoes the row, password and all, neither reaches the user nor the debug log.
TEST_F(DebugLogImport, ARefusedCommitteeNeverShowsOrLogsItsPassword) {
    // The committees' table as the stocktake has it, without the stocktakes it refers to.
    db().execute("DROP TABLE IF EXISTS \"Komisje\" CASCADE");
    db().execute("CREATE TABLE \"Komisje\" (\"Nazwa Spisu\" VARCHAR(36) NOT NULL, "
                 "\"Nazwa\" VARCHAR(40) NOT NULL, \"Haslo\" VARCHAR(20), "
                 "\"Czlonkowie\" VARCHAR(200), PRIMARY KEY (\"Nazwa Spisu\", \"Nazwa\"))");
    db().execute("INSERT INTO \"Komisje\" VALUES ('Inwentaryzacja roczna 2024', 'K1', '', '')");
    struct Case {
        const char* name;
        std::string row;
        std::string password;
        std::string serverWords;
    };
    const Case cases[] = {
        {"no name", "Inwentaryzacja roczna 2024\tNULL\tTajneHaslo77\tJan Nowak", "TajneHaslo77",
         "null value in column \"Nazwa\""},
        {"no stocktake", "NULL\tK2\tTajneHaslo78\tJan Nowak", "TajneHaslo78",
         "null value in column \"Nazwa Spisu\""},
        {"a name taken", "Inwentaryzacja roczna 2024\tK1\tTajneHaslo79\tJan Nowak", "TajneHaslo79",
         "duplicate key value"},
    };
    const tavelon::test::PolishCatalogue catalogue;
    ASSERT_TRUE(catalogue.loaded());
    TemporaryFolder folder("tavelon-import-log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder.path() / "komisje.txt").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.row << "\r\n";
        const RunResult result = importFile("Komisje", path);
        EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
        const std::string refusal = result.error.utf8_string();
        EXPECT_NE(refusal.find(c.serverWords), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find(c.password), std::string::npos) << refusal;
        const std::string whole = readProgramLog();
        EXPECT_NE(whole.find(c.serverWords), std::string::npos);
        EXPECT_EQ(whole.find(c.password), std::string::npos)
            << whole.substr(whole.rfind('\n', whole.find(c.password)) + 1, 400);
    }
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Komisje\"").at(0, 0).toString(), "1");
}

} // namespace
