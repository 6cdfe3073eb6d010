// The main window's commands over the suite's database and the recording
// stand-in of the dialog library: which operation each answer of the choice
// dialogs runs, the correction by the last operation's type, the last
// document's information, the documents printed after an operation, the
// refusals of the commands and what the library's dialogs are handed.

#include "Kestrel/KestrelBase/tcomponent.h"
#include "main/register/attachments.h"
#include "main/register/dialog_library.h"
#include "main/register/edit_operations.h"
#include "main/register/item_commands.h"
#include "main/register/updaters/borrow_updater.h"
#include "main/register/updaters/existing_item_updater.h"
#include "main/register/updaters/new_item_updater.h"
#include "main/register/updaters/take_updater.h"
#include "operation_fixture.h"
#include "tavelon/test/dialog_library_standin.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::assets;
using tavelon::kestrel::TComponent;
using tavelon::kestrel::TmQuery;
using tavelon::test::DialogLibraryStandIn;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Lines;
using tavelon::test::Press;
using tavelon::test::recordedText;
using tavelon::test::Rows;
using tavelon::test::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// The line break is part of the expected message, since the tests compare the whole text.
const std::string kConfirmedRefusal = "Nie można dokonać tej operacji na\ndanych potwierdzonych.";

// The register context whose program folder is the test's own: no
// inventory-number script, and the attachments program only when a test puts
// one there.
class FolderContext : public tavelon::test::OneRowContext {
public:
    // The folder is taken by value and moved into the member, so the context keeps its own path
    // whatever happens to the caller's.
    FolderContext(tavelon::kestrel::IDatabase& database, fs::path folder)
        : OneRowContext(database)
        , folder_(std::move(folder)) {}
    fs::path programFolder() const override { return folder_; }

private:
    fs::path folder_;
};

// The callbacks are plain functions and cannot carry state of their own, so what they saw is kept
// here, outside the fixture. SetUp clears both records, otherwise one test's calls would count in
// the next.
int refreshCalls = 0;
std::vector<std::string> differencesShown;
void refreshCallback() {
    ++refreshCalls;
}
void differencesCallback(const char* name) {
    // A std::string must not be built from a null pointer. The substitute text also keeps a null
    // name apart from an empty one in the comparisons.
    differencesShown.push_back(name ? name : "<null>");
}

class ItemCommands : public tavelon::test::OperationTest {
protected:
    void SetUp() override {
        // The base goes first because the context made below needs its database_.
        OperationTest::SetUp();
        // The installed registration is dropped before context_ is replaced, so it cannot outlive
        // the context it was made for. The new one is installed only once the new context exists.
        installed_.reset();
        context_ = std::make_unique<FolderContext>(*database_, folder_.path());
        installed_ = std::make_unique<ScopedRegisterContext>(*context_);
        // Each command gets its dialogs through library_, so a failed binding ends the test here
        // and not in the middle of a command.
        ASSERT_TRUE(bindDialogLibrary(library_, DialogLibraryStandIn::folder()));
        standIn_.reset();
        refreshCalls = 0;
        differencesShown.clear();
    }
    void TearDown() override {
        // The library is unbound and owner_ destroyed while the database and the context from
        // SetUp are still in place.
        unbindDialogLibrary(library_);
        owner_.reset();
        // The starting rows again.
        setting("Documents", "ShowDocAfterGen", "0");
        // The settings are rows in the database, so a value changed by one test would reach the
        // next. A test that changes another setting needs a line for it here too.
        setting("Reports", "SysPrintDialog", "1");
        setting("Other", "SortedLookups", "0");
        setting("CPT", "Type", "");
        setting("CPT", "LeadingZeros", "1");
        setting("CPT", "Transmisja", "COM2,115200,N,8,1,Brak,IR");
        // The base teardown comes last because the setting calls above still use the fixture's
        // database.
        OperationTest::TearDown();
    }

