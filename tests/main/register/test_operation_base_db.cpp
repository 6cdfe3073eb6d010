// The bases of the asset operations against the real server: the order of a run's events and
// the confirmation question, one transaction per operation (a cancel, an error or an exception
// leaves nothing behind), the state check and the document of a correction, the
// depreciation-date check and the additional document fields.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "main/register/document.h"
#include "main/register/document_fields.h"
#include "main/register/operation_transaction.h"
#include "main/register/updaters/edit_updater.h"
#include "one_row_context.h"
#include "operation_fixture.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "tavelon/test/waiting_window.h"
#include "tests/Kestrel/KestrelBase/fake_properties_dialog.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/Kestrel/KestrelBase/read_witness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using tavelon::platform::Answer;
using tavelon::test::FakeDialogFactory;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Press;
using Lines = std::vector<std::string>;
using Rows = std::vector<Lines>;

namespace {

// A kind that leaves the document to the operation's own handler.
const EditOperationKind kOwnDocument{-1,    "Relocation",          "", "", "", {}, 0,
                                     false, DocumentRule::Cleared, ""};

// A location change as the register's operations are built: the base's columns, a type, one
// written column and a beforeModify handler that gives the operation its document.
class Relocation : public EditUpdater {
public:
    // The correction flag goes straight to the base, which puts the prefix on the caption and
    // chooses how the document is found. The list of events belongs to the test and must outlive
    // the operation.
    Relocation(bool correction, Lines& events, std::string operationType = "zmiana lokalizacji")
        : EditUpdater(nullptr, kOwnDocument, correction)
        , events_(events)
        , operationType_(std::move(operationType)) {
        setCaption("Zmień Lokalizację");
        // A column is written with the value set here only when its modify type says so, which is
        // why each value is paired with mtDirectValue. The operation type is also what
        // assignDocument later uses to find the kind of document.
        setColumnModifyType("Typ Operacji", mtDirectValue);
        setColumnValue("Typ Operacji", operationType_);
        setColumnModifyType("Budynek", mtDirectValue);
        setColumnValue("Budynek", "B2");
        // The base raises these two events during runOperation: the first once the values of the
        // row are filled in, the second after the dialog and the question, before anything is
        // written.
        fieldValuesFilled.connect(this, &Relocation::filled);
        beforeModify.connect(this, &Relocation::handler);
    }

    // Runs after the document was assigned, inside the handler.
    std::function<void(TUpdaterResult&)> alsoInHandler;

private:
    void filled() { events_.push_back("fieldValuesFilled"); }
    // The result arrives as the steps before left it and is logged before it can change: "handler
    // 0" after a Yes or when nothing was asked, "handler 1" after a No. Setting it to 2 makes the
    // whole operation fail.
    void handler(TUpdaterResult& result) {
        events_.push_back("handler " + std::to_string(result));
        // A correction reads its document from the row itself.
        std::unique_ptr<TmQuery> row = openCurrentItem();
        // The row may have been deleted since it was selected. The category is then empty and
        // assignDocument decides whether the operation can go on.
        const std::string category = row ? row->FieldByName("Kategoria").AsString() : "";
        if (!assignDocument(category, operationType_))
            result = 2;
        if (alsoInHandler)
            alsoInHandler(result);
    }

