// Document types and numbers against the real server: the type per category and operation,
// numbers per type and calendar year, failures that fail the operation instead of the program,
// and numbers that two users taking them at once never share.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/register/balance_valuation.h"
#include "main/register/document.h"
#include "one_row_context.h"
#include "platform/prompter.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using Lines = std::vector<std::string>;
using tavelon::test::ProgramTransaction;

namespace {

// Messages since the mark that begin with the text, at any indent.
int countLogged(const tavelon::test::LogMark& log, const std::string& start) {
    int n = 0;
    // The message is taken by value because the loop below cuts its indent off.
    for (std::string message : log.messages()) {
        // One indent level is the four characters "--- ", so "--- --- Next" is cut twice and
        // compared as "Next". Searching backwards from position 0 can match at the start alone,
        // which makes rfind a test for a prefix.
        while (message.rfind("--- ", 0) == 0)
            message.erase(0, 4);
        n += message.rfind(start, 0) == 0;
    }
    return n;
}

// "Historia" rows need only their key, category and status beside the document.
std::string historyRow(int id, const std::string& type, int number, const std::string& date) {
    // Type and date go into the literals as they are, so callers must pass texts without an
    // apostrophe.
    return "INSERT INTO \"Historia\" (\"ID Przedmiotu\",\"Kategoria\",\"Status\","
           "\"Typ Dokumentu\",\"Nr Dokumentu\",\"Data Danych\") VALUES (" +
           std::to_string(id) + ",'tavelon','nie wyróżniony','" + type + "'," +
           std::to_string(number) + ",'" + date + "')";
}

// An operation as the register runs it: a new item of the asset table whose beforeModify
// handler assigns its document and fails the run when that cannot be done.
class Purchase {
public:
    // Prepares the run but takes no number: that happens in the handler once run() executes, so
    // several purchases may be built first and numbered in the order they run.
    Purchase(ITableDefinition& tavelon, int id, const std::string& category,
             const std::optional<TDateTime>& dataDate, const std::string& operationType = "zakup")
        : updater_(nullptr)
        , category_(category)
        , operationType_(operationType) {
        updater_.SetTableDef(&tavelon);
        // Switches the columns off before six of them are switched on again as direct values; in
        // the other order this loop would undo the choice.
        for (int i = 0; i < updater_.Columns().Count(); ++i)
            updater_.Columns().Items(i)->ModifyType = mtNone;
        for (const char* column : {"ID Przedmiotu", "Kategoria", "Typ Operacji", "Data Danych",
                                   "Typ Dokumentu", "Nr Dokumentu"})
            updater_.setColumnModifyType(column, mtDirectValue);
        updater_.setColumnValue("ID Przedmiotu", id);
        updater_.setColumnValue("Kategoria", category);
        updater_.setColumnValue("Typ Operacji", operationType);
        // Without a date the column keeps its direct mode but gets no value, which is the state
        // assignDocument has to refuse when a number is needed.
        if (dataDate)
            updater_.setColumnValue("Data Danych", *dataDate);
        // The handler is bound to this object's address, so a Purchase has to stay where it was
        // built until its run is over.
        updater_.beforeModify.connect(this, &Purchase::beforeModify);
    }

    // Gives 0 for a recorded operation and the handler's 2 when the document could not be
    // assigned.
    int run() { return updater_.Execute(true); }
    ITableUpdater& updater() { return updater_; }

    std::string type;
    // Starts at a value no document has. A failed assignment writes 0, so -1 after a run would
    // mean that the handler was not reached.
    int number = -1;

private:
    // Runs inside Execute, before the row is written, so the type and number set here go into the
    // same write. A nonzero result stops the run; on success the result is left as it came.
    void beforeModify(TUpdaterResult& result) {
        if (!assignDocument(updater_, category_, operationType_, &type, &number))
            result = 2;
    }