    // An item with its confirmation, last operation and document, committed and
    // selected.
    void itemWith(int id, const std::string& confirmed, const std::string& operationType,
                  const std::string& documentType = "", int documentNumber = 0) {
        // An empty document type writes NULL for both document columns and ignores the number:
        // itemWith(1, "nie", "zakup") ends in NULL,NULL, while "OT" and 3 give 'OT',3. The texts
        // are put between quotes as they are, so they must not contain a single quote.
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\","
             "\"Dane Potwierdzone\",\"Data Danych\",\"Typ Operacji\",\"Typ "
             "Dokumentu\","
             "\"Nr Dokumentu\") VALUES (" +
             std::to_string(id) + ",'tavelon','B1','" + confirmed + "','2024-02-01','" +
             operationType + "'," +
             (documentType.empty() ? "NULL,NULL"
                                   : "'" + documentType + "'," + std::to_string(documentNumber)) +
             ")");
        // The commands work on the context's selected item, so an inserted row alone is not
        // enough. A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(context_->select(std::to_string(id)));
    }

    std::string printed(const std::string& id) {
        return "print_documents(" + recordedText(itemQueryByLiteralId(id)) + ", 0)";
    }
    std::unique_ptr<TmQuery> open(const std::string& sql) {
        // A statement that fails to open marks the test as failed, with its SQL, but does not stop
        // it. The null pointer goes back to the caller, which has to check it before use.
        std::unique_ptr<TmQuery> query = database_->openQuery(sql);
        EXPECT_NE(query, nullptr) << sql;
        return query;
    }

    TemporaryFolder folder_{"tavelon-program"};
    DialogLibraryStandIn standIn_{DialogLibraryStandIn::folder()};
    DialogLibraryFunctions library_;
    // Held by pointer so that TearDown can destroy it early, before the base takes its own parts
    // down.
    std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>();
};

// --- The add button ---

TEST_F(ItemCommands, EachAddChoiceMakesItsOperationOnceAndReusesIt) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Nowy Przedmiot"},
        {1, "Istniejący Przedmiot"},
        {2, "Uzyczenie od Kontrahenta"},
        {3, "Przyjecie z Innej Jednostki"},
    };
    // Printing is switched on so that the missing print calls further down mean something; with
    // the setting off, nothing would be printed in any case.
    setting("Documents", "ShowDocAfterGen", "1");
    NewItemUpdater* newItem = nullptr;
    ExistingItemUpdater* existingItem = nullptr;
    BorrowUpdater* borrow = nullptr;
    TakeUpdater* take = nullptr;
    // The structure refers to these four variables and does not copy them: an operation made
    // through kept shows up in existingItem below. They start as null, meaning not made yet, and
    // must live as long as kept is used.
    KeptAddingOperations kept{newItem, existingItem, borrow, take};
    for (const auto& [answer, caption] : cases) {
        SCOPED_TRACE(caption);
        ItemUpdater* first = keptAddingOperation(answer, owner_.get(), kept);
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->correction());
        EXPECT_EQ(first->caption(), caption);
        EXPECT_EQ(first->Owner(), owner_.get());
        // Two clicks, each cancelled in the operation's dialog.
        for (int click = 0; click < 2; ++click) {
            // No answer is scripted for the operation's own dialog, so it counts as cancelled and
            // the command returns false. The caption in shown still proves that the chosen
            // operation ran.
            standIn_.script("show_add_item_dialog", std::to_string(answer));
            dialogs_.shown.clear();
            EXPECT_FALSE(runAddCommand(library_, owner_.get(), kept, context_->settings()));
            EXPECT_EQ(dialogs_.shown, Lines{caption});
            standIn_.forget("show_add_item_dialog");
        }
        // The same pointer after two clicks shows that the clicks used the kept operation and did
        // not replace it.
        EXPECT_EQ(keptAddingOperation(answer, owner_.get(), kept), first);
    }
    // The direct way to this operation must find the one already made by answer 1. The cast gives
    // both sides the same base type for the comparison of addresses.
    EXPECT_EQ(&keptExistingItemOperation(owner_.get(), kept),
              static_cast<ItemUpdater*>(existingItem));
    EXPECT_EQ(owner_->ComponentCount(), 4);
    // Four operations with two clicks each make eight dialogs, so the operation is reused but its
    // dialog is made anew on every run.
    EXPECT_EQ(dialogs_.created, 8);
    // Cancelled or unknown answers ask nothing more.
    for (int answer : {-1, 4, 99}) {
        standIn_.reset();
        standIn_.script("show_add_item_dialog", std::to_string(answer));
        dialogs_.shown.clear();
        EXPECT_FALSE(runAddCommand(library_, owner_.get(), kept, context_->settings()));
        EXPECT_TRUE(dialogs_.shown.empty());
        EXPECT_EQ(standIn_.calls(), Lines{"show_add_item_dialog()"});
        EXPECT_EQ(keptAddingOperation(answer, owner_.get(), kept), nullptr);
    }
    // Still four components, so the refused answers added none to the owner. The empty table below
    // shows that no cancelled click wrote an item.
    EXPECT_EQ(owner_->ComponentCount(), 4);
    EXPECT_EQ(count("Tavelon"), Rows{{"0"}});
}

