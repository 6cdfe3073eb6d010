// The program settings in the settings table: the defaults a missing or unreadable row gives,
// the stored forms written back, and the one transaction in which all keys are written.
#include "tavelon/test/log_capture.h"
#include "tests/ui/core/library_database_fixture.h"
#include "tests/ui/core/statement_log.h"
#include "ui/core/table_ini.h"
#include "ui/settings/settings_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

using tavelon::test::LibraryDatabaseTest;
using tavelon::test::LogCapture;
using tavelon::test::StatementLog;
using namespace tavelon::ui;

namespace {

using Lines = std::vector<std::string>;

// Every key with the row the defaults are written as, "Section|Key|Value".
const Lines defaultRows = {
    "CPT|LeadingZeros|1",
    "CPT|Transmisja|COM2,115200,N,8,1,Brak,IR",
    "CPT|Type|",
    "Calculations|CalculationDay|1",
    "Calculations|OnceDeprMonths|0",
    "Calculations|ValChangeOnlyAfterCalc|1",
    "Documents|ChangeLocDocFields|",
    "Documents|ChangeOtherDocFields|",
    "Documents|ShowDocAfterGen|0",
    "Labels|Barcode height|15",
    "Labels|Barcode human readable|1",
    "Labels|Barcode module width|0.3",
    "Labels|CommSettings|",
    "Labels|Horizontal space|10",
    "Labels|Item label type|Ink or laser default",
    "Labels|Label border|1",
    "Labels|Label comm type|ink_laser",
    "Labels|Label height|29.7",
    "Labels|Label width|52.5",
    "Labels|Labels in row|3",
    "Labels|Labels printer name|",
    "Labels|Place label type|Ink or laser default",
    "Labels|Rows in page|6",
    "Labels|Vertical space|5",
    "Other|CaseSensitiveFilters|0",
    "Other|CheckUpdates|1",
    "Other|Operations confirmation method|",
    "Other|SortedLookups|0",
    "Other|UpdateLookups|0",
    "Reports|InwentNoID|0",
    "Reports|SysPrintDialog|1",
    "Scanner|ItemCodePrefix|it",
    "Scanner|LeadingZeros|1",
    "Scanner|PlaceCodePrefix|pl",
    "Scanner|ScannerPrefix|120",
};

// Starts each test with no rows in _SETTINGS. The code under test goes through ini_, while the
// tests store and compare rows directly, so values are also checked as they lie in the table.
class ProgramSettingsTable : public LibraryDatabaseTest {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        db().execute("DELETE FROM \"_SETTINGS\"");
        database_ = openDatabase();
        ini_ = std::make_unique<TableIni>(*database_, "_SETTINGS");
    }
    void TearDown() override {
        // Released in the reverse order of SetUp, since ini_ was built on *database_. Both go
        // before the DROP statements, which would wait for a transaction left open on the table by
        // that connection.
        ini_.reset();
        database_.reset();
        // PostgreSQL refuses to drop a function that a trigger still uses, so the trigger goes
        // first.
        db().execute("DROP TRIGGER IF EXISTS refuse_key ON \"_SETTINGS\"");
        db().execute("DROP FUNCTION IF EXISTS refuse_key()");
        LibraryDatabaseTest::TearDown();
    }

