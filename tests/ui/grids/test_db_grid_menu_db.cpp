// The columns the grid's menu builds, run on the real server: a constant text stays a value
// whatever it holds, and every computed column's SQL runs and gives what it says.
#include "platform/prompter.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/toolkit_base.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/sql_producer.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::ui;
using namespace std::chrono_literals;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::DescriptionTest;
using tavelon::test::LogCapture;

namespace {

// Hands out the queued answers in order, one per question. Once the queue is empty it returns
// false and leaves the value as it came, so a test must queue an answer for each question its
// command will put.
class ScriptedEntry : public TextEntry {
public:
    bool ask(const wxString&, const wxString&, wxString& value) override {
        if (answers.empty())
            return false;
        value = fromUtf8(answers.front());
        answers.pop_front();
        return true;
    }
    std::deque<std::string> answers;
};

// Tells run() that a query has ended: it compares the count before and after, so the absolute
// number does not matter.
struct UpdateCounter {
    void hit() { ++count; }
    int count = 0;
};

// Two assets viewed through one producer whose columns the commands change.
class DbGridMenuRun : public DescriptionTest {
protected:
    // The table and its descriptions are written first, then the definition is built over them,
    // then the producer over the definition. Both signals are connected before any command can
    // start a query.
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Srodki\" (\"nazwa\" VARCHAR(40), \"kwota\" NUMERIC(12,2), "
                     "\"ilosc\" INTEGER, \"data\" DATE)");
        describe("Srodki", "nazwa", "Type", "string");
        describe("Srodki", "nazwa", "Max", "40");
        describe("Srodki", "kwota", "Type", "currency");
        describe("Srodki", "ilosc", "Type", "integer");
        describe("Srodki", "data", "Type", "date");
        db().execute("INSERT INTO \"Srodki\" VALUES ('Biurko dębowe', 1234.50, 2, '2024-03-05'), "
                     "('Krzesło', 99.99, 10, '2023-12-31')");
        table_ = std::make_unique<TableDefinition>(database(), "Srodki");
        ASSERT_EQ(table_->columns().size(), 4u);
        producer_ = std::make_unique<SqlProducer>();
        producer_->setTableDef(table_.get());
        // Up to 32 units, appending computed columns does not reallocate the storage.
        producer_->units().reserve(32);
        // Commands change the units and the keys follow at the next update, so after run() returns
        // select() can find the columns just added by name.
        producer_->beforeUpdate.connect(commands_.get(), &DbGridCommands::rebuildColumnKeys);
        producer_->updated.connect(&updates_, &UpdateCounter::hit);
        commands_->setProducer(producer_.get());
        // No update has run yet, so the keys are built by hand for the first select().
        commands_->rebuildColumnKeys();
    }
    // The producer goes before the table definition it points to, and while the counter and the
    // commands connected to it still exist. Events still queued are then processed before the base
    // fixture is torn down.
    void TearDown() override {
        producer_.reset();
        table_.reset();
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        DescriptionTest::TearDown();
    }

    // Selects the grid columns of these keys; the last is the clicked one.
    void select(const std::vector<std::string>& keys) {
        std::vector<int> columns;
        for (const std::string& key : keys)
            for (std::size_t i = 0; i < commands_->columnKeys().size(); ++i)
                if (toUtf8(commands_->columnKeys()[i]) == key)
                    columns.push_back(static_cast<int>(i));
        // A key that is missing, or shared by two columns, shows up as a wrong count. The list
        // must not be empty, because back() is taken from it below. The assertion leaves only this
        // helper, not the calling test.
        ASSERT_EQ(columns.size(), keys.size());
        commands_->setSelectedColumns(columns);
        commands_->setClickedColumn(columns.back());
    }

    // Runs the command; true once the query it started has ended. The application object is
    // the console one wxInitializer makes, not a wxApp, hence not wxTheApp.
    bool run(int id) {
        // Taken before the command starts, so that an update arriving at once is still seen as a
        // change.
        const int before = updates_.count;
        commands_->run(id);
        // No event loop runs here, so the pending events are processed by hand at each try;
        // without that the update could stay queued until the wait gives up.
        return tavelon::test::eventually([&] {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            return updates_.count != before;
        });
    }

    // The column of the last result as texts, row by row.
    std::vector<std::string> values(const std::string& column) {
        Query result = producer_->resultQuery();
        std::vector<std::string> out;
        // The loop ends at the first row number that gotoRow() refuses, so the size of the result
        // need not be known and an empty one gives an empty vector.
        for (unsigned row = 0; result.gotoRow(row); ++row)
            out.push_back(toUtf8(result[fromUtf8(column)].MakeString()));
        return out;
    }

    SqlProducer& producer() { return *producer_; }
    ScriptedEntry entry_;
    // Keeps a reference to entry_, so it is declared after it.
    std::unique_ptr<DbGridCommands> commands_ = std::make_unique<DbGridCommands>(entry_);
    UpdateCounter updates_;
    RecordingPrompter prompter_;
    // Declared after the prompter it refers to, so it is destroyed first.
    ScopedPrompter scoped_{prompter_};