TEST_F(ItemCommands, ARecordedPurchasePrintsItsDocumentsWhenTheSettingAsks) {
    NewItemUpdater* newItem = nullptr;
    ExistingItemUpdater* existingItem = nullptr;
    BorrowUpdater* borrow = nullptr;
    TakeUpdater* take = nullptr;
    KeptAddingOperations kept{newItem, existingItem, borrow, take};
    const auto purchase = [](const std::string& id) {
        // The id is captured by copy because the returned function runs later, when the dialog is
        // shown, and the parameter is gone by then.
        return [id](FakePropertiesDialog& d) {
            d.type("ID Przedmiotu", id);
            d.type("Kategoria", "tavelon");
            d.type("Data Danych", "2024-03-15");
            d.type("Wartosc Poczatkowa", "10");
            d.type("Wartosc Pocz. Bil.", "10");
            return Press::Ok;
        };
    };
    for (const char* show : {"0", "1"}) {
        SCOPED_TRACE(show);
        setting("Documents", "ShowDocAfterGen", show);
        // The rounds use the ids 70 and 71, so the second purchase does not meet the first one's
        // row. Both go through the same kept operation, which must work again after a recorded
        // run.
        const std::string id = std::string("7") + show;
        standIn_.reset();
        standIn_.script("show_add_item_dialog", "0");
        dialogs_.script({purchase(id)});
        // The result tells that the purchase was recorded, so it is true in both rounds, whether
        // or not the documents are printed.
        EXPECT_TRUE(runAddCommand(library_, owner_.get(), kept, context_->settings()));
        Lines expected = {"show_add_item_dialog()"};
        if (std::string(show) == "1")
            expected.push_back(printed(id));
        EXPECT_EQ(standIn_.calls(), expected);
        EXPECT_EQ(rows("SELECT \"Typ Operacji\" FROM \"Tavelon\" WHERE \"ID "
                       "Przedmiotu\"=" +
                       id),
                  Rows{{"zakup"}});
    }
}

// --- The edit button ---

TEST_F(ItemCommands, EachEditChoiceMakesANewOperationOfItsClass) {
    itemWith(1, "nie", "zakup");
    for (const EditOperationKind& kind : editOperationFamily()) {
        SCOPED_TRACE(std::string(kind.className));
        // Both results are alive at the same time, so different addresses really mean two
        // operations. One freed before the other was made could have left its address to be used
        // again.
        ClickOperation first = makeEditOperation(kind.index, nullptr);
        ClickOperation second = makeEditOperation(kind.index, nullptr);
        ASSERT_NE(first.operation, nullptr);
        EXPECT_NE(first.operation, second.operation);
        EXPECT_EQ(first.operation->caption(), kind.caption);
        EXPECT_FALSE(first.operation->correction());
        EXPECT_TRUE(first.run);
    }
    // 13 and 14 are real answers of the edit dialog, the correction and the last document, but
    // they are not in the family and get no operation here. 15 is the first answer with no meaning
    // at all.
    for (int answer : {-1, 13, 14, 15, 1000})
        EXPECT_EQ(makeEditOperation(answer, nullptr).operation, nullptr) << answer;
}