    ITableUpdater updater_;
    std::string category_;
    std::string operationType_;
};

class DocumentNumbers : public tavelon::test::ProgramDatabaseTest {
protected:
    // The base class comes first because the deletes below use the connection it provides.
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        // Some tests commit documents and their locks: each test starts without any.
        db().execute("DELETE FROM \"Historia\"");
        // Lock rows are committed together with the numbers, so they outlive a test as the history
        // does; one test below counts on finding none.
        db().execute("DELETE FROM \"_DOCUMENT_LOCKS\"");
        prompts_ = std::make_unique<tavelon::platform::ScopedPrompter>(prompter_);
        tavelon_.setTableName("Tavelon");
    }
    // A test that stopped halfway may leave its transaction open. It is rolled back before the
    // base class takes down what the connection belongs to.
    void TearDown() override {
        if (database_->InTransaction())
            database_->Rollback();
        prompts_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // A failed ASSERT leaves this helper alone, not the calling test, which goes on with the next
    // statement after the failure is recorded.
    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }

    Lines shown() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // Declared before the guard that refers to it: members are destroyed in reverse order, so the
    // guard goes first.
    tavelon::platform::RecordingPrompter prompter_;
    std::unique_ptr<tavelon::platform::ScopedPrompter> prompts_;
    ITableDefinition tavelon_{nullptr};
};

