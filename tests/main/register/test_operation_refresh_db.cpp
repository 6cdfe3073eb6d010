// The register's grid after an operation, as the main window shows it: the rows the operation
// changed and those others changed since the last read come back by their keys and change
// stamps, in place, through the program's own grid producer over a register of hundreds of
// items; what the server sends is counted in rows, never timed.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "main/register/updaters/place_updater.h"
#include "operation_fixture.h"
#include "platform/row_refresh.h"
#include "platform/schema_names.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/temporary_folder.h"
#include "ui/core/database.h"
#include "ui/transfer/export_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tavelon::assets::PlaceUpdater;
using tavelon::kestrel::ISqlProducer;
using tavelon::kestrel::ITableDefinition;
using tavelon::kestrel::TDataSet;
using tavelon::kestrel::TDataSource;
using tavelon::kestrel::TSqlUnitDef;
using tavelon::kestrel::TStringList;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Press;
using tavelon::test::QueueDispatcher;

// Items 2, 4, … 1200: an even number is shown, an odd one is free for a new item in between.
constexpr int kItems = 600;

// The register context of the main window: after an operation its grid's producer reads the
// changed rows again, by the asset table's key and change stamp.
class GridContext : public tavelon::test::OneRowContext {
public:
    GridContext(tavelon::kestrel::IDatabase& database, ISqlProducer& producer)
        : OneRowContext(database)
        , producer_(producer) {}

    void refreshItems(const std::vector<std::string>& itemIds) override {
        if (!refreshesGrid)
            return;
        TStringList ident;
        for (const std::string& id : itemIds)
            ident.Add(id);
        producer_.setChangeStamp(std::string(tavelon::schema::colModificationDate),
                                 std::string(tavelon::schema::colModificationTime),
                                 std::string(tavelon::schema::tableDeletedAssets));
        producer_.refreshRows(ident);
    }

    // Off: the operation's own row is not asked for by its key, as on another workstation.
    bool refreshesGrid = true;

private:
    ISqlProducer& producer_;
};