TEST_F(ItemCommands, TheChosenEditRunsAndPrintsOnlyWhatWasRecorded) {
    setting("Documents", "ShowDocAfterGen", "1");
    // Written out because itemWith does not set the loan column. The item is on loan from its
    // owner and confirmed, and answer 10, its return to the owner, runs on such a row.
    exec("INSERT INTO \"Tavelon\" (\"ID "
         "Przedmiotu\",\"Kategoria\",\"Budynek\",\"Uzyczenie\","
         "\"Dane Potwierdzone\",\"Data Danych\") VALUES "
         "(5,'tavelon','B1','użyczony od k.','tak',"
         "'2024-02-01')");
    ASSERT_TRUE(context_->select("5"));

    // Cancelled choice, unknown answer, cancelled operation: nothing printed,
    // nothing written.
    for (const char* answer : {"-1", "15"}) {
        standIn_.reset();
        standIn_.script("show_edit_item_dialog", answer);
        EXPECT_FALSE(runEditCommand(library_, owner_.get()));
        EXPECT_EQ(standIn_.calls(), Lines{"show_edit_item_dialog()"});
    }
    EXPECT_TRUE(dialogs_.shown.empty());
    standIn_.reset();
    standIn_.script("show_edit_item_dialog", "10");
    // The operation's dialog opens but nothing is scripted for it, so it is cancelled. Only the
    // choice dialog is recorded, although printing is switched on.
    EXPECT_FALSE(runEditCommand(library_, owner_.get()));
    EXPECT_EQ(dialogs_.shown, Lines{"Oddanie przedmiotu właścicielowi"});
    EXPECT_EQ(standIn_.calls(), Lines{"show_edit_item_dialog()"});
    EXPECT_EQ(count("Historia"), Rows{{"0"}});

    // Recorded: printed with the id as a literal.
    standIn_.reset();
    standIn_.script("show_edit_item_dialog", "10");
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Data Danych", "2024-03-15");
        return Press::Ok;
    }});
    EXPECT_TRUE(runEditCommand(library_, owner_.get()));
    // The order matters as well: the print call follows the choice and happens once, after the
    // operation has been recorded.
    EXPECT_EQ(standIn_.calls(), (Lines{"show_edit_item_dialog()", printed("5")}));
    EXPECT_EQ(rows("SELECT \"Typ Operacji\" FROM \"Tavelon\""), Rows{{"zwrot właścicielowi"}});
    // Unlike the adding operations, an edit operation lives for one click only, so none is left
    // with the owner.
    EXPECT_EQ(owner_->ComponentCount(), 0);
}

TEST_F(ItemCommands, HandingOverALentItemWarnsAndGoesOn) {
    // The values carry their own SQL quotes, because they go straight into the statement and NULL
    // must stay unquoted. As std::string they are compared by content further down.
    for (const std::string loan : {"'użyczony k.'", "NULL"}) {
        SCOPED_TRACE(loan);
        // Both rounds insert id 6, so the earlier row has to go first.
        exec("DELETE FROM \"Tavelon\"");
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\",\"Uzyczenie\","
             "\"Dane Potwierdzone\",\"Data Danych\") VALUES (6,'tavelon','B1'," +
             loan + ",'tak','2024-02-01')");
        ASSERT_TRUE(context_->select("6"));
        prompter_.clear();
        dialogs_.shown.clear();
        standIn_.script("show_edit_item_dialog", "8");
        EXPECT_FALSE(runEditCommand(library_, owner_.get()));
        // The warning depends on the loan alone and does not stop the command, since the
        // operation's dialog opens in both rounds. The command returns false only because that
        // dialog is cancelled.
        EXPECT_EQ(shown(), loan == "NULL" ? Lines{} : Lines{kLentItemWarning});
        EXPECT_EQ(dialogs_.shown, Lines{"Przekazanie przedmiotu innej jednostce"});
    }
}

// --- Corrections ---

