// Saved views against the real server: every key written and read back, the SQL pieces, exact
// numbers, records that are missing or damaged, hidden views, rights, stored expressions that
// are not the grid's, and a save that fails.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "platform/prompter.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/table_reads.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/ui/core/statement_log.h"
#include "units.h"
#include "update_recorder.h"
#include "view_rights.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using namespace std::chrono_literals;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

using Names = std::vector<std::string>;

// The three signals write to one list, so a test can check their order across signals. An entry is
// the signal's name, a blank and the table, as in "AfterLoadView Przedmioty".
struct ViewEvents {
    Names events;
    void updated(std::string table) { events.push_back("AfterUpdateViews " + table); }
    void loaded(std::string table) { events.push_back("AfterLoadView " + table); }
    void changed(std::string table) { events.push_back("AfterChangeView " + table); }
};

// Fixture with one producer on the table Przedmioty and a view manager that the tests make
// themselves, so they can put rows into "_VIEWS" and grant rights before the manager first looks
// at them.
class SavedViews : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        db().execute("DROP TABLE IF EXISTS \"Przedmioty\", \"_PrzedmiotyD\", \"Kategorie\"");
        // Emptied to new storage: rows deleted by an earlier case leave room that the vacuum may
        // hand to this case's rows out of their order, and views are listed in the table's order.
        db().execute("TRUNCATE \"_VIEWS\"");
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/grid_fixture.sql"));
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Przedmioty");
        producer_ = std::make_unique<ISqlProducer>();
        producer_->setTableDef(definition_.get());
        producer_->setDataSource(&source_);
        // Work the producer hands to this dispatcher waits in queue_ until the test pumps it,
        // which finishRuns() does. Look at the grid after that call, not straight after a load.
        producer_->setDispatcher(&queue_);
    }
    void TearDown() override {
        // The manager was given a plain pointer to the producer, and the producer one to the
        // definition. So whatever holds a pointer goes before what it points to, and the database
        // fixture goes last.
        manager_.reset();
        {
            // The inner block ends the watch as soon as the producer is gone, so the 60 seconds
            // cover its destructor and not the rest of the teardown.
            Watchdog dog(60s, "destroying the producer");
            producer_.reset();
        }
        definition_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // Reset manager_ before calling this a second time. The new manager is constructed before the
    // assignment frees the old one, and a second living manager throws. The signals are connected
    // before a producer is registered, so the events of the first load are recorded too.
    void makeManager() {
        manager_ = std::make_unique<IViewManager>();
        manager_->AfterUpdateViews.connect(&events_, &ViewEvents::updated);
        manager_->AfterLoadView.connect(&events_, &ViewEvents::loaded);
        manager_->AfterChangeView.connect(&events_, &ViewEvents::changed);
    }
    // Makes the manager, registers the grid and waits for the view this loads. Rows and rights
    // that should count in that first load must be in place before the call. The events are
    // cleared at the end, so a test sees what its own steps raise.
    void registered() {
        makeManager();
        manager_->registerProducer(producer_.get());
        finishRuns();
        events_.events.clear();
    }
    // Waits until the producer's state is 0 again. A timeout is a fatal failure, but ASSERT_TRUE
    // in a helper leaves just the helper: the calling test goes on and may report further failures
    // that follow from it.
    void finishRuns() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 30s));
    }
    Names unitNames() const {
        Names out;
        for (int i = 0; i < producer_->Units().Count(); ++i)
            out.push_back(producer_->Units().Items(i)->DisplayName());
        return out;
    }
    // Throws on an unknown name, so a column that was not loaded fails the test with its name
    // instead of through a null pointer.
    TSqlUnitDef& unit(const std::string& name) {
        TSqlUnitDef* u = findByAlias(producer_->Units(), name);
        if (!u)
            throw std::runtime_error("no unit " + name);
        return *u;
    }
    // The keys of a section in the order the store holds them.
    Names keys(const std::string& section) {
        // The fixed order lets two results be compared with ==, as the failed save does with the
        // keys before and after.
        Names out;
        auto rows = db().query("SELECT \"Key\" FROM \"_VIEWS\" WHERE \"Section\" = '" + section +
                               "' ORDER BY \"Key\"");
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.at(r, 0).toString());
        return out;
    }
    std::string value(const std::string& section, const std::string& key) {
        auto rows = db().query("SELECT \"Value\" FROM \"_VIEWS\" WHERE \"Section\" = '" + section +
                               "' AND \"Key\" = '" + key + "'");
        return rows.rowCount() ? rows.at(0, 0).toString() : std::string("<none>");
    }
    // Writes a key past the manager, for records the manager would not write itself. The texts go
    // into the statement as they are, so a caller must double any single quote in them.
    void row(const std::string& section, const std::string& key, const std::string& value) {
        db().execute("INSERT INTO \"_VIEWS\" VALUES ('" + section + "', '" + key + "', '" + value +
                     "')");
    }
    // Asks the manager, so the answer has passed the check of rights; keys() and value() read the
    // table itself and show views that are not listed here.
    Names listed(const std::string& table = "Przedmioty") {
        Names out;
        auto views = manager_->views(table);
        for (int i = 0; i < views->Count(); ++i)
            out.push_back((*views)[i]);
        return out;
    }
    Names messages() {
        Names out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // The order of the members matters: scoped_ refers to prompter_, and the producer is given
    // source_ and queue_. Members are destroyed in reverse order, so what is referred to must be
    // declared first.
    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<IViewManager> manager_;
    ViewEvents events_;
};

