// What both editions' settings tables promise alike: the library's TableIni and the program's
// ITableIni, each driven through one small context on a connection of its own, so that every
// test body runs against both. What differs between them stays in their own tests.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/tinifile.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_ini.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kestrel = tavelon::kestrel;
namespace ui = tavelon::ui;
using tavelon::test::LibraryDatabaseTest;

namespace {

// One edition's settings store over one table, as its callers use it.
class SettingsEdition {
public:
    // Virtual because open() hands out the derived object as a unique_ptr to this base, which
    // deletes it through the base.
    virtual ~SettingsEdition() = default;
    // false when the value was not stored.
    virtual bool write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;
    // The fallback stands for a missing row only: a row holding an empty text reads as that empty
    // text.
    virtual std::string read(const std::string& section, const std::string& key,
                             const std::string& fallback) = 0;
    // Kept in the table as the text "1" or "0".
    virtual bool writeFlag(const std::string& section, const std::string& key, bool value) = 0;
    virtual bool writeInteger(const std::string& section, const std::string& key, int value) = 0;
    virtual bool writeReal(const std::string& section, const std::string& key, double value) = 0;
    virtual bool readFlag(const std::string& section, const std::string& key, bool fallback) = 0;
    virtual long readInteger(const std::string& section, const std::string& key, int fallback) = 0;
    virtual double readReal(const std::string& section, const std::string& key,
                            double fallback) = 0;
    virtual void deleteKey(const std::string& section, const std::string& key) = 0;
    virtual void eraseSection(const std::string& section) = 0;
    virtual std::vector<std::string> keys(const std::string& section) = 0;
    // While on, reads answer from a copy of the table taken when it was switched on; off sends
    // them back to the table.
    virtual void setCached(bool on) = 0;
    // While on, a write inserts without a look-up, so a key that is already stored makes it return
    // false.
    virtual void setFastWriting(bool on) = 0;
};

// Drives TableIni, which addresses a value by one slash-separated path and takes wxString; texts
// are converted from and to UTF-8 at this border.
class LibrarySettings : public SettingsEdition {
public:
    // The result of connect() is kept instead of thrown, so that open() can report it as a test
    // failure. The connection is made before ini_ is built over it.
    LibrarySettings(const std::string& connectionString, const std::string& table)
        : database_(wxString::FromUTF8(connectionString))
        , connected_(database_.connect("", ""))
        , ini_(database_, wxString::FromUTF8(table)) {}

    bool write(const std::string& section, const std::string& key,
               const std::string& value) override {
        return ini_.Write(path(section, key), wxString::FromUTF8(value));
    }
    std::string read(const std::string& section, const std::string& key,
                     const std::string& fallback) override {
        return ini_.Read(path(section, key), wxString::FromUTF8(fallback)).utf8_string();
    }
    bool writeFlag(const std::string& section, const std::string& key, bool value) override {
        return ini_.Write(path(section, key), value);
    }
    bool writeInteger(const std::string& section, const std::string& key, int value) override {
        // The cast selects the integer form of Write, which is also called here with a text, a
        // flag and a real number.
        return ini_.Write(path(section, key), static_cast<long>(value));
    }
    bool writeReal(const std::string& section, const std::string& key, double value) override {
        return ini_.Write(path(section, key), value);
    }
    bool readFlag(const std::string& section, const std::string& key, bool fallback) override {
        return ini_.ReadBool(path(section, key), fallback);
    }
    long readInteger(const std::string& section, const std::string& key, int fallback) override {
        return ini_.ReadLong(path(section, key), fallback);
    }
    double readReal(const std::string& section, const std::string& key, double fallback) override {
        return ini_.ReadDouble(path(section, key), fallback);
    }
    void deleteKey(const std::string& section, const std::string& key) override {
        // Nothing is returned to the caller; the tests look at the table itself to see whether the
        // row is gone.
        ini_.DeleteEntry(path(section, key));
    }
    void eraseSection(const std::string& section) override {
        // A whole section goes by its bare name, without the leading slash that path() puts before
        // a single value.
        ini_.DeleteGroup(wxString::FromUTF8(section));
    }
    std::vector<std::string> keys(const std::string& section) override {
        wxArrayString found;
        ini_.readSection(wxString::FromUTF8(section), found);
        std::vector<std::string> out;
        for (const wxString& key : found)
            out.push_back(key.utf8_string());
        return out;
    }
    void setCached(bool on) override { ini_.setLocalCached(on); }
    void setFastWriting(bool on) override { ini_.setFastWritting(on); }

