// Saved views in "_VIEWS" on the real server: what is saved comes back whole, what the store
// cannot hold is refused before anything changes, and views of other groups, hidden views and
// the main program's views stay out of the list.
#include "platform/grid_expression.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/table_reads.h"
#include "tests/ui/core/description_fixture.h"
#include "tests/ui/core/statement_log.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/view_manager.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;
using tavelon::test::LogCapture;
using tavelon::test::StatementLog;
using tavelon::test::TableReads;
using tavelon::test::utf8;

namespace {

using Lines = std::vector<std::string>;

// A described table of every kind of bound, a producer over it that never runs (the runs are
// counted instead) and a manager over the test's connection.
class ViewsOnServer : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        // _VIEWS is emptied here and again at the end, not created, and stored() reads all of it:
        // one row left over would spoil the comparisons.
        db().execute("DELETE FROM \"_VIEWS\"");
        db().execute("CREATE TABLE \"Srodki\" (\"Nazwa\" VARCHAR(40), \"Kwota\" NUMERIC(15,2), "
                     "\"Data\" DATE, \"Godzina\" TIME)");
        describe("Srodki", "Nazwa", "Type", "string");
        describe("Srodki", "Nazwa", "Max", "40");
        describe("Srodki", "Kwota", "Type", "currency");
        describe("Srodki", "Data", "Type", "date");
        describe("Srodki", "Godzina", "Type", "time");
        table_ = std::make_unique<TableDefinition>(database(), "Srodki");
        producer_ = std::make_unique<SqlProducer>();
        producer_->setTableDef(table_.get());
        producer_->disableUpdating();
        // Connected after the table is set, so that runs starts at 0. The signal comes even with
        // updating switched off, which is what lets the tests count updates without a query.
        producer_->beforeUpdate.connect(this, &ViewsOnServer::counted);
        manager_ = std::make_unique<ViewManager>(database());
        manager_->viewsUpdated.connect(this, &ViewsOnServer::listed);
        manager_->activeViewChanged.connect(this, &ViewsOnServer::activated);
    }
    void TearDown() override {
        // The manager works with the producer and the producer was given a plain pointer to the
        // table, so they go in this order.
        manager_.reset();
        producer_.reset();
        table_.reset();
        // Dropped here and not in the test that makes it, so that it goes even when a failed
        // assertion ends that test early; for the others IF EXISTS makes this a no-op.
        db().execute("DROP TRIGGER IF EXISTS refuse ON \"_VIEWS\"");
        db().execute("DELETE FROM \"_VIEWS\"");
        DescriptionTest::TearDown();
    }

    void counted() { ++runs; }
    // Both handlers append to one list, so comparing it checks the order of the signals as well as
    // the producer they name.
    void listed(SqlProducer* p) { signals.push_back("views " + name(p)); }
    void activated(SqlProducer* p) { signals.push_back("active " + name(p)); }
    std::string name(SqlProducer* p) { return p == producer_.get() ? "p" : "other"; }

    SqlProducer* producer() { return producer_.get(); }
    ViewManager& manager() { return *manager_; }
    std::vector<SqlUnitDef>& units() { return producer_->units(); }

    // The reference points into the producer's vector and is good until a column is added or
    // removed, or a view is applied. An unknown name fails the test and answers the first column,
    // so there must be one.
    SqlUnitDef& unit(const char* displayName) {
        for (SqlUnitDef& u : units())
            if (u.displayName() == utf8(displayName))
                return u;
        ADD_FAILURE() << "no unit " << displayName;
        return units().front();
    }
    // The unit is appended as a copy, and the answer is a reference to that copy, so further
    // settings reach the producer. The next append may move it.
    SqlUnitDef& addComputed(const char* displayName, const wxString& sql, FieldType type) {
        SqlUnitDef computed(database());
        computed.setNative(false);
        computed.setDisplayName(utf8(displayName));
        computed.setSql(sql);
        computed.setType(type);
        return units().emplace_back(computed);
    }

    // Writes a row past the manager, for records the tests do not get from saveView().
    void store(const std::string& section, const std::string& key, const std::string& value) {
        db().execute("INSERT INTO \"_VIEWS\" VALUES (?, ?, ?)", {section, key, value});
    }
    // Every stored row as "section|key|value", sorted.
    Lines stored() { return tableLines("_VIEWS"); }
    // Cuts the key out between the two bars. For Srodki#v|FieldCount|4 the section has 8
    // characters, so the key starts at 9, the next bar is at 19 and 10 characters are taken.
    Lines storedKeys(const std::string& section) {
        Lines keys;
        for (const std::string& line : stored())
            if (line.rfind(section + "|", 0) == 0)
                keys.push_back(line.substr(section.size() + 1, line.find('|', section.size() + 1) -
                                                                   section.size() - 1));
        return keys;
    }
    // The answer for an absent row differs from an empty string, so a test can tell a key that was
    // not written from one stored empty.
    std::string storedValue(const std::string& section, const std::string& key) {
        const std::string prefix = section + "|" + key + "|";
        for (const std::string& line : stored())
            if (line.rfind(prefix, 0) == 0)
                return line.substr(prefix.size());
        return "<missing>";
    }

    Lines listed() {
        Lines names;
        for (const wxString& n : manager().views(producer()))
            names.push_back(n.utf8_string());
        return names;
    }
    Lines columnNames() {
        Lines names;
        for (const SqlUnitDef& u : units())
            names.push_back(u.displayName().utf8_string());
        return names;
    }

    int runs = 0;
    Lines signals;