// The next number is the highest one of the type and year plus one: OT has 7 and 3 in 2023, so 8
// follows; it has 4 in 2025, so 5 follows; with no row in 2024 it starts at 1.
TEST_F(DocumentNumbers, NumbersCountPerTypeWithinOneCalendarYear) {
    ProgramTransaction transaction(*database_);
    exec(historyRow(1, "OT", 7, "2023-12-31"));
    exec(historyRow(1, "OT", 3, "2023-02-01"));
    exec(historyRow(2, "OT", 4, "2025-01-01"));
    exec(historyRow(3, "MT", 9, "2024-06-15"));
    // A confirmation repeats its operation's document: one number, two rows.
    exec(historyRow(3, "MT", 9, "2024-06-16"));

    struct Case {
        const char* type;
        int year;
        int next;
    };
    const Case cases[] = {
        {"OT", 2024, 1}, // earlier and later years have numbers, another type this year
        {"OT", 2023, 8}, {"OT", 2025, 5}, {"MT", 2024, 10},
        {"KK", 2024, 1}, {"ot", 2023, 1}, // types compare exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextDocumentNumber(*database_, c.type, c.year), c.next)
            << c.type << " " << c.year;

    // The first and the last day of the year both count for it.
    exec(historyRow(4, "OT", 2, "2024-01-01"));
    exec(historyRow(5, "OT", 5, "2024-12-31"));
    // Gaps are not filled: with 2 and 5 taken the answer is 6, not 1 or 3.
    EXPECT_EQ(nextDocumentNumber(*database_, "OT", 2024), 6);
}

TEST_F(DocumentNumbers, TypeComesFromTheStrategyOfCategoryAndOperation) {
    ProgramTransaction transaction(*database_);
    exec("INSERT INTO \"StrategiaDokumentow\" VALUES ('d''Artagnan', 'zakup', 'AP')");
    // The highest OT number of 2024 is 11, so the purchase of category tavelon below must get 12,
    // while AP has no number yet and starts at 1.
    exec(historyRow(1, "OT", 11, "2024-05-05"));
    const TDateTime may = TDateTime::fromDate(2024, 5, 20);

    struct Case {
        const char* category;
        const char* operation;
        const char* type;
        int number;
    };
    const Case cases[] = {
        {"tavelon", "zakup", "OT", 12},
        {"d'Artagnan", "zakup", "AP", 1}, // the literal doubles the apostrophe
        {"tavelon", "zmiana właściwości", "", 0},
        {"kategoria bez strategii", "zakup", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " / " + c.operation);
        Purchase op(tavelon_, 1, c.category, may, c.operation);
        // An old document is put in first, so the cases without a strategy prove that the columns
        // are cleared and not just left alone.
        op.updater().setColumnValue("Typ Dokumentu", "stary");
        op.updater().setColumnValue("Nr Dokumentu", 99);
        // Neither value can come from assignDocument, so an output it did not write shows up in
        // the comparison.
        std::string type = "?";
        int number = -1;
        tavelon::test::LogMark log;
        // True also when the strategy has no row for the pair: an operation without a document is
        // a regular result, not a failure.
        EXPECT_TRUE(assignDocument(op.updater(), c.category, c.operation, &type, &number));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(number, c.number);
        if (*c.type) {
            EXPECT_EQ(op.updater().columnValueAsString("Typ Dokumentu"), c.type);
            EXPECT_EQ(op.updater().columnValueAsString("Nr Dokumentu"), std::to_string(c.number));
            // The year in the query comes from the operation's own date, 20 May 2024, and not from
            // the day the test runs.
            EXPECT_TRUE(log.saw("Opening query SELECT MAX(\"Nr Dokumentu\") AS max_nr FROM "
                                "\"Historia\" WHERE \"Typ Dokumentu\"='" +
                                std::string(c.type) +
                                "' AND EXTRACT(YEAR FROM \"Data Danych\")=2024"));
            EXPECT_TRUE(log.saw("Next document id will be " + std::to_string(c.number)));
        } else {
            // No document: both columns are written as null.
            EXPECT_FALSE(op.updater().columnValueAssigned("Typ Dokumentu"));
            EXPECT_FALSE(op.updater().columnValueAssigned("Nr Dokumentu"));
            EXPECT_EQ(log.countStarting("Next document id"), 0);
        }
    }
    EXPECT_EQ(shown(), Lines{});
}

TEST_F(DocumentNumbers, RecordedOperationsCarryTheirDocumentIntoTheHistory) {
    ProgramTransaction transaction(*database_);
    const TDateTime date = TDateTime::fromDate(2024, 3, 1);
    Purchase first(tavelon_, 1, "tavelon", date);
    Purchase second(tavelon_, 2, "tavelon", date);
    Purchase without(tavelon_, 3, "tavelon", date, "zmiana właściwości");
    // The order of the runs decides the numbers. The first run writes its history row with number
    // 1 inside the transaction, so the second one finds a maximum of 1 and takes 2.
    EXPECT_EQ(first.run(), 0);
    EXPECT_EQ(second.run(), 0);
    EXPECT_EQ(without.run(), 0);
    EXPECT_EQ(rows("SELECT \"ID Przedmiotu\", \"Typ Dokumentu\", \"Nr Dokumentu\" FROM "
                   "\"Historia\" ORDER BY 1"),
              (std::vector<Lines>{{"1", "OT", "1"}, {"2", "OT", "2"}, {"3", "<null>", "<null>"}}));
    EXPECT_EQ(second.type, "OT");
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(without.type, "");
    EXPECT_EQ(without.number, 0);
}

// Each case breaks one step of the assignment inside the operation's transaction.
TEST_F(DocumentNumbers, AFailedStepFailsTheOperationWhichRollsBackWithItsMessage) {
    struct Case {
        const char* name;
        Lines breaking; // run first, in the transaction
        bool dated;
        const char* message;
    };
    // The steps fail in the order they are taken: the type cannot be read, the year's lock row
    // cannot be made, the maximum comes back as the text A-1 which is no number, and the year is
    // missing. The first message names the operation because no type is known yet; the others name
    // OT.
    const Case cases[] = {
        {"strategy unreadable",
         {"ALTER TABLE \"StrategiaDokumentow\" RENAME TO \"Strategia\""},
         true,
         "Nie udało się odczytać rodzaju dokumentu operacji zakup."},
        {"no lock table",
         {"DROP TABLE \"_DOCUMENT_LOCKS\""},
         true,
         "Nie udało się nadać numeru dokumentu OT."},
        {"numbers unreadable",
         {"ALTER TABLE \"Historia\" ALTER COLUMN \"Nr Dokumentu\" TYPE VARCHAR(10)",
          "INSERT INTO \"Historia\" (\"ID Przedmiotu\",\"Kategoria\",\"Status\",\"Typ Dokumentu\","
          "\"Nr Dokumentu\",\"Data Danych\") VALUES (9,'tavelon','x','OT','A-1','2024-02-02')"},
         true,
         "Nie udało się nadać numeru dokumentu OT."},
        {"no date", {}, false, "Nie można nadać numeru dokumentu OT: operacja nie ma daty danych."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        {
            // The inner block ends the transaction before the counts below. PostgreSQL rolls back
            // table changes like data, so the renamed table, the dropped one and the changed
            // column type come back for the next case.
            ProgramTransaction transaction(*database_);
            for (const std::string& statement : c.breaking)
                exec(statement);
            Purchase op(tavelon_, 1, "tavelon",
                        c.dated ? std::optional(TDateTime::fromDate(2024, 2, 2)) : std::nullopt);
            tavelon::test::LogMark log;
            EXPECT_EQ(op.run(), 2);
            EXPECT_EQ(shown(), Lines{c.message});
            // The type had been found in three of the cases, yet the outputs are emptied, so a
            // caller never sees half a document.
            EXPECT_EQ(op.type, "");
            EXPECT_EQ(op.number, 0);
            if (!c.dated) {
                EXPECT_EQ(countLogged(log, "assignDocument: the operation has no \"Data Danych\""),
                          1);
            }
        }
        // Neither the new item nor a history version may remain, although the run had begun to
        // record the operation.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Tavelon\""), (std::vector<Lines>{{"0"}}));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Historia\""), (std::vector<Lines>{{"0"}}));
    }
    // Everything the cases broke was rolled back with them.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"StrategiaDokumentow\" WHERE \"Typ Operacji\"='zakup' "
                   "AND \"Kategoria\"='tavelon'"),
              (std::vector<Lines>{{"1"}}));
}