    // A reference, because the scripted dialogs and questions write to the same list. That gives
    // one sequence in which the order of handlers, dialogs and questions can be compared.
    Lines& events_;
    std::string operationType_;
};

using OperationBase = tavelon::test::OperationTest;

// The columns a relocation would change, together with the confirmation mark, so that one
// comparison with kUnchangedItem shows whether a run left any trace on the item.
const char* const kItemColumns =
    "SELECT \"Budynek\", \"Typ Operacji\", \"Typ Dokumentu\", \"Nr Dokumentu\", "
    "\"Dane Potwierdzone\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=1";
const Rows kUnchangedItem = {{"B1", "<null>", "<null>", "<null>", "tak"}};

// The selected item's row, which every operation reads more than once, is read whole: a
// cursor of the driver's would take a round trip of its own to close.
TEST_F(OperationBase, TheItemsRowIsReadWithoutACursor) {
    item(1);
    // The witness is set up before the row is opened, and its question is asked over the program's
    // own connection afterwards. The answer is the text of the statement that the driver really
    // sent for the table.
    const tavelon::test::ReadWitness witness(db(), "Tavelon");
    const std::unique_ptr<TmQuery> row = tavelon::assets::openItemById("1");
    ASSERT_TRUE(row && !row->Eof());
    EXPECT_EQ(row->FieldByName("Budynek").AsString(), "B1");
    const std::unique_ptr<TmQuery> asked =
        database_->openQuery(tavelon::test::ReadWitness::question());
    ASSERT_TRUE(asked && !asked->Eof());
    const std::string sent = asked->Fields(0).AsString();
    // The first check proves that the text is the item's own query. Without it, the missing
    // "declare" below could just as well come from some other statement.
    EXPECT_NE(sent.find("\"ID Przedmiotu\"='1'"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("declare"), std::string::npos) << sent;
}

// --- The run and the confirmation question ---

TEST_F(OperationBase, AnsweredNoEndsCancelledAfterEveryHandlerAndLeavesNothing) {
    item(1);
    // The question is asked only under this method, so the setting must be stored before the
    // operation runs.
    setting("Other", "Operations confirmation method", "Confirmation dialog");
    prompter_.script({Answer::No});
    dialogs_.script({dated("2024-03-15", &events_)});
    Relocation op(false, events_);
    tavelon::test::LogMark log;
    // The results used throughout are 0 for a stored operation, 1 for a cancelled one and 2 for a
    // failed one.
    EXPECT_EQ(op.runOperation(), 1);
    EXPECT_EQ(tavelon::test::loggedStarting(log, "Next document id will be 1"), 1);

    // The question comes after the dialog; the operation's own handler still ran after the No
    // and drew a number, which the rollback gives back.
    EXPECT_EQ(events_, (Lines{"fieldValuesFilled", "dialog", "question", "handler 1"}));
    EXPECT_EQ(shown(), Lines{"Czy jesteś pewny, że chcesz wykonać operację\n\"Zmień "
                             "Lokalizację\"?"});
    EXPECT_EQ(op.documentType(), "MT");
    EXPECT_EQ(op.documentNumber(), 1);
    // Everything is read back after the run: no open transaction, the old row, no history and no
    // numbering lock. Another user then draws 1 for the same type and year, so the number drawn
    // here was not used up.
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(rows(kItemColumns), kUnchangedItem);
    EXPECT_EQ(count("Historia"), Rows{{"0"}});
    EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
    EXPECT_EQ(numberForAnotherUser("MT", 2024), 1);
}

// --- Another user's operation on the same item ---

// Another user's uncommitted work holds what the operation needs: the item's row (its write
// waits), or the numbering of the same document type and year (its document waits). The wait is
// on the screen, and its Cancel ends it on the server with nothing stored.
TEST_F(OperationBase, AWaitForAnotherUsersWorkIsShownAndItsCancelStoresNothing) {
    const struct {
        const char* held;
        const char* othersWrite;
        const char* what;
    } cases[] = {
        {"the item's row", "UPDATE \"Tavelon\" SET \"Budynek\"='B9' WHERE \"ID Przedmiotu\"=1",
         "tego rekordu"},
        {"the numbering",
         "INSERT INTO \"_DOCUMENT_LOCKS\" (\"Typ Dokumentu\", \"Rok\") VALUES ('MT', 2024)",
         "numeracji dokumentów MT"},
    };
    item(1);
    // The server process of the program's own connection. The lock query needs it to tell this
    // operation's waiting from that of any other session.
    const std::string backend = rows("SELECT pg_backend_pid()").at(0).at(0);
    // The program's connection is blocked while it waits, so the question whether it waits has to
    // come from a separate one.
    std::unique_ptr<tavelon::odbc::Connection> observer = connect();
    // PostgreSQL lists a lock that a session is still queued for as not granted, so any such row
    // for this process means that the operation is waiting.
    const auto waiting = [&] {
        return observer
                   ->query("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = " + backend)
                   .at(0, 0)
                   .toString() != "0";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        events_.clear();
        prompter_.clear();
        std::unique_ptr<tavelon::odbc::Connection> other = connect();
        // A write that never answered while it waited still ends, and fails, once the server
        // ends the other session.
        other->execute("SET idle_in_transaction_session_timeout = '60s'");
        // Without auto-commit the other user's write stays open and keeps its lock until the
        // rollback at the end of the round.
        other->setAutoCommit(false);
        other->execute(c.othersWrite);
        tavelon::test::WaitingWindow window;
        bool sawWaiting = false;
        // Returning false is the user's Cancel. The window goes on until the server itself reports
        // the wait, so the cancel cannot come too early; once seen, the fact is kept and the
        // server is not asked again.
        window.goesOn = [&] {
            sawWaiting = sawWaiting || waiting();
            return !sawWaiting;
        };
        // The sink is installed only for this round, so that the wait reports to this window and
        // the next round starts with a fresh one.
        const tavelon::platform::ScopedProgressSink shownOn(window);
        dialogs_.script({dated("2024-03-15", &events_)});
        Relocation op(false, events_);
        EXPECT_EQ(op.runOperation(), 1);
        EXPECT_TRUE(sawWaiting) << "cancelled before the operation waited on the server";
        ASSERT_EQ(window.shown.size(), 1u);
        EXPECT_EQ(window.shown[0].title, "Zmień Lokalizację");
        // Searching backwards from position 0 tests for a beginning only, so the message may go on
        // with further text after the name of what is in use.
        EXPECT_EQ(
            window.shown[0].message.rfind(
                std::string("Oczekiwanie na innego użytkownika, który używa ") + c.what + ".", 0),
            0u)
            << window.shown[0].message;
        EXPECT_EQ(window.ended, 1);
        EXPECT_EQ(shown(), Lines{std::string("Przerwano: inny użytkownik używa ") + c.what +
                                 ". Nic nie zostało zapisane."});
        // No lock request may be left on the server. A window that merely closed while the
        // statement went on waiting would fail here.
        EXPECT_FALSE(waiting());
        EXPECT_FALSE(database_->InTransaction());
        EXPECT_EQ(rows(kItemColumns), kUnchangedItem);
        EXPECT_EQ(count("Historia"), Rows{{"0"}});
        // The other user's own lock row goes first, so a row counted after this could only have
        // been left by the cancelled operation.
        other->rollback();
        EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
    }
}

TEST_F(OperationBase, CorrectionAsksWithItsPrefix) {
    item(1);
    setting("Other", "Operations confirmation method", "Confirmation dialog");
    prompter_.script({Answer::No});
    dialogs_.script({dated("2024-03-15")});
    Relocation op(true, events_);
    // The prefix is already there after construction, and both the dialog's title and the question
    // take the caption with it. Building the operation shows no dialog yet.
    EXPECT_EQ(op.caption(), "Korekta - Zmień Lokalizację");
    EXPECT_EQ(dialogs_.shown, Lines{});
    EXPECT_EQ(op.runOperation(), 1);
    EXPECT_EQ(dialogs_.shown, Lines{"Korekta - Zmień Lokalizację"});
    EXPECT_EQ(shown(), Lines{"Czy jesteś pewny, że chcesz wykonać operację\n\"Korekta - Zmień "
                             "Lokalizację\"?"});
}

TEST_F(OperationBase, TheMethodDecidesTheQuestionAndTheStoredConfirmation) {
    struct Case {
        const char* method;
        int questions;
        const char* confirmed;
    };
    // The method is compared exactly: an empty setting and the lower-case spelling both behave
    // like the two-stage method, with no question and a stored "nie". Only the first two methods
    // store the data as confirmed.
    const Case cases[] = {
        {"Confirmation dialog", 1, "tak"},  {"No confirmation", 0, "tak"},
        {"Two-stage operations", 0, "nie"}, {"", 0, "nie"},
        {"confirmation dialog", 0, "nie"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Each case gets an item of its own, so its history row can be picked by the id without
        // clearing the table between the rounds.
        item(++id);
        setting("Other", "Operations confirmation method", c.method);
        prompter_.clear();
        // A Yes is ready even where no question is expected. An unwanted question would then be
        // answered and show up in the count of calls.
        prompter_.script({Answer::Yes});
        dialogs_.script({dated("2024-03-15")});
        Relocation op(false, events_);
        EXPECT_EQ(op.runOperation(), 0);
        EXPECT_EQ(static_cast<int>(prompter_.calls().size()), c.questions);
        EXPECT_EQ(rows("SELECT \"Dane Potwierdzone\", \"Budynek\", \"Zrodlo Danych\", "
                       "\"Osoba Modyfikujaca\" FROM \"Historia\" WHERE \"ID Przedmiotu\"=" +
                       std::to_string(id)),
                  (Rows{{c.confirmed, "B2", "jkowalska", "jkowalska"}}));
    }
}

TEST_F(OperationBase, AVerificationRefusalShowsTheDialogAndAsksAgain) {
    item(1);
    setting("Other", "Operations confirmation method", "Confirmation dialog");
    // The check is attached to the column's definition, so it judges the value typed into the
    // dialog when the operation comes to store it.
    TASTableColumnDef* source = findByAlias(context_->tavelonDef().columns(), "Zrodlo Danych");
    ASSERT_NE(source, nullptr);
    source->setVerifyDllFile("kestrel_test_plugin.dll");
    source->setVerifyDllFunc("sprawdz");
    prompter_.script({Answer::Yes, Answer::Yes});
    // The first dialog enters a value that the check refuses, the second replaces only that value.
    // Both questions are answered Yes, so only the refusal can send the operation back to the
    // dialog.
    dialogs_.script({[this](FakePropertiesDialog& d) {
                         events_.push_back("dialog");
                         d.type("Data Danych", "2024-03-15");
                         d.type("Zrodlo Danych", "zły");
                         return Press::Ok;
                     },
                     [this](FakePropertiesDialog& d) {
                         events_.push_back("dialog");
                         d.type("Zrodlo Danych", "faktura");
                         return Press::Ok;
                     }});
    Relocation op(false, events_);
    EXPECT_EQ(op.runOperation(), 0);
    // The length is asserted first because the next lines index the list. Each pass leaves three
    // entries, and with the opening event and the refusal between them that makes eight.
    ASSERT_EQ(events_.size(), 8u) << ::testing::PrintToString(events_);
    EXPECT_EQ(events_[4].rfind("message Odrzucone: ", 0), 0u) << events_[4];
    // The rest of the refusal's text is not fixed by this test, so the entry is replaced by a
    // plain word before the whole sequence is compared.
    events_[4] = "refused";
    EXPECT_EQ(events_, (Lines{"fieldValuesFilled", "dialog", "question", "handler 0", "refused",
                              "dialog", "question", "handler 0"}));
    // The second pass drew the number again inside the same transaction: one number only.
    EXPECT_EQ(rows("SELECT \"Zrodlo Danych\", \"Typ Dokumentu\", \"Nr Dokumentu\" FROM "
                   "\"Historia\""),
              (Rows{{"faktura", "MT", "1"}}));
}

// --- One transaction per operation ---

TEST_F(OperationBase, AFailedHistoryCopyLeavesTheRowAsItWas) {
    item(1);
    // The trigger makes every insert into the history table fail on the server, while the item's
    // own row can still be written. Only a shared transaction can then undo the item's part.
    exec("CREATE FUNCTION odmowa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "RAISE EXCEPTION 'historia zablokowana'; END $$");
    exec("CREATE TRIGGER odmowa BEFORE INSERT ON \"Historia\" FOR EACH ROW EXECUTE FUNCTION "
         "odmowa()");
    dialogs_.script({dated("2024-03-15")});
    Relocation op(false, events_);
    EXPECT_EQ(op.runOperation(), 2);
    // The trigger goes before its function, since PostgreSQL refuses to drop a function that a
    // trigger still depends on.
    exec("DROP TRIGGER odmowa ON \"Historia\"");
    exec("DROP FUNCTION odmowa()");
    // Two messages are expected in this order: the precise cause from the history copy, then the
    // general one for the whole modification.
    EXPECT_EQ(shown(), (Lines{"Nie udało się zapisać rekordu tabeli Tavelon w tabeli historii "
                              "Historia.",
                              "Problem z modyfikacją rekordu."}));
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(rows(kItemColumns), kUnchangedItem);
    EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
}

TEST_F(OperationBase, AnExceptionFromAHandlerRollsBackAndLeavesAutoCommit) {
    item(1);
    dialogs_.script({dated("2024-03-15")});
    Relocation op(false, events_);
    // The exception comes after assignDocument, so a number has already been drawn when the
    // operation breaks off. The checks below therefore cover the numbering as well as the row.
    op.alsoInHandler = [](TUpdaterResult&) { throw std::runtime_error("handler broke"); };
    EXPECT_THROW(op.runOperation(), std::runtime_error);
    EXPECT_FALSE(database_->InTransaction());
    // The operation turns the connection's auto-commit off for its time. Left off after an
    // exception, it would keep all later writes of the program uncommitted.
    EXPECT_TRUE(database_->connection()->autoCommit());
    EXPECT_EQ(rows(kItemColumns), kUnchangedItem);
    EXPECT_EQ(count("Historia"), Rows{{"0"}});
    EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
    EXPECT_EQ(numberForAnotherUser("MT", 2024), 1);

    // The connection writes at once again: another user sees the row without a commit.
    exec("INSERT INTO \"Dokumenty\" VALUES ('x', 'y', 'z')");
    // A second connection sees only committed rows, so it can prove what a read over the program's
    // own connection could not.
    auto other = connect();
    auto seen = other->query("SELECT \"Value\" FROM \"Dokumenty\"");
    ASSERT_EQ(seen.rowCount(), 1u);
}

TEST_F(OperationBase, AGuardInsideAGuardIsAProgrammingError) {
    // The refused inner guard must not disturb the outer one, which stays active and can still
    // commit its insert. A second commit of the same guard throws, because its transaction has
    // already ended.
    OperationTransaction outer;
    EXPECT_THROW(OperationTransaction inner, Exception);
    EXPECT_TRUE(outer.active());
    exec("INSERT INTO \"Dokumenty\" VALUES ('2024#T#1', 'Komu', 'A')");
    EXPECT_TRUE(outer.commit());
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_THROW(outer.commit(), Exception);
    EXPECT_EQ(count("Dokumenty"), Rows{{"1"}});
    {
        // Leaving the scope without a commit rolls back, so the deleted row is there again
        // afterwards. Early returns and exceptions inside an operation rely on this.
        OperationTransaction dropped;
        exec("DELETE FROM \"Dokumenty\"");
    }
    EXPECT_EQ(count("Dokumenty"), Rows{{"1"}});
}

// --- The state check and the document of a correction ---

TEST_F(OperationBase, TheStateCheckReadsTheSelectedRow) {
    // The extra columns make the item a liquidated one that is not lent to anyone, which is what
    // the two refusals below report.
    item(1, ",\"Status\",\"Uzyczenie\"", ",'zlikwidowany',NULL");
    Relocation op(false, events_);
    {
        tavelon::test::LogMark log;
        // An empty set of conditions is granted without asking the server, so operations with no
        // demands on the state cost no query.
        EXPECT_TRUE(op.checkCurrentItemState(0));
        EXPECT_EQ(tavelon::test::loggedStarting(log, "Opening query"), 0);
    }
    EXPECT_TRUE(op.checkCurrentItemState(0x014));
    EXPECT_FALSE(op.checkCurrentItemState(0x2c3));
    EXPECT_FALSE(op.checkCurrentItemState(0x020));
    // Just two messages for three checks with conditions: the one that was granted stays silent,
    // and each refusal names its own reason.
    EXPECT_EQ(shown(), (Lines{"Nie można dokonać tej operacji na\nprzedmiocie zlikwidowanym.",
                              "Nie można dokonać tej operacji na\nprzedmiocie nie użyczonym "
                              "kontrahentowi."}));

    // The item is gone (another user deleted it): refused with a message that says so.
    prompter_.clear();
    // The context still has the item selected although its row no longer exists. The check must
    // therefore read the row afresh rather than rely on the selection.
    exec("DELETE FROM \"Tavelon\"");
    EXPECT_FALSE(op.checkCurrentItemState(0x001));
    EXPECT_EQ(shown(), Lines{tavelon::kestrel::kRemovedMeanwhile});
}

TEST_F(OperationBase, ACorrectionKeepsTheDocumentAndDrawsNoNumber) {
    // The item already carries document MT number 4, and its present state is copied to the
    // history, as an earlier operation would have left it.
    item(1, ",\"Typ Dokumentu\",\"Nr Dokumentu\"", ",'MT',4");
    exec("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\"");
    dialogs_.script({dated("2024-02-20")});
    Relocation op(true, events_);
    tavelon::test::LogMark log;
    EXPECT_EQ(op.runOperation(), 0);
    EXPECT_EQ(op.documentType(), "MT");
    EXPECT_EQ(op.documentNumber(), 4);
    // No number is logged and no numbering row appears, so the document can only have come from
    // the item's row.
    EXPECT_EQ(tavelon::test::loggedStarting(log, "Next document id"), 0);
    EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
    // The correction adds a second history row under the same document and leaves the earlier one
    // as it was, with its old building and date.
    EXPECT_EQ(rows("SELECT \"Budynek\", \"Typ Dokumentu\", \"Nr Dokumentu\", \"Data Danych\" "
                   "FROM \"Historia\" ORDER BY \"Budynek\""),
              (Rows{{"B1", "MT", "4", "2024-02-01"}, {"B2", "MT", "4", "2024-02-20"}}));
}

TEST_F(OperationBase, ACorrectionWhoseRowIsGoneFailsWithItsMessage) {
    item(1);
    dialogs_.script({dated("2024-02-20")});
    Relocation op(true, events_);
    // The row goes after its values were read, before the handler reads its document.
    op.fieldValuesFilled.connect(this, &OperationBase::deleteItems);
    // With the row gone, the handler has neither a category nor a document to keep, so
    // assignDocument fails and the result becomes 2.
    EXPECT_EQ(op.runOperation(), 2);
    EXPECT_EQ(shown(), Lines{"Problem z modyfikacją rekordu."});
    EXPECT_EQ(count("Historia"), Rows{{"0"}});
    // The item is back because the deletion ran inside the operation's own transaction and was
    // rolled back with it.
    EXPECT_EQ(count("Tavelon"), Rows{{"1"}});
}

// --- The depreciation-date check ---

TEST_F(OperationBase, ValueChangesOnlyInTheMonthOfTheLastDepreciationRun) {
    // The intangible category is known under its stored and its translated name. The translations
    // are loaded again so that the check can recognise both.
    exec("INSERT INTO \"_TRANSLATIONS\" VALUES ('wart. niemat. i praw.', 'WNiP')");
    loadTranslations();
    struct Case {
        const char* name;
        const char* setting;
        const char* category;
        const char* lastRun; // of another item; NULL when never run
        const char* dataDate;
        ValueChangeCheck expected;
    };
    // With the setting on, the data date must lie in the month and year of the last run. After a
    // run on 2024-03-31, both 1 and 31 March 2024 pass, while 1 April and March 2023 are refused.
    // Low-value items are exempt, intangible ones are not, and with no run at all nothing passes.
    const Case cases[] = {
        {"April after a March run", "1", "tavelon", "'2024-03-31'", "2024-04-01",
         ValueChangeCheck::Refused},
        {"first of March", "1", "tavelon", "'2024-03-31'", "2024-03-01", ValueChangeCheck::Allowed},
        {"last of March", "1", "tavelon", "'2024-03-31'", "2024-03-31", ValueChangeCheck::Allowed},
        {"February before a March run", "1", "tavelon", "'2024-03-31'", "2024-02-29",
         ValueChangeCheck::Refused},
        {"March of another year", "1", "tavelon", "'2024-03-31'", "2023-03-15",
         ValueChangeCheck::Refused},
        {"never run", "1", "tavelon", "NULL", "2024-03-15", ValueChangeCheck::Refused},
        {"low-value item", "1", "przedmioty niskocenne", "'2024-03-31'", "2024-09-01",
         ValueChangeCheck::Allowed},
        {"intangible, stored name", "1", "wart. niemat. i praw.", "'2024-03-31'", "2024-05-01",
         ValueChangeCheck::Refused},
        {"intangible, translated name", "1", "WNiP", "'2024-03-31'", "2024-05-01",
         ValueChangeCheck::Refused},
        {"setting off", "0", "tavelon", "'2024-03-31'", "2024-09-01", ValueChangeCheck::Allowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM \"Tavelon\"");
        setting("Calculations", "ValChangeOnlyAfterCalc", c.setting);
        // The last run is stored on item 2 while the operation works on item 1, so the check has
        // to look over the whole register and not only at the selected row.
        exec(std::string("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\","
                         "\"Data Ost Obliczen\") VALUES (2,'tavelon',") +
             c.lastRun + ")");
        exec(std::string("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\") VALUES (1,'") +
             c.category + "')");
        ASSERT_TRUE(context_->select("1"));
        Relocation op(false, events_);
        op.setColumnValue("Data Danych", readStoredDateTime(c.dataDate));
        EXPECT_EQ(op.valueChangeCheck(), c.expected);
        EXPECT_EQ(op.valueChangeAllowed(), c.expected == ValueChangeCheck::Allowed);
    }
    // The check only returns its verdict and shows nothing, so telling the user about a refusal is
    // left to the caller.
    EXPECT_EQ(shown(), Lines{});
}

TEST_F(OperationBase, AnUnreadableLastRunFailsTheCheckInsteadOfTheProgram) {
    item(1);
    Relocation op(false, events_);
    op.setColumnValue("Data Danych", TDateTime::fromDate(2024, 3, 1));
    // The open guard makes the renaming temporary: PostgreSQL rolls back changes to a table's
    // structure too, and the guard is never committed.
    OperationTransaction transaction;
    exec("ALTER TABLE \"Tavelon\" RENAME COLUMN \"Data Ost Obliczen\" TO \"Obliczono\"");
    // A query that fails is reported apart from a refusal, yet valueChangeAllowed treats both as
    // not allowed, so an unknown last run never lets a value change through.
    EXPECT_EQ(op.valueChangeCheck(), ValueChangeCheck::Failed);
    EXPECT_FALSE(op.valueChangeAllowed());
}

// --- Additional document fields ---

TEST_F(OperationBase, FieldsDialogShowsStoredValuesAndStoresEveryCaptionOnOk) {
    // The section joins year, type and number, so the same type and number in another year is a
    // different document. Its value must neither appear in the dialog nor change.
    exec("INSERT INTO \"Dokumenty\" VALUES ('2023#T#7', 'Na podstawie', 'inny rok')");
    Lines before;
    dialogs_.script({[&](FakePropertiesDialog& d) {
                         // The values are taken before anything is typed, so they show what the
                         // dialog was filled with from the database.
                         before = {d.getValue("Na podstawie"), d.getValue("Z dnia")};
                         d.type("Na podstawie", "Protokół 1/2024");
                         return Press::Ok;
                     },
                     [&](FakePropertiesDialog& d) {
                         before = {d.getValue("Na podstawie"), d.getValue("Z dnia")};
                         d.type("Z dnia", "zmienione");
                         return Press::Cancel;
                     }});
    TStringList captions;
    splitCaptions("Na podstawie\nZ dnia", captions);
    EXPECT_TRUE(editDocumentInfo(2024, "T", 7, captions));
    EXPECT_EQ(dialogs_.shown, Lines{"T(2024/7) - Dodatkowe informacje"});
    EXPECT_EQ(before, (Lines{"", ""}));
    // "Z dnia" was never typed, yet it gets a row: OK stores every caption it was given, also the
    // empty ones.
    const Rows stored = {{"2023#T#7", "Na podstawie", "inny rok"},
                         {"2024#T#7", "Na podstawie", "Protokół 1/2024"},
                         {"2024#T#7", "Z dnia", "<null>"}};
    const std::string all =
        "SELECT \"Section\", \"Key\", \"Value\" FROM \"Dokumenty\" ORDER BY 1, 2";
    Rows got = rows(all);
    // An empty value may come back as null or as the empty text.
    for (Lines& row : got)
        if (row[2].empty())
            row[2] = "<null>";
    EXPECT_EQ(got, stored);

    // Cancel stores nothing.
    EXPECT_FALSE(editDocumentInfo(2024, "T", 7, captions));
    EXPECT_EQ(before, (Lines{"Protokół 1/2024", ""}));
    Rows after = rows(all);
    for (Lines& row : after)
        if (row[2].empty())
            row[2] = "<null>";
    EXPECT_EQ(after, stored);
}

TEST_F(OperationBase, LastDocumentInfoShowsEveryStoredFieldOrNothing) {
    // With nothing stored for the document there is nothing to show, so the answer is false and no
    // dialog is even created.
    EXPECT_FALSE(editLastDocumentInfo(2024, "T", 7));
    EXPECT_EQ(dialogs_.created, 0);

    exec("INSERT INTO \"Dokumenty\" VALUES ('2024#T#7', 'Na podstawie', 'Protokół'), "
         "('2024#T#7', 'Z dnia', '15.03.2024'), ('2024#T#7', 'Komu', 'Spółka B'), "
         "('2025#T#7', 'Komu', 'inny rok')");
    Lines seen;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        // A missing field is noted as "-", which keeps it apart from a field that is there but
        // empty. No captions are passed in this call, so the fields must come from the stored
        // rows.
        for (const char* name : {"Na podstawie", "Z dnia", "Komu"})
            seen.push_back(d.hasField(name) ? d.getValue(name) : "-");
        d.type("Komu", "Spółka C");
        return Press::Ok;
    }});
    EXPECT_TRUE(editLastDocumentInfo(2024, "T", 7));
    EXPECT_EQ(dialogs_.shown, Lines{"T(2024/7) - Dodatkowe informacje"});
    EXPECT_EQ(seen, (Lines{"Protokół", "15.03.2024", "Spółka B"}));
    // The row of 2025 has the same key, type and number, and would change as well if the write
    // looked at less than the full section.
    EXPECT_EQ(rows("SELECT \"Section\", \"Value\" FROM \"Dokumenty\" WHERE \"Key\"='Komu' "
                   "ORDER BY 1"),
              (Rows{{"2024#T#7", "Spółka C"}, {"2025#T#7", "inny rok"}}));
}

TEST_F(OperationBase, AnOperationsFieldsGoUnderItsDocumentAndCommitWithIt) {
    item(1);
    dialogs_.script({dated("2024-03-15"), [](FakePropertiesDialog& d) {
                         d.type("Na podstawie", "Protokół");
                         d.type("Z dnia", "15.03.2024");
                         return Press::Ok;
                     }});
    Relocation op(false, events_);
    // The step passed to runOperation runs once the document is known and before the commit. It
    // answers with the same results as the operation: 2 when the write fails, 1 when the dialog is
    // cancelled, 0 to go on.
    EXPECT_EQ(op.runOperation([&op] {
        if (!op.writeDocumentField("Komu", "Spółka B"))
            return 2;
        return op.editDocumentFields("Na podstawie\nZ dnia") ? 0 : 1;
    }),
              0);
    // The second title already carries the number 1, so the document was assigned before the
    // fields were asked for.
    EXPECT_EQ(dialogs_.shown, (Lines{"Zmień Lokalizację", "MT(2024/1) - Dodatkowe informacje"}));
    EXPECT_EQ(rows("SELECT \"Section\", \"Key\", \"Value\" FROM \"Dokumenty\" ORDER BY 2"),
              (Rows{{"2024#MT#1", "Komu", "Spółka B"},
                    {"2024#MT#1", "Na podstawie", "Protokół"},
                    {"2024#MT#1", "Z dnia", "15.03.2024"}}));

    // The field written without a dialog is shown with the others afterwards.
    Lines seen;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        seen.push_back(d.hasField("Komu") ? d.getValue("Komu") : "-");
        return Press::Cancel;
    }});
    EXPECT_FALSE(editLastDocumentInfo(2024, "MT", 1));
    EXPECT_EQ(seen, Lines{"Spółka B"});
}