private:
    std::unique_ptr<TableDefinition> table_;
    std::unique_ptr<SqlProducer> producer_;
    std::unique_ptr<ViewManager> manager_;
};

wxDateTime day(int d, wxDateTime::Month m, int y) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), m, y);
}

// Everything a view keeps of a column, as one text to compare.
std::string described(const SqlUnitDef& u) {
    const UnitDefFilterSettings& f = *u.filterSettings();
    std::string text =
        u.displayName().utf8_string() + " type=" + std::to_string(u.type()) +
        " native=" + std::to_string(u.native()) + " nativeName=" + u.nativeName().utf8_string() +
        " sql=[" + u.sql().utf8_string() +
        "] max=" + std::to_string(u.stringRestrictions().maxLength()) +
        " const=" + std::to_string(u.isConst()) + " masked=" + std::to_string(u.masked()) +
        " width=" + std::to_string(u.width()) + " sort=" + std::to_string(u.sortType()) + " list=";
    for (const wxString& item : f.listSelected())
        text += "[" + item.utf8_string() + "]";
    char bounds[200];
    // Seventeen significant digits tell any two different doubles apart, so a bound that lost its
    // last bit on the way shows up in the comparison.
    std::snprintf(bounds, sizeof bounds, " from=%d:%.17g to=%d:%.17g", f.fromChecked(),
                  f.rangeFrom(), f.toChecked(), f.rangeTo());
    text += bounds;
    text += " dates=" + f.dateFrom().Format("%Y-%m-%d %H:%M:%S").utf8_string() + "/" +
            f.dateTo().Format("%Y-%m-%d %H:%M:%S").utf8_string();
    return text;
}

Lines describedAll(const std::vector<SqlUnitDef>& units) {
    Lines all;
    for (const SqlUnitDef& u : units)
        all.push_back(described(u));
    return all;
}

