// Receiving stocktaking results into the suite's asset table, from a scripted device and from
// exchange files through the file device.
#include "ui/stocktaking/receive_results.h"

#include "tavelon/test/database_fixture.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/own_cluster.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/stocktaking/recording_collector.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/stocktaking/exchange_file.h"
#include "ui/stocktaking/file_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using tavelon::test::LogCapture;
using tavelon::test::RecordingSink;
using tavelon::test::TemporaryFolder;
using namespace tavelon::ui;
namespace fs = std::filesystem;

namespace {

// Decodes explicitly as UTF-8, since building a wxString straight from a narrow literal would go
// by the current locale and could lose the Polish letters.
wxString u(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

// Hands out its records, then the end or, at failAt, a failure.
class ScriptedDevice : public MobileDevice {
public:
    // failAt is the number of records handed out before the failure: with 2, two reads succeed and
    // the third fails. The default is an index no script reaches.
    explicit ScriptedDevice(std::vector<ResultRecord> records, std::size_t failAt = SIZE_MAX)
        : records_(std::move(records))
        , failAt_(failAt) {}

    bool storesData() override { return true; }
    bool open(int direction, const wxString& parameters) override {
        calls.push_back(wxString::Format("open %d %s", direction, parameters));
        return true;
    }
    void writeItem(const wxString&, const wxString&, const wxString&, const wxString&,
                   const wxString&) override {}
    void writeSection(const wxString&) override {}
    void writePair(const wxString&, const wxString&) override {}
    void writeTriple(const wxString&, const wxString&, const wxString&) override {}
    int readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                   wxString& value) override {
        // Tested before the end of the records, so a failAt equal to their number gives a failure
        // in place of a normal end. next_ does not advance here, so a repeated read would fail
        // again.
        if (next_ == failAt_)
            return deviceFailed;
        if (next_ >= records_.size())
            return dataEnded;
        const ResultRecord& record = records_[next_++];
        date = record.date;
        source = record.source;
        key = record.key;
        path = record.path;
        value = record.value;
        return recordRead;
    }
    bool close() override {
        calls.push_back("close");
        return true;
    }

    // Holds open and close in the order they came. Reads are left out, so the list stays the same
    // length whatever the number of records.
    std::vector<wxString> calls;

private:
    std::vector<ResultRecord> records_;
    std::size_t failAt_;
    std::size_t next_ = 0;
};

// Opens the file it was given.
struct FixedChooser : FileChooser {
    // In the initializer the outer path is the member and the inner one the parameter; the body,
    // being empty, never meets the ambiguity.
    explicit FixedChooser(wxString path)
        : path(std::move(path)) {}
    wxString fileToSave(const wxString&) override { return path; }
    wxString fileToOpen(const wxString&) override { return path; }
    bool replaceExisting(const wxString&) override { return true; }
    wxString path;
};

// Read in binary so that the line ends compare byte for byte with resultLine(). A file that cannot
// be opened gives an empty string, which then differs from any expected journal.
std::string contents(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts from three items with one history version apiece and calls receive(), which
// runs the real receive on database_. The outcome is read back through db(), a separate
// connection, so what the tests see there is what was committed.
class ReceiveResultsTest : public tavelon::test::DatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "Historia", "Budynki", "Pomieszczenia", "Spisy", "_TavelonD"});
    }

    // Items written before the test, unstamped as a version of the program that did not stamp
    // them left them: past the server's stamp of every write.
    void writtenBefore(const std::string& sql) {
        // The tests tell a row the receive wrote by its modification date being today, so the
        // starting rows must not get that stamp from the trigger. It is switched on again at once,
        // because the receive has to run with it.
        db().execute("ALTER TABLE \"Tavelon\" DISABLE TRIGGER \"Tavelon_Stempel\"");
        db().execute(sql);
        db().execute("ALTER TABLE \"Tavelon\" ENABLE TRIGGER \"Tavelon_Stempel\"");
    }

    // Some tests call TearDown and SetUp again for every case of a table, so this must bring back
    // the whole starting state, the counters and recorders included, and not rely on a freshly
    // built fixture.
    void SetUp() override {
        DatabaseTest::SetUp();
        // The old values are copied before setenv, as the pointer from getenv may become invalid
        // with the change. Both variables are set before the receive runs, so its files land in
        // this test's folders.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            savedRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", session_.path().c_str(), 1);
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            savedData_ = old;
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        // "0B" is there to show that a zero at the start of a location code is kept, unlike the
        // one a key may lose.
        db().execute(
            "INSERT INTO \"Budynki\" VALUES ('Główny', 'B1'), ('Boczny', 'B2'), ('Magazyn', '0B')");
        db().execute("INSERT INTO \"Pomieszczenia\" VALUES ('Pokój 1', 'P1'), ('Pokój 2', 'P2')");
        // The text numbers are crossed with the whole-number ones on purpose: the code "0123" can
        // mean item 123 by its ID or item 124 by its text. Item 125 has no location and no
        // confirmation, so moves from nowhere and the keeping of an empty confirmation can be
        // seen.
        writtenBefore("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Ozn Inwent\", \"Kategoria\", "
                      "\"Budynek\", \"Pomieszczenie\", \"Typ Operacji\", \"Typ Dokumentu\", "
                      "\"Nr Dokumentu\", \"Zrodlo Danych\", \"Data Danych\", "
                      "\"Dane Potwierdzone\") VALUES "
                      "(123, '123', 'tavelon', 'Główny', 'Pokój 1', 'zakup', 'PT', 5, 'Jan', "
                      "'2024-01-02', 'tak'), "
                      "(124, '0123', 'tavelon', 'Główny', 'Pokój 1', 'zakup', 'PT', 6, 'Jan', "
                      "'2024-01-02', 'tak'), "
                      "(125, '012', 'tavelon', NULL, NULL, 'zakup', 'PT', 7, 'Jan', "
                      "'2024-01-02', NULL)");
        // Gives each item its first version, so versions() is 1 for an item the receive left alone
        // and 2 for one it wrote once.
        db().execute("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\"");
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
        // The fixture object is the same across the cases of one test, so anything counted in the
        // previous case has to be cleared here.
        refreshed = 0;
        differences.clear();
        sink_ = RecordingSink();
        // Started after the connection is made, so the errors the tests count are those logged
        // from here on.
        log_ = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        // The receive's session is closed before the base class's TearDown runs, and so holds no
        // lock or open transaction on the tables by then.
        database_.reset();
        log_.reset();
        // An empty copy stands for a variable that was not set, so it is removed instead of being
        // set to an empty value.
        if (savedRuntime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        if (savedData_.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DatabaseTest::TearDown();
    }

    // The other two overloads and helpers end here. The fixed values turn up in the expectations:
    // "COM2" in the device's open call and "ewa" as the person who changed the item. The callbacks
    // only count and record, so a test can tell whether they ran at all.
    ReceiveResult receive(MobileDevice& device, bool leadingZeros = true,
                          const wxString& stocktaking = {}) {
        ExchangeRequest request;
        request.transmissionParams = "COM2";
        request.leadingZeros = leadingZeros;
        request.stocktakingName = stocktaking;
        request.userName = "ewa";
        request.refresh = [this] { ++refreshed; };
        request.showDifferences = [this](const wxString& name) { differences.push_back(name); };
        return receiveStocktakingResults(*database_, device, sink_, request);
    }
    // Builds a device for this one receive. Tests that must look at the device's calls, make it
    // fail or name a stocktaking build their own.
    ReceiveResult receive(std::vector<ResultRecord> records, bool leadingZeros = true) {
        ScriptedDevice device(std::move(records));
        return receive(device, leadingZeros);
    }
    // Goes through the real file device, so the file's lines are parsed as in a real exchange;
    // only the choice of the file is replaced.
    ReceiveResult receiveFile(const wxString& path) {
        FileDevice device(std::make_unique<FixedChooser>(path));
        return receive(device);
    }

    // What a receive may change of an item, "|" between the values.
    std::string item(int id) {
        // NULL shows as nothing, so an item moved by "ewa" today ends in "zmiana
        // lokalizacji|||ewa|1": document type and number emptied, then the person, then 1 for a
        // modification date of today. The row must exist, as row 0 is read without a check.
        const auto rs = db().query(
            "SELECT \"Budynek\", \"Pomieszczenie\", \"Data Danych\", \"Zrodlo Danych\", "
            "\"Dane Potwierdzone\", \"Typ Operacji\", \"Typ Dokumentu\", \"Nr Dokumentu\", "
            "\"Osoba Modyfikujaca\", CASE WHEN \"Data Modyfikacji\" = CURRENT_DATE THEN 1 END "
            "FROM \"Tavelon\" "
            "WHERE \"ID Przedmiotu\" = ?",
            {id});
        std::string line;
        for (std::size_t c = 0; c < rs.columnCount(); ++c)
            line += (c ? "|" : "") + rs.at(0, c).toString();
        return line;
    }
    // The newest version of the item in the history, as item() shows the item.
    std::string newestVersion(int id) {
        // The columns are the same and in the same order as in item(), so the two strings can be
        // compared directly. NULLS LAST is needed because PostgreSQL puts NULL first in a
        // descending order, which would bring an undated starting version to the front.
        const auto rs = db().query(
            "SELECT \"Budynek\", \"Pomieszczenie\", \"Data Danych\", \"Zrodlo Danych\", "
            "\"Dane Potwierdzone\", \"Typ Operacji\", \"Typ Dokumentu\", \"Nr Dokumentu\", "
            "\"Osoba Modyfikujaca\", CASE WHEN \"Data Modyfikacji\" = CURRENT_DATE THEN 1 END "
            "FROM \"Historia\" "
            "WHERE \"ID Przedmiotu\" = ? ORDER BY \"Data Modyfikacji\" DESC NULLS LAST LIMIT 1",
            {id});
        std::string line;
        for (std::size_t c = 0; c < rs.columnCount(); ++c)
            line += (c ? "|" : "") + rs.at(0, c).toString();
        return line;
    }
    long versions(int id) {
        return static_cast<long>(
            db().query("SELECT count(*) FROM \"Historia\" WHERE \"ID Przedmiotu\" = ?", {id})
                .at(0, 0)
                .integer());
    }
    // Asked of the server, whose CURRENT_DATE is also what item() compares with; the test process
    // may run in another time zone.
    std::string today() { return db().query("SELECT CURRENT_DATE").at(0, 0).toString(); }
    // A stocktaking is open while its end date is NULL. Only that one choice is put into the
    // statement's text; name and start go in as parameters.
    void stocktaking(const std::string& name, const std::string& started, bool open = true) {
        db().execute("INSERT INTO \"Spisy\" (\"Nazwa\", \"Data rozpoczęcia\", \"Data "
                     "zakończenia\") VALUES (?, ?, " +
                         std::string(open ? "NULL" : "'2024-12-31'") + ")",
                     {name, started});
    }
    // Keeps the order in which they were logged, so tests can check the first, the twentieth and
    // the one after by index.
    std::vector<wxString> errors() const {
        std::vector<wxString> out;
        for (const auto& [level, text] : log_->records())
            if (level == wxLOG_Error)
                out.push_back(text);
        return out;
    }
    // The texts of the message boxes shown.
    std::vector<std::string> notices() const {
        // rfind with position 0 tests the start of the line only, and 7 is the length of "notice
        // ". The progress lines in the same list are passed over.
        std::vector<std::string> out;
        for (const std::string& line : sink_.shown)
            if (line.rfind("notice ", 0) == 0)
                out.push_back(line.substr(7));
        return out;
    }
    bool errorHolds(const char* text) const { return log_->contains(wxLOG_Error, u(text)); }

    // The folders are members, not made in SetUp, so the cases of one test share them and a
    // journal kept by an earlier case may still lie in data_.
    TemporaryFolder session_{"tavelon-receive-session"};
    TemporaryFolder files_{"tavelon-receive-files"};
    TemporaryFolder data_{"tavelon-receive-data"};
    std::string savedRuntime_;
    std::string savedData_;
    std::unique_ptr<Database> database_;
    RecordingSink sink_;
    std::unique_ptr<LogCapture> log_;
    int refreshed = 0;
    std::vector<wxString> differences;
};

const char* const noneOpen = "Brak otwartych spisów. Generowanie raportu roznicowego musi zostać "
                             "aktywowane ręcznie.";

// An empty receive is a success and not a special case: it opens and closes the device, commits,
// refreshes and looks for an open stocktaking just as a full one does.
TEST_F(ReceiveResultsTest, NoRecordsCommitRefreshAndSearchTheStocktakings) {
    ScriptedDevice device({});
    const ReceiveResult result = receive(device);
    EXPECT_EQ(result.end, ReceiveResult::End::committed);
    // The device is closed even though it gave nothing, and the request's transmission parameters
    // reach it unchanged.
    EXPECT_EQ(device.calls, (std::vector<wxString>{"open 0 COM2", "close"}));
    EXPECT_EQ(refreshed, 1);
    // The progress goes before the end message.
    ASSERT_EQ(sink_.shown.size(), 3u);
    EXPECT_EQ(sink_.shown[0], "progress Odbieranie danych i uaktualnianie bazy");
    EXPECT_EQ(sink_.lastProgress, "Odbieranie danych i uaktualnianie bazy (1) ...");
    EXPECT_EQ(sink_.shown[1], "progress end");
    EXPECT_EQ(sink_.shown[2].rfind("notice Zakonczono aktualizacje bazy danych", 0), 0u)
        << sink_.shown[2];
    // No stocktaking was added, so the search ends in this message and showDifferences is not
    // called.
    EXPECT_TRUE(errorHolds(noneOpen));
    EXPECT_TRUE(differences.empty());
    EXPECT_EQ(versions(123), 1);
    // Nothing left behind in the private temporary folder.
    EXPECT_TRUE(fs::is_empty(session_.path() / "tavelon"));
}

// Each case sends one record for item 123 and compares the whole row. A two-digit year is taken as
// 20xx, so "99-12-31" becomes 2099-12-31. An empty date becomes today, an empty source "Kolektor",
// and an empty value leaves the confirmation as it was, here "tak".
TEST_F(ReceiveResultsTest, RecordsMoveTheirItemsAsTheyAreResolved) {
    const std::string now = today();
    struct Case {
        const char* what;
        ResultRecord record;
        std::string item; // as item() shows it afterwards
    };
    // A path is split at "/" into building and room. "B2/P2" gives "Boczny" and "Pokój 2"; "B2"
    // alone clears the room rather than leaving the old one; in "X9/P1/Z" the unknown "X9" is
    // stored as it is and "Z" has no column to go to.
    const std::vector<Case> cases = {
        {"codes through the lookup tables",
         {"24-05-13", "Komisja A", "0123", "B2/P2", "nie"},
         "Boczny|Pokój 2|2024-05-13|Komisja A|nie|zmiana lokalizacji|||ewa|1"},
        {"a short path empties the further location",
         {"24-05-13", "Komisja A", "0123", "B2", ""},
         "Boczny||2024-05-13|Komisja A|tak|zmiana lokalizacji|||ewa|1"},
        {"an unknown part is stored as received, parts beyond the columns are ignored",
         {"24-05-13", "Komisja A", "0123", "X9/P1/Z", ""},
         "X9|Pokój 1|2024-05-13|Komisja A|tak|zmiana lokalizacji|||ewa|1"},
        {"empty date, source and value",
         {"", "", "0123", "B1/P2", ""},
         "Główny|Pokój 2|" + now + "|Kolektor|tak|zmiana lokalizacji|||ewa|1"},
        {"a code beginning with zero",
         {"99-12-31", "", "0123", "0B/P1", ""},
         "Magazyn|Pokój 1|2099-12-31|Kolektor|tak|zmiana lokalizacji|||ewa|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the tables back between cases, so that every one starts from item 123 in "Główny"
        // with one version. The SetUp after it is matched by the TearDown the framework calls at
        // the end.
        TearDown();
        SetUp();
        const ReceiveResult result = receive({c.record});
        EXPECT_EQ(result.end, ReceiveResult::End::committed);
        EXPECT_EQ(result.moved, 1u);
        EXPECT_EQ(item(123), c.item);
        // One version more, and it must equal the item itself, so the history is written with the
        // new values and not with those replaced.
        EXPECT_EQ(versions(123), 2);
        EXPECT_EQ(newestVersion(123), c.item);
        // Item 124 carries "0123" as its text number, so a receive that matched the code against
        // the wrong column would show here.
        EXPECT_EQ(versions(124), 1);
    }
}

// The server restarts between two receives, or is away during one: a receive after the restart
// moves its item in the same process; one without the server changes nothing
// and names the server, not the asset table's columns.
TEST_F(ReceiveResultsTest, AServerRestartOrAStoppedServerIsNoConfigurationError) {
    // Used after the restart on a database_ that was connected before it. Only db() is reconnected
    // by hand, so the receive has to recover its own connection.
    const ResultRecord record{"24-05-13", "Komisja A", "0123", "B2/P2", "nie"};
    tavelon::test::ownCluster().restart();
    tavelon::test::reconnectIfEnded(db(), connectionString());
    ReceiveResult result = receive({record});
    EXPECT_EQ(result.end, ReceiveResult::End::committed);
    EXPECT_EQ(result.moved, 1u);
    EXPECT_EQ(versions(123), 2);
    EXPECT_FALSE(errorHolds("Nie znaleziono kolumny z atrybutem K, N lub U."));

    // Taken after the first receive, so that its changes are part of what must stay as it is.
    const std::vector<std::string> assets = tableLines("Tavelon");
    const std::vector<std::string> history = tableLines("Historia");
    tavelon::test::ownCluster().stop();
    // Names another item and another building than the first record, so if it were applied the
    // tables would differ.
    result = receive({ResultRecord{"24-05-14", "Komisja B", "0124", "B2", ""}});
    // Started again before the checks, because comparing the tables needs a running server.
    tavelon::test::ownCluster().start();
    tavelon::test::reconnectIfEnded(db(), connectionString());

    // Nothing begun: the asset table's columns could not be read.
    EXPECT_EQ(result.end, ReceiveResult::End::notStarted);
    EXPECT_EQ(tableLines("Tavelon"), assets);
    EXPECT_EQ(tableLines("Historia"), history);
    EXPECT_FALSE(errorHolds("Nie znaleziono kolumny z atrybutem K, N lub U."));
    bool named = false;
    for (const wxString& error : errors())
        named = named || error.Contains("TAVELON");
    EXPECT_TRUE(named) << ::testing::PrintToString(errors().size());
}

// With leadingZeros one zero is taken off the code: "0123" becomes "123" and "00123" becomes
// "0123". Without it the code is matched as it stands. On the text key this decides between items
// 123 and 124, while on the number key the remaining zeros make no difference.
TEST_F(ReceiveResultsTest, LeadingZerosSelectTheItem) {
    struct Case {
        bool leadingZeros;
        const char* key;
        int moved; // the item that moves
    };
    // On the whole-number key "ID Przedmiotu".
    const std::vector<Case> numeric = {
        {true, "0123", 123}, {true, "00124", 124}, {false, "124", 124}, {false, "0125", 125}};
    // On the text key "Ozn Inwent": 123, 0123 and 012.
    const std::vector<Case> text = {{true, "0123", 123},
                                    {true, "00123", 124},
                                    {false, "0123", 124},
                                    // An odd-length code beginning with "0" is sent unchanged.
                                    {true, "012", 125}};
    for (bool textKey : {false, true})
        for (const Case& c : textKey ? text : numeric) {
            SCOPED_TRACE(testing::Message() << (textKey ? "text key " : "number key ") << c.key
                                            << (c.leadingZeros ? " with" : " without"));
            TearDown();
            SetUp();
            // Makes the text number the key column in place of the ID by exchanging the two
            // columns' attributes. It has to follow SetUp and come before the receive.
            if (textKey)
                db().execute("UPDATE \"_TavelonD\" SET \"Value\" = CASE \"Section\" WHEN 'ID "
                             "Przedmiotu' THEN '' ELSE 'SK' END WHERE \"Key\" = 'Attributes' AND "
                             "\"Section\" IN ('ID Przedmiotu', 'Ozn Inwent')");
            const ReceiveResult result = receive({{"", "", u(c.key), "B2/P2", ""}}, c.leadingZeros);
            EXPECT_EQ(result.end, ReceiveResult::End::committed);
            // Looks at all three items, so a code that moved the right item and another one as
            // well would fail too.
            for (int id : {123, 124, 125})
                EXPECT_EQ(versions(id), id == c.moved ? 2 : 1) << id;
        }
}

// Text keys are told apart exactly: keys differing only in letter case or a diacritic name
// different items, each moved by the last of its own records, in whatever order they came.
TEST_F(ReceiveResultsTest, TextKeysDifferingInCaseOrAccentNameTheirOwnItems) {
    // The same exchange of the key column as in the test above, as only a text key can differ in
    // case or accent.
    db().execute("UPDATE \"_TavelonD\" SET \"Value\" = CASE \"Section\" WHEN 'ID "
                 "Przedmiotu' THEN '' ELSE 'SK' END WHERE \"Key\" = 'Attributes' AND "
                 "\"Section\" IN ('ID Przedmiotu', 'Ozn Inwent')");
    // Three keys that a comparison ignoring case and accents would take for one and the same.
    db().execute("UPDATE \"Tavelon\" SET \"Ozn Inwent\" = CASE \"ID Przedmiotu\" WHEN 123 THEN "
                 "'ła-7' WHEN 124 THEN 'ŁA-7' ELSE 'la-7' END");
    // "ŁA-7" and "la-7" come twice, with the other keys' records in between. Their later records
    // win: item 124 ends in "Magazyn", not "Boczny", and item 125 in "Boczny", not "Główny".
    const ReceiveResult result = receive({{"24-05-13", "", u("ŁA-7"), "B2/P1", ""},
                                          {"24-05-13", "", u("ła-7"), "B2/P2", ""},
                                          {"24-05-13", "", u("la-7"), "B1/P2", ""},
                                          {"24-05-14", "", u("ŁA-7"), "0B/P2", ""},
                                          {"24-05-13", "", u("la-7"), "B2/P1", ""}},
                                         false);
    ASSERT_EQ(result.end, ReceiveResult::End::committed);
    // Five records but three items, so the count is of items moved and not of records read.
    EXPECT_EQ(result.moved, 3u);
    EXPECT_EQ(item(123), "Boczny|Pokój 2|2024-05-13|Kolektor|tak|zmiana lokalizacji|||ewa|1");
    EXPECT_EQ(item(124), "Magazyn|Pokój 2|2024-05-14|Kolektor|tak|zmiana lokalizacji|||ewa|1");
    // The confirmation is empty, where the other two have "tak": item 125 had none and its
    // record's value is empty, so nothing is put there.
    EXPECT_EQ(item(125), "Boczny|Pokój 1|2024-05-13|Kolektor||zmiana lokalizacji|||ewa|1");
    for (int id : {123, 124, 125})
        EXPECT_EQ(versions(id), 2) << id;
}

TEST_F(ReceiveResultsTest, TheSameFileTwiceChangesNothingTheSecondTime) {
    const fs::path file = files_.path() / "wyniki.txt";
    // Five fields between tabs, with empty ones kept in place, so the second line is a key and a
    // building only. The stream is a temporary, destroyed at the end of the statement, so the file
    // is written out and closed before the receive opens it.
    std::ofstream(file, std::ios::binary) << "24-05-13\tKomisja A\t0123\tB2/P2\tnie\r\n"
                                             "\t\t0124\tB1\t\r\n"
                                             "24-05-14\t\t0125\tB2/P1\ttak\r\n";
    const wxString path = wxString::FromUTF8(file.string());
    const ReceiveResult first = receiveFile(path);
    EXPECT_EQ(first.end, ReceiveResult::End::committed);
    // Item 124 counts as moved although it stays in "Główny": its record names no room, so "Pokój
    // 1" is cleared.
    EXPECT_EQ(first.moved, 3u);
    EXPECT_EQ(first.unchanged, 0u);
    const std::vector<std::string> assets = tableLines("Tavelon");
    const std::vector<std::string> history = tableLines("Historia");

    const ReceiveResult second = receiveFile(path);
    EXPECT_EQ(second.end, ReceiveResult::End::committed);
    // The second time each row already holds what its record resolves to. The line without a date
    // or source also matches, as both are filled in with the same day and "Kolektor" again.
    EXPECT_EQ(second.moved, 0u);
    EXPECT_EQ(second.unchanged, 3u);
    EXPECT_EQ(tableLines("Tavelon"), assets);
    EXPECT_EQ(tableLines("Historia"), history);
    // A receive that changes nothing still commits and still refreshes, so the count goes up both
    // times.
    EXPECT_EQ(refreshed, 2);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("Bez zmian: 3"), std::string::npos) << shown[1];
}

// The two codes are spelled differently but both come to 123, so records are brought together by
// the key after its zero is removed and not by the code as received.
TEST_F(ReceiveResultsTest, AKeyGivenTwiceAppliesItsLastRecordOnce) {
    const ReceiveResult result =
        receive({{"24-05-13", "", "0123", "B1/P2", ""}, {"24-05-14", "", "123", "B2/P1", ""}});
    EXPECT_EQ(result.end, ReceiveResult::End::committed);
    EXPECT_EQ(result.moved, 1u);
    EXPECT_EQ(item(123), "Boczny|Pokój 1|2024-05-14|Kolektor|tak|zmiana lokalizacji|||ewa|1");
    // A single new version shows that the first record was dropped before writing, not written and
    // then overwritten.
    EXPECT_EQ(versions(123), 2);
}

// Only a changed location counts as a move; a record naming the item's own rooms with a new
// date still leaves its version in the history.
TEST_F(ReceiveResultsTest, AnItemAlreadyInItsRoomIsCountedUnchanged) {
    const std::string now = today();
    // The first record names the rooms item 123 is in but brings a new date and source. The second
    // moves item 124, and the third gives item 125 its first location, which counts as a move from
    // nowhere.
    const ReceiveResult result = receive({{"24-05-13", "", "0123", "B1/P1", ""},
                                          {"24-05-13", "", "0124", "B2/P2", ""},
                                          {"24-05-13", "", "0125", "B1/P1", ""}});
    EXPECT_EQ(result.end, ReceiveResult::End::committed);
    EXPECT_EQ(result.moved, 2u);
    EXPECT_EQ(result.unchanged, 1u);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u("Zmieniono lokalizację przedmiotów: 2\nBez zmian: 1").utf8_string()),
              std::string::npos)
        << shown[0];
    EXPECT_EQ(item(123), "Główny|Pokój 1|2024-05-13|Kolektor|tak|zmiana lokalizacji|||ewa|1");
    // Item 123 has a second version as well, though it is counted as unchanged: the count goes by
    // the location, the history by any difference in the row.
    for (int id : {123, 124, 125})
        EXPECT_EQ(versions(id), 2) << id;
    EXPECT_EQ(newestVersion(123), item(123));

    // Received again: nothing changes, nothing moves.
    const ReceiveResult again = receive({{"24-05-13", "", "0123", "B1/P1", ""}});
    EXPECT_EQ(again.moved, 0u);
    EXPECT_EQ(again.unchanged, 1u);
    EXPECT_EQ(versions(123), 2);
}