TEST_F(DocumentNumbers, NumbersOutsideATransactionAreAProgrammingError) {
    // With a transaction already open neither call below would throw, and the test would say
    // nothing.
    ASSERT_FALSE(database_->InTransaction());
    // The lock row protects a number only until the transaction ends, so without one the call
    // throws instead of returning the empty result that stands for a failed step.
    EXPECT_THROW(nextDocumentNumber(*database_, "OT", 2024), Exception);
    // The operation has a valid date, so the missing transaction is the one thing left that can
    // stop it.
    Purchase dated(tavelon_, 1, "tavelon", TDateTime::fromDate(2024, 2, 2));
    EXPECT_THROW(assignDocument(dated.updater(), "tavelon", "zakup"), Exception);
    // Nothing was reserved, and an operation without a document needs no number.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"_DOCUMENT_LOCKS\""), (std::vector<Lines>{{"0"}}));
    EXPECT_TRUE(assignDocument(dated.updater(), "tavelon", "zmiana właściwości"));
}

TEST_F(DocumentNumbers, ARolledBackNumberIsGivenAgain) {
    {
        // The block is left without a commit, so the history row with number 1 and its lock row
        // disappear together.
        ProgramTransaction transaction(*database_);
        EXPECT_EQ(nextDocumentNumber(*database_, "LT", 2024), 1);
        exec(historyRow(1, "LT", 1, "2024-04-04"));
    }
    {
        ProgramTransaction transaction(*database_);
        EXPECT_EQ(nextDocumentNumber(*database_, "LT", 2024), 1);
        exec(historyRow(2, "LT", 1, "2024-04-04"));
        // Makes this row last beyond the block. Without the commit the transaction below would be
        // given 1 for a third time instead of 2.
        database_->Commit();
    }
    ProgramTransaction transaction(*database_);
    EXPECT_EQ(nextDocumentNumber(*database_, "LT", 2024), 2);
}