TEST_F(ViewsOnServer, EveryKeyComesBackAsSaved) {
    // These references are used up before addComputed() appends to the vector, which may move the
    // columns.
    SqlUnitDef& name = unit("Nazwa");
    name.filterSettings()->listSelected().Add(utf8("Koń*"));
    name.filterSettings()->listSelected().Add("O'Brien");
    name.setSortType(sortAscending);
    name.setWidth(120);
    SqlUnitDef& amount = unit("Kwota");
    amount.setMasked(true);
    amount.setSortType(sortDescending);
    amount.filterSettings()->setFromChecked(true);
    // Six significant digits would write this as 1.23457e+06 and lose the last digit; the upper
    // bound below also has a half that a float would not keep.
    amount.filterSettings()->setRangeFrom(1234567);
    amount.filterSettings()->setToChecked(true);
    amount.filterSettings()->setRangeTo(16777217.5);
    SqlUnitDef& date = unit("Data");
    date.filterSettings()->setFromChecked(true);
    date.filterSettings()->setDateFrom(day(1, wxDateTime::Jan, 2024));
    date.filterSettings()->setDateTo(day(31, wxDateTime::Dec, 2024));
    SqlUnitDef& time = unit("Godzina");
    time.filterSettings()->setToChecked(true);
    // A time column stores the time alone, 07:30:05 here, and reading it back puts it on today's
    // date. Another date would not compare equal, since described() prints it.
    time.filterSettings()->setDateFrom(wxDateTime::Today() + wxTimeSpan(7, 30, 5));
    time.filterSettings()->setDateTo(wxDateTime::Today() + wxTimeSpan(16, 0, 0));
    ASSERT_NE(database().sqlUnifier(), nullptr);
    SqlUnitDef& constant = addComputed(
        "Stała", constantTextExpression(utf8("Zażółć 'gęślą'"), *database().sqlUnifier()),
        ftString);
    constant.setConst(true);
    // 14 is the length of the text in characters: 6 for the first word, a blank, 5 for the second
    // and its 2 quotes. Its UTF-8 bytes would be more.
    constant.stringRestrictions().setMaxLength(14);
    SqlUnitDef& half = addComputed("Połowa", "(\"Kwota\") / (2)", ftFloat);
    half.filterSettings()->setFromChecked(true);
    half.filterSettings()->setRangeFrom(0.5);
    // Bounds never set would be stored as the day of saving.
    for (SqlUnitDef& u : units())
        if (!u.filterSettings()->storedDateFrom().IsValid()) {
            u.filterSettings()->setDateFrom(day(2, wxDateTime::Feb, 2023));
            u.filterSettings()->setDateTo(day(3, wxDateTime::Mar, 2023));
        }
    producer()->setTotalsRowEnabled(true);
    const Lines saved = describedAll(units());

    ASSERT_TRUE(manager().saveView(producer(), utf8("Pełny")));
    EXPECT_EQ(signals, (Lines{"views p", "active p"}));
    EXPECT_EQ(manager().currentView(producer()), utf8("Pełny"));
    EXPECT_EQ(runs, 1);
    // Bounds in the shortest form that reads back exactly.
    EXPECT_EQ(storedValue("Srodki#Pełny", "Field1RangeFrom"), "1234567");
    EXPECT_EQ(storedValue("Srodki#Pełny", "Field1RangeTo"), "16777217.5");
    // The number in a key is the column's position: 3 is Godzina, whose bound is a time, and 2 is
    // Data, whose bound is a date. Field4 is the first computed column.
    EXPECT_EQ(storedValue("Srodki#Pełny", "Field3DateFrom"), "07:30:05");
    EXPECT_EQ(storedValue("Srodki#Pełny", "Field2DateTo"), "2024-12-31");
    EXPECT_EQ(storedValue("Srodki#Pełny", "Field4Max"), "14");
    EXPECT_EQ(storedValue("Srodki#Pełny", "Field4IsConst"), "1");
    // Nazwa is native and its length is not written, while the computed Field4 has one. The
    // comparison after loading still expects the same limit for it.
    EXPECT_EQ(storedValue("Srodki#Pełny", "Field0Max"), "<missing>");

    // Read back from the store, over columns that were changed meanwhile.
    units().clear();
    producer()->setTotalsRowEnabled(false);
    manager().setCurrentView(producer(), utf8("Pełny"));
    EXPECT_EQ(describedAll(units()), saved);
    EXPECT_TRUE(producer()->totalsRowEnabled());
    EXPECT_EQ(manager().currentView(producer()), utf8("Pełny"));
    EXPECT_EQ(runs, 2);
}