// A record changes nothing only where the row already holds exactly what it says: the stored
// date, far or near, a leap day, an empty location as none, an infinite date as no date.
TEST_F(ReceiveResultsTest, ARecordHoldsOnlyWhatTheRowStores) {
    // Separates two questions that the totals mix: whether the location changed, which it does in
    // none of these cases, and whether the row had to be written.
    struct Case {
        const char* what;
        const char* date;    // stored
        const char* room;    // stored, or nullptr for NULL
        ResultRecord record; // for item 123, always in "Główny"
        bool written;        // whether a version is written
    };
    const std::vector<Case> cases = {
        {"the same date and rooms",
         "2024-05-13",
         "Pokój 1",
         {"24-05-13", "", "0123", "B1/P1", ""},
         false},
        {"a day later", "2024-05-13", "Pokój 1", {"24-05-14", "", "0123", "B1/P1", ""}, true},
        {"a leap day", "2000-02-29", "Pokój 1", {"00-02-29", "", "0123", "B1/P1", ""}, false},
        {"the century's last day",
         "2099-12-31",
         "Pokój 1",
         {"99-12-31", "", "0123", "B1/P1", ""},
         false},
        {"no room stored, none received",
         "2024-05-13",
         nullptr,
         {"24-05-13", "", "0123", "B1", ""},
         false},
        {"an infinite date", "infinity", "Pokój 1", {"24-05-13", "", "0123", "B1/P1", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Sets the source to "Kolektor", the value an empty source stands for, so that the date
        // alone decides whether the row differs. The room is a real NULL where the case has none,
        // which a record of "B1" without a room must equal.
        db().execute("UPDATE \"Tavelon\" SET \"Zrodlo Danych\" = 'Kolektor', \"Data Danych\" = "
                     "CAST(? AS date), \"Pomieszczenie\" = ? WHERE \"ID Przedmiotu\" = 123",
                     {std::string(c.date),
                      c.room ? tavelon::odbc::Value(std::string(c.room)) : tavelon::odbc::Value()});
        const ReceiveResult result = receive({c.record});
        EXPECT_EQ(result.end, ReceiveResult::End::committed);
        // The same for every case, as the stored and received rooms agree in each; only the number
        // of versions tells a written row from an untouched one.
        EXPECT_EQ(result.moved, 0u);
        EXPECT_EQ(result.unchanged, 1u);
        EXPECT_EQ(versions(123), c.written ? 2 : 1);
    }
}

// Hands out count records over the keys first, first + 1, …, cycling; the last round sends
// every item to "B2/P2", all earlier ones to "B1/P1".
class CyclingDevice : public MobileDevice {
public:
    // Records are computed from their number at each read, so hundreds of thousands of them take
    // no memory here and the receive's own holding is what the test measures.
    CyclingDevice(int first, int keys, std::size_t count)
        : first_(first)
        , keys_(keys)
        , count_(count) {}
    bool storesData() override { return true; }
    bool open(int, const wxString&) override { return true; }
    void writeItem(const wxString&, const wxString&, const wxString&, const wxString&,
                   const wxString&) override {}
    void writeSection(const wxString&) override {}
    void writePair(const wxString&, const wxString&) override {}
    void writeTriple(const wxString&, const wxString&, const wxString&) override {}
    int readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                   wxString& value) override {
        if (next_ >= count_)
            return dataEnded;
        const std::size_t n = next_++;
        date = "24-05-13";
        source.clear();
        // With first 2001 and 1000 keys, record 0 gives "02001", record 999 "03000" and record
        // 1000 "02001" again. The zero in front is the one a receive with leadingZeros takes off.
        key = wxString::Format("0%d", first_ + static_cast<int>(n % keys_));
        // True for the last keys_ records only. With 600000 records over 1000 keys, record 598999
        // still goes to "B1/P1" and records 599000 to 599999, one for each key, go to "B2/P2".
        path = n + keys_ >= count_ ? "B2/P2" : "B1/P1";
        value.clear();
        return recordRead;
    }
    bool close() override { return true; }

private:
    int first_;
    std::size_t keys_;
    std::size_t count_;
    std::size_t next_ = 0;
};

TEST_F(ReceiveResultsTest, ManyRecordsOfFewItemsAreHeldOncePerItem) {
    // These items are put in without any row in the history, so every version counted for them
    // below was written by the receive.
    db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Ozn Inwent\", \"Kategoria\", "
                 "\"Budynek\", \"Pomieszczenie\", \"Typ Operacji\") SELECT g, g::text, "
                 "'tavelon', 'Główny', 'Pokój 1', 'zakup' FROM generate_series(2001, 3000) g");
    CyclingDevice device(2001, 1000, 600000);
    const ReceiveResult result = receive(device);
    EXPECT_EQ(result.end, ReceiveResult::End::committed);
    EXPECT_EQ(result.records, 600000u);
    // What is held grows with the number of different items, not with the 600000 records; a later
    // record for an item takes the place of the earlier one.
    EXPECT_EQ(result.held, 1000u);
    EXPECT_EQ(result.moved, 1000u);
    // The last record of each item is the one applied.
    EXPECT_EQ(db().query("SELECT count(*) FROM \"Tavelon\" WHERE \"ID Przedmiotu\" > 2000 AND "
                         "\"Budynek\" = 'Boczny' AND \"Pomieszczenie\" = 'Pokój 2'")
                  .at(0, 0)
                  .integer(),
              1000);
    // One version an item, so the 599 earlier rounds left no trace in the history.
    EXPECT_EQ(db().query("SELECT count(*) FROM \"Historia\" WHERE \"ID Przedmiotu\" > 2000")
                  .at(0, 0)
                  .integer(),
              1000);
}