TEST_F(OperationBase, ARollbackLeavesTheDocumentFieldsAsTheyWere) {
    item(1);
    // The numbering is still empty, so the operation will draw number 1 and write into this very
    // section, over a value that was there before.
    exec("INSERT INTO \"Dokumenty\" VALUES ('2024#MT#1', 'Komu', 'stary')");
    dialogs_.script({dated("2024-03-15"), [](FakePropertiesDialog& d) {
                         d.type("Na podstawie", "Protokół");
                         return Press::Cancel;
                     }});
    Relocation op(false, events_);
    // The field is first written with success, then the cancelled dialog returns 1. That ends the
    // whole operation, and the rollback has to bring the old value back.
    EXPECT_EQ(op.runOperation([&op] {
        EXPECT_TRUE(op.writeDocumentField("Komu", "nowy"));
        return op.editDocumentFields("Na podstawie\nZ dnia") ? 0 : 1;
    }),
              1);
    // A cancel by the user is no error, so no message follows it.
    EXPECT_EQ(shown(), Lines{});
    EXPECT_EQ(rows("SELECT \"Section\", \"Key\", \"Value\" FROM \"Dokumenty\""),
              (Rows{{"2024#MT#1", "Komu", "stary"}}));
    EXPECT_EQ(rows(kItemColumns), kUnchangedItem);
    EXPECT_EQ(count("Historia"), Rows{{"0"}});
}