// A register's view of 48 columns, about a thousand keys, goes to the server in a handful of
// statements whatever its size (one each cost a round trip, hundreds over a network), and comes
// back as it was saved, also when saved again over itself.
TEST_F(ViewsOnServer, AWideViewIsWrittenInAHandfulOfStatements) {
    // The table's 4 columns are there already, so 44 computed ones are added.
    for (int i = units().size(); i < 48; ++i) {
        const std::string name = "Kolumna " + std::to_string(i);
        SqlUnitDef& u =
            addComputed(name.c_str(), "(\"Kwota\") * (" + wxString::Format("%d", i) + ")", ftFloat);
        u.setWidth(40 + i);
        u.filterSettings()->listSelected().Add(wxString::Format("%d", i));
        u.filterSettings()->setDateFrom(day(2, wxDateTime::Feb, 2023));
        u.filterSettings()->setDateTo(day(3, wxDateTime::Mar, 2023));
    }
    // Bounds never set would be stored as the moment of saving; a time column keeps the time.
    for (SqlUnitDef& u : units())
        if (!u.filterSettings()->storedDateFrom().IsValid()) {
            // The date of a time bound is not stored and comes back as today's, so the time column
            // gets today at midnight and the others a fixed day.
            const bool time = u.type() == ftTime;
            u.filterSettings()->setDateFrom(time ? wxDateTime::Today()
                                                 : day(2, wxDateTime::Feb, 2023));
            u.filterSettings()->setDateTo(time ? wxDateTime::Today()
                                               : day(3, wxDateTime::Mar, 2023));
        }
    const Lines saved = describedAll(units());
    StatementLog log(db(), {"_VIEWS"});
    for (const char* round : {"new", "over itself"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager().saveView(producer(), "szeroki"));
        const std::vector<std::string> statements = log.take();
        EXPECT_LE(statements.size(), 3u) << ::testing::PrintToString(statements);
        // More than 720 stored keys show that the few statements carried the whole view.
        EXPECT_GT(storedKeys("Srodki#szeroki").size(), 48u * 15);
        units().clear();
        manager().setCurrentView(producer(), "szeroki");
        EXPECT_EQ(describedAll(units()), saved);
    }
}