private:
    std::unique_ptr<TableDefinition> table_;
    // Declared after table_, so that the producer is destroyed before the definition it points to
    // even without TearDown().
    std::unique_ptr<SqlProducer> producer_;
};

TEST_F(DbGridMenuRun, AConstantTextIsShownAsTypedAndRunsNothing) {
    const LogCapture log;
    // The quote, bracket and semicolon would end a badly quoted literal, and the trailing dashes
    // would comment out what follows it. If any of it ran as SQL, the table would be gone.
    const std::string text = "it's'); DROP TABLE \"Srodki\"; --";
    select({"nazwa"});
    // The constant is asked for first, then the name of its column.
    entry_.answers = {text, "Stała"};
    ASSERT_TRUE(run(idConstString));
    EXPECT_TRUE(producer().resultQuery().isValid()) << toUtf8(producer().queryString());
    // The constant is repeated for each of the two assets, character for character.
    EXPECT_EQ(values("Stała"), (std::vector<std::string>{text, text}));
    EXPECT_TRUE(tableExists("Srodki"));
    EXPECT_EQ(db().query("SELECT count(*) FROM \"Srodki\"").at(0, 0).toString(), "2");
    EXPECT_FALSE(log.contains(wxLOG_Error, "Cannot read"));
}

// The steps build on one another: each computed column stays in the view for the later queries, so
// a new one must also run beside those made before it.
TEST_F(DbGridMenuRun, EveryComputedColumnRuns) {
    const LogCapture log;
    // Ordered by name, so that rows come in a known order.
    select({"nazwa"});
    // Sorted ascending, 'Biurko dębowe' precedes 'Krzesło', which is the order of the expected
    // values below.
    ASSERT_TRUE(run(idSortAscending));

    select({"kwota", "ilosc"});
    entry_.answers = {"Iloczyn"};
    // No keeps the source columns, which the next steps select again.
    prompter_.script({Answer::No});
    ASSERT_TRUE(run(idLinkMultiply));
    // 1234.50 * 2 = 2469 and 99.99 * 10 = 999.9, with no trailing zeros in the text.
    EXPECT_EQ(values("Iloczyn"), (std::vector<std::string>{"2469", "999.9"}));

    for (const int id : {idLinkPlus, idLinkMinus, idLinkDivide}) {
        select({"kwota", "ilosc"});
        // The command's number keeps the three column names distinct; the deletion below finds
        // them by these names.
        entry_.answers = {"Wynik" + std::to_string(id)};
        prompter_.script({Answer::No});
        ASSERT_TRUE(run(id));
        EXPECT_TRUE(producer().resultQuery().isValid()) << toUtf8(producer().queryString());
    }
    // The quotients: 1234.50 / 2 = 617.25 and 99.99 / 10 = 9.999, so the two decimals of the
    // source do not round the result.
    EXPECT_EQ(values("Wynik118"), (std::vector<std::string>{"617.25", "9.999"}));

    // Joined in grid order, not in the order they were picked.
    select({"nazwa", "data", "ilosc"});
    entry_.answers = {"Opis"};
    prompter_.script({Answer::No});
    ASSERT_TRUE(run(idLinkStrings));
    EXPECT_EQ(values("Opis"),
              (std::vector<std::string>{"Biurko dębowe22024-03-05", "Krzesło102023-12-31"}));

    select({"nazwa"});
    // Start, length and column name, in the order they are asked. The start counts from 1 and both
    // count characters, not bytes: four from the third of 'Krzesło' are 'zesł', although its last
    // letter takes two bytes in UTF-8.
    entry_.answers = {"3", "4", "Fragment"};
    prompter_.script({Answer::No});
    ASSERT_TRUE(run(idSubstring));
    EXPECT_EQ(values("Fragment"), (std::vector<std::string>{"urko", "zesł"}));

    // The selection from the step before still holds, and this command is given no scripted answer
    // for the prompter, only a name.
    entry_.answers = {"Ilość wierszy"};
    ASSERT_TRUE(run(idCountColumn));
    // The other columns keep the two assets in groups of their own, so each row counts 1 and not
    // 2.
    EXPECT_EQ(values("Ilość wierszy"), (std::vector<std::string>{"1", "1"}));

    // Alone in the view, the source gives way to its total over every asset.
    select({"Fragment", "Opis", "Iloczyn", "Wynik115", "Wynik116", "Wynik118", "Ilość wierszy",
            "nazwa", "ilosc", "data"});
    ASSERT_TRUE(run(idDeleteSelected));
    ASSERT_EQ(commands_->columnKeys(), std::vector<wxString>{"kwota"});
    select({"kwota"});
    entry_.answers = {"Suma"};
    // Yes takes the source column out, leaving nothing to group by: one row with 1234.50 + 99.99 =
    // 1334.49.
    prompter_.script({Answer::Yes});
    ASSERT_TRUE(run(idSum));
    EXPECT_EQ(values("Suma"), std::vector<std::string>{"1334.49"});
    // The capture began with the test, so this covers the queries of all the steps above.
    EXPECT_FALSE(log.contains(wxLOG_Error, "Cannot read")) << toUtf8(producer().queryString());
}

} // namespace
