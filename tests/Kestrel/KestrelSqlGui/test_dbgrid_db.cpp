// The data grid's constant column against the real server: whatever the user types is shown as
// typed and never runs as SQL.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/dbgridmodel.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "grid_input.h"
#include "platform/prompter.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "update_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using namespace std::chrono_literals;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

// Rebuilds tables, producer and model for each test, so a menu click runs the whole path: scripted
// answers, a new unit, a statement on the server, rows in source_.
class GridConstantColumn : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        // Clears what an earlier test or run left before the script loads; IF EXISTS keeps a first
        // run, with no tables yet, from failing.
        db().execute("DROP TABLE IF EXISTS \"Przedmioty\", \"_PrzedmiotyD\", \"Kategorie\"");
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/grid_fixture.sql"));
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Przedmioty");
        producer_ = std::make_unique<ISqlProducer>();
        producer_->setTableDef(definition_.get());
        // Handing over the definition may already fill the units; clearing them leaves just ID and
        // Nazwa, so a third column can only be the constant.
        producer_->Units().Clear();
        producer_->addColFromTableDef("ID", "ID")->SortType = sortAscending;
        producer_->addColFromTableDef("Nazwa", "Nazwa");
        producer_->setDataSource(&source_);
        producer_->setDispatcher(&queue_);
        model_ = std::make_unique<TDbGridModel>(input_);
        model_->setSqlProducer(producer_.get());
    }
    void TearDown() override {
        {
            // Bounds the producer's destruction to 60 seconds, and the braces end the watch right
            // after it. The definition goes later, since the producer was given a bare pointer to
            // it.
            Watchdog dog(60s, "destroying the producer");
            producer_.reset();
        }
        model_.reset();
        definition_.reset();
        ProgramDatabaseTest::TearDown();
    }
    // Pumps the queue the producer dispatches to until its state is back at 0, since source_ has
    // the new rows only after that.
    void finishRun() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 30s));
    }
    // Gives the first cell of the first row as text, which is why a count is compared with "9" and
    // not 9.
    std::string scalar(const std::string& sql) { return db().query(sql).at(0, 0).toString(); }

    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    ScriptedInput input_;
    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<TDbGridModel> model_;
};

TEST_F(GridConstantColumn, TextThatLooksLikeSqlIsShownAsTypedAndTheTableStays) {
    // Pasted in unescaped, the first quote would end the literal and the DROP TABLE would stand as
    // a statement of its own.
    const std::string typed = "it's'); DROP TABLE \"Przedmioty\"; --";
    input_.script({typed, std::string("Stala")});
    model_->menuItemClick("mnuAddString");
    finishRun();

    // The streamed front() is evaluated only when the check fails, that is, when there is a call
    // to show.
    EXPECT_TRUE(prompter_.calls().empty()) << prompter_.calls().front().text;
    TDataSet* rows = source_.DataSet();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->RecordCount(), 9);
    for (rows->First(); !rows->Eof(); rows->Next())
        EXPECT_EQ(rows->FieldByName("Stala").AsString(), typed);
    // Asks the server in a separate query, because rows already fetched would still look right
    // after the table had been dropped.
    EXPECT_EQ(scalar("SELECT count(*) FROM \"Przedmioty\""), "9");
    EXPECT_EQ(model_->columns().size(), 3u);
}

TEST_F(GridConstantColumn, PolishTextKeepsItsLengthInCharacters) {
    const std::string typed = "Żółć";
    input_.script({typed, std::string("Kolor")});
    model_->menuItemClick("mnuAddString");
    finishRun();
    TDataSet* rows = source_.DataSet();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->FieldByName("Kolor").AsString(), typed);
    // The four letters take 8 bytes in UTF-8, so a length counted in bytes would give 8 here.
    EXPECT_EQ(findByAlias(producer_->Units(), "Kolor")->stringRestrictions().maxLength(), 4);
}

} // namespace