TEST_F(SavedViews, OnlyOneManagerAtATime) {
    makeManager();
    EXPECT_EQ(ViewManager.target(), manager_.get());
    try {
        IViewManager second;
        FAIL() << "a second manager was made";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Only one View Manager can exist.");
    }
    // The constructor that threw must not have cleared or replaced the global pointer to the first
    // manager.
    EXPECT_EQ(ViewManager.target(), manager_.get());
    manager_.reset();
    EXPECT_EQ(ViewManager.target(), nullptr);
    makeManager();
    EXPECT_EQ(ViewManager.target(), manager_.get());
}

TEST_F(SavedViews, EveryKeyRoundTripsAndAResaveLeavesNoOldKey) {
    LoggedInRights rights;
    // The right to a view is named "view_", the table, two underscores and the view's name.
    // Without it the view is not listed.
    rights.rights.granted = {"view_Przedmioty__Pelny", "view_Przedmioty__Maly"};
    registered();
    // The table's own columns go first, so the numbers in the keys follow the order of the columns
    // added below: Numer is Field0, Kategoria Field1, and so on to Opis as Field5.
    producer_->Units().Clear();
    TSqlUnitDef& id = *producer_->addColFromTableDef("ID", "Numer");
    id.SortType = sortDescending;
    id.Width = 55;
    // Both numbers need more digits than a float has: 123456789 would become 123456792, and
    // 16777217.5 lies just above 2^24, where a float has no halves. They come back equal only if
    // they are written and read as doubles with enough digits.
    range(id, true, 123456789, true, 16777217.5);
    TSqlUnitDef& category = *producer_->addColFromTableDef("Kategoria", "Kategoria");
    // Two values, one with Polish letters, check that the list keeps its entries, their order and
    // their encoding.
    select(category, {"środki trwałe", "przedmioty niskocenne"});
    category.setFilterAsParam(true);
    category.Masked = true;
    TSqlUnitDef& time = *producer_->addColFromTableDef("Godzina", "Godzina");
    // A time alone is stored without a date, as "08:30:15", and the next column, a date alone,
    // without a time, as "2024-02-29". The two kinds must not be mixed up on reading.
    dates(time, true, TDateTime::fromTime(8, 30, 15), true, TDateTime::fromTime(17, 0, 0));
    TSqlUnitDef& day = *producer_->addColFromTableDef("Data Ewidencji", "Dzien");
    dates(day, true, TDateTime::fromDate(2024, 2, 29), false, TDateTime(0.0));
    TSqlUnitDef& fixed = *producer_->Units().Add();
    fixed.setDisplayName("Stala");
    fixed.Native = false;
    fixed.type = ftString;
    // In SQL the doubled quote stands for one, so the text is ab'c with four characters. The
    // stored expression must come back with the quote still doubled, neither undone nor doubled
    // again.
    fixed.Sql = "CAST('ab''c' as varchar(5))";
    fixed.stringRestrictions().setMaxLength(4);
    fixed.setConst(true);
    TSqlUnitDef& text = *producer_->Units().Add();
    text.setDisplayName("Opis");
    text.Native = false;
    text.type = ftString;
    text.Sql = "(\"Nazwa\") || (\"Symbol\")";
    text.stringRestrictions().setMaxLength(65);
    producer_->setTotalsRowEnabled(true);

    ASSERT_TRUE(manager_->saveView("Przedmioty", "Pelny"));
    finishRuns();
    const std::string section = "Przedmioty#Pelny";
    EXPECT_EQ(value(section, "FieldCount"), "6");
    EXPECT_EQ(value(section, "Field0RangeTo"), "16777217.5");
    EXPECT_EQ(value(section, "Field2DateFrom"), "08:30:15");
    EXPECT_EQ(value(section, "Field3DateFrom"), "2024-02-29");
    EXPECT_EQ(value(section, "Field4IsConst"), "1");
    // A key that does not apply is left out rather than stored as 0: Numer is no constant and has
    // no text length, while Opis stores its 65.
    EXPECT_EQ(value(section, "Field0IsConst"), "<none>");
    EXPECT_EQ(value(section, "Field0Max"), "<none>");
    EXPECT_EQ(value(section, "Field5Max"), "65");
    EXPECT_EQ(manager_->currentView("Przedmioty"), "Pelny");

    // Emptying the grid and turning the totals row off first makes sure that what is found after
    // the load came from the record and is not left over from before the save.
    producer_->Units().Clear();
    producer_->setTotalsRowEnabled(false);
    manager_->loadView("Przedmioty", "Pelny");
    finishRuns();
    EXPECT_EQ(unitNames(), (Names{"Numer", "Kategoria", "Godzina", "Dzien", "Stala", "Opis"}));
    TSqlUnitDef& numer = unit("Numer");
    EXPECT_TRUE(numer.Native);
    EXPECT_EQ(numer.NativeName, "ID");
    EXPECT_EQ(numer.Sql, "\"ID\"");
    EXPECT_EQ(numer.SortType, sortDescending);
    EXPECT_EQ(numer.Width, 55);
    EXPECT_TRUE(numer.FilterSettings().FromChecked);
    EXPECT_EQ(numer.FilterSettings().RangeFrom, 123456789.0);
    EXPECT_EQ(numer.FilterSettings().RangeTo, 16777217.5);
    EXPECT_EQ(linesOf(unit("Kategoria").FilterSettings().ListSelected()),
              (Names{"środki trwałe", "przedmioty niskocenne"}));
    EXPECT_TRUE(unit("Kategoria").filterAsParam());
    EXPECT_TRUE(unit("Kategoria").Masked);
    EXPECT_EQ(unit("Godzina").FilterSettings().DateFrom.serial(),
              TDateTime::fromTime(8, 30, 15).serial());
    EXPECT_EQ(unit("Dzien").FilterSettings().DateFrom.serial(),
              TDateTime::fromDate(2024, 2, 29).serial());
    // Only the lower bound was ticked, so the upper one must come back unticked and its date of
    // 0.0 must not turn into a filter.
    EXPECT_FALSE(unit("Dzien").FilterSettings().ToChecked);
    EXPECT_EQ(unit("Stala").Sql, "CAST('ab''c' as varchar(5))");
    EXPECT_TRUE(unit("Stala").isConst());
    EXPECT_FALSE(unit("Stala").Native);
    EXPECT_EQ(unit("Stala").stringRestrictions().maxLength(), 4);
    EXPECT_EQ(unit("Opis").stringRestrictions().maxLength(), 65);
    EXPECT_TRUE(producer_->totalsRowEnabled());

    // A smaller view under the same name keeps none of the old keys.
    producer_->Units().Clear();
    producer_->addColFromTableDef("ID", "ID");
    producer_->setTotalsRowEnabled(false);
    ASSERT_TRUE(manager_->saveView("Przedmioty", "Pelny"));
    finishRuns();
    // The first save had six columns, this one has one. Any key from Field1 to Field5 still here
    // would be a leftover of the old view; rfind with position 0 tests for the prefix.
    for (const std::string& key : keys(section))
        EXPECT_TRUE(key == "FieldCount" || key == "TotalsRowEnabled" || key.rfind("Field0", 0) == 0)
            << key;
    EXPECT_EQ(value(section, "FieldCount"), "1");
}