    bool connected() const { return connected_; }

private:
    // Section "Other" and key "Kolor" give "/Other/Kolor". A slash inside a section or key would
    // blur where one ends and the other begins, so the tests use slashes in values only.
    static wxString path(const std::string& section, const std::string& key) {
        return wxString::FromUTF8("/" + section + "/" + key);
    }

    // The order of these members matters: ini_ works over database_, so database_ has to be built
    // first and destroyed last.
    ui::Database database_;
    bool connected_;
    ui::TableIni ini_;
};

// Drives ITableIni, which takes section and key apart and reports a failed write by an exception;
// stored() turns that into the bool of the shared interface.
class ProgramSettings : public SettingsEdition {
public:
    // ini_ gets only a raw pointer; database_ keeps the ownership of the connection.
    ProgramSettings(const std::string& databaseName, const std::string& table)
        : database_(tavelon::test::connectProgram(databaseName))
        , ini_(database_.get(), table) {}

    bool write(const std::string& section, const std::string& key,
               const std::string& value) override {
        return stored([&] { ini_.WriteString(section, key, value); });
    }
    std::string read(const std::string& section, const std::string& key,
                     const std::string& fallback) override {
        return ini_.ReadString(section, key, fallback);
    }
    bool writeFlag(const std::string& section, const std::string& key, bool value) override {
        return stored([&] { ini_.WriteBool(section, key, value); });
    }
    bool writeInteger(const std::string& section, const std::string& key, int value) override {
        return stored([&] { ini_.WriteInteger(section, key, value); });
    }
    bool writeReal(const std::string& section, const std::string& key, double value) override {
        return stored([&] { ini_.WriteFloat(section, key, value); });
    }
    bool readFlag(const std::string& section, const std::string& key, bool fallback) override {
        return ini_.ReadBool(section, key, fallback);
    }
    // The int that comes back is widened to long to match the library's ReadLong.
    long readInteger(const std::string& section, const std::string& key, int fallback) override {
        return ini_.ReadInteger(section, key, fallback);
    }
    double readReal(const std::string& section, const std::string& key, double fallback) override {
        return ini_.ReadFloat(section, key, fallback);
    }
    void deleteKey(const std::string& section, const std::string& key) override {
        ini_.DeleteKey(section, key);
    }
    void eraseSection(const std::string& section) override { ini_.EraseSection(section); }
    std::vector<std::string> keys(const std::string& section) override {
        kestrel::TStringList found;
        ini_.ReadSection(section, found);
        std::vector<std::string> out;
        for (int i = 0; i < found.Count(); ++i)
            out.push_back(found[i]);
        return out;
    }
    void setCached(bool on) override { ini_.setLocalCached(on); }
    void setFastWriting(bool on) override { ini_.setFastWritting(on); }

private:
    // Runs one write and answers whether it went through. Only EIniFileException counts as "not
    // stored"; any other exception passes on and fails the test, so an unexpected error is not
    // mistaken for a refused write.
    template <typename Write>
    static bool stored(Write write) {
        try {
            write();
            return true;
        } catch (const kestrel::EIniFileException&) {
            return false;
        }
    }

    // Declared before ini_ so that the connection outlives the store that points to it.
    std::unique_ptr<kestrel::IDatabase> database_;
    kestrel::ITableIni ini_;
};

// Runs each test body once per edition, chosen by the parameter. The edition writes on its own
// connection while stored(), rows() and storedAsReal() look through the fixture's db(), so what
// they see has really reached the server and is not just held in the edition's memory.
class SettingsEditions : public LibraryDatabaseTest,
                         public ::testing::WithParamInterface<std::string> {
protected:
    // The base has to run first, as it provides db(). Both tables are then emptied because the
    // tests compare absolute row counts, such as 0, 8 and 40.
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        db().execute("DELETE FROM \"_SETTINGS\"");
        db().execute("DELETE FROM \"_VIEWS\"");
    }