class OperationRefresh : public tavelon::test::OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        // A register written the day before, past every refresh's window.
        exec("ALTER TABLE \"Tavelon\" DISABLE TRIGGER \"Tavelon_Stempel\"");
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\",\"Nazwa\","
             "\"Dane Potwierdzone\",\"Data Danych\",\"Data Modyfikacji\",\"Czas Modyfikacji\") "
             "SELECT g, 'tavelon', 'B1', 'Przedmiot ' || g, 'tak', '2024-02-01', CURRENT_DATE - 1, "
             "LOCALTIME(0) FROM generate_series(2, " +
             std::to_string(2 * kItems) + ", 2) g");
        exec("ALTER TABLE \"Tavelon\" ENABLE TRIGGER \"Tavelon_Stempel\"");
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Tavelon");
        producer_ = std::make_unique<ISqlProducer>();
        producer_->setTableDef(definition_.get());
        producer_->Units().Clear();
        for (const char* name : {"ID Przedmiotu", "Nazwa", "Budynek", "Pomieszczenie"})
            ASSERT_NE(producer_->addColFromTableDef(name, name), nullptr) << name;
        unit("ID Przedmiotu").SortType = tavelon::kestrel::sortAscending;
        producer_->setDataSource(&source_);
        producer_->setDispatcher(&queue_);
        // As the main window sets them before its first read.
        producer_->setChangeStamp(std::string(tavelon::schema::colModificationDate),
                                  std::string(tavelon::schema::colModificationTime),
                                  std::string(tavelon::schema::tableDeletedAssets));
        producer_->setChunkSeam([this](std::size_t rows) {
            const std::lock_guard<std::mutex> hold(readsLock_);
            reads_.push_back(rows);
        });
        grid_ = std::make_unique<GridContext>(*database_, *producer_);
        gridInstalled_ = std::make_unique<tavelon::assets::ScopedRegisterContext>(*grid_);
    }
    void TearDown() override {
        gridInstalled_.reset();
        grid_.reset();
        producer_.reset();
        definition_.reset();
        OperationTest::TearDown();
    }

    TSqlUnitDef& unit(const std::string& name) {
        return *tavelon::kestrel::findByAlias(producer_->Units(), name);
    }
    // The register read whole, as the main window reads it when it opens.
    void readRegister() {
        producer_->Update();
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 30s));
        takeReads();
    }
    // The rows each statement of the producer brought since the last call.
    std::vector<std::size_t> takeReads() {
        EXPECT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 30s));
        const std::lock_guard<std::mutex> hold(readsLock_);
        return std::exchange(reads_, {});
    }

    // The item moved to building B2 through the relocation's dialog.
    void relocate(int id) {
        ASSERT_TRUE(grid_->select(std::to_string(id)));
        dialogs_.script({[](FakePropertiesDialog& d) {
            d.type("Budynek", "B2");
            d.type("Data Danych", "2024-03-15");
            return Press::Ok;
        }});
        PlaceUpdater op(nullptr, false);
        ASSERT_TRUE(op.perform());
    }

    TDataSet& shown() { return *source_.DataSet(); }
    std::vector<std::string> column(const std::string& name) {
        std::vector<std::string> out;
        const TDataSet& rows = shown();
        const int field = rows.FieldByName(name).Index();
        for (int row = 0; row < rows.RecordCount(); ++row)
            out.push_back(rows.Fields(field).DisplayTextAt(row));
        return out;
    }
    int rowOf(int id) {
        const std::vector<std::string> ids = column("ID Przedmiotu");
        const auto found = std::find(ids.begin(), ids.end(), std::to_string(id));
        return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
    }
    std::string cell(int id, const std::string& name) {
        const int row = rowOf(id);
        return row < 0 ? "<none>" : column(name)[static_cast<std::size_t>(row)];
    }
    // What another user's program writes: the row and its change stamp, committed.
    void anotherUserChanges(const std::string& set, int id) {
        anotherUserCommits(
            {"UPDATE \"Tavelon\" SET " + set +
             ", \"Data Modyfikacji\"=CURRENT_DATE, \"Czas Modyfikacji\"=LOCALTIME(0) "
             "WHERE \"ID Przedmiotu\"=" +
             std::to_string(id)});
    }

    // The first cell of the first row, as text, on that connection.
    static std::string firstCell(tavelon::kestrel::IDatabase& on, const std::string& sql) {
        std::unique_ptr<tavelon::kestrel::TmQuery> query = on.openQuery(sql);
        EXPECT_TRUE(query && !query->Eof()) << sql;
        return query && !query->Eof() ? query->Fields(0).AsString() : std::string();
    }
    // Waits until the server's clock has gone past the moment by more than the refresh's slack.
    static void waitBeyondTheSlack(tavelon::kestrel::IDatabase& on, const std::string& moment) {
        const std::string past = "SELECT CASE WHEN clock_timestamp() > CAST('" + moment +
                                 "' AS TIMESTAMPTZ) + INTERVAL '" +
                                 std::to_string(tavelon::platform::kStampSlack + 2) +
                                 " second' THEN 'tak' ELSE 'nie' END";
        while (firstCell(on, past) == "nie")
            std::this_thread::sleep_for(250ms);
    }

    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<GridContext> grid_;
    std::unique_ptr<tavelon::assets::ScopedRegisterContext> gridInstalled_;
    std::mutex readsLock_;
    std::vector<std::size_t> reads_;
};

TEST_F(OperationRefresh, ARelocationReadsBackItsRowAloneAndShowsItWhereItWas) {
    readRegister();
    ASSERT_EQ(shown().RecordCount(), kItems);
    const int place = rowOf(300);
    shown().setRecNo(place);

    relocate(300);

    // One statement, one row: not the register again.
    EXPECT_EQ(takeReads(), std::vector<std::size_t>{1});
    EXPECT_EQ(shown().RecordCount(), kItems);
    EXPECT_EQ(rowOf(300), place);
    EXPECT_EQ(cell(300, "Budynek"), "B2");
    EXPECT_EQ(cell(298, "Budynek"), "B1");
    EXPECT_EQ(shown().RecNo(), place) << "the user stays on the item";
    EXPECT_EQ(producer_->readProgress().rows, static_cast<std::size_t>(kItems));
}