TEST_F(SavedViews, SqlPiecesReadBackIdentical) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Kawalki"};
    registered();
    // An expression longer than 64 characters is stored in pieces under numbered keys. The texts
    // lie around that limit or have blanks at the end or where a cut may fall, as blanks there are
    // lost if a piece is trimmed on writing or reading.
    const std::vector<std::string> texts = {
        "'" + std::string(62, 'a') + "'",              // 64 characters
        "'" + std::string(63, 'a') + "'",              // 65
        "'" + std::string(62, 'a') + " b'",            // a blank at 64
        "\"Nazwa\"   ",                                // trailing blanks
        "\"Nazwa\"" + std::string(64, ' ') + "|| 'x'", // 64 blanks
        "'x" + std::string(70, ' ') + "y'",            // 70 blanks inside a text
    };
    producer_->Units().Clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        TSqlUnitDef& u = *producer_->Units().Add();
        u.setDisplayName("K" + std::to_string(i));
        u.Native = false;
        u.type = ftString;
        u.Sql = texts[i];
    }
    ASSERT_TRUE(manager_->saveView("Przedmioty", "Kawalki"));
    finishRuns();
    EXPECT_EQ(keys("Przedmioty#Kawalki").size() > 0, true);
    // The first text has 62 letters and two quotes, 64 characters, and fits one key. The second
    // has 65, so its closing quote alone moves on to Field1Sql2.
    EXPECT_EQ(value("Przedmioty#Kawalki", "Field0Sql2"), "<none>");
    EXPECT_EQ(value("Przedmioty#Kawalki", "Field1Sql2"), "'");
    producer_->Units().Clear();
    manager_->loadView("Przedmioty", "Kawalki");
    finishRuns();
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(producer_->Units().Count(), static_cast<int>(texts.size()));
    // The comparison is exact, so a single lost blank fails it; the index names the text
    // concerned.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(producer_->Units().Items(static_cast<int>(i))->Sql, texts[i]) << i;
}