    // The edition under test over the table, on a connection of its own.
    std::unique_ptr<SettingsEdition> open(const std::string& table = "_SETTINGS") {
        if (GetParam() == "library") {
            auto library = std::make_unique<LibrarySettings>(connectionString(), table);
            // An ASSERT macro cannot be used in a function that returns a value, so a failed
            // connection is recorded here and the test body still runs.
            EXPECT_TRUE(library->connected());
            return library;
        }
        return std::make_unique<ProgramSettings>(databaseName(), table);
    }

    // The stored value of a row, "<none>" without a row.
    std::string stored(const std::string& section, const std::string& key,
                       const std::string& table = "_SETTINGS") {
        // A table name cannot be a bound parameter, so it is quoted into the text; section and key
        // are bound, which lets the tests look up names full of quotes unchanged.
        auto rs = db().query("SELECT \"Value\" FROM " + quoted(table) +
                                 " WHERE \"Section\" = ? AND \"Key\" = ?",
                             {section, key});
        return rs.empty() ? "<none>" : rs.at(0, 0).toString();
    }
    long rows(const std::string& table = "_SETTINGS") {
        return static_cast<long>(
            db().query("SELECT COUNT(*) FROM " + quoted(table)).at(0, 0).integer());
    }
    // The server itself parses the stored text, which shows that SQL can use it as a number. The
    // row is found by key alone and must exist, so the key has to be unique across sections.
    double storedAsReal(const std::string& key) {
        return db()
            .query("SELECT CAST(\"Value\" AS DOUBLE PRECISION) FROM \"_SETTINGS\" "
                   "WHERE \"Key\" = ?",
                   {key})
            .at(0, 0)
            .real();
    }
};

TEST_P(SettingsEditions, TextsWithQuotesGoInAndComeBackAsTheyAre) {
    struct Case {
        std::string section;
        std::string key;
        std::string value;
    };
    // Quotes of both kinds appear in section, key and value, so a statement pasted together from
    // them would break or do something else. The other cases cover letters outside ASCII and a
    // text that looks like an environment variable.
    const std::vector<Case> cases = {
        {"O'Brien", "it's", "a 'quoted' \"text\""},
        {"Raport 'A'", "O'Brien\"; DROP TABLE \"_SETTINGS\"; --", "it's \"quoted\""},
        {"Other", "Kolor", "żółty"},
        // Variables in stored texts stay as they are.
        {"Other", "Path", "$HOME/raporty"},
    };
    auto settings = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + " / " + c.key);
        EXPECT_TRUE(settings->write(c.section, c.key, c.value));
        EXPECT_EQ(stored(c.section, c.key), c.value);
        EXPECT_EQ(settings->read(c.section, c.key, ""), c.value);
        // Rewriting updates the one row.
        EXPECT_TRUE(settings->write(c.section, c.key, c.value + "'"));
        EXPECT_EQ(stored(c.section, c.key), c.value + "'");
        // A single key is expected even though two cases share the section "Other", because each
        // case deletes its row before the next one starts.
        EXPECT_EQ(settings->keys(c.section), std::vector<std::string>{c.key});
        settings->deleteKey(c.section, c.key);
        EXPECT_EQ(stored(c.section, c.key), "<none>");
    }
    EXPECT_EQ(rows(), 0);
}