TEST_F(OperationBase, AnOperationWithoutADocumentHasNoFields) {
    item(1);
    dialogs_.script({dated("2024-03-15")});
    // No document is assigned for this operation type. That counts as success and not as a
    // failure, so the handler leaves the result at 0.
    Relocation op(false, events_, "zmiana właściwości");
    bool dialogAnswer = false;
    EXPECT_EQ(op.runOperation([&] {
        // Both calls answer true without storing or showing anything, so an operation can use the
        // same step whether or not it has a document.
        EXPECT_TRUE(op.writeDocumentField("Przekazujący", "Biuro"));
        dialogAnswer = op.editDocumentFields("Na podstawie\nZ dnia");
        return 0;
    }),
              0);
    EXPECT_TRUE(dialogAnswer);
    // Only the operation's own dialog was shown. With no document the type stays empty and the
    // number 0, and the history row holds nulls for both.
    EXPECT_EQ(dialogs_.shown, Lines{"Zmień Lokalizację"});
    EXPECT_EQ(op.documentType(), "");
    EXPECT_EQ(op.documentNumber(), 0);
    EXPECT_EQ(count("Dokumenty"), Rows{{"0"}});
    EXPECT_EQ(rows("SELECT \"Typ Dokumentu\", \"Nr Dokumentu\" FROM \"Historia\""),
              (Rows{{"<null>", "<null>"}}));
}

} // namespace