// A stocktaking of many items, generated on the server: 25,000 items in "Główny/Pokój 1" dated
// 2024-05-13, each received once (the even ones to "B2/P2", the odd ones where they are), then
// every fifth received again to "B2/P1", in chunks after its first record.
class ManyItemsTest : public ReceiveResultsTest {
protected:
    // The statement in SetUp and the expected table spell these numbers out again, as 100000,
    // 124999 and the offsets from 100000, so they have to be changed together.
    static constexpr int firstItem = 100000;
    static constexpr int items = 25000;

    void SetUp() override {
        // Runs first, because the base class copies the asset table into the history there. The
        // items added afterwards are therefore without a version.
        ReceiveResultsTest::SetUp();
        writtenBefore("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Ozn Inwent\", \"Kategoria\", "
                      "\"Budynek\", \"Pomieszczenie\", \"Typ Operacji\", \"Zrodlo Danych\", "
                      "\"Data Danych\", \"Dane Potwierdzone\") SELECT g, g::text, 'tavelon', "
                      "'Główny', 'Pokój 1', 'zakup', 'Kolektor', '2024-05-13', 'tak' FROM "
                      "generate_series(100000, 124999) g");
        // The date, the empty source and the empty value agree with what is stored, so a record
        // for an odd item changes nothing at all and one for an even item changes its place.
        for (int i = 0; i < items; ++i)
            records_.push_back({"24-05-13", "", wxString::Format("0%d", firstItem + i),
                                i % 2 == 0 ? "B2/P2" : "B1/P1", ""});
        // Adds 5000 records to the 25000. They come after all the others, so the receive has to
        // connect them with records it read long before.
        for (int i = 0; i < items; i += 5)
            records_.push_back(
                {"24-05-13", "", wxString::Format("0%d", firstItem + i), "B2/P1", ""});
    }