TEST_P(SettingsEditions, FlagsAndNumbersInTheStoredForm) {
    auto settings = open();
    EXPECT_TRUE(settings->writeFlag("Other", "On", true));
    EXPECT_TRUE(settings->writeFlag("Other", "Off", false));
    EXPECT_TRUE(settings->writeInteger("Other", "Count", 42));
    EXPECT_TRUE(settings->writeInteger("Other", "Minus", -42));
    // Needs eight significant digits: a format with the usual six would store 1.23457e+06 and lose
    // the rest.
    EXPECT_TRUE(settings->writeReal("Other", "Amount", 1234567.5));
    EXPECT_TRUE(settings->writeReal("Other", "Rate", 1234567.891));
    // 0.1 has no exact binary form; printed with 17 digits it would be 0.10000000000000001, while
    // the stored text has to be the short "0.1".
    EXPECT_TRUE(settings->writeReal("Other", "Small", 0.1));
    // No short decimal text equals one third, so below only the number read back is compared, not
    // its stored text.
    EXPECT_TRUE(settings->writeReal("Other", "Third", 1.0 / 3.0));
    EXPECT_EQ(stored("Other", "On"), "1");
    EXPECT_EQ(stored("Other", "Off"), "0");
    EXPECT_EQ(stored("Other", "Count"), "42");
    EXPECT_EQ(stored("Other", "Minus"), "-42");
    EXPECT_EQ(stored("Other", "Amount"), "1234567.5");
    EXPECT_EQ(stored("Other", "Rate"), "1234567.891");
    EXPECT_EQ(stored("Other", "Small"), "0.1");

    // Each fallback differs from the stored value, so a read that missed its row could not pass by
    // luck.
    EXPECT_TRUE(settings->readFlag("Other", "On", false));
    EXPECT_FALSE(settings->readFlag("Other", "Off", true));
    EXPECT_EQ(settings->readInteger("Other", "Count", 0), 42);
    EXPECT_EQ(settings->readInteger("Other", "Minus", 0), -42);
    EXPECT_EQ(settings->readReal("Other", "Amount", 0), 1234567.5);
    EXPECT_EQ(settings->readReal("Other", "Rate", 0), 1234567.891);
    EXPECT_EQ(settings->readReal("Other", "Third", 0), 1.0 / 3.0);
    // The server reads the same numbers.
    EXPECT_EQ(storedAsReal("Rate"), 1234567.891);
    EXPECT_EQ(storedAsReal("Third"), 1.0 / 3.0);

    // Rewriting updates the one row.
    EXPECT_TRUE(settings->writeInteger("Other", "Count", 7));
    EXPECT_EQ(stored("Other", "Count"), "7");
    // Eight keys were written above; the second write of "Count" added no ninth row.
    EXPECT_EQ(rows(), 8);

    // Older rows with a decimal comma still read; what is no number reads as the default.
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('A','comma','1,5'), ('A','comma2','2,75'), "
                 "('A','text','abc'), ('A','empty','')");
    EXPECT_EQ(settings->readReal("A", "comma", 0), 1.5);
    EXPECT_EQ(settings->readReal("A", "comma2", 0), 2.75);
    // The row exists but "abc" is no number, so the fallback 9 comes back, just as for the missing
    // key below.
    EXPECT_EQ(settings->readInteger("A", "text", 9), 9);
    EXPECT_EQ(settings->readInteger("A", "missing", 3), 3);
    EXPECT_EQ(settings->read("A", "empty", "default"), "");
}

TEST_P(SettingsEditions, ACacheIsASnapshotOfTheTable) {
    // Two keys that differ only in the case of one letter, with different values, so that a
    // look-up ignoring case would be caught.
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Widok','Pole','1'), ('Widok','pole','2')");
    auto settings = open();
    // The copy has to be complete when this call returns: the table changes below come before the
    // first read, so a copy loaded only on that read would already hold them.
    settings->setCached(true);
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Widok','Nowe','x')");
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = 'zmienione' WHERE \"Key\" = 'Pole'");
    EXPECT_EQ(settings->read("Widok", "Pole", "d"), "1");
    // The row is in the table by now but not in the copy, and a miss in the copy must not fall
    // through to the table.
    EXPECT_EQ(settings->read("Widok", "Nowe", "d"), "d");
    // Section and key match byte for byte.
    EXPECT_EQ(settings->read("Widok", "pole", "d"), "2");
    EXPECT_EQ(settings->read("Widok", "POLE", "d"), "d");
    EXPECT_EQ(settings->read("widok", "Pole", "d"), "d");
    EXPECT_EQ(settings->read("Brak", "Pole", "d"), "d");
    // Off, the table is asked again.
    settings->setCached(false);
    EXPECT_EQ(settings->read("Widok", "Nowe", "d"), "x");
    EXPECT_EQ(settings->read("Widok", "Pole", "d"), "zmienione");
}