// Two users at once, each on a connection of its own in a thread of its own: every operation
// takes a number, writes its history row and commits. No number may be given twice.
TEST_F(DocumentNumbers, TwoConnectionsTakingNumbersAtOnceNeverShareOne) {
    // Two users make 400 rows together; the last check holds that total as text and has to follow
    // a change here.
    constexpr int kPerConnection = 200;
    // Read before the threads start, so that they need nothing from the fixture.
    const std::string database = databaseName();
    // Both threads connect before either takes a number; otherwise the quicker one could be
    // finished while the other is still connecting, and the two would never compete.
    std::latch start(2);
    std::atomic<bool> failed{false};

    // Item numbers start at 1000 and 2000, so with 200 rows each the users' items never meet.
    // Exceptions are turned into text here because one leaving a thread function would end the
    // whole program.
    const auto user = [&](int first, std::vector<int>& numbers, std::string& error) {
        // Tells the handler below whether this thread has counted on the latch already; counting a
        // std::latch below zero is undefined.
        bool arrived = false;
        try {
            TmSession session; // one ODBC environment per thread
            IDatabase connection;
            connection.setSession(&session);
            connection.setDataBaseName("TAVELON");
            connection.Params().Add("Database=" + database);
            connection.connect();
            // A lock that is never released fails the test instead of hanging it.
            if (!connection.execQuery("SET lock_timeout = '60s'"))
                throw Exception("lock_timeout refused");
            // Set before the wait, since the arrival itself counts: a failure later in the loop
            // must not count a second time.
            arrived = true;
            start.arrive_and_wait();
            // The shared flag lets one thread stop soon after the other has failed, instead of
            // finishing its share.
            for (int i = 0; i < kPerConnection && !failed; ++i) {
                connection.StartTransaction();
                const std::optional<int> n = nextDocumentNumber(connection, "OT", 2031);
                if (!n)
                    throw Exception("no number");
                if (!connection.execQuery(historyRow(first + i, "OT", *n, "2031-06-30")))
                    throw Exception("history row refused");
                // The lock taken with the number is held until here, so the other user reads the
                // maximum after this row has become visible. The number is noted only once it is
                // committed.
                connection.Commit();
                numbers.push_back(*n);
            }
        } catch (const std::exception& e) {
            error = e.what();
            failed = true;
            if (!arrived)
                start.count_down(); // never leaves the other thread waiting
        }
    };

    std::vector<int> a, b;
    std::string errorA, errorB;
    const auto began = std::chrono::steady_clock::now();
    // std::thread copies its arguments; std::ref lets each user write to the vector and text of
    // this function.
    std::thread first(user, 1000, std::ref(a), std::ref(errorA));
    std::thread second(user, 2000, std::ref(b), std::ref(errorB));
    // Both joins come before the results are read, because nothing else guards the vectors and the
    // error texts.
    first.join();
    second.join();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
            .count();
    // The errors are checked first: after one the lists are short, and the number comparison would
    // hide the cause.
    ASSERT_EQ(errorA, "");
    ASSERT_EQ(errorB, "");
    EXPECT_LT(seconds, 100);

    std::vector<int> all = a;
    all.insert(all.end(), b.begin(), b.end());
    ASSERT_EQ(all.size(), 2u * kPerConnection);
    std::sort(all.begin(), all.end());
    // The table started empty and no transaction was rolled back, so the sorted numbers must be
    // exactly 1 to 400, without a repeat or a gap.
    std::vector<int> expected(all.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(all, expected);
    // Both really took numbers while the other did.
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
    // As many distinct numbers as rows means that no number stands in two rows of the table
    // itself, not just in the lists the threads kept.
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT \"Nr Dokumentu\"), COUNT(*) FROM \"Historia\""),
              (std::vector<Lines>{{"400", "400"}}));
}

TEST_F(DocumentNumbers, ContextOverOneRowGivesTheMainModulesParts) {
    ProgramTransaction transaction(*database_);
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Nazwa\") VALUES "
         "(41,'tavelon','Biurko')");
    tavelon::test::OneRowContext context(*database_);
    tavelon::assets::ScopedRegisterContext installed(context);
    EXPECT_EQ(tavelon::test::linesOf(context.locationColumns()),
              (Lines{"Budynek", "Pomieszczenie"}));
    EXPECT_TRUE(isBalanceDepreciationOn());
    EXPECT_EQ(context.settings().ReadString("Calculations", "OnceDeprMonths", "?"), "0");

    // Selecting an item without a row reports false, so callers can tell a missing item from the
    // current one.
    EXPECT_FALSE(context.select("40"));
    ASSERT_TRUE(context.select("41"));
    EXPECT_EQ(context.keyDataSource()->DataSet()->FieldByName("Nazwa").AsString(), "Biurko");
    // The caller owns the returned query and closes it by letting it go; it is separate from the
    // data source that shows the current row.
    std::unique_ptr<TmQuery> row = context.openCurrentItem();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FieldByName("ID Przedmiotu").AsString(), "41");
    EXPECT_EQ(itemQueryByLiteralId("4'1"),
              "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='4''1'");
}

} // namespace