TEST_F(SavedViews, ANumberStoredWithACommaReads) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Stary"};
    const std::string s = "Przedmioty#Stary";
    row(s, "FieldCount", "1");
    row(s, "Field0Name", "ID");
    row(s, "Field0Type", "3");
    row(s, "Field0Native", "1");
    row(s, "Field0NativeName", "ID");
    row(s, "Field0Sql", "\"ID\"");
    row(s, "Field0FromChecked", "1");
    row(s, "Field0RangeFrom", "1,5");
    // No loadView() is needed: registering the grid loads the first listed view, and this is the
    // only one granted.
    registered();
    EXPECT_EQ(manager_->currentView("Przedmioty"), "Stary");
    // Reading that stopped at the comma would give 1 here.
    EXPECT_EQ(unit("ID").FilterSettings().RangeFrom, 1.5);
}

TEST_F(SavedViews, DamagedRecordsAreSkippedNotFatal) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Bez", "view_Przedmioty__Stary"};
    // No "#": no view of any table.
    row("Przedmioty", "FieldCount", "1");
    // No "FieldCount": a view deleted meanwhile.
    row("Przedmioty#Bez", "Field0Name", "ID");
    // A native column the table no longer has.
    const std::string s = "Przedmioty#Stary";
    row(s, "FieldCount", "2");
    row(s, "Field0Name", "Dawna");
    row(s, "Field0Type", "1");
    row(s, "Field0Native", "1");
    row(s, "Field0NativeName", "Dawna kolumna");
    row(s, "Field0Sql", "\"Dawna kolumna\"");
    row(s, "Field1Name", "Nazwa");
    row(s, "Field1Type", "1");
    row(s, "Field1Native", "1");
    row(s, "Field1NativeName", "Nazwa");
    row(s, "Field1Sql", "\"Nazwa\"");
    registered();
    // "Bez" is listed although it has no "FieldCount": the list goes by the section names, and a
    // missing record shows up only on loading. The section without "#" is not in the list.
    EXPECT_EQ(listed(), (Names{"Bez", "Stary"}));
    // The first listed has no record: the table's columns stay, no view is current.
    EXPECT_EQ(manager_->currentView("Przedmioty"), "");
    EXPECT_EQ(producer_->Units().Count(), definition_->columns().Count());

    LogMark log;
    manager_->loadView("Przedmioty", "Stary");
    finishRuns();
    // A column that cannot be loaded does not end the load: Field0 is left out, and Field1 still
    // becomes a column.
    EXPECT_EQ(unitNames(), (Names{"Nazwa"}));
    EXPECT_EQ(manager_->currentView("Przedmioty"), "Stary");
    EXPECT_TRUE(log.saw("Column Dawna kolumna is no longer in the table: Dawna skipped"));
}

