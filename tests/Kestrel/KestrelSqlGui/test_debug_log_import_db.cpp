// A refused import of the dialog library, run in the program's process: its sentence with the
// file's row reaches the program's debug log, as support reads it.

#include "Kestrel/KestrelSqlGui/debug_log_target.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/support/polish_catalogue.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/transfer/export_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tavelon::ui;
using tavelon::test::LogMark;
using tavelon::test::TemporaryFolder;

namespace {

class DebugLogImport : public tavelon::test::OpenLibraryDatabaseTest {};

TEST_F(DebugLogImport, ARefusedImportLeavesItsSentenceAndRowInTheDebugLog) {
    db().execute("CREATE TABLE odmowy (id integer PRIMARY KEY, kod varchar(5))");
    TemporaryFolder folder("tavelon-import-log");
    const std::string path = (folder.path() / "odmowy.txt").string();
    std::ofstream(path, std::ios::binary) << "1\tabc\r\n2\tabcdefg\r\n";

    // The library's own sentence, in Polish as the user reads it.
    const tavelon::test::PolishCatalogue catalogue;
    ASSERT_TRUE(catalogue.loaded());
    LogMark log;
    RunResult result;
    {
        tavelon::kestrel::DebugLogTarget target;
        ImportSettings settings;
        settings.tableName = "odmowy";
        settings.path = wxString::FromUTF8(path);
        settings.delimiter = '\t';
        tavelon::platform::SilentProgress progress;
        result = ImportRun(database(), settings).run(progress);
    }
    EXPECT_EQ(result.outcome, RunResult::Outcome::Failed);
    const std::string sentence = "Wiersz 2, kolumna \"kod\": tekst jest dłuższy niż 5 znaków.";
    // Shown to the user (an error of the toolkit's log) and noted by the import itself.
    EXPECT_EQ(log.countStarting("Error: " + sentence), 1)
        << ::testing::PrintToString(log.messages());
    EXPECT_EQ(log.countStarting("Library: Import into \"odmowy\" from \"" + path + "\""), 1);
    EXPECT_EQ(log.countStarting("Library: Import into \"odmowy\" refused: " + sentence), 1);
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM odmowy").at(0, 0).toString(), "0");
}

} // namespace