TEST_F(OperationRefresh, WhatAnotherUserChangedSinceTheReadShowsAfterTheNextOperation) {
    readRegister();
    anotherUserChanges("\"Nazwa\"='Szafa pancerna'", 1000);
    anotherUserCommits({"INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\","
                        "\"Nazwa\",\"Data Danych\",\"Data Modyfikacji\",\"Czas Modyfikacji\") "
                        "VALUES (301,'tavelon','B1','Nowy regał','2024-03-01',CURRENT_DATE,"
                        "LOCALTIME(0))"});
    EXPECT_EQ(cell(1000, "Nazwa"), "Przedmiot 1000");

    relocate(300);

    // The operation's row and the two others: three rows in one statement.
    EXPECT_EQ(takeReads(), std::vector<std::size_t>{3});
    EXPECT_EQ(cell(1000, "Nazwa"), "Szafa pancerna");
    EXPECT_EQ(cell(300, "Budynek"), "B2");
    // The new item stands where the sort puts it.
    EXPECT_EQ(rowOf(301), rowOf(300) + 1);
    EXPECT_EQ(cell(301, "Nazwa"), "Nowy regał");
    EXPECT_EQ(shown().RecordCount(), kItems + 1);

    // Rows stamped shortly before the last read may be read again: still the rows changed, one
    // statement, not the register.
    relocate(302);
    const std::vector<std::size_t> again = takeReads();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_GE(again[0], 1u);
    EXPECT_LE(again[0], 4u);
    EXPECT_EQ(cell(302, "Budynek"), "B2");
}

TEST_F(OperationRefresh, ARowThatNoLongerPassesTheFilterGoes) {
    unit("Budynek").FilterSettings().ListSelected().Add("B1");
    readRegister();
    ASSERT_EQ(shown().RecordCount(), kItems);
    anotherUserChanges("\"Budynek\"='B7'", 40);
    const int place = rowOf(300);
    shown().setRecNo(place);

    relocate(300);

    EXPECT_EQ(takeReads(), std::vector<std::size_t>{2});
    EXPECT_EQ(rowOf(300), -1);
    EXPECT_EQ(rowOf(40), -1);
    EXPECT_EQ(shown().RecordCount(), kItems - 2);
    const std::vector<std::string> buildings = column("Budynek");
    EXPECT_EQ(std::count(buildings.begin(), buildings.end(), "B1"), kItems - 2);
    // The user stands on the item after the one that went.
    EXPECT_EQ(cell(302, "ID Przedmiotu"), column("ID Przedmiotu")[shown().RecNo()]);
}

// Two changes committed long after they began, while the register was read again between:
// the month's run, which writes its rows at once and commits at the end, and an operation
// whose dialog stays open. Each reaches the next refresh, however long it took.
TEST_F(OperationRefresh, ChangesCommittedLongAfterTheyBeganReachTheNextRefresh) {
    grid_->refreshesGrid = false;
    readRegister();
    std::unique_ptr<tavelon::kestrel::IDatabase> run =
        tavelon::test::connectProgram(databaseName());
    run->StartTransaction();
    const std::string began = firstCell(*run, "SELECT CAST(clock_timestamp() AS TEXT)");
    const tavelon::kestrel::ISqlUnifier& dialect = *run->sqlUnifier();
    ASSERT_TRUE(run->execQuery("UPDATE \"Tavelon\" SET \"Nazwa\"='Po naliczeniu',\"Data "
                               "Modyfikacji\"=" +
                               dialect.currDate() + ",\"Czas Modyfikacji\"=" + dialect.currTime() +
                               " WHERE \"ID Przedmiotu\"=1000"));

    ASSERT_TRUE(grid_->select("300"));
    dialogs_.script({[&](FakePropertiesDialog& d) {
        // The dialog held open past the slack; the register read again meanwhile.
        waitBeyondTheSlack(*run, began);
        producer_->Update();
        EXPECT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 30s));
        EXPECT_EQ(cell(1000, "Nazwa"), "Przedmiot 1000");
        run->Commit();
        d.type("Budynek", "B2");
        d.type("Data Danych", "2024-03-15");
        return Press::Ok;
    }});
    PlaceUpdater op(nullptr, false);
    ASSERT_TRUE(op.perform());
    takeReads();

    // A refresh that asks for another item: both changes come by their stamps.
    const tavelon::test::LogMark log;
    TStringList ident;
    ident.Add("2");
    producer_->refreshRows(ident);
    EXPECT_EQ(takeReads(), std::vector<std::size_t>{3}) << ::testing::PrintToString(log.messages());
    EXPECT_EQ(cell(1000, "Nazwa"), "Po naliczeniu");
    EXPECT_EQ(cell(300, "Budynek"), "B2");
    EXPECT_EQ(shown().RecordCount(), kItems);

    // The relocation is stamped with the day and time it was written, not those of its dialog's
    // opening.
    EXPECT_EQ(rows("SELECT CASE WHEN \"Data Modyfikacji\" + \"Czas Modyfikacji\" >= CAST('" +
                   began + "' AS TIMESTAMPTZ) + INTERVAL '" +
                   std::to_string(tavelon::platform::kStampSlack) +
                   " second' THEN 'tak' ELSE 'nie' END FROM \"Tavelon\" WHERE \"ID "
                   "Przedmiotu\"=300"),
              (tavelon::test::Rows{{"tak"}}));
}