    void store(const std::string& section, const std::string& key, const std::string& value) {
        // The insert names no columns, so it relies on the table's order of section, key and
        // value.
        db().execute("INSERT INTO \"_SETTINGS\" VALUES (?, ?, ?)", {section, key, value});
    }
    // Every default row but the one given, which holds the value instead.
    Lines defaultsWith(const std::string& sectionKey, const std::string& value) {
        Lines rows;
        // Replaces the row in place and so keeps the sorted order: "Labels|Label width" with
        // "41.25" gives "Labels|Label width|41.25". The bar after the key stops a match with a
        // longer key. An unknown key gives the defaults unchanged, with no error.
        for (const std::string& row : defaultRows)
            rows.push_back(row.rfind(sectionKey + "|", 0) == 0 ? sectionKey + "|" + value : row);
        return rows;
    }
    // A trigger that refuses every write of the key.
    void refuseWritesOf(const std::string& key) {
        // The key is pasted into the function's source, as a dollar-quoted body takes no bound
        // values; it must hold no single quote. CREATE without OR REPLACE fails if the function is
        // still there, so both must be dropped before a second call.
        db().execute("CREATE FUNCTION refuse_key() RETURNS trigger AS $$ BEGIN "
                     "IF NEW.\"Key\" = '" +
                     key +
                     "' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                     "LANGUAGE plpgsql");
        // The exception stops the statement that carries the refused key, and in PostgreSQL that
        // fails the whole transaction around it.
        db().execute("CREATE TRIGGER refuse_key BEFORE INSERT OR UPDATE ON \"_SETTINGS\" "
                     "FOR EACH ROW EXECUTE FUNCTION refuse_key()");
    }

    std::unique_ptr<Database> database_;
    std::unique_ptr<TableIni> ini_;
};

TEST_F(ProgramSettingsTable, KeysAreThoseTheProgramReadsWithTheirDefaults) {
    Lines rows;
    for (const SettingKey& key : settingKeys()) {
        const wxString path = wxString::FromUTF8(key.path);
        ASSERT_EQ(path.Freq('/'), 2) << key.path;
        // Cuts "/Reports/InwentNoID" into its parts and adds the default, giving
        // "Reports|InwentNoID|0". With more than two slashes the middle would be dropped
        // unnoticed.
        rows.push_back((path.AfterFirst('/').BeforeFirst('/') + "|" + path.AfterLast('/') + "|" +
                        wxString::FromUTF8(key.defaultText))
                           .utf8_string());
    }
    // Byte order, as in defaultRows: "CPT" comes before "Calculations" because capitals sort
    // before small letters.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, defaultRows);
    EXPECT_EQ(settingKeys().front().path, std::string("/Reports/InwentNoID"));
    EXPECT_EQ(settingKeys().back().path, std::string("/Documents/ShowDocAfterGen"));
}

TEST_F(ProgramSettingsTable, AnEmptiedTableReadsAsTheDefaultsAndIsWrittenWhole) {
    const ProgramSettings read = readProgramSettings(*ini_);
    // A key without a row must give the same value as a fresh ProgramSettings, so its initial
    // values and the keys' default texts have to change together.
    EXPECT_EQ(read, ProgramSettings());
    EXPECT_EQ(read.collectorCommSettings, "COM2,115200,N,8,1,Brak,IR");
    EXPECT_EQ(read.scannerPrefix, 120);
    // Reading wrote nothing back.
    EXPECT_EQ(tableLines("_SETTINGS"), Lines{});

    const SettingsWriteResult result = writeProgramSettings(*ini_, read);
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.failedKey, "");
    EXPECT_EQ(tableLines("_SETTINGS"), defaultRows);
    // Written again over its own rows: the same 35 rows.
    EXPECT_TRUE(writeProgramSettings(*ini_, readProgramSettings(*ini_)).saved);
    EXPECT_EQ(tableLines("_SETTINGS"), defaultRows);
}

using Value = std::variant<bool, long, double, std::string>;

// One stored row, what it reads as, and the row it is written back as.
struct StoredCase {
    const char* section;
    const char* key;
    const char* stored;
    std::function<Value(const ProgramSettings&)> loaded;
    // Variants are equal only if they hold the same type, so this must be given in the field's own
    // type.
    Value expected;
    const char* writtenBack;
};