    // What a receive may change of the generated items, one line an item.
    std::vector<std::string> generatedItems(const std::string& table) {
        // The order by ID lets lines from two tables be compared one by one. The table's name goes
        // into the text as given, so callers add the quotes that a name with capitals needs. The
        // last value tells whether the row was stamped today.
        const auto rs = db().query(
            "SELECT \"ID Przedmiotu\", \"Budynek\", \"Pomieszczenie\", \"Data Danych\", "
            "\"Zrodlo Danych\", \"Dane Potwierdzone\", \"Typ Operacji\", \"Typ Dokumentu\", "
            "\"Nr Dokumentu\", \"Osoba Modyfikujaca\", \"Data Modyfikacji\" = CURRENT_DATE FROM " +
            table + " WHERE \"ID Przedmiotu\" >= 100000 ORDER BY 1");
        std::vector<std::string> lines;
        for (std::size_t r = 0; r < rs.rowCount(); ++r) {
            std::string line;
            for (std::size_t c = 0; c < rs.columnCount(); ++c)
                line += (c ? "|" : "") + rs.at(r, c).toString();
            lines.push_back(std::move(line));
        }
        return lines;
    }

    // Filled by SetUp and not cleared there, which holds as long as these tests do not call SetUp
    // a second time as others do.
    std::vector<ResultRecord> records_;
};