TEST_F(ItemCommands, TheCorrectionOfEachOperationType) {
    itemWith(1, "nie", "zakup");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bilans otwarcia", "Istniejący Przedmiot"},
        {"zakup", "Nowy Przedmiot"},
        {"użyczenie od k.", "Uzyczenie od Kontrahenta"},
        {"przyjęcie", "Przyjecie z Innej Jednostki"},
        {"zmiana lokalizacji", "Zmień Lokalizację"},
        {"zmiana właściwości", "Edycja Właściwości"},
        {"zmiana zestawu", "Przenieś Do Innego Zestawu"},
        {"zwiększenie wartości", "Edycja Wartości Przedmiotu"},
        {"likwidacja", "Zlikwiduj przedmiot"},
        {"likwidacja częściowa", "Edycja Wartości Przedmiotu"},
        {"korekta księgowa", "Edycja Parametrów Księgowych"},
        {"użyczenie k.", "Uzyczenie przedmiotu kontrahentowi"},
        {"zwrot od k.", "Zwrot przedmiotu uzyczonego kontrahentowi"},
        {"przekazanie", "Przekazanie przedmiotu innej jednostce"},
        {"przekazanie częściowe", "Przekazanie częściowe przedmiotu innej jednostce"},
        {"zwrot właścicielowi", "Oddanie przedmiotu właścicielowi"},
    };
    for (const auto& [type, caption] : cases) {
        SCOPED_TRACE(type);
        ClickOperation correction = makeCorrection(type, owner_.get());
        ASSERT_NE(correction.operation, nullptr);
        EXPECT_TRUE(correction.operation->correction());
        // A correction keeps the caption of the operation it corrects behind a prefix, so "zakup"
        // gives "Korekta - Nowy Przedmiot". Two types may share one operation: an increase in
        // value and a partial liquidation are both corrected by the value edit.
        EXPECT_EQ(correction.operation->caption(), "Korekta - " + caption);
    }
    // The type has to match exactly. A capital letter, a space at the end or a doubled space
    // inside is enough to get no operation.
    for (const char* type : {"edycja listy pomocniczej", "oznaczenie jako błąd", "", "Zakup",
                             "zakup ", "likwidacja  częściowa"})
        EXPECT_EQ(makeCorrection(type, owner_.get()).operation, nullptr) << type;
}

TEST_F(ItemCommands, TheCorrectionChoiceChecksTheStateThenTheType) {
    setting("Documents", "ShowDocAfterGen", "1");
    struct Case {
        const char* confirmed;
        const char* type;
        Lines messages;
        Lines dialogs;
    };
    // The third row has two grounds for refusal, being confirmed and of a type without a
    // correction. Only the message about confirmation may appear, which proves the order of the
    // checks.
    const Case cases[] = {
        {"nie", "edycja listy pomocniczej", {kNoCorrection}, {}},
        {"nie", "oznaczenie jako błąd", {kNoCorrection}, {}},
        // Confirmed: refused before the type is looked at.
        {"tak", "edycja listy pomocniczej", {kConfirmedRefusal}, {}},
        {"tak", "zmiana lokalizacji", {kConfirmedRefusal}, {}},
        {"nie", "zmiana lokalizacji", {}, {"Korekta - Zmień Lokalizację"}},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.confirmed) + " " + c.type);
        // Each case gets its own id, from 1 to 5, because the earlier rows stay in the table. The
        // helper also moves the selection to the new row.
        itemWith(++id, c.confirmed, c.type);
        prompter_.clear();
        dialogs_.shown.clear();
        standIn_.reset();
        standIn_.script("show_edit_item_dialog", "13");
        // Even the last case returns false: its correction opens a dialog, which is cancelled.
        EXPECT_FALSE(runEditCommand(library_, owner_.get()));
        EXPECT_EQ(shown(), c.messages);
        EXPECT_EQ(dialogs_.shown, c.dialogs);
        EXPECT_EQ(standIn_.calls(), Lines{"show_edit_item_dialog()"});
    }
    EXPECT_EQ(count("Historia"), Rows{{"0"}});
}