TEST_F(ProgramSettingsTable, StoredRowsReadAsTheirTypeOrTheDefaultAndAreWrittenInOneForm) {
    const auto text = [](const wxString& s) { return Value(s.utf8_string()); };
    // Flags read "tak" and "7" as true and are written as 1. Decimals take a comma ("41,25" is
    // 41.25), while "12mm" and "nan" fall back to the defaults 52.5 and 29.7. A whole number is
    // not rounded: "4.5" labels in a row gives the default 3. The calculation day keeps 31, but 32
    // and 0 are out of range and give 1. An empty item prefix is a value of its own and stays
    // empty instead of becoming "it".
    const std::vector<StoredCase> cases = {
        {"Reports", "SysPrintDialog", "tak", [](auto& s) { return Value(s.sysPrintDialog); }, true,
         "1"},
        {"Reports", "SysPrintDialog", "0", [](auto& s) { return Value(s.sysPrintDialog); }, false,
         "0"},
        {"Reports", "InwentNoID", "7", [](auto& s) { return Value(s.inventNoId); }, true, "1"},
        {"Reports", "InwentNoID", "", [](auto& s) { return Value(s.inventNoId); }, false, "0"},
        {"Labels", "Label width", "52.5", [](auto& s) { return Value(s.labelWidth); }, 52.5,
         "52.5"},
        {"Labels", "Label width", "41,25", [](auto& s) { return Value(s.labelWidth); }, 41.25,
         "41.25"},
        {"Labels", "Label width", "12mm", [](auto& s) { return Value(s.labelWidth); }, 52.5,
         "52.5"},
        {"Labels", "Label height", "nan", [](auto& s) { return Value(s.labelHeight); }, 29.7,
         "29.7"},
        {"Labels", "Barcode module width", "0.25",
         [](auto& s) { return Value(s.barcodeModuleWidth); }, 0.25, "0.25"},
        {"Labels", "Horizontal space", "10.000", [](auto& s) { return Value(s.horizontalSpace); },
         10.0, "10"},
        {"Labels", "Labels in row", "4", [](auto& s) { return Value(s.labelsInRow); }, 4L, "4"},
        {"Labels", "Labels in row", "4.5", [](auto& s) { return Value(s.labelsInRow); }, 3L, "3"},
        {"Labels", "Label border", "0", [](auto& s) { return Value(s.labelBorder); }, false, "0"},
        {"Calculations", "CalculationDay", "31", [](auto& s) { return Value(s.calculationDay); },
         31L, "31"},
        {"Calculations", "CalculationDay", "32", [](auto& s) { return Value(s.calculationDay); },
         1L, "1"},
        {"Calculations", "CalculationDay", "0", [](auto& s) { return Value(s.calculationDay); }, 1L,
         "1"},
        {"Calculations", "OnceDeprMonths", "dwa", [](auto& s) { return Value(*s.onceDeprMonths); },
         0L, "0"},
        {"Calculations", "OnceDeprMonths", "12", [](auto& s) { return Value(*s.onceDeprMonths); },
         12L, "12"},
        {"Scanner", "ScannerPrefix", "F9", [](auto& s) { return Value(s.scannerPrefix); }, 120L,
         "120"},
        {"Scanner", "ScannerPrefix", "113", [](auto& s) { return Value(s.scannerPrefix); }, 113L,
         "113"},
        {"Scanner", "ItemCodePrefix", "", [&](auto& s) { return text(s.itemCodePrefix); },
         std::string(), ""},
        {"Other", "Operations confirmation method", "No confirmation",
         [&](auto& s) { return text(s.confirmationMethod); }, std::string("No confirmation"),
         "No confirmation"},
        {"CPT", "Type", "CPT-720", [&](auto& s) { return text(s.collectorType); },
         std::string("CPT-720"), "CPT-720"},
        {"CPT", "Transmisja", "COM1,9600,N,8,1,Brak,RS",
         [&](auto& s) { return text(s.collectorCommSettings); },
         std::string("COM1,9600,N,8,1,Brak,RS"), "COM1,9600,N,8,1,Brak,RS"},
        {"Documents", "ChangeLocDocFields", "Budynek,Pomieszczenie",
         [&](auto& s) { return text(s.changeLocDocFields); }, std::string("Budynek,Pomieszczenie"),
         "Budynek,Pomieszczenie"},
        {"Labels", "Item label type", "Mała \"40x20\"",
         [&](auto& s) { return text(s.itemLabelType); }, std::string("Mała \"40x20\""),
         "Mała \"40x20\""},
    };
    for (const StoredCase& c : cases) {
        const std::string sectionKey = std::string(c.section) + "|" + c.key;
        SCOPED_TRACE(sectionKey + " stored as '" + c.stored + "'");
        // Only the case's own row is present, so the other 34 keys read as defaults and
        // defaultsWith describes the whole table.
        db().execute("DELETE FROM \"_SETTINGS\"");
        store(c.section, c.key, c.stored);
        const ProgramSettings read = readProgramSettings(*ini_);
        EXPECT_EQ(c.loaded(read), c.expected);
        // Reading must not tidy the row: "tak" is still "tak" here and turns into "1" only with
        // the write below.
        EXPECT_EQ(tableLines("_SETTINGS"), Lines{sectionKey + "|" + c.stored});
        EXPECT_TRUE(writeProgramSettings(*ini_, read).saved);
        EXPECT_EQ(tableLines("_SETTINGS"), defaultsWith(sectionKey, c.writtenBack));
    }
}