TEST_F(ManyItemsTest, AReceiveOfManyItemsHoldsAChunkAndAppliesEachItemsLastRecord) {
    // What the receive must leave, worked out by the server from the rule alone.
    db().execute("CREATE TEMPORARY TABLE expected AS SELECT * FROM \"Tavelon\"");
    // Multiples of 5 follow their later record to "Pokój 1", the remaining even ones go to "Pokój
    // 2", and the odd ones not divisible by 5 stay. The copy has none of the asset table's
    // triggers, so the modification date has to be set here by hand.
    db().execute("UPDATE expected SET \"Budynek\" = 'Boczny', \"Pomieszczenie\" = CASE WHEN "
                 "(\"ID Przedmiotu\" - 100000) % 5 = 0 THEN 'Pokój 1' ELSE 'Pokój 2' END, "
                 "\"Typ Operacji\" = 'zmiana lokalizacji', \"Typ Dokumentu\" = NULL, \"Nr "
                 "Dokumentu\" = NULL, \"Osoba Modyfikujaca\" = 'ewa', \"Data Modyfikacji\" = "
                 "CURRENT_DATE WHERE \"ID Przedmiotu\" >= 100000 AND ((\"ID Przedmiotu\" - "
                 "100000) % 5 = 0 OR (\"ID Przedmiotu\" - 100000) % 2 = 0)");
    const std::vector<std::string> expected = generatedItems("expected");
    // Makes sure the expected side is complete, as two empty lists would also compare equal.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(items));

    const ReceiveResult result = receive(records_);
    EXPECT_EQ(result.end, ReceiveResult::End::committed);
    EXPECT_EQ(result.records, records_.size());
    EXPECT_GT(result.held, 0u);
    // With more items than fit, the number held at once is bounded by the chunk size and no longer
    // equals the number of items.
    EXPECT_LE(result.held, receiveChunkRecords);
    // 12500 even items and 5000 multiples of 5, less the 2500 that are both, make 15000 moved. The
    // other 10000 are the odd ones not divisible by 5.
    EXPECT_EQ(result.moved, 15000u);
    EXPECT_EQ(result.unchanged, 10000u);
    EXPECT_EQ(generatedItems("\"Tavelon\""), expected);
    // One new version of every changed item, as the item now stands.
    std::vector<std::string> changed;
    // Takes the part after the last "|", which is "1" for a row stamped today. Rows left alone
    // have no such stamp and drop out.
    for (const std::string& line : expected)
        if (line.substr(line.rfind('|') + 1) == "1")
            changed.push_back(line);
    // The history had nothing of these items before, so it must now hold exactly the changed rows,
    // with no version for an unchanged item and no second one for an item received twice.
    EXPECT_EQ(generatedItems("\"Historia\""), changed);
}