TEST_F(ItemCommands, TheLastDocumentChoice) {
    setting("Documents", "ShowDocAfterGen", "1");
    // No document: told, nothing printed.
    itemWith(1, "nie", "zmiana zestawu");
    standIn_.script("show_edit_item_dialog", "14");
    EXPECT_FALSE(runEditCommand(library_, owner_.get()));
    // An item without a document gets exactly one message, and the command neither opens a dialog
    // nor prints, although printing is on.
    EXPECT_EQ(shown(), Lines{kNoDocument});
    EXPECT_EQ(standIn_.calls(), Lines{"show_edit_item_dialog()"});

    // Confirmed: refused by the state check.
    itemWith(2, "tak", "zakup", "OT", 3);
    // Without this the message from the first part would still be listed and the comparison below
    // would fail.
    prompter_.clear();
    standIn_.reset();
    standIn_.script("show_edit_item_dialog", "14");
    EXPECT_FALSE(runEditCommand(library_, owner_.get()));
    EXPECT_EQ(shown(), Lines{kConfirmedRefusal});

    // A document without stored fields shows no dialog, yet counts as carried
    // out.
    itemWith(3, "nie", "zakup", "OT", 3);
    prompter_.clear();
    standIn_.reset();
    standIn_.script("show_edit_item_dialog", "14");
    EXPECT_TRUE(runEditCommand(library_, owner_.get()));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(dialogs_.shown.empty());
    // The documents are printed although there was nothing to edit, because the command was
    // carried out.
    EXPECT_EQ(standIn_.calls(), (Lines{"show_edit_item_dialog()", printed("3")}));

    // Its stored fields: the dialog, and the message when saved.
    exec("INSERT INTO \"Dokumenty\" (\"Section\",\"Key\",\"Value\") VALUES "
         "('2024#OT#3','Na podstawie','faktury')");
    prompter_.clear();
    // The stored key is made of the year of the item's date, the document type and its number:
    // 2024-02-01, OT and 3 give 2024#OT#3. Item 3 is still selected from the step before.
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Na podstawie", "umowy");
        return Press::Ok;
    }});
    standIn_.reset();
    standIn_.script("show_edit_item_dialog", "14");
    EXPECT_TRUE(runEditCommand(library_, owner_.get()));
    EXPECT_EQ(shown(), Lines{kDocumentCorrected});
    EXPECT_EQ(dialogs_.shown, Lines{"OT(2024/3) - Dodatkowe informacje"});
    // A single row with the new value shows that saving replaced the stored field and did not add
    // a second one.
    EXPECT_EQ(rows("SELECT \"Value\" FROM \"Dokumenty\""), Rows{{"umowy"}});
}

// --- Selection and refusals ---

TEST_F(ItemCommands, RefusalsOfTheCommandsThatNeedTheSelectedItem) {
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\") VALUES "
         "(12,'tavelon')");
    // A null forEdit means that the edit command accepts the row, while forLabels is the refusal
    // shared by labels and attachments.
    struct Case {
        const char* name;
        const char* sql;
        const char* forEdit;
        const char* forLabels;
    };
    // The last query returns one row whose id column exists but holds NULL. This is where the
    // commands differ: selection for editing accepts it without a message, labels and attachments
    // refuse it.
    const Case cases[] = {
        {"empty table", "SELECT * FROM \"Tavelon\" WHERE 1=0", kEmptyTableForEdit, kNoItems},
        {"no id column", "SELECT \"Kategoria\" FROM \"Tavelon\"", kNoIdColumnForEdit, kNoIdColumn},
        {"null id", "SELECT NULL::integer AS \"ID Przedmiotu\"", nullptr, kNoIdValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TmQuery> rows = open(c.sql);
        ASSERT_NE(rows, nullptr);
        prompter_.clear();
        const std::optional<std::string> selected = selectCurrentItem(rows.get());
        EXPECT_EQ(selected.has_value(), c.forEdit == nullptr);
        EXPECT_EQ(shown(), c.forEdit ? Lines{c.forEdit} : Lines{});

        prompter_.clear();
        standIn_.reset();
        runLabelsCommand(library_, rows.get());
        EXPECT_FALSE(runAttachmentsCommand(rows.get(), "u", "p", folder_.path()));
        // The two commands use the same words, so the text is expected twice. The library must not
        // be called, because the check comes before any dialog.
        EXPECT_EQ(shown(), (Lines{c.forLabels, c.forLabels}));
        EXPECT_TRUE(standIn_.calls().empty());
    }
    std::unique_ptr<TmQuery> rows = open("SELECT * FROM \"Tavelon\"");
    EXPECT_EQ(selectCurrentItem(rows.get()), "12");
    // No query at all gives an empty result, so a caller may ask before the window has any data.
    EXPECT_EQ(selectCurrentItem(nullptr), std::nullopt);
}

