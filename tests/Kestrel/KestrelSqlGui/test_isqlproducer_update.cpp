// The producer's update cycle without a server: when an update runs at all, holds, the moment
// the statement is made, and a run that cannot connect.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/prompter.h"
#include "tavelon/test/queue_dispatcher.h"
#include "units.h"
#include "update_recorder.h"

#include <gtest/gtest.h>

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

using Events = std::vector<std::string>;

class ProducerCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(IDatabase::global(), nullptr) << "these tests run without a connection";
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Tavelon");
        producer_ = std::make_unique<ISqlProducer>();
        producer_->setTableDef(definition_.get());
        producer_->setDispatcher(&queue_);
        recorder_ = std::make_unique<UpdateRecorder>(*producer_, source_);
    }
    void TearDown() override {
        producer_.reset();
        recorder_.reset();
    }

    void addUnits() { addUnit(producer_->Units(), "Nazwa", "\"Nazwa\"", ftString, 60); }
    void finishRun() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 10s));
    }

    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<UpdateRecorder> recorder_;
};

TEST_F(ProducerCycleTest, WithoutADataSourceOrUnitsAnUpdateOnlyAnnouncesItself) {
    struct Case {
        const char* name;
        bool dataSource;
        bool units;
    };
    const Case cases[] = {{"no data source", false, true}, {"no units", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        producer_->Units().Clear();
        if (c.units)
            addUnits();
        producer_->setDataSource(c.dataSource ? &source_ : nullptr);
        recorder_->clear();
        producer_->Update();
        EXPECT_EQ(recorder_->events, Events{"BeforeUpdate"});
        EXPECT_EQ(producer_->state(), 0);
        EXPECT_EQ(queue_.pendingSteps(), 0u);
        EXPECT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 1s));
    }
}

TEST_F(ProducerCycleTest, NestedHoldsReleaseAtTheLastEnableWhichPostsWithoutBeforeUpdate) {
    addUnits();
    producer_->setDataSource(&source_);
    producer_->disableUpdating();
    producer_->disableUpdating();
    producer_->Update();
    producer_->enableUpdating();
    EXPECT_EQ(recorder_->events, Events{"BeforeUpdate"});
    EXPECT_EQ(producer_->state(), 0);
    EXPECT_EQ(queue_.pendingSteps(), 0u);

    producer_->enableUpdating();
    EXPECT_EQ(recorder_->events, (Events{"BeforeUpdate", "OnChangeState 2"}));
    EXPECT_EQ(producer_->state(), 2);

    // Without any Update in between the last enable posts all the same.
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    finishRun();
    recorder_->clear();
    producer_->disableUpdating();
    producer_->enableUpdating();
    EXPECT_EQ(recorder_->events, Events{"OnChangeState 2"});
    finishRun();
}

TEST_F(ProducerCycleTest, TheStatementIsTheOneOfTheUnitsWhenTheUpdateWasPosted) {
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    addUnits();
    producer_->setDataSource(&source_);
    producer_->Update();
    const std::string posted = producer_->generateSelectCommand();
    addUnit(producer_->Units(), "Kategoria", "\"Kategoria\"", ftString, 50);
    finishRun();
    EXPECT_EQ(producer_->CurrentSql(), posted);

    // A second update replaces the waiting statement without a word.
    recorder_->clear();
    producer_->Update();
    producer_->setTotalsRowEnabled(true);
    producer_->Update();
    EXPECT_EQ(recorder_->events, (Events{"BeforeUpdate", "OnChangeState 2", "BeforeUpdate"}));
    finishRun();
    EXPECT_EQ(producer_->CurrentSql(), producer_->generateSelectCommand());
}

TEST_F(ProducerCycleTest, ARunThatCannotConnectEndsAndTellsTheUserOnce) {
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    addUnits();
    producer_->setDataSource(&source_);
    producer_->Update();
    finishRun();
    EXPECT_EQ(recorder_->events, (Events{"BeforeUpdate", "OnChangeState 2", "OnChangeState 0"}));
    EXPECT_EQ(source_.DataSet(), nullptr);
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Nie udało się odczytać danych widoku.\n"
                             "Program nie jest połączony z bazą danych.");
    EXPECT_EQ(queue_.pendingSteps(), 0u);
}

// What waits for the rows continues from the event that ends the run, not from a loop of its
// own: at once when nothing runs, after the last of the waiting statements otherwise, and
// whether the run completed or failed.
TEST_F(ProducerCycleTest, AStepForWhenIdleRunsOnceTheLastStatementsRunIsOver) {
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    addUnits();
    producer_->setDataSource(&source_);
    Events steps;
    producer_->whenIdle([&] { steps.push_back("idle at once"); });
    EXPECT_EQ(steps, Events{"idle at once"});

    producer_->Update();
    producer_->whenIdle(
        [&] { steps.push_back("after the run " + std::to_string(producer_->state())); });
    EXPECT_EQ(steps, Events{"idle at once"}) << "the run has not ended yet";
    // A newer statement posted before the first run ends: the step waits for its run too.
    producer_->Update();
    finishRun();
    EXPECT_EQ(steps, (Events{"idle at once", "after the run 0"}));
    EXPECT_EQ(prompter.calls().size(), 1u) << "the failed run still told the user once";

    // A step may post a statement of its own; the next step waits for that run.
    producer_->Update();
    producer_->whenIdle([&] {
        steps.push_back("first");
        producer_->Update();
        producer_->whenIdle([&] { steps.push_back("second"); });
    });
    finishRun();
    ASSERT_TRUE(queue_.pumpUntil([&] { return steps.size() == 4; }, 10s));
    EXPECT_EQ(steps, (Events{"idle at once", "after the run 0", "first", "second"}));
}

TEST(ProducerHolds, EnablingWhatWasNeverDisabledEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ISqlProducer producer;
            producer.enableUpdating();
        },
        ::testing::ExitedWithCode(1), "Naruszony warunek: \\[DisableUpdatingCount>0\\]");
}

} // namespace