TEST_F(ManyItemsTest, AReceiveRefusedInItsLastChunkAppliesNothingAndKeepsItsJournal) {
    // The last item written (124999 holds its place already) is refused.
    db().execute("CREATE OR REPLACE FUNCTION refuse_last_item() RETURNS trigger LANGUAGE plpgsql "
                 "AS $$ BEGIN RAISE EXCEPTION 'przedmiot zablokowany'; END $$");
    // Item 124998 is even and not a multiple of 5, so it has one record and a real move to make.
    // By the time it is refused the chunks before it have been written, and all of that has to be
    // undone.
    db().execute("CREATE TRIGGER refuse_last_item BEFORE UPDATE ON \"Tavelon\" FOR EACH ROW WHEN "
                 "(NEW.\"ID Przedmiotu\" = 124998) EXECUTE FUNCTION refuse_last_item()");
    const std::vector<std::string> assets = tableLines("Tavelon");
    const std::vector<std::string> history = tableLines("Historia");

    const ReceiveResult result = receive(records_);
    EXPECT_EQ(result.end, ReceiveResult::End::failed);
    EXPECT_LE(result.held, receiveChunkRecords);
    EXPECT_EQ(tableLines("Tavelon"), assets);
    EXPECT_EQ(tableLines("Historia"), history);
    EXPECT_TRUE(errorHolds("Problem ze zmiana lokalizacji przedmiotu o ID: \"124998\"."));
    EXPECT_TRUE(errorHolds("przedmiot zablokowany"));
    // Neither the refresh nor the end message may run after a failure, since the main program
    // would then show changes that do not exist.
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(notices().empty());
    ASSERT_FALSE(result.journal.empty());
    std::string journal;
    // The journal holds the records as they were received and in their order, the superseded ones
    // too, so its size is that of the whole receive and not of the chunk held.
    for (const ResultRecord& record : records_)
        journal += resultLine(record).bytes;
    EXPECT_EQ(contents(result.journal), journal);
}