// A view saved as the grid shows it is applied from what the save sent: neither its record nor
// the rows are read again, each a round trip or more across a network, the rows the whole
// table. A save that changes the statement (another sort) reads the rows again.
TEST_F(ViewsOnServer, AViewSavedAsShownIsNeitherReadBackNorReadAgain) {
    db().execute("INSERT INTO \"Srodki\" VALUES ('a', 1, '2024-01-02', '08:00'), "
                 "('b', 2, '2024-01-03', '09:00'), ('c', 3, NULL, NULL)");
    unit("Nazwa").setWidth(77);
    unit("Kwota").filterSettings()->setFromChecked(true);
    unit("Kwota").filterSettings()->setRangeFrom(2);
    // Atomic, because the hook may be called on a worker's thread while this one compares the
    // count.
    std::atomic<int> chunks{0};
    SqlProducer::WorkerSeams seams;
    seams.chunkRead = [&](std::size_t) { ++chunks; };
    // Set before updating is switched on, so that the chunks of the first read are counted too.
    producer()->setWorkerSeams(seams);
    producer()->enableUpdating();
    producer()->update();
    // No event loop runs in this test, so pending events are handled by hand between two looks at
    // the state; 0 is the state waited for.
    const auto idle = [&] {
        return tavelon::test::eventually([&] {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            return producer()->state() == 0;
        });
    };
    ASSERT_TRUE(idle());
    ASSERT_EQ(producer()->resultQuery().fetchedRowCount(), 2u);
    // The count so far is the mark to compare with. It must be above 0, or a hook that is not
    // called would make the later equality pass.
    const int reads = chunks;
    ASSERT_GT(reads, 0);
    const Lines saved = describedAll(units());
    runs = 0;
    signals.clear();
    {
        // Watches _VIEWS from before the save, and the count is asked for while the watcher still
        // exists; 0 means that applying the saved view did not read its record.
        TableReads viewReads(db(), "_VIEWS");
        ASSERT_TRUE(manager().saveView(producer(), "jak widać"));
        ASSERT_TRUE(idle());
        Query count = database().openQuery(TableReads::kReadsRead);
        ASSERT_TRUE(count.isValid() && count.next());
        EXPECT_EQ(count[1].GetString(), "0");
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(chunks, reads);
    EXPECT_EQ(producer()->resultQuery().fetchedRowCount(), 2u);
    EXPECT_EQ(signals, (Lines{"views p", "active p"}));
    EXPECT_EQ(manager().currentView(producer()), utf8("jak widać"));
    // The columns as loading the record makes them.
    EXPECT_EQ(describedAll(units()), saved);

    unit("Nazwa").setSortType(sortDescending);
    ASSERT_TRUE(manager().saveView(producer(), "jak widać"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(runs, 1);
    EXPECT_GT(chunks, reads);
    EXPECT_EQ(unit("Nazwa").sortType(), sortDescending);
}

TEST_F(ViewsOnServer, AResaveWithFewerColumnsLeavesNoOldKey) {
    unit("Nazwa").filterSettings()->listSelected().Add("a");
    ASSERT_TRUE(manager().saveView(producer(), "v"));
    ASSERT_GT(storedKeys("Srodki#v").size(), 40u);
    // Kwota moves from position 1 to 0. The record must lose its Field1 keys and also the filter
    // item that Nazwa had left under Field0.
    std::vector<SqlUnitDef> one = {units()[1]};
    units() = one;
    ASSERT_TRUE(manager().saveView(producer(), "v"));
    for (const std::string& key : storedKeys("Srodki#v"))
        EXPECT_TRUE(key.rfind("Field1", 0) != 0 && key.rfind("Field0ListSelected0", 0) != 0) << key;
    EXPECT_EQ(columnNames(), (Lines{"Kwota"}));

    // No columns at all: the count and the totals switch, nothing else.
    units().clear();
    ASSERT_TRUE(manager().saveView(producer(), "v"));
    EXPECT_EQ(storedKeys("Srodki#v"), (Lines{"FieldCount", "TotalsRowEnabled"}));
}

TEST_F(ViewsOnServer, SqlTextsComeBackCharacterForCharacter) {
    const auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    // pieces is the number of Field0Sql keys expected. A value holds 64 characters, so 100 need
    // two keys. Blanks change the split: 10 characters ending in three blanks take two keys, and
    // 68 with 64 blanks in the middle take three.
    struct Case {
        const char* what;
        std::string sql;
        std::size_t pieces;
    } cases[] = {
        {"64 characters", "'" + std::string(62, 'a') + "'", 1},
        {"100 characters", "'" + std::string(98, 'a') + "'", 2},
        {"blanks at 62 to 65", "'" + std::string(60, 'a') + blanks(4) + "b'", 2},
        {"trailing blanks", "\"Nazwa\"" + blanks(3), 2},
        {"64 blanks in a literal", "'x" + blanks(64) + "y'", 3},
        {"70 blanks in a literal", "'x" + blanks(70) + "y'", 3},
        {"Polish letters", "'" + std::string("żółw ") + std::string(70, 'z') + "'", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A text that is no grid expression would be left out on loading, and the split would not
        // be what is tested.
        ASSERT_TRUE(tavelon::platform::isGridExpression(c.sql));
        units().clear();
        addComputed("Wyrazenie", wxString::FromUTF8(c.sql), ftString);
        ASSERT_TRUE(manager().saveView(producer(), "sql"));
        Lines pieces;
        for (const std::string& key : storedKeys("Srodki#sql"))
            if (key.rfind("Field0Sql", 0) == 0)
                pieces.push_back(key);
        EXPECT_EQ(pieces.size(), c.pieces);
        units().clear();
        manager().setCurrentView(producer(), "sql");
        ASSERT_EQ(units().size(), 1u);
        EXPECT_EQ(units()[0].sql().utf8_string(), c.sql);
    }
}

TEST_F(ViewsOnServer, BoundsWrittenElsewhereReadWithACommaOrAnExponent) {
    store("Srodki#obce", "FieldCount", "1");
    store("Srodki#obce", "Field0Name", "Kwota");
    store("Srodki#obce", "Field0Type", "6");
    store("Srodki#obce", "Field0Native", "1");
    store("Srodki#obce", "Field0NativeName", "Kwota");
    store("Srodki#obce", "Field0Sql", "\"Kwota\"");
    // Read as 12.5: a comma counts as the decimal point. The next bound, written with six digits,
    // can only give 1234570.
    store("Srodki#obce", "Field0RangeFrom", "12,5");
    store("Srodki#obce", "Field0RangeTo", "1.23457e+06");
    store("Srodki#obce", "Field0DateFrom", "15.03.2024");
    // Text that is no date leaves this bound unset and does not stop the column from loading. The
    // stored value is what shows it, since dateTo() would answer today.
    store("Srodki#obce", "Field0DateTo", "nie data");
    manager().setCurrentView(producer(), "obce");
    ASSERT_EQ(units().size(), 1u);
    const UnitDefFilterSettings& f = *units()[0].filterSettings();
    EXPECT_EQ(f.rangeFrom(), 12.5);
    EXPECT_EQ(f.rangeTo(), 1234570.0);
    EXPECT_EQ(f.storedDateFrom(), day(15, wxDateTime::Mar, 2024));
    EXPECT_FALSE(f.storedDateTo().IsValid());
}

TEST_F(ViewsOnServer, ViewsAreListedByNameWhateverOrderTheyWereSavedIn) {
    for (const char* name : {"c", "a", "b"})
        ASSERT_TRUE(manager().saveView(producer(), name));
    // A resave writes its rows anew, wherever the server puts them.
    ASSERT_TRUE(manager().saveView(producer(), "a"));
    EXPECT_EQ(listed(), (Lines{"a", "b", "c"}));
}

TEST_F(ViewsOnServer, OnlyThisGroupsVisibleLibraryViewsAreListed) {
    // The group ends at the first #, so b#c is a name with a # in it. Srodki##d has a name
    // starting with #, which hides it; srodki#e differs in case, Srodkie has no # at all, and Inne
    // is another group.
    for (const char* section : {"Srodki#a", "Srodki#b#c", "Srodki##d", "srodki#e", "Srodkie",
                                "Srodki#programu", "Inne#f"})
        store(section, "FieldCount", "0");
    // The main program marks every column of its views.
    store("Srodki#programu", "Field0FilterAsParam", "0");
    Lines names = listed();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"a", "b#c"}));

    // The program's view is not applied either: its type numbers are not these.
    LogCapture log;
    const Lines before = columnNames();
    manager().setCurrentView(producer(), "programu");
    EXPECT_EQ(columnNames(), before);
    EXPECT_EQ(manager().currentView(producer()), "");
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(log.anyContains("programu"));
}

TEST_F(ViewsOnServer, AHiddenViewIsStoredAndAppliedButNeverListedNorActive) {
    // The leading # is part of the name, so the section gets two. Such a save writes the rows but
    // sends no signal and starts no update.
    ASSERT_TRUE(manager().saveView(producer(), "#x"));
    EXPECT_TRUE(signals.empty());
    EXPECT_EQ(runs, 0);
    EXPECT_NE(storedValue("Srodki##x", "FieldCount"), "<missing>");
    EXPECT_TRUE(listed().empty());

    // One column is taken away so that loading has something to restore. The active-view signal
    // comes although no view counts as active.
    units().pop_back();
    manager().setCurrentView(producer(), "#x");
    EXPECT_EQ(columnNames(), (Lines{"Nazwa", "Kwota", "Data", "Godzina"}));
    EXPECT_EQ(manager().currentView(producer()), "");
    EXPECT_EQ(signals, (Lines{"active p"}));
}

TEST_F(ViewsOnServer, WhatTheStoreCannotHoldLeavesTheOldViewAndIsLogged) {
    ASSERT_TRUE(manager().saveView(producer(), "v"));
    const Lines before = stored();
    signals.clear();
    // A change stays in place for the cases after it: the 65-character item is still there when
    // the names are refused, and is cleared before the save that must succeed.
    struct Case {
        const char* what;
        std::function<void()> change;
        wxString name;
        const char* logged;
    } cases[] = {
        {"a 65-character filter item",
         [&] { unit("Nazwa").filterSettings()->listSelected().Add(wxString(65, 'x')); }, "v",
         "\"Nazwa\""},
        {"a 51-character section", [] {}, wxString(51 - 7, 'n'), "49"},
        {"a slash", [] {}, "a/b", "\"/\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        LogCapture log;
        EXPECT_FALSE(manager().saveView(producer(), c.name));
        EXPECT_TRUE(log.contains(wxLOG_Error, "could not be saved"));
        EXPECT_TRUE(log.anyContains(c.logged));
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(signals.empty());
    }
    // A producer without a table has no group to store under.
    SqlProducer bare;
    EXPECT_FALSE(manager().saveView(&bare, "v"));
    EXPECT_EQ(stored(), before);
    // 50 characters fit.
    units().front().filterSettings()->listSelected().Clear();
    // The group and # take 7 characters, so a name of 43 gives a section of exactly 50, where 44
    // gave 51.
    EXPECT_TRUE(manager().saveView(producer(), wxString(50 - 7, 'n')));
}

TEST_F(ViewsOnServer, AWriteTheServerRefusesRollsTheWholeSaveBack) {
    ASSERT_TRUE(manager().saveView(producer(), "v"));
    const Lines before = stored();
    // The row of one key is refused and the others are let through, so unchanged rows below show
    // that the whole save was undone.
    db().execute("CREATE OR REPLACE FUNCTION refuse_totals() RETURNS trigger AS $$ BEGIN "
                 "IF NEW.\"Key\" = 'TotalsRowEnabled' THEN RAISE EXCEPTION 'odmowa serwera'; "
                 "END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON \"_VIEWS\" FOR EACH ROW "
                 "EXECUTE FUNCTION refuse_totals()");
    // Without a change the new rows would equal the old ones, and a save that was not rolled back
    // could go unnoticed.
    units().pop_back();
    signals.clear();
    LogCapture log;
    EXPECT_FALSE(manager().saveView(producer(), "v"));
    EXPECT_TRUE(log.contains(wxLOG_Error, "The view \"v\" could not be saved."));
    EXPECT_TRUE(log.anyContains("odmowa serwera"));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(signals.empty());
    // The one update belongs to the first save; the failed one starts none.
    EXPECT_EQ(runs, 1);
}

TEST_F(ViewsOnServer, AViewMissingPartsLoadsWhatItCan) {
    // The count promises two columns. The first is native but names a column the table does not
    // have, so it is left out and logged; the second loads and the view still becomes active.
    store("Srodki#stary", "FieldCount", "2");
    store("Srodki#stary", "Field0Name", "Usunięta");
    store("Srodki#stary", "Field0Native", "1");
    store("Srodki#stary", "Field0NativeName", "Usunieta");
    store("Srodki#stary", "Field1Name", "Nazwa");
    store("Srodki#stary", "Field1Type", "1");
    store("Srodki#stary", "Field1Native", "1");
    store("Srodki#stary", "Field1NativeName", "Nazwa");
    store("Srodki#stary", "Field1Sql", "\"Nazwa\"");
    LogCapture log;
    manager().setCurrentView(producer(), "stary");
    EXPECT_EQ(columnNames(), (Lines{"Nazwa"}));
    EXPECT_TRUE(log.anyContains(utf8("Usunięta")));
    EXPECT_EQ(manager().currentView(producer()), "stary");

    // No count: what is shown stays, and no view is active.
    store("Srodki#pusty", "Field0Name", "Kwota");
    manager().setCurrentView(producer(), "pusty");
    EXPECT_EQ(columnNames(), (Lines{"Nazwa"}));
    EXPECT_EQ(manager().currentView(producer()), "");
    // Still the update of the first view: a record without FieldCount applies nothing.
    EXPECT_EQ(runs, 1);
}

TEST_F(ViewsOnServer, AColumnWhoseSqlIsNoGridFormIsLeftOutAndNamed) {
    store("Srodki#zly", "FieldCount", "3");
    // The first text would close a bracket and go on with a statement of its own, the second reads
    // another table. The third has the form of a computed grid column and is the one that loads.
    const char* sqls[] = {"\"Nazwa\"); DELETE FROM \"_VIEWS\"; --",
                          "(SELECT \"Value\" FROM \"_SETTINGS\")", "(\"Kwota\") * (2)"};
    const char* names[] = {"Atak", "Podglad", "Podwojna"};
    for (int i = 0; i < 3; ++i) {
        const std::string p = "Field" + std::to_string(i);
        store("Srodki#zly", p + "Name", names[i]);
        store("Srodki#zly", p + "Type", "5");
        store("Srodki#zly", p + "Native", "0");
        store("Srodki#zly", p + "Sql", sqls[i]);
    }
    LogCapture log;
    manager().setCurrentView(producer(), "zly");
    EXPECT_EQ(columnNames(), (Lines{"Podwojna"}));
    EXPECT_TRUE(log.contains(wxLOG_Error, "\"Atak\""));
    EXPECT_TRUE(log.contains(wxLOG_Error, "\"Podglad\""));
    EXPECT_FALSE(log.anyContains("Podwojna"));
}

TEST_F(ViewsOnServer, RemovingTheActiveViewAppliesTheFirstLeftOrKeepsTheColumns) {
    ASSERT_TRUE(manager().saveView(producer(), "wszystko"));
    // Nazwa alone is left and saved as the active view, so getting four columns back proves that
    // the other view was applied.
    units().erase(units().begin() + 1, units().end());
    ASSERT_TRUE(manager().saveView(producer(), "jedna"));
    signals.clear();
    manager().removeCurrentView(producer());
    EXPECT_EQ(listed(), (Lines{"wszystko"}));
    EXPECT_EQ(manager().currentView(producer()), "wszystko");
    EXPECT_EQ(columnNames(), (Lines{"Nazwa", "Kwota", "Data", "Godzina"}));
    EXPECT_EQ(signals, (Lines{"views p", "active p"}));

    signals.clear();
    // With no other view to apply, the columns stay as they are, and both signals are still sent
    // because the list and the active view changed.
    manager().removeCurrentView(producer());
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(manager().currentView(producer()), "");
    EXPECT_EQ(columnNames(), (Lines{"Nazwa", "Kwota", "Data", "Godzina"}));
    EXPECT_EQ(signals, (Lines{"views p", "active p"}));

    // Nothing active: nothing happens.
    signals.clear();
    manager().removeCurrentView(producer());
    EXPECT_TRUE(signals.empty());
}

TEST_F(ViewsOnServer, AProducerMadeWhereAnEndedOneLivedStartsWithoutItsView) {
    ASSERT_TRUE(manager().saveView(producer(), "v"));
    // The optional builds both producers in the same storage, which gives the second the address
    // of the first; the assertion below makes sure of it.
    std::optional<SqlProducer> slot(std::in_place);
    SqlProducer* first = &*slot;
    // It has no table to take a group from, so it is given the one under which v was saved.
    manager().setViewsGroup(first, "Srodki");
    manager().setCurrentView(first, "v");
    ASSERT_EQ(manager().currentView(first), "v");
    // What the manager keeps for a producer has to go with it here, or the next one at this
    // address would inherit the active view.
    slot.reset();
    slot.emplace();
    ASSERT_EQ(&*slot, first);
    EXPECT_EQ(manager().currentView(&*slot), "");
    // Nor with the ended one's group: it has no table, so no views.
    EXPECT_TRUE(manager().views(&*slot).IsEmpty());
}

TEST_F(ViewsOnServer, TheSaveDialogsNameRules) {
    store("Srodki##ukryty", "FieldCount", "0");
    store("Srodki#programu", "FieldCount", "0");
    store("Srodki#programu", "Field0FilterAsParam", "0");
    ASSERT_TRUE(manager().saveView(producer(), "zwykly"));
    // An empty answer means the name may be used, also for replacing a view that exists. Refused
    // are a slash, a leading # whether or not such a view is stored, and the name of a view of the
    // main program.
    EXPECT_EQ(manager().saveNameProblem(producer(), "zwykly"), "");
    EXPECT_EQ(manager().saveNameProblem(producer(), "nowy"), "");
    for (const char* refused : {"a/b", "#x", "#ukryty", "programu"})
        EXPECT_NE(manager().saveNameProblem(producer(), refused), "") << refused;
}

} // namespace