TEST_F(SavedViews, HiddenViewsAreNeverListedHaveNoRightAndLeaveNoCurrentView) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Moj"};
    registered();
    producer_->Units().Clear();
    producer_->addColFromTableDef("Nazwa", "Nazwa");
    // Registering the grid may have registered rights already. They are cleared so that the check
    // below sees just what the save does.
    rights.rights.registered.clear();
    // The "#" at the start of the name makes the view hidden. Saving it stores the record, but
    // raises no event and registers no right, since the list of views stays the same.
    ASSERT_TRUE(manager_->saveView("Przedmioty", "#SPIS_2024"));
    EXPECT_TRUE(events_.events.empty());
    EXPECT_TRUE(rights.rights.registered.empty());
    EXPECT_EQ(listed(), Names{});

    producer_->Units().Clear();
    manager_->loadView("Przedmioty", "#SPIS_2024");
    finishRuns();
    EXPECT_EQ(unitNames(), (Names{"Nazwa"}));
    EXPECT_EQ(manager_->currentView("Przedmioty"), "");
    // Loading a hidden view does change the columns, so both events come, yet the current view is
    // empty, because the name could not be found in the list.
    EXPECT_EQ(events_.events, (Names{"AfterLoadView Przedmioty", "AfterChangeView Przedmioty"}));
}

TEST_F(SavedViews, OnlyGrantedViewsAreListedAndARightsChangeListsAgain) {
    LoggedInRights rights;
    // The three views show the same column Nazwa under the view's own name, so unitNames() tells
    // which view was loaded.
    for (const char* name : {"Alfa", "Beta", "Gamma"}) {
        const std::string s = std::string("Przedmioty#") + name;
        row(s, "FieldCount", "1");
        row(s, "Field0Name", name);
        row(s, "Field0Type", "1");
        row(s, "Field0Native", "1");
        row(s, "Field0NativeName", "Nazwa");
        row(s, "Field0Sql", "\"Nazwa\"");
    }
    rights.rights.granted = {"view_Przedmioty__Beta", "view_Przedmioty__Gamma"};
    registered();
    EXPECT_EQ(listed(), (Names{"Beta", "Gamma"}));
    EXPECT_EQ(manager_->currentView("Przedmioty"), "Beta");
    EXPECT_EQ(unitNames(), (Names{"Beta"}));

    rights.rights.granted = {"view_Przedmioty__Gamma"};
    // The current view, Beta, has just lost its right. The manager must list the views again and
    // load the first one left, Gamma, without being asked to.
    rights.changed();
    finishRuns();
    // Only the first event is checked: the list must be announced as changed before the events of
    // the load that follows.
    EXPECT_EQ(events_.events.front(), "AfterUpdateViews Przedmioty");
    EXPECT_EQ(manager_->currentView("Przedmioty"), "Gamma");
    EXPECT_EQ(unitNames(), (Names{"Gamma"}));
}

TEST_F(SavedViews, WithoutAnAccessManagerNoViewIsListed) {
    // A record is stored, so the empty list below comes from the missing access manager and not
    // from an empty table.
    row("Przedmioty#Alfa", "FieldCount", "0");
    registered();
    EXPECT_EQ(listed(), Names{});
    EXPECT_EQ(manager_->currentView("Przedmioty"), "");
}