TEST_F(ItemCommands, AttachmentsStartTheProgramOrExplainIt) {
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\") VALUES "
         "(12,'tavelon')");
    std::unique_ptr<TmQuery> rows = open("SELECT * FROM \"Tavelon\"");
    // The value is copied before PATH changes. The test's folder is empty and becomes the only
    // entry on PATH, so the program is found neither beside the application nor through the
    // search.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", folder_.path().c_str(), 1);
    const bool started = runAttachmentsCommand(rows.get(), "jkowalska", "sekret", folder_.path());
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(started);
    // The count is asserted before the first entry is read. PATH is already back by then, so
    // leaving the test here does not affect the others.
    ASSERT_EQ(prompter_.calls().size(), 1u);
    EXPECT_EQ(prompter_.calls()[0].text, kAttachmentsInformation);
    EXPECT_NE(prompter_.calls()[0].text.find("archivon"), std::string::npos);
    // The explanation is shown on the screen, so the password given to the command must not appear
    // in it.
    EXPECT_EQ(prompter_.calls()[0].text.find("sekret"), std::string::npos);
}

// --- What the library's dialogs are handed ---

TEST_F(ItemCommands, DocumentAndLabelDialogsGetTheItemAndTheView) {
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\") VALUES "
         "(12,'tavelon')");
    // The window's query names only two columns, which tells the dialogs apart: labels get this
    // very text, while the document dialog gets queries with SELECT * built for it.
    const std::string windowSql = "SELECT \"ID Przedmiotu\",\"Kategoria\" FROM "
                                  "\"Tavelon\" WHERE \"Kategoria\"='tavelon'";
    std::unique_ptr<TmQuery> rows = open(windowSql);
    runLabelsCommand(library_, rows.get());
    runDocumentCommand(library_, context_->tavelonDef(), rows.get(), "(\"Kategoria\"='tavelon')");
    runDocumentCommand(library_, context_->tavelonDef(), rows.get(), "");
    // The document dialog gets two queries, the current item's and the whole view's. The second
    // keeps the window's conditions and loses its WHERE when they are empty.
    EXPECT_EQ(
        standIn_.calls(),
        (Lines{"label_dialog(" + recordedText(windowSql) + ", 12)",
               "document_dialog(" +
                   recordedText("SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='12'") + ", " +
                   recordedText("SELECT * FROM \"Tavelon\" WHERE (\"Kategoria\"='tavelon')") + ")",
               "document_dialog(" +
                   recordedText("SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='12'") + ", " +
                   recordedText("SELECT * FROM \"Tavelon\"") + ")"}));
}

TEST_F(ItemCommands, TheHistoryDocumentDialogGetsTheOneDocument) {
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Typ Dokumentu\","
         "\"Nr Dokumentu\",\"Data Danych\") VALUES (12,'tavelon','OT',7,'2010-05-04')");
    // The row is copied with SELECT *, which matches columns by position, so both tables need the
    // same columns in the same order.
    exec("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\"");
    // The same type and number in another year.
    exec("UPDATE \"Tavelon\" SET \"Data Danych\"='2011-01-10'");
    exec("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\"");
    // The order puts the 2010 row first, and that is the current row the command reads. The
    // variable hides the fixture's rows(), which is why the call further down is written with
    // this->.
    std::unique_ptr<TmQuery> rows = open("SELECT * FROM \"Historia\" ORDER BY \"Data Danych\"");
    const tavelon::kestrel::ISqlUnifier& dialect = *database_->sqlUnifier();
    runHistoryDocumentCommand(library_, rows.get(), "", dialect);
    const std::string single = "SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\"='OT' AND "
                               "\"Nr Dokumentu\"=7.00 AND EXTRACT(YEAR FROM \"Data Danych\")=2010";
    // Both history rows are OT number 7, so only the year tells them apart; the count below finds
    // one row and not two. The second query covers the whole history, as no conditions were given.
    EXPECT_EQ(standIn_.calls(), (Lines{"document_dialog(" + recordedText(single) + ", " +
                                       recordedText("SELECT * FROM \"Historia\"") + ")"}));
    // The query finds the row it names.
    EXPECT_EQ(this->rows("SELECT COUNT(*) FROM (" + single + ") AS d"), Rows{{"1"}});

    // The document is found by type, number and date together. With the type alone the command
    // explains itself and opens no dialog.
    std::unique_ptr<TmQuery> partial = open("SELECT \"Typ Dokumentu\" FROM \"Historia\"");
    standIn_.reset();
    runHistoryDocumentCommand(library_, partial.get(), "", dialect);
    EXPECT_EQ(shown(), Lines{kNoHistoryDocumentColumns});
    EXPECT_TRUE(standIn_.calls().empty());
}