TEST_P(SettingsEditions, FastWritingInsertsWithoutLooking) {
    auto views = open("_VIEWS");
    views->setFastWriting(true);
    EXPECT_TRUE(views->write("Tavelon#Main", "Sql0", "SELECT"));
    EXPECT_EQ(stored("Tavelon#Main", "Sql0", "_VIEWS"), "SELECT");
    // An existing key cannot be inserted again: the caller erases the section first.
    EXPECT_FALSE(views->write("Tavelon#Main", "Sql0", "SELECT 2"));
    // The refused insert leaves the first value in place, and the connection stays usable for the
    // erase and the write that follow.
    EXPECT_EQ(stored("Tavelon#Main", "Sql0", "_VIEWS"), "SELECT");
    views->eraseSection("Tavelon#Main");
    EXPECT_TRUE(views->write("Tavelon#Main", "Sql0", "SELECT 2"));
    EXPECT_EQ(stored("Tavelon#Main", "Sql0", "_VIEWS"), "SELECT 2");
}

TEST_P(SettingsEditions, AValueDeletedJustBeforeItsUpdateIsWrittenAnyway) {
    // Another user deletes the row between the look-up and the UPDATE.
    db().execute("CREATE FUNCTION vanish() RETURNS trigger AS $$ BEGIN "
                 "DELETE FROM \"_SETTINGS\" WHERE \"Section\"=OLD.\"Section\" AND "
                 "\"Key\"=OLD.\"Key\"; RETURN NULL; END $$ LANGUAGE plpgsql");
    // For each row to be updated the trigger deletes that row and returns NULL, which cancels its
    // update. The UPDATE therefore succeeds but touches no row, as if another user had just
    // deleted it.
    db().execute("CREATE TRIGGER vanish BEFORE UPDATE ON \"_SETTINGS\" FOR EACH ROW "
                 "EXECUTE FUNCTION vanish()");
    // The row must exist beforehand, or the write would find nothing and insert at once without
    // ever reaching the UPDATE.
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('S','K','stara')");
    auto settings = open();
    // The write has to notice that its UPDATE changed nothing and insert the value instead; the
    // trigger does not fire on an INSERT.
    EXPECT_TRUE(settings->write("S", "K", "nowa"));
    // The trigger goes first, since PostgreSQL refuses to drop a function that a trigger still
    // depends on.
    db().execute("DROP TRIGGER vanish ON \"_SETTINGS\"");
    db().execute("DROP FUNCTION vanish()");
    EXPECT_EQ(stored("S", "K"), "nowa");
}

// Two users write the same new keys at the same moment: both miss, both insert. Every write
// succeeds and every key holds its value once.
TEST_P(SettingsEditions, TwoConnectionsWritingTheSameNewKeysAtOnceLoseNothing) {
    constexpr int keys = 40;
    auto keyOf = [](int key) { return "Klucz" + std::to_string(key); };
    auto valueOf = [](int key) { return "wartość " + std::to_string(key); };
    // Holds both threads before each key until the other has arrived, so the race is provoked
    // again for every key and not only at the start.
    std::barrier together(2);
    // Failures are counted by the threads and checked after the joins. A thread must not leave its
    // loop at a failure, because the other would then wait at the barrier for ever.
    std::atomic<int> failures{0};
    auto first = open();
    auto second = open();
    auto work = [&](SettingsEdition* settings) {
        for (int key = 0; key < keys; ++key) {
            together.arrive_and_wait();
            if (!settings->write("Oba", keyOf(key), valueOf(key)))
                ++failures;
        }
    };
    // The threads get raw pointers; first and second own the stores and live past both joins.
    std::thread one(work, first.get());
    std::thread other(work, second.get());
    one.join();
    other.join();
    EXPECT_EQ(failures.load(), 0);
    // 40 rows, not 80: the write that lost the race must not have added a second row for its key.
    EXPECT_EQ(rows(), keys);
    for (int key = 0; key < keys; ++key)
        EXPECT_EQ(stored("Oba", keyOf(key)), valueOf(key));
}

// The parameter also serves as the suffix of the test name, which may hold only letters, digits
// and underscores. open() compares it with "library" and takes any other value as the program.
INSTANTIATE_TEST_SUITE_P(Editions, SettingsEditions, ::testing::Values("library", "program"),
                         [](const auto& info) { return info.param; });

} // namespace