TEST_F(ProgramSettingsTable, MonthsWithoutAWholeNumberKeepTheirStoredValue) {
    ProgramSettings values;
    // An empty onceDeprMonths has nothing to write, so its key is passed over while the others are
    // written, and the stored "7" stays.
    values.onceDeprMonths.reset();
    store("Calculations", "OnceDeprMonths", "7");
    EXPECT_TRUE(writeProgramSettings(*ini_, values).saved);
    EXPECT_EQ(tableLines("_SETTINGS"), defaultsWith("Calculations|OnceDeprMonths", "7"));

    db().execute("DELETE FROM \"_SETTINGS\"");
    EXPECT_TRUE(writeProgramSettings(*ini_, values).saved);
    // With no stored row either, none is made up from the default: 34 rows instead of 35.
    EXPECT_EQ(tableLines("_SETTINGS").size(), defaultRows.size() - 1);
}

// A refused write keeps nothing of the pass: the keys written before it go back too.
// The settings' OK with nothing changed writes nothing; with two keys changed it writes them
// in one go, not every key of the table one by one; a missing key is written as before.
TEST_F(ProgramSettingsTable, OnlyTheKeysThatDifferAreWritten) {
    ProgramSettings chosen = readProgramSettings(*ini_);
    ASSERT_TRUE(writeProgramSettings(*ini_, chosen).saved);
    const Lines whole = tableLines("_SETTINGS");
    StatementLog log(db(), {"_SETTINGS"});

    EXPECT_TRUE(writeProgramSettings(*ini_, readProgramSettings(*ini_)).saved);
    // The rows alone could not show this, since rewriting them with equal values leaves the table
    // the same.
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    EXPECT_EQ(tableLines("_SETTINGS"), whole);

    chosen.sysPrintDialog = !chosen.sysPrintDialog;
    chosen.labelWidth = chosen.labelWidth + 5;
    // chosen holds the default for this key, so reading back would look right even if the row
    // stayed missing; the row count at the end is what catches it.
    db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Key\" = 'SortedLookups'");
    log.take();
    ASSERT_TRUE(writeProgramSettings(*ini_, chosen).saved);
    const std::vector<std::string> statements = log.take();
    // Three keys are due, two changed and one missing, so at most two statements rules out one
    // statement per key.
    EXPECT_LE(statements.size(), 2u) << ::testing::PrintToString(statements);
    EXPECT_EQ(readProgramSettings(*ini_), chosen);
    EXPECT_EQ(tableLines("_SETTINGS").size(), whole.size());
}

TEST_F(ProgramSettingsTable, ARefusedWriteKeepsEveryRowAsItWasAndNamesTheKey) {
    for (const char* key : {"InwentNoID", "Label width", "ShowDocAfterGen"}) {
        SCOPED_TRACE(key);
        db().execute("DELETE FROM \"_SETTINGS\"");
        db().execute("DROP TRIGGER IF EXISTS refuse_key ON \"_SETTINGS\"");
        db().execute("DROP FUNCTION IF EXISTS refuse_key()");
        // The three stored values differ from the defaults "1", "52.5" and "0", so a row reset to
        // its default would show.
        store("Reports", "SysPrintDialog", "0");
        store("Labels", "Label width", "40");
        store("Other", "SortedLookups", "1");
        const Lines before = tableLines("_SETTINGS");
        // Set only after the rows are stored, or it would refuse the test's own "Label width" row.
        refuseWritesOf(key);
        ProgramSettings changed = readProgramSettings(*ini_);
        // ShowDocAfterGen is not changed here; it is due to be written because it has no row.
        changed.sysPrintDialog = true;
        changed.labelWidth = 60;
        changed.inventNoId = true;
        LogCapture log;
        const SettingsWriteResult result = writeProgramSettings(*ini_, changed);
        EXPECT_FALSE(result.saved);
        wxString path;
        // Finds the full path by its last part, "/Labels/Label width" for "Label width". This
        // works because the three names are unique; LeadingZeros, for one, exists under both CPT
        // and Scanner.
        for (const SettingKey& k : settingKeys())
            if (wxString::FromUTF8(k.path).AfterLast('/') == key)
                path = k.path;
        EXPECT_EQ(result.failedKey, path);
        EXPECT_TRUE(
            log.contains(wxLOG_Error, "Error writting \"" + path + "\" key to config file."));
        // No rows are added either: before holds three, and the write was due to add the 32
        // missing keys.
        EXPECT_EQ(tableLines("_SETTINGS"), before);
    }
}

} // namespace