// A record's expressions end up in the grid's statement, so those of a form the grid does not
// write itself are left out with a message, while the other columns of the view still load.
TEST_F(SavedViews, StoredExpressionsOtherThanTheGridsAreLeftOut) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Obcy"};
    const std::string s = "Przedmioty#Obcy";
    // The first text closes the expression and adds a statement of its own; the second is a query
    // on another table.
    const Names foreign = {"\"Nazwa\"); DELETE FROM \"_VIEWS\"; --",
                           "(SELECT \"Value\" FROM \"_SETTINGS\")"};
    row(s, "FieldCount", "3");
    for (int i = 0; i < 2; ++i) {
        const std::string p = "Field" + std::to_string(i);
        row(s, p + "Name", "Obca" + std::to_string(i));
        row(s, p + "Type", "1");
        row(s, p + "Native", "0");
        std::string quoted = foreign[i];
        // Doubles single quotes for row(). The step of 2 passes the quote found and the one
        // inserted; a step of 1 would find the same quote again without end.
        for (std::size_t at = 0; (at = quoted.find('\'', at)) != std::string::npos; at += 2)
            quoted.insert(at, "'");
        row(s, p + "Sql", quoted);
    }
    row(s, "Field2Name", "Nazwa");
    row(s, "Field2Type", "1");
    row(s, "Field2Native", "1");
    row(s, "Field2NativeName", "Nazwa");
    row(s, "Field2Sql", "\"Nazwa\"");
    registered();
    EXPECT_EQ(unitNames(), (Names{"Nazwa"}));
    // One message for each column left out, in the order of the record. Nazwa causes none.
    EXPECT_EQ(prompter_.calls().size(), 2u);
    EXPECT_NE(messages().at(0).find("Obca0"), std::string::npos);
    EXPECT_NE(messages().at(1).find("Obca1"), std::string::npos);
    // The DELETE in the first text would have emptied this table, so rows still being here shows
    // that it did not run.
    EXPECT_EQ(db().query("SELECT count(*) FROM \"_VIEWS\"").at(0, 0).toString() != "0", true);
}