TEST_F(OperationRefresh, ARowAnotherUserDeletedLeavesAtTheNextRefresh) {
    readRegister();
    anotherUserCommits({"DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\" IN (40, 1200)"});
    ASSERT_NE(rowOf(40), -1);

    relocate(300);
    takeReads();

    EXPECT_EQ(rowOf(40), -1);
    EXPECT_EQ(rowOf(1200), -1);
    EXPECT_EQ(shown().RecordCount(), kItems - 2);
    EXPECT_EQ(cell(300, "Budynek"), "B2");
}

// Writers that are not the program's operations: an import that writes a row with the stamp of
// the file it came from, psql changing a row without a stamp, a deletion balanced by the
// insertion so that the count stays. Each reaches the next refresh, in the same one statement.
TEST_F(OperationRefresh, EveryWritersChangeReachesTheNextRefresh) {
    readRegister();
    anotherUserCommits(
        {"DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=40",
         "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\",\"Nazwa\","
         "\"Data Danych\",\"Data Modyfikacji\",\"Czas Modyfikacji\") VALUES (9002,'tavelon',"
         "'B1','Z importu','2024-03-01','2001-01-01','08:00:00')",
         "UPDATE \"Tavelon\" SET \"Nazwa\"='Z psql' WHERE \"ID Przedmiotu\"=1000"});
    ASSERT_NE(rowOf(40), -1);

    relocate(300);

    // The operation's row, the imported one and the one psql changed; the deleted key comes
    // with them.
    EXPECT_EQ(takeReads(), std::vector<std::size_t>{3});
    EXPECT_EQ(rowOf(40), -1);
    EXPECT_EQ(cell(9002, "Nazwa"), "Z importu");
    EXPECT_EQ(rowOf(9002), kItems - 1) << "put where the sort places it";
    EXPECT_EQ(cell(1000, "Nazwa"), "Z psql");
    EXPECT_EQ(cell(300, "Budynek"), "B2");
    EXPECT_EQ(shown().RecordCount(), kItems);

    // A deleted key put back later shows again.
    anotherUserCommits({"INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Nazwa\") "
                        "VALUES (40,'tavelon','Wrócił')"});
    relocate(302);
    takeReads();
    EXPECT_EQ(cell(40, "Nazwa"), "Wrócił");
    EXPECT_EQ(shown().RecordCount(), kItems + 1);
}

// A key recorded as deleted whose row is there again, written past the stamping trigger as a
// restore of the table does: the row stays shown and nothing is read whole.
TEST_F(OperationRefresh, ARowWrittenAgainPastTheDeletionRecordStays) {
    readRegister();
    exec("INSERT INTO \"_Usuniete\" VALUES (40, CURRENT_DATE, LOCALTIME(0))");

    relocate(300);

    EXPECT_EQ(takeReads(), std::vector<std::size_t>{1});
    EXPECT_EQ(cell(40, "Nazwa"), "Przedmiot 40");
    EXPECT_EQ(shown().RecordCount(), kItems);
}