TEST_F(ItemCommands, TheCollectorDialogGetsTheSettingsAsStored) {
    const std::string windowSql = "SELECT * FROM \"Tavelon\"";
    // This run uses the starting settings and scripts no callbacks, so the counts at the end can
    // come only from the second run.
    runCommunicationCommand(library_, context_->settings(), windowSql, refreshCallback,
                            differencesCallback);
    setting("CPT", "Type", "CPT-8000");
    // The quotes inside the value must reach the dialog as they are stored, neither removed nor
    // taken for the end of the text.
    setting("CPT", "Transmisja", "COM1,9600,E,7,2,\"Brak\",IR");
    setting("CPT", "LeadingZeros", "0");
    standIn_.script("communication_dialog:callbacks", "refresh,differences");
    runCommunicationCommand(library_, context_->settings(), windowSql, refreshCallback,
                            differencesCallback);
    // Leading zeros are handed over as a number, 1 in the first call and 0 in the second. For each
    // callback the record tells only that a function was given; whether it works is checked below.
    EXPECT_EQ(
        standIn_.calls(),
        (Lines{"communication_dialog(\"\", \"COM2,115200,N,8,1,Brak,IR\", " +
                   recordedText(windowSql) + ", 1, \"\", function, function)",
               "communication_dialog(\"CPT-8000\", " + recordedText("COM1,9600,E,7,2,\"Brak\",IR") +
                   ", " + recordedText(windowSql) + ", 0, \"\", function, function)"}));
    EXPECT_EQ(refreshCalls, 1);
    // The entry is an empty string, so the callback received a real but empty name; a null pointer
    // would have been listed as <null>.
    EXPECT_EQ(differencesShown, Lines{""});
}

TEST_F(ItemCommands, TheSettingsDialogReappliesTwoSettingsOnlyWhenSaved) {
    // Both settings are turned away from their starting values, so the result has to come from
    // what is stored now.
    setting("Reports", "SysPrintDialog", "0");
    setting("Other", "SortedLookups", "1");
    standIn_.script("settings_dialog", "0");
    // A dialog left without saving gives no value at all, so the caller can tell "nothing to
    // reapply" from settings that are switched off.
    EXPECT_EQ(runSettingsCommand(library_, context_->settings(), refreshCallback), std::nullopt);
    standIn_.forget("settings_dialog");
    standIn_.script("settings_dialog", "1");
    const std::optional<ReappliedSettings> saved =
        runSettingsCommand(library_, context_->settings(), refreshCallback);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->sysPrintDialog);
    EXPECT_TRUE(saved->sortedLookups);
    EXPECT_EQ(standIn_.calls(), (Lines{"settings_dialog(function)", "settings_dialog(function)"}));
    setting("Reports", "SysPrintDialog", "1");
    setting("Other", "SortedLookups", "0");
    // The stored values are turned round and no new answer is scripted. The result has to follow
    // them, which shows that the settings are read again on every run and not remembered from the
    // last one.
    const std::optional<ReappliedSettings> again =
        runSettingsCommand(library_, context_->settings(), refreshCallback);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->sysPrintDialog);
    EXPECT_FALSE(again->sortedLookups);
}

} // namespace