// A register's view of 48 columns, about a thousand keys, goes to the server in a handful of
// statements (one each cost a round trip, hundreds over a network) and reads back as saved,
// also when saved over itself.
TEST_F(SavedViews, AWideViewIsWrittenInAHandfulOfStatements) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Szeroki"};
    registered();
    producer_->Units().Clear();
    Names names;
    for (int i = 0; i < 48; ++i) {
        // The 48 columns share one table column and differ in name, width and selected value, so a
        // mix-up between them shows on reading back.
        TSqlUnitDef& u = *producer_->addColFromTableDef("Nazwa", "Nazwa " + std::to_string(i));
        u.Width = 40 + i;
        select(u, {std::to_string(i).c_str()});
        names.push_back(u.DisplayName());
    }
    // Made after registered(), so the statements of the start do not count towards the limit.
    StatementLog log(db(), {"_VIEWS"});
    // The second round finds a full record under the same name, so removing the old keys must fit
    // into the same three statements.
    for (const char* round : {"new", "over itself"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager_->saveView("Przedmioty", "Szeroki"));
        finishRuns();
        const std::vector<std::string> statements = log.take();
        EXPECT_LE(statements.size(), 3u) << ::testing::PrintToString(statements);
        // 48 times 15 is 720 keys. The check makes sure that the few statements really carried a
        // large record.
        EXPECT_GT(keys("Przedmioty#Szeroki").size(), 48u * 15);
        producer_->Units().Clear();
        manager_->loadView("Przedmioty", "Szeroki");
        finishRuns();
        EXPECT_EQ(unitNames(), names);
        // The last column has i = 47, so its width is 40 + 47 = 87.
        EXPECT_EQ(unit("Nazwa 47").Width, 87);
        EXPECT_EQ(linesOf(unit("Nazwa 47").FilterSettings().ListSelected()), Names{"47"});
    }
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// A view saved as the grid shows it is applied from what the save sent: neither its record nor
// the rows are read again, each a round trip or more across a network, the rows the whole
// register. A save that changes the statement (another sort) reads the rows again.
TEST_F(SavedViews, AViewSavedAsShownIsNeitherReadBackNorReadAgain) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Widok"};
    registered();
    unit("Nazwa").Width = 123;
    select(unit("Kategoria"), {"przedmioty niskocenne"});
    // Runs the statement with the new filter, so the grid shows exactly what is saved next.
    // Without this the save would change the statement, and the rows would have to be read again.
    producer_->Update();
    finishRuns();
    events_.events.clear();
    const TDataSet* shown = source_.DataSet();
    ASSERT_NE(shown, nullptr);
    const int rowsShown = shown->RecordCount();
    ASSERT_GT(rowsShown, 0);
    std::atomic<int> chunks{0};
    // Counts the chunks of rows read from here on; the run above is finished and does not count.
    // The function refers to a local variable, so runs must be finished before the test ends.
    producer_->setChunkSeam([&](std::size_t) { ++chunks; });
    const Names before = unitNames();
    {
        TableReads reads(db(), "_VIEWS");
        ASSERT_TRUE(manager_->saveView("Przedmioty", "Widok"));
        finishRuns();
        // The result is one row with one column, the number of statements that read "_VIEWS": 0
        // means the saved record was not read back.
        EXPECT_EQ(rows(TableReads::kReadsRead), (std::vector<Names>{{"0"}}));
    }
    EXPECT_EQ(chunks, 0);
    // The same object with the same number of rows: the data was neither replaced nor filled
    // again.
    EXPECT_EQ(source_.DataSet(), shown);
    EXPECT_EQ(shown->RecordCount(), rowsShown);
    EXPECT_EQ(manager_->currentView("Przedmioty"), "Widok");
    // Although nothing is read, listeners get the same three events as for a view that is loaded,
    // in this order.
    EXPECT_EQ(events_.events, (Names{"AfterUpdateViews Przedmioty", "AfterLoadView Przedmioty",
                                     "AfterChangeView Przedmioty"}));
    // The columns as loading the record makes them.
    EXPECT_EQ(unitNames(), before);
    EXPECT_EQ(unit("Nazwa").Width, 123);
    EXPECT_EQ(linesOf(unit("Kategoria").FilterSettings().ListSelected()),
              Names{"przedmioty niskocenne"});

    // Width and filter were already part of what is shown, but a new sort changes the statement,
    // so this save must read rows.
    unit("Nazwa").SortType = sortDescending;
    ASSERT_TRUE(manager_->saveView("Przedmioty", "Widok"));
    finishRuns();
    EXPECT_GT(chunks, 0);
    EXPECT_EQ(unit("Nazwa").SortType, sortDescending);
    EXPECT_NE(producer_->CurrentSql().find("DESC"), std::string::npos) << producer_->CurrentSql();
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(SavedViews, AFailedSaveKeepsTheOldView) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Moj"};
    registered();
    producer_->Units().Clear();
    producer_->addColFromTableDef("Nazwa", "Nazwa");
    ASSERT_TRUE(manager_->saveView("Przedmioty", "Moj"));
    finishRuns();
    const Names before = keys("Przedmioty#Moj");

    producer_->addColFromTableDef("Symbol", "Symbol");
    // The selected value of 65 characters is what makes this save fail, after a first save of the
    // view that worked.
    select(unit("Symbol"), {std::string(65, 'x').c_str()});
    prompter_.clear();
    EXPECT_FALSE(manager_->saveView("Przedmioty", "Moj"));
    EXPECT_EQ(messages(), (Names{"Widok \"Moj\" nie został zapisany."}));
    // A save that had removed the old keys or written part of the new ones would show here; a
    // second column would also make "FieldCount" 2.
    EXPECT_EQ(keys("Przedmioty#Moj"), before);
    EXPECT_EQ(value("Przedmioty#Moj", "FieldCount"), "1");
}