// An operation on an item another user deleted says so, writes nothing, and the item leaves
// the register: deleted before the operation began, or while its dialog was open.
TEST_F(OperationRefresh, AnOperationOnAnItemAnotherUserDeletedSaysSo) {
    for (const bool duringDialog : {false, true}) {
        SCOPED_TRACE(duringDialog ? "deleted while the dialog was open" : "deleted before");
        const int id = duringDialog ? 302 : 300;
        readRegister();
        ASSERT_TRUE(grid_->select(std::to_string(id)));
        const std::string remove =
            "DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" + std::to_string(id);
        if (!duringDialog)
            anotherUserCommits({remove});
        prompter_.clear();
        dialogs_.script({[&](FakePropertiesDialog& d) {
            if (duringDialog)
                anotherUserCommits({remove});
            d.type("Budynek", "B2");
            d.type("Data Danych", "2024-03-15");
            return Press::Ok;
        }});
        const tavelon::test::LogMark log;
        PlaceUpdater op(nullptr, false);
        EXPECT_FALSE(op.perform());
        takeReads();
        SCOPED_TRACE(::testing::PrintToString(log.messages()));

        tavelon::test::Lines told;
        for (const auto& call : prompter_.calls())
            told.push_back(call.text);
        EXPECT_EQ(told, (tavelon::test::Lines{tavelon::kestrel::kRemovedMeanwhile}));
        EXPECT_EQ(rowOf(id), -1);
        EXPECT_EQ(count("Historia"), (tavelon::test::Rows{{"0"}}));
    }
}

} // namespace

namespace {

// What other writers leave for the refresh button, each reaching the grid in one statement of
// the rows changed (the reads counted, a whole read being one of every row): psql changing a
// row without its stamp, a deletion with an insertion stamped long ago so that the count
// stays, and nothing at all.
std::vector<std::string> firstColumn(const tavelon::test::Rows& rows) {
    std::vector<std::string> out;
    for (const tavelon::test::Lines& row : rows)
        out.push_back(row.at(0));
    return out;
}

struct ButtonCase {
    const char* what;
    std::vector<std::string> statements;
    std::size_t rowsRead;
    int shownAfter;
};

class RefreshButton : public OperationRefresh, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(RefreshButton, BringsWhatOthersWroteWithoutAWholeRead) {
    const ButtonCase& c = GetParam();
    readRegister();
    shown().setRecNo(rowOf(1000));
    anotherUserCommits(c.statements);