TEST_F(ReceiveResultsTest, AProblemRecordLeavesEverythingAsItWasAndKeepsTheJournal) {
    struct Case {
        const char* what;
        // Sent after two good records, so that a receive which applied records one at a time would
        // leave those two behind.
        ResultRecord third;
        const char* reported; // the key named
    };
    // The key is reported without its leading zero, "999" for the received "0999", as that is the
    // form looked up in the table.
    const std::vector<Case> cases = {
        {"an unknown key", {"", "", "0999", "B2", ""}, "999"},
        {"a value the confirmation column cannot hold", {"", "", "0125", "B2", "tak2"}, "125"},
        {"a location longer than the column",
         {"", "", "0125", "B2/" + wxString('x', 41), ""},
         "125"},
        {"a date that is no date", {"24-02-30", "", "0125", "B2", ""}, "125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Taken anew for each case, after SetUp has put the rows back, and compared whole, so a
        // change to any item or column shows.
        const std::vector<std::string> assets = tableLines("Tavelon");
        const std::vector<std::string> history = tableLines("Historia");
        const std::vector<ResultRecord> records = {
            {"24-05-13", "", "0123", "B2/P2", ""}, {"", "Komisja A", "0124", "B2", "nie"}, c.third};
        const ReceiveResult result = receive(records);
        EXPECT_EQ(result.end, ReceiveResult::End::failed);
        EXPECT_EQ(tableLines("Tavelon"), assets);
        EXPECT_EQ(tableLines("Historia"), history);
        EXPECT_EQ(refreshed, 0);
        EXPECT_TRUE(differences.empty());
        EXPECT_TRUE(notices().empty());
        EXPECT_TRUE(errorHolds(
            wxString::Format("Problem ze zmiana lokalizacji przedmiotu o ID: \"%s\".", c.reported)
                .utf8_str()));
        // The key, why its record is bad (an unknown key says no more), and the journal.
        EXPECT_EQ(errors().size(), c.third.key == "0999" ? 2u : 3u);
        // The journal holds every record read, as the exchange file's result lines.
        ASSERT_FALSE(result.journal.empty());
        EXPECT_TRUE(
            errorHolds(wxString::Format(u("Odebrane dane zapisano w pliku \"%s\"."), result.journal)
                           .utf8_str()));
        std::string expected;
        for (const ResultRecord& record : records)
            expected += resultLine(record).bytes;
        EXPECT_EQ(contents(result.journal), expected);
        struct stat status {};
        // fn_str gives the path in the encoding the file system uses. The mask below drops the
        // file type and leaves the permission bits, which must allow the owner alone.
        ASSERT_EQ(::stat(result.journal.fn_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

// One good record and 25 with unknown keys make 26 read. The log must stay short: 20 keys by name,
// one line for the other 5 and one for the journal, 22 in all.
TEST_F(ReceiveResultsTest, ManyProblemsAreNamedUpToTwentyThenCounted) {
    std::vector<ResultRecord> records = {{"", "", "0123", "B2", ""}};
    for (int key = 1001; key <= 1025; ++key)
        records.push_back({"", "", wxString::Format("0%d", key), "B2", ""});
    const ReceiveResult result = receive(records);
    EXPECT_EQ(result.end, ReceiveResult::End::failed);
    EXPECT_EQ(result.records, 26u);
    const std::vector<wxString> logged = errors();
    ASSERT_EQ(logged.size(), 22u);
    // Keys are named in the order they came, so "1001" is first and "1020" the twentieth; "1021"
    // to "1025" are the ones only counted.
    EXPECT_EQ(logged[0], u("Problem ze zmiana lokalizacji przedmiotu o ID: \"1001\"."));
    EXPECT_EQ(logged[19], u("Problem ze zmiana lokalizacji przedmiotu o ID: \"1020\"."));
    EXPECT_EQ(logged[20], u("Problem ze zmiana lokalizacji jeszcze 5 przedmiotów."));
    // The good record in front is not applied either, as one problem is enough to stop the whole
    // receive.
    EXPECT_EQ(versions(123), 1);
}

TEST_F(ReceiveResultsTest, ADeviceFailingMidwayKeepsItsRecordsForTheFileDevice) {
    // Fails at index 2, so the records for 123 and 124 are handed out and the one for 125 is not.
    // This is why item 125 still has a single version at the end.
    ScriptedDevice device({{"24-05-13", "", "0123", "B2/P2", ""},
                           {"24-05-13", "", "0124", "B2/P1", ""},
                           {"24-05-13", "", "0125", "B1/P1", ""}},
                          2);
    const std::vector<std::string> assets = tableLines("Tavelon");
    const ReceiveResult failed = receive(device);
    EXPECT_EQ(failed.end, ReceiveResult::End::failed);
    EXPECT_EQ(failed.records, 2u);
    // The device is closed after a failed read too.
    EXPECT_EQ(device.calls.back(), "close");
    EXPECT_EQ(tableLines("Tavelon"), assets);
    EXPECT_EQ(refreshed, 0);
    ASSERT_FALSE(failed.journal.empty());
    // Kept in the data folder, for the owner only, outliving the session's folder.
    const fs::path kept = failed.journal.utf8_string();
    EXPECT_EQ(kept.parent_path(), data_.path() / "tavelon" / "odebrane");
    struct stat status {};
    ASSERT_EQ(::stat(kept.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The session's folder is left empty after the failure, so the kept journal is not a second
    // name for something there.
    EXPECT_TRUE(fs::is_empty(session_.path() / "tavelon"));
    // Takes the session's folder away altogether, so the journal has to be readable without it and
    // the next receive has to make the folder again.
    fs::remove_all(session_.path() / "tavelon");
    EXPECT_EQ(contents(failed.journal),
              resultLine({"24-05-13", "", "0123", "B2/P2", ""}).bytes +
                  resultLine({"24-05-13", "", "0124", "B2/P1", ""}).bytes);

    // The journal has the exchange file's own format, so it can be received like any other file.
    // That is how records are brought in after a failure without asking the device again.
    const ReceiveResult again = receiveFile(failed.journal);
    EXPECT_EQ(again.end, ReceiveResult::End::committed);
    EXPECT_EQ(again.moved, 2u);
    EXPECT_EQ(item(123), "Boczny|Pokój 2|2024-05-13|Kolektor|tak|zmiana lokalizacji|||ewa|1");
    EXPECT_EQ(item(124), "Boczny|Pokój 1|2024-05-13|Kolektor|tak|zmiana lokalizacji|||ewa|1");
    EXPECT_EQ(versions(125), 1);
    // Only the second receive refreshed; the failed one did not add to the count.
    EXPECT_EQ(refreshed, 1);
}

// A row the server refuses while the rows are written: nothing stays, the row's key and the
// server's own words are reported, the journal is kept.
TEST_F(ReceiveResultsTest, ARowTheServerRefusesLeavesEverythingAsItWas) {
    db().execute("CREATE OR REPLACE FUNCTION refuse_item_125() RETURNS trigger LANGUAGE plpgsql "
                 "AS $$ BEGIN RAISE EXCEPTION 'przedmiot 125 jest zablokowany'; END $$");
    // The condition limits the refusal to one row, so the records for 123 and 124 are acceptable
    // to the server and must be undone only because of the third.
    db().execute("CREATE TRIGGER refuse_item_125 BEFORE UPDATE ON \"Tavelon\" FOR EACH ROW WHEN "
                 "(NEW.\"ID Przedmiotu\" = 125) EXECUTE FUNCTION refuse_item_125()");
    const std::vector<std::string> assets = tableLines("Tavelon");
    const std::vector<std::string> history = tableLines("Historia");
    const ReceiveResult result = receive({{"24-05-13", "", "0123", "B2/P2", ""},
                                          {"24-05-13", "", "0124", "B2/P2", ""},
                                          {"24-05-13", "", "0125", "B2/P2", ""}});
    EXPECT_EQ(result.end, ReceiveResult::End::failed);
    EXPECT_EQ(tableLines("Tavelon"), assets);
    EXPECT_EQ(tableLines("Historia"), history);
    EXPECT_TRUE(errorHolds("Problem ze zmiana lokalizacji przedmiotu o ID: \"125\"."));
    EXPECT_TRUE(errorHolds("przedmiot 125 jest zablokowany"));
    EXPECT_FALSE(result.journal.empty());
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(notices().empty());
    // The connection goes on working.
    db().execute("DROP TRIGGER refuse_item_125 ON \"Tavelon\"");
    // Runs on the same session as the refused receive. It could not succeed if the failed
    // transaction were still open, as PostgreSQL rejects every statement in one until it is rolled
    // back.
    EXPECT_EQ(receive({{"24-05-13", "", "0125", "B2/P2", ""}}).end, ReceiveResult::End::committed);
    EXPECT_EQ(versions(125), 2);
}

TEST_F(ReceiveResultsTest, ACommitRefusedByADeferredCheckIsReportedWithoutCallbacks) {
    db().execute("CREATE OR REPLACE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql "
                 "AS $$ BEGIN RAISE EXCEPTION 'refused at commit'; END $$");
    // Being deferred, the check runs at the commit and not at the update. All rows are written
    // without an error and the commit alone fails, which is the latest point at which the receive
    // can still come to nothing.
    db().execute("CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER UPDATE ON \"Tavelon\" "
                 "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()");
    const std::vector<std::string> assets = tableLines("Tavelon");
    const std::vector<std::string> history = tableLines("Historia");
    const ReceiveResult result = receive({{"24-05-13", "", "0123", "B2/P2", ""}});
    EXPECT_EQ(result.end, ReceiveResult::End::failed);
    // The failure belongs to no single item, so the message speaks of the commit and names no key.
    EXPECT_TRUE(errorHolds("Nie można zatwierdzić zmian w bazie danych."));
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(differences.empty());
    EXPECT_TRUE(notices().empty());
    // Until the commit has succeeded the records exist nowhere else, so the journal must outlast
    // this failure too.
    EXPECT_FALSE(result.journal.empty());
    EXPECT_EQ(tableLines("Tavelon"), assets);
    EXPECT_EQ(tableLines("Historia"), history);
    // The connection goes on working.
    db().execute("DROP TRIGGER refuse_at_commit ON \"Tavelon\"");
    EXPECT_EQ(receive({{"24-05-13", "", "0123", "B2/P2", ""}}).end, ReceiveResult::End::committed);
}

// The receive leaves its session as it found it however it ends: committed, stopped by an
// unknown key before anything is written, refused by a row, or refused at the commit (which
// also undoes what the transaction dropped). None of its tables outlives it, and the session's
// commits still wait for the disk.
TEST_F(ReceiveResultsTest, TheReceiveLeavesItsSessionAsItFoundIt) {
    struct Case {
        const char* what;
        const char* trigger; // calling refuse(); none: no trigger
        const char* key;
        ReceiveResult::End end;
    };
    const std::vector<Case> cases = {
        {"committed", nullptr, "0123", ReceiveResult::End::committed},
        {"an unknown key", nullptr, "0999", ReceiveResult::End::failed},
        {"a row refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON \"Tavelon\" FOR EACH ROW EXECUTE FUNCTION "
         "refuse()",
         "0123", ReceiveResult::End::failed},
        {"the commit refused",
         "CREATE CONSTRAINT TRIGGER refuse AFTER UPDATE ON \"Tavelon\" DEFERRABLE INITIALLY "
         "DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse()",
         "0123", ReceiveResult::End::failed},
    };
    // The temporary tables and indexes of the receive's own session, and how it commits.
    const auto session = [this] {
        // Asked through database_ and not db(), because temporary tables and settings belong to
        // one session. Without a temporary schema pg_my_temp_schema() gives 0, which matches no
        // table and counts as none. The query is local to the lambda, so it is closed before the
        // next receive.
        Query left = database_->openQuery(
            "SELECT (SELECT count(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()) || "
            "' ' || current_setting('synchronous_commit')");
        EXPECT_TRUE(left.isValid()) << database_->lastError();
        // A query that fails gives "?", which differs from "0 on" and so fails the check instead
        // of passing unseen.
        return left.isValid() && left.next() ? left[1u].MakeString().ToStdString()
                                             : std::string("?");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.trigger) {
            // One function serves both kinds of trigger; the trigger's own definition decides
            // whether it refuses at the update or at the commit.
            db().execute("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql "
                         "AS $$ BEGIN RAISE EXCEPTION 'odmowa'; END $$");
            db().execute(c.trigger);
        }
        EXPECT_EQ(receive({{"24-05-13", "", u(c.key), "B2/P2", ""}}).end, c.end);
        EXPECT_EQ(session(), "0 on");
        // CASCADE removes the trigger with its function, which the second receive needs in order
        // to be committed.
        if (c.trigger)
            db().execute("DROP FUNCTION refuse() CASCADE");
        // A second receive on the same session makes its tables anew.
        EXPECT_EQ(receive({{"24-05-13", "", "0124", "B2/P1", ""}}).end,
                  ReceiveResult::End::committed);
        EXPECT_EQ(session(), "0 on");
    }
}

// Only open stocktakings count. The one named in the request is taken if it is open, otherwise the
// one that began first. If two share that first date neither is chosen, and a message asks for the
// report to be started by hand.
TEST_F(ReceiveResultsTest, TheStocktakingReportedAfterACommit) {
    struct Case {
        const char* what;
        // Name, first day and whether it is still open, in the order stocktaking() takes them.
        std::vector<std::tuple<std::string, std::string, bool>> stocktakings;
        const char* given;
        const char* reported; // empty: none, with the message below
        const char* message;
    };
    const char* sameDate = "Znaleziono więcej niż jeden otwarty spis o najstarszej dacie "
                           "rozpoczęcia. Generowanie raportu roznicowego musi zostać aktywowane "
                           "ręcznie.";
    // "Stary" begins before all the others but is closed, so it must lose to "Zima" in the first
    // case and to "Wiosna" when it is named itself. The name with quotes has to be treated as a
    // plain value: it matches no stocktaking, and the search falls back to "Zima".
    const std::vector<Case> cases = {
        {"the earlier of two open ones",
         {{"Wiosna", "2024-04-01", true},
          {"Zima", "2024-01-15", true},
          {"Stary", "2023-01-01", false}},
         "",
         "Zima",
         nullptr},
        {"two open ones of the same first date",
         {{"Wiosna", "2024-01-15", true}, {"Zima", "2024-01-15", true}},
         "",
         "",
         sameDate},
        {"the given open one",
         {{"Wiosna", "2024-04-01", true}, {"Zima", "2024-01-15", true}},
         "Wiosna",
         "Wiosna",
         nullptr},
        {"a given closed one gives way to the earliest open",
         {{"Wiosna", "2024-04-01", true}, {"Stary", "2023-01-01", false}},
         "Stary",
         "Wiosna",
         nullptr},
        {"none open", {{"Stary", "2023-01-01", false}}, "", "", noneOpen},
        {"a quote in the given name",
         {{"Zima", "2024-01-15", true}},
         "x' OR 'a'='a",
         "Zima",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (const auto& [name, started, open] : c.stocktakings)
            stocktaking(name, started, open);
        // The record is the same good one in each case, as the search for a stocktaking follows
        // only a commit.
        ScriptedDevice device({{"24-05-13", "", "0123", "B2/P2", ""}});
        const ReceiveResult result = receive(device, true, u(c.given));
        EXPECT_EQ(result.end, ReceiveResult::End::committed);
        EXPECT_EQ(result.reportedStocktaking, u(c.reported));
        // Looks at the first character, so an empty text means none was chosen and the callback
        // must not have run.
        if (*c.reported)
            EXPECT_EQ(differences, std::vector<wxString>{u(c.reported)});
        else
            EXPECT_TRUE(differences.empty());
        // Where a stocktaking was found nothing at all may be logged as an error, not just none of
        // the two messages.
        if (c.message)
            EXPECT_TRUE(errorHolds(c.message));
        else
            EXPECT_TRUE(errors().empty());
    }
}

// Runs the receive through the same function the dialog's choices use. Its result is true for a
// committed receive and false for a failed one, so the caller sees an unknown key as a failure.
TEST_F(ReceiveResultsTest, TheCommunicationDialogsReceiveChoiceRunsTheReceive) {
    ExchangeRequest request;
    request.leadingZeros = true;
    request.refresh = [this] { ++refreshed; };
    ScriptedDevice good({{"24-05-13", "", "0123", "B2/P2", ""}});
    EXPECT_TRUE(runExchange(ExchangeKind::receiveResults, *database_, good, sink_, request));
    EXPECT_EQ(versions(123), 2);
    EXPECT_EQ(refreshed, 1);
    ScriptedDevice unknown({{"24-05-13", "", "0999", "B2/P2", ""}});
    EXPECT_FALSE(runExchange(ExchangeKind::receiveResults, *database_, unknown, sink_, request));
    // Still 1 from the first exchange, so the failed one did not refresh.
    EXPECT_EQ(refreshed, 1);
}

} // namespace