TEST_F(SavedViews, RemovingTheCurrentViewLoadsTheNextOne) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__A", "view_Przedmioty__B"};
    registered();
    producer_->Units().Clear();
    producer_->addColFromTableDef("Nazwa", "Nazwa");
    ASSERT_TRUE(manager_->saveView("Przedmioty", "A"));
    ASSERT_TRUE(manager_->saveView("Przedmioty", "B"));
    finishRuns();
    EXPECT_EQ(manager_->currentView("Przedmioty"), "B");
    manager_->removeCurrentView("Przedmioty");
    finishRuns();
    EXPECT_EQ(keys("Przedmioty#B"), Names{});
    EXPECT_EQ(rights.rights.unregistered, (Names{"view_Przedmioty__B"}));
    EXPECT_EQ(manager_->currentView("Przedmioty"), "A");

    // An update the manager did not start leaves no view current.
    events_.events.clear();
    // After an update from elsewhere the columns may no longer match the saved view, so the
    // manager stops calling it current.
    producer_->Update();
    finishRuns();
    EXPECT_EQ(manager_->currentView("Przedmioty"), "");
    EXPECT_EQ(events_.events, (Names{"AfterChangeView Przedmioty"}));
    // With no view current there is nothing to remove, so the keys of A, the last view loaded,
    // must stay.
    manager_->removeCurrentView("Przedmioty");
    EXPECT_EQ(keys("Przedmioty#A").empty(), false);
}

// The statements that read the views' table on the program's session so far.
int viewReadsSoFar(const std::vector<std::vector<std::string>>& read) {
    return read.empty() || read[0].empty() ? -1 : std::stoi(read[0][0]);
}

// What a start reads of the saved views does not grow with them: the views' names come from
// the server once each, not a row for every key of every view, and loading the register's
// view reads its own keys alone. Starting the register (the manager made, the register's grid
// registered and its view loaded) and saving a view read the views' table in as many
// statements, each a round trip, with fifty views of other tables saved (about eight hundred
// keys each, as a register's view of 48 columns has) as with none.
TEST_F(SavedViews, ReadsOfTheViewsDoNotGrowWithTheViewsSaved) {
    LoggedInRights rights;
    rights.rights.granted = {"view_Przedmioty__Moj"};
    std::vector<int> started;
    std::vector<int> saved;
    for (const int others : {0, 50}) {
        SCOPED_TRACE(std::to_string(others) + " other views");
        // The old manager must be gone before registered() makes the next one, as two cannot exist
        // at once.
        manager_.reset();
        db().execute("DELETE FROM \"_VIEWS\"");
        // With 0 the series from 1 to 0 is empty and no row is added; with 50 it makes 50 times
        // 800, or 40000 rows, under sections of the table "Inne".
        db().execute("INSERT INTO \"_VIEWS\" SELECT 'Inne#Widok ' || v, 'Field' || k || 'Name', "
                     "'Kolumna' FROM generate_series(1, " +
                     std::to_string(others) + ") v, generate_series(0, 799) k");
        registered();
        ASSERT_TRUE(manager_->saveView("Przedmioty", "Moj"));
        finishRuns();
        // The start measured below needs a saved view to load, so one was saved first. This
        // manager then goes, and a new one starts from the stored records.
        manager_.reset();

        TableReads reads(db(), "_VIEWS");
        // The counter runs on, so the reads of the start and of the save are taken as differences
        // between three readings.
        const int before = viewReadsSoFar(rows(TableReads::kReadsRead));
        registered();
        ASSERT_EQ(manager_->currentView("Przedmioty"), "Moj");
        const int afterStart = viewReadsSoFar(rows(TableReads::kReadsRead));
        ASSERT_TRUE(manager_->saveView("Przedmioty", "Moj"));
        finishRuns();
        const int afterSave = viewReadsSoFar(rows(TableReads::kReadsRead));
        started.push_back(afterStart - before);
        saved.push_back(afterSave - afterStart);
        EXPECT_EQ(listed(), Names{"Moj"});
    }
    // Without this, a counter that saw nothing would give 0 in both rounds, and the comparisons
    // below would hold without proving anything.
    EXPECT_GT(started[0], 0);
    // Two extra reads are allowed between the rounds. One read for each of the fifty other views
    // would add fifty and fail.
    EXPECT_LE(started[1], started[0] + 2) << "start with none: " << started[0];
    EXPECT_LE(saved[1], saved[0] + 2) << "save with none: " << saved[0];
}

} // namespace