    EXPECT_TRUE(producer_->refreshChanged());
    EXPECT_EQ(takeReads(), std::vector<std::size_t>{c.rowsRead});
    EXPECT_EQ(shown().RecordCount(), c.shownAfter);
    EXPECT_EQ(producer_->readProgress().rows, static_cast<std::size_t>(c.shownAfter));
    // Every row as a whole read brings it, in the sort's order.
    const std::vector<std::string> ids = column("ID Przedmiotu");
    EXPECT_EQ(ids, firstColumn(rows("SELECT \"ID Przedmiotu\" FROM \"Tavelon\" ORDER BY \"ID "
                                    "Przedmiotu\"")));
    const std::vector<std::string> names = column("Nazwa");
    EXPECT_EQ(names, firstColumn(rows("SELECT \"Nazwa\" FROM \"Tavelon\" ORDER BY \"ID "
                                      "Przedmiotu\"")));
    EXPECT_EQ(cell(1000, "ID Przedmiotu"), column("ID Przedmiotu")[shown().RecNo()])
        << "the cursor stays on its item";
    EXPECT_TRUE(producer_->goneCurrentRow().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RefreshButton,
    ::testing::Values(
        ButtonCase{"nothing changed", {}, 1, kItems},
        ButtonCase{"psql updates a row without its stamp",
                   {"UPDATE \"Tavelon\" SET \"Nazwa\"='Z psql' WHERE \"ID Przedmiotu\"=1000"},
                   1,
                   kItems},
        ButtonCase{"a deletion and an insertion stamped long ago",
                   {"DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=40",
                    "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\","
                    "\"Nazwa\",\"Data Danych\",\"Data Modyfikacji\",\"Czas Modyfikacji\") VALUES "
                    "(41,'tavelon','B1','Stary stempel','2024-03-01','2001-01-01','08:00:00')"},
                   1,
                   kItems}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// The button reads whole what it cannot bring up to date: a view whose filter changed since
// the last read, and more rows changed than a fiftieth of the rows shown (a screenful at
// least). The row under the cursor that another user deleted is named.
TEST_F(OperationRefresh, TheRefreshButtonReadsWholeWhatItCannotBringUpToDate) {
    readRegister();
    unit("Budynek").FilterSettings().ListSelected().Add("B1");
    anotherUserChanges("\"Budynek\"='B7'", 40);
    EXPECT_FALSE(producer_->refreshChanged());
    const std::vector<std::size_t> filtered = takeReads();
    // Each chunk tells the rows read so far: the last, every row the filter takes.
    ASSERT_FALSE(filtered.empty());
    EXPECT_EQ(filtered.back(), static_cast<std::size_t>(kItems - 1));
    EXPECT_EQ(shown().RecordCount(), kItems - 1);

    anotherUserCommits({"UPDATE \"Tavelon\" SET \"Nazwa\"=\"Nazwa\" || '!' WHERE \"ID "
                        "Przedmiotu\" <= " +
                        std::to_string(2 * (tavelon::platform::kFirstReadRows + 1))});
    EXPECT_FALSE(producer_->refreshChanged());
    takeReads();
    EXPECT_EQ(cell(2, "Nazwa"), "Przedmiot 2!");
    EXPECT_EQ(shown().RecordCount(), kItems - 1);
}

TEST_F(OperationRefresh, TheRowUnderTheCursorAnotherUserDeletedIsNamed) {
    readRegister();
    const int place = rowOf(300);
    shown().setRecNo(place);
    anotherUserCommits({"DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\" IN (300, 40)"});

    EXPECT_TRUE(producer_->refreshChanged());
    EXPECT_EQ(takeReads(), std::vector<std::size_t>{1});
    EXPECT_EQ(rowOf(300), -1);
    EXPECT_EQ(shown().RecNo(), place - 1) << "on the item that followed, one row up";
    EXPECT_EQ(cell(302, "ID Przedmiotu"), column("ID Przedmiotu")[shown().RecNo()]);
    const ISqlProducer::RowTexts gone = producer_->goneCurrentRow();
    EXPECT_NE(std::find(gone.begin(), gone.end(),
                        std::pair<std::string, std::string>("Nazwa", "Przedmiot 300")),
              gone.end())
        << ::testing::PrintToString(gone);

    // A row deleted away from the cursor names nothing.
    anotherUserCommits({"DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=1200"});
    EXPECT_TRUE(producer_->refreshChanged());
    takeReads();
    EXPECT_EQ(rowOf(1200), -1);
    EXPECT_TRUE(producer_->goneCurrentRow().empty());
}

// An import of the dialog library into the asset table, its rows stamped as the file had them
// long ago: the server stamps them as written, and the refresh button brings them alone.
TEST_F(OperationRefresh, TheRefreshButtonBringsTheRowsOfAnImport) {
    readRegister();
    // Two rows of the table as the library's import reads them, made of item 300's.
    const std::string line =
        "SELECT string_agg(CASE key WHEN 'ID Przedmiotu' THEN CAST(? AS TEXT) WHEN 'Nazwa' THEN "
        "'Z pliku' WHEN 'Data Modyfikacji' THEN '2001-01-01' WHEN 'Czas Modyfikacji' THEN "
        "'08:00:00' ELSE COALESCE(value,'') END, chr(9) ORDER BY n) FROM \"Tavelon\" t, "
        "json_each_text(row_to_json(t)) WITH ORDINALITY AS c(key, value, n) WHERE "
        "\"ID Przedmiotu\"=300";
    std::string text;
    for (const char* id : {"301", "1201"}) {
        std::string sql = line;
        sql.replace(sql.find('?'), 1, std::string("'") + id + "'");
        text += rows(sql).at(0).at(0) + "\r\n";
    }
    const tavelon::test::TemporaryFolder folder("tavelon-import-refresh");
    const std::string path = (folder.path() / "srodki.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    {
        tavelon::ui::Database library(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(library.connect("", "")) << library.lastError();
        tavelon::ui::ImportSettings settings;
        settings.tableName = "Tavelon";
        settings.path = wxString::FromUTF8(path);
        tavelon::platform::SilentProgress progress;
        ASSERT_EQ(tavelon::ui::ImportRun(library, settings).run(progress).outcome,
                  tavelon::ui::RunResult::Outcome::Done);
    }

    EXPECT_TRUE(producer_->refreshChanged());
    EXPECT_EQ(takeReads(), std::vector<std::size_t>{2});
    EXPECT_EQ(shown().RecordCount(), kItems + 2);
    EXPECT_EQ(cell(301, "Nazwa"), "Z pliku");
    EXPECT_EQ(rowOf(301), rowOf(300) + 1) << "put where the sort places it";
    EXPECT_EQ(rowOf(1201), kItems + 1);
}

} // namespace
