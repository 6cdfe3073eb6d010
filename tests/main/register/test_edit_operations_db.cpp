// The operations that change an item, against the real server: which item states refuse
// each of them, what each simple operation stores in the row and its one history version, that
// a failed history copy leaves the row as it was, and the location, property and set changes
// with their watched columns, the previous location and the set comparison.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/edit_operations.h"
#include "main/register/operation_transaction.h"
#include "main/register/updaters/confirm_updater.h"
#include "main/register/updaters/correction_updater.h"
#include "main/register/updaters/error_updater.h"
#include "main/register/updaters/give_part_updater.h"
#include "main/register/updaters/give_updater.h"
#include "main/register/updaters/lend_updater.h"
#include "main/register/updaters/other_updater.h"
#include "main/register/updaters/place_updater.h"
#include "main/register/updaters/return_updater.h"
#include "main/register/updaters/set_updater.h"
#include "main/register/updaters/take_back_updater.h"
#include "main/register/updaters/trash_updater.h"
#include "main/register/updaters/value_updater.h"
#include "operation_fixture.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/main/register/refusal_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using tavelon::platform::Answer;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Lines;
using tavelon::test::Press;
using tavelon::test::Rows;

using namespace tavelon::test::refusal;

namespace {

using Perform = std::function<bool(bool correction)>;

// Builds the operation for the selected item and performs it once.
template <class Operation>
Perform performOf() {
    // The returned function builds a new operation for each call, so nothing is carried over from
    // one item to the next.
    return [](bool correction) {
        // Classes that take the correction flag get it; the others are built from the owner alone
        // and ignore it. The choice is made at compile time because the first branch would not
        // compile for a class without that constructor.
        if constexpr (std::is_constructible_v<Operation, TComponent*, bool>) {
            Operation op(nullptr, correction);
            return op.perform();
        } else {
            Operation op(nullptr);
            return op.perform();
        }
    };
}

// The keys are class names and have to match those of kAnswers and the operation family: the tests
// look up one table by the names of the other, and at() throws for a name that is missing.
const std::map<std::string, Perform>& operations() {
    static const std::map<std::string, Perform> all = {
        {"ConfirmUpdater", performOf<ConfirmUpdater>()},
        {"ErrorUpdater", performOf<ErrorUpdater>()},
        {"CorrectionUpdater", performOf<CorrectionUpdater>()},
        {"LendUpdater", performOf<LendUpdater>()},
        {"TakeBackUpdater", performOf<TakeBackUpdater>()},
        {"ReturnUpdater", performOf<ReturnUpdater>()},
        {"PlaceUpdater", performOf<PlaceUpdater>()},
        {"OtherUpdater", performOf<OtherUpdater>()},
        {"SetUpdater", performOf<SetUpdater>()},
        {"ValueUpdater", performOf<ValueUpdater>()},
        {"TrashUpdater", performOf<TrashUpdater>()},
        {"GiveUpdater", performOf<GiveUpdater>()},
        {"GivePartUpdater", performOf<GivePartUpdater>()},
    };
    return all;
}

// The user enters the data date when the dialog asks for one and confirms.
Press confirmDialog(FakePropertiesDialog& d) {
    // The field is asked for first because not every form has it: the one for confirming an item
    // does not show the date.
    if (d.hasField("Data Danych"))
        d.type("Data Danych", "2024-03-15");
    return Press::Ok;
}

// The same, lowering the initial values where the dialog shows them (a partial hand-over must)
// and confirming a document's fields dialog as it comes.
Press confirmLowered(FakePropertiesDialog& d) {
    // Items are created with 1000 in both values, so 900 is a real reduction; forms that do not
    // show a value are left as they are.
    for (const char* value : {"Wartosc Poczatkowa", "Wartosc Pocz. Bil."})
        if (d.hasField(value))
            d.type(value, "900");
    return confirmDialog(d);
}

// Adds the item states to the common fixture. Each item gets its own number from the test, so its
// row and its history can be read apart from those of earlier cases.
class EditOperations : public tavelon::test::OperationTest {
protected:
    // An item in a state: extra columns and their values, committed and selected.
    void itemIn(int id, const std::string& status, const std::string& loan,
                const std::string& confirmed) {
        // An empty loan or confirmation becomes NULL, not an empty text. The item starts as a
        // purchase dated 2024-02-01 with both initial values at 1000, which later checks compare
        // with. The texts go into the statement unescaped.
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\",\"Status\","
             "\"Uzyczenie\",\"Dane Potwierdzone\",\"Data Danych\",\"Typ Operacji\","
             "\"Wartosc Poczatkowa\",\"Wartosc Pocz. Bil.\") VALUES (" +
             std::to_string(id) + ",'tavelon','B1','" + status + "'," +
             (loan.empty() ? "NULL" : "'" + loan + "'") + "," +
             (confirmed.empty() ? "NULL" : "'" + confirmed + "'") +
             ",'2024-02-01','zakup',1000,1000)");
        ASSERT_TRUE(context_->select(std::to_string(id)));
    }
    // The count comes back as a table of texts, so callers compare it with {{"0"}} or {{"1"}}.
    Rows history(int id) {
        return rows("SELECT COUNT(*) FROM \"Historia\" WHERE \"ID Przedmiotu\"=" +
                    std::to_string(id));
    }
};

// One item state as itemIn stores it; an empty loan stands for NULL.
struct State {
    const char* name;
    const char* status;
    const char* loan;
    const char* confirmed;
};

// Each state differs from the plain one in a single column, so a refusal can be traced to that
// column. The position in this list picks the answer in kAnswers, so a new state needs a new entry
// at the same place for each operation.
const State kStates[] = {
    {"plain", "nie wyróżniony", "", "tak"},
    {"error", "błędnie wprowadzony", "", "tak"},
    {"liquidated", "zlikwidowany", "", "tak"},
    {"borrowed", "nie wyróżniony", "użyczony od k.", "tak"},
    {"lent", "nie wyróżniony", "użyczony k.", "tak"},
    {"handed over", "przekazany", "", "tak"},
    {"returned", "zwrócony właścicielowi", "", "tak"},
    {"unconfirmed", "nie wyróżniony", "", "nie"},
};

// What each operation answers in each state, in the order of kStates: "" is success (its own
// message), any other text the refusal shown.
const std::map<std::string, std::vector<const char*>> kAnswers = {
    {"ConfirmUpdater",
     {kConfirmed, kError, kConfirmed, kConfirmed, kConfirmed, kConfirmed, kConfirmed, ""}},
    {"ErrorUpdater", {"", kError, "", "", "", "", "", ""}},
    {"CorrectionUpdater", {"", kError, kLiquidated, "", "", kHandedOver, kReturned, kUnconfirmed}},
    {"LendUpdater", {"", kError, kLiquidated, "", kLent, kHandedOver, kReturned, kUnconfirmed}},
    // "Not lent" and "not borrowed" come before the later states.
    {"TakeBackUpdater",
     {kNotLent, kError, kLiquidated, kNotLent, "", kNotLent, kNotLent, kNotLent}},
    {"ReturnUpdater",
     {kNotBorrowed, kError, kLiquidated, "", kNotBorrowed, kNotBorrowed, kNotBorrowed,
      kNotBorrowed}},
    {"PlaceUpdater", {"", kError, kLiquidated, "", "", kHandedOver, kReturned, kUnconfirmed}},
    {"OtherUpdater", {"", kError, kLiquidated, "", "", kHandedOver, kReturned, kUnconfirmed}},
    {"SetUpdater", {"", kError, kLiquidated, "", "", kHandedOver, kReturned, kUnconfirmed}},
    {"ValueUpdater",
     {"", kError, kLiquidated, kBorrowed, "", kHandedOver, kReturned, kUnconfirmed}},
    {"TrashUpdater",
     {"", kError, kLiquidated, kBorrowed, "", kHandedOver, kReturned, kUnconfirmed}},
    {"GiveUpdater", {"", kError, kLiquidated, kBorrowed, "", kHandedOver, kReturned, kUnconfirmed}},
    {"GivePartUpdater",
     {"", kError, kLiquidated, kBorrowed, kLent, kHandedOver, kReturned, kUnconfirmed}},
};

TEST_F(EditOperations, EachStateRefusesTheOperationsItShouldAndNoOther) {
    setting("Calculations", "ValChangeOnlyAfterCalc", "0");
    int id = 0;
    // Compared with the refreshes at the end: a successful operation refreshes the register once,
    // a refused one not at all.
    int successes = 0;
    for (const auto& [name, answers] : kAnswers) {
        const EditOperationKind& kind = editOperation(name);
        for (std::size_t s = 0; s < std::size(kStates); ++s) {
            const State& state = kStates[s];
            SCOPED_TRACE(name + " on " + state.name);
            // Each pair of operation and state gets a fresh item, 13 times 8 in all, so no
            // operation meets a state that an earlier one has changed.
            itemIn(++id, state.status, state.loan, state.confirmed);
            prompter_.clear();
            // The operation's dialog, then its document's fields when it asks for them.
            dialogs_.script({confirmLowered, confirmLowered});
            const bool done = operations().at(name)(false);
            // The empty text stands for success here; the message then expected is the one the
            // operation family holds for the class.
            const std::string expected = answers[s];
            EXPECT_EQ(done, expected.empty());
            successes += done;
            EXPECT_EQ(shown(),
                      Lines{expected.empty() ? std::string(kind.successMessage) : expected});
            // One version after a success and none after a refusal: the check comes before
            // anything is written.
            EXPECT_EQ(history(id), (Rows{{expected.empty() ? "1" : "0"}}));
        }
    }
    EXPECT_EQ(context_->refreshes, successes);
}

// Every operation whose form holds "Data Danych", and its correction, on an item bought
// 01.03.2024: dated 01.01.2000 it is refused at that field with the earliest date the item
// allows, dated after today it is asked about and the default answer goes back to the form;
// either way nothing is written once the form is left. Dated on the purchase day, though before
// the item's last operation, it is written.
TEST_F(EditOperations, EveryOperationIsDatedWithinTheItemsLife) {
    setting("Calculations", "ValChangeOnlyAfterCalc", "0");
    const std::string refusal =
        "Data „01.01.2000” w polu „Data Danych” jest wcześniejsza niż data nabycia "
        "przedmiotu.\nNajwcześniejsza data, jaką dopuszcza ten przedmiot, to 01.03.2024.";
    // Asked of the database, whose text form of a date is the one the field is given.
    const std::string tomorrow = rows("SELECT (CURRENT_DATE + 1)::text").at(0).at(0);
    int id = 0;
    // Counts the forms that really had the date field, so that a form losing it cannot pass
    // unnoticed.
    int dated = 0;
    for (const auto& [name, perform] : operations()) {
        // Confirming and marking as an error show no form.
        if (name == "ConfirmUpdater" || name == "ErrorUpdater")
            continue;
        for (const bool correction : {false, true}) {
            for (const std::string& date : {std::string("2000-01-01"), tomorrow}) {
                SCOPED_TRACE(name + (correction ? " (correction) " : " ") + date);
                // These two operations accept a borrowed or a lent item alone; on a plain one they
                // would be refused before their form, and the script would stay unused.
                itemIn(++id, "nie wyróżniony",
                       name == "ReturnUpdater"     ? "użyczony od k."
                       : name == "TakeBackUpdater" ? "użyczony k."
                                                   : "",
                       "tak");
                exec("UPDATE \"Tavelon\" SET \"Data Nabycia\"='2024-03-01' WHERE "
                     "\"ID Przedmiotu\"=" +
                     std::to_string(id));
                // The whole row is kept, not chosen columns, so a change to any of them would be
                // seen. It is read after the purchase date is set, which is part of the starting
                // state.
                const Rows before =
                    rows("SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" + std::to_string(id));
                prompter_.clear();
                // Set from inside the dialog step, which runs during perform(), and read after it.
                bool hasDate = false;
                // One showing is scripted, with OK on the wrong date. A form without the field is
                // cancelled, as OK there would carry the operation out.
                dialogs_.script({[&](FakePropertiesDialog& d) {
                    hasDate = d.hasField("Data Danych");
                    if (hasDate)
                        d.type("Data Danych", date);
                    return hasDate ? Press::Ok : Press::Cancel;
                }});
                EXPECT_FALSE(perform(correction));
                EXPECT_TRUE(dialogs_.scriptDone());
                EXPECT_EQ(history(id), Rows{{"0"}});
                EXPECT_EQ(
                    rows("SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" + std::to_string(id)),
                    before);
                // Nothing more can be checked for such a form, but it leaves the count below too
                // low.
                if (!hasDate)
                    continue;
                ++dated;
                const auto calls = prompter_.calls();
                // Exactly one message: the date is answered at its field, and no general failure
                // text follows.
                ASSERT_EQ(calls.size(), 1u) << calls.back().text;
                // A date after today is a question the user may answer, while one before the
                // purchase is a plain refusal.
                if (date == tomorrow) {
                    EXPECT_TRUE(calls[0].isQuestion);
                    EXPECT_NE(calls[0].text.find("jest późniejsza niż dzisiejsza"),
                              std::string::npos)
                        << calls[0].text;
                } else {
                    EXPECT_EQ(calls[0].text, refusal);
                }
            }
        }
    }
    // Two dates, each as an operation and as its correction, for the 11 of 13 operations that show
    // a form with a date: 44 in all.
    EXPECT_EQ(dated, 2 * 2 * 11);

    // Back-dated within the item's life: written.
    itemIn(++id, "nie wyróżniony", "", "tak");
    // The purchase is on 1 March and the last operation on 1 June. The date entered, 1 March, is
    // the earliest one allowed, so the lower limit is inclusive and the last operation sets none.
    exec("UPDATE \"Tavelon\" SET \"Data Nabycia\"='2024-03-01', \"Data Danych\"='2024-06-01' "
         "WHERE \"ID Przedmiotu\"=" +
         std::to_string(id));
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Data Danych", "2024-03-01");
        return Press::Ok;
    }});
    EXPECT_TRUE(operations().at("PlaceUpdater")(false));
    EXPECT_EQ(rows("SELECT \"Data Danych\"::text FROM \"Historia\" WHERE \"ID Przedmiotu\"=" +
                   std::to_string(id)),
              Rows{{"2024-03-01"}});
}

// Corrections rewrite an operation that was accepted before, so the item's present state does not
// stop them. The two classes marked as always checking have no correction flag, and their check
// runs here as well.
TEST_F(EditOperations, ACorrectionSkipsTheCheckExceptForConfirmingAndMarking) {
    setting("Calculations", "ValChangeOnlyAfterCalc", "0");
    int id = 100;
    for (const auto& [name, perform] : operations()) {
        const EditOperationKind& kind = editOperation(name);
        SCOPED_TRACE(name);
        // Confirmed, liquidated and lent: every check refuses it but marking as error.
        itemIn(++id, "zlikwidowany", "użyczony k.", "tak");
        prompter_.clear();
        dialogs_.script({confirmLowered, confirmLowered});
        const bool done = perform(true);
        const bool checked = kind.alwaysChecks;
        // ConfirmUpdater checks and refuses because the item is confirmed already. ErrorUpdater
        // checks too, but a liquidated or lent item may be marked, so it succeeds. The others skip
        // the check and succeed.
        EXPECT_EQ(done, !checked || name == "ErrorUpdater");
        EXPECT_EQ(history(id), (Rows{{done ? "1" : "0"}}));
    }
}

// --- The six simple operations ---

TEST_F(EditOperations, ConfirmingKeepsTypeDocumentAndDate) {
    itemIn(1, "nie wyróżniony", "", "nie");
    exec("UPDATE \"Tavelon\" SET \"Typ Dokumentu\"='OT', \"Nr Dokumentu\"=3");
    // Selected again after the update, so that the operation starts from the row with its document
    // OT 3.
    ASSERT_TRUE(context_->select("1"));
    // Collected in the dialog and compared after the run; "-" stands for a field the form does not
    // have.
    Lines fields;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        for (const char* name : {"Zrodlo Danych", "Data Danych"})
            fields.push_back(d.hasField(name) ? name : "-");
        return Press::Ok;
    }});
    ConfirmUpdater op(nullptr);
    EXPECT_TRUE(op.perform());
    EXPECT_EQ(fields, (Lines{"Zrodlo Danych", "-"}));
    // Just the confirmation differs from the row as it was: type, document and the date 2024-02-01
    // stay, and the history version is the same.
    const Rows expected = {{"tak", "zakup", "OT", "3", "2024-02-01"}};
    const std::string columns = "SELECT \"Dane Potwierdzone\", \"Typ Operacji\", \"Typ "
                                "Dokumentu\", \"Nr Dokumentu\", \"Data Danych\" FROM ";
    EXPECT_EQ(rows(columns + "\"Tavelon\""), expected);
    EXPECT_EQ(rows(columns + "\"Historia\""), expected);
}

// The item is liquidated and unconfirmed, and neither stops the marking. The date becomes the one
// entered, 2024-03-15, while the type stays the purchase and no document is given.
TEST_F(EditOperations, MarkingAsErrorKeepsTheOperationType) {
    itemIn(1, "zlikwidowany", "", "nie");
    dialogs_.script({confirmDialog});
    ErrorUpdater op(nullptr);
    EXPECT_TRUE(op.perform());
    const Rows expected = {{"błędnie wprowadzony", "zakup", "<null>", "<null>", "2024-03-15"}};
    const std::string columns = "SELECT \"Status\", \"Typ Operacji\", \"Typ Dokumentu\", \"Nr "
                                "Dokumentu\", \"Data Danych\" FROM ";
    EXPECT_EQ(rows(columns + "\"Tavelon\""), expected);
    EXPECT_EQ(rows(columns + "\"Historia\""), expected);
}

TEST_F(EditOperations, AccountingCorrectionOfABorrowedItemOffersOnlyItsValues) {
    struct Case {
        const char* loan;
        bool rate;
        const char* type;
    };
    // An item of one's own gets the correction's type and shows its rate; a borrowed one keeps the
    // purchase as its type and shows the two values without the rate.
    const Case cases[] = {{"", true, "korekta księgowa"}, {"użyczony od k.", false, "zakup"}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loan);
        itemIn(++id, "nie wyróżniony", c.loan, "tak");
        exec("UPDATE \"Tavelon\" SET \"Wartosc Poczatkowa\"=1000, \"Stawka\"=10 WHERE \"ID "
             "Przedmiotu\"=" +
             std::to_string(id));
        Lines fields;
        dialogs_.script({[&](FakePropertiesDialog& d) {
            // Read before the new value is typed, so the list holds what the form offered: 1000
            // and 1000, then the rate 10 or a missing field.
            for (const char* name : {"Wartosc Poczatkowa", "Wartosc Pocz. Bil.", "Stawka"})
                fields.push_back(d.hasField(name) ? d.getValue(name) : "-");
            d.type("Wartosc Poczatkowa", "1200");
            return confirmDialog(d);
        }});
        CorrectionUpdater op(nullptr, false);
        EXPECT_TRUE(op.perform());
        EXPECT_EQ(fields, (Lines{"1000", "1000", c.rate ? "10" : "-"}));
        // The document is the correction's also for a borrowed item.
        const Rows expected = {{"1200.00", c.type, "KK", std::to_string(id)}};
        const std::string columns = "SELECT \"Wartosc Poczatkowa\", \"Typ Operacji\", \"Typ "
                                    "Dokumentu\", \"Nr Dokumentu\" FROM ";
        const std::string where = " WHERE \"ID Przedmiotu\"=" + std::to_string(id);
        EXPECT_EQ(rows(columns + "\"Tavelon\"" + where), expected);
        EXPECT_EQ(rows(columns + "\"Historia\"" + where), expected);
    }
}

TEST_F(EditOperations, LendingAndTakingBack) {
    // Confirmed at once, so that the item may be taken back right after.
    setting("Other", "Operations confirmation method", "No confirmation");
    itemIn(1, "nie wyróżniony", "użyczony od k.", "tak");
    // The item is given a document first, so that the nulls expected after the lending prove that
    // the old one is cleared and not carried over.
    exec("UPDATE \"Tavelon\" SET \"Typ Dokumentu\"='OT', \"Nr Dokumentu\"=3");
    ASSERT_TRUE(context_->select("1"));
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Kontrahent", "Spółka B");
        return confirmDialog(d);
    }});
    LendUpdater lend(nullptr, false);
    EXPECT_TRUE(lend.perform());
    const std::string columns = "SELECT \"Uzyczenie\", \"Kontrahent\", \"Typ Operacji\", \"Typ "
                                "Dokumentu\", \"Nr Dokumentu\" FROM ";
    EXPECT_EQ(rows(columns + "\"Tavelon\""),
              (Rows{{"użyczony k.", "Spółka B", "użyczenie k.", "<null>", "<null>"}}));
    // There is one version so far, so comparing whole results shows that the history copy holds
    // just what the row does.
    EXPECT_EQ(rows(columns + "\"Historia\""), rows(columns + "\"Tavelon\""));

    // Taking back accepts an item only while it is lent, so the row is selected again with the
    // state the lending has written.
    ASSERT_TRUE(context_->select("1"));
    dialogs_.script({confirmDialog});
    TakeBackUpdater takeBack(nullptr, false);
    EXPECT_TRUE(takeBack.perform());
    EXPECT_EQ(rows(columns + "\"Tavelon\""),
              (Rows{{"<null>", "<null>", "zwrot od k.", "<null>", "<null>"}}));
    EXPECT_EQ(count("Historia"), Rows{{"2"}});
    EXPECT_EQ(shown(), (Lines{"Przedmiot został uzyczony.", "Zwrot został zarejestrowany."}));
}

// The status changes but the loan mark stays, so the row still tells that the item was a borrowed
// one. The return has a document of its own, ZW, numbered from 1.
TEST_F(EditOperations, ReturningABorrowedItemToItsOwner) {
    itemIn(1, "nie wyróżniony", "użyczony od k.", "tak");
    dialogs_.script({confirmDialog});
    ReturnUpdater op(nullptr, false);
    EXPECT_TRUE(op.perform());
    const Rows expected = {
        {"zwrócony właścicielowi", "użyczony od k.", "zwrot właścicielowi", "ZW", "1"}};
    const std::string columns = "SELECT \"Status\", \"Uzyczenie\", \"Typ Operacji\", \"Typ "
                                "Dokumentu\", \"Nr Dokumentu\" FROM ";
    EXPECT_EQ(rows(columns + "\"Tavelon\""), expected);
    EXPECT_EQ(rows(columns + "\"Historia\""), expected);
}

TEST_F(EditOperations, ACancelOrANoLeavesNoVersion) {
    // With this setting an operation asks before it writes, which gives the No below a question to
    // answer.
    setting("Other", "Operations confirmation method", "Confirmation dialog");
    int id = 0;
    for (const auto& [name, perform] : operations()) {
        SCOPED_TRACE(name);
        itemIn(++id, "nie wyróżniony", "użyczony k.", "nie");
        // Puts the item into the state its operation accepts: borrowed for the return, lent for
        // taking back, unconfirmed for confirming. Otherwise a refusal would stand in for the
        // cancel and the No.
        exec("UPDATE \"Tavelon\" SET \"Uzyczenie\"=" +
             std::string(name == "ReturnUpdater"     ? "'użyczony od k.'"
                         : name == "TakeBackUpdater" ? "'użyczony k.'"
                                                     : "NULL") +
             ", \"Dane Potwierdzone\"=" + (name == "ConfirmUpdater" ? "'nie'" : "'tak'") +
             " WHERE \"ID Przedmiotu\"=" + std::to_string(id));
        ASSERT_TRUE(context_->select(std::to_string(id)));
        // Cancelled in the dialog, then answered No.
        prompter_.clear();
        // Two runs on the same item: the first ends in the form, the second passes the form and
        // ends at the question.
        dialogs_.script({[](FakePropertiesDialog&) { return Press::Cancel; }});
        EXPECT_FALSE(perform(false));
        prompter_.script({Answer::No});
        dialogs_.script({confirmDialog});
        EXPECT_FALSE(perform(false));
        // The single call is the question of the second run; a cancelled form says nothing.
        EXPECT_EQ(prompter_.calls().size(), 1u);
        EXPECT_EQ(history(id), Rows{{"0"}});
    }
    EXPECT_EQ(context_->refreshes, 0);
}

TEST_F(EditOperations, AFailedHistoryCopyLeavesTheRowUnchanged) {
    // The trigger makes each insert into the history fail, while the update of the asset row
    // itself would succeed.
    exec("CREATE FUNCTION odmowa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "RAISE EXCEPTION 'historia zablokowana'; END $$");
    exec("CREATE TRIGGER odmowa BEFORE INSERT ON \"Historia\" FOR EACH ROW EXECUTE FUNCTION "
         "odmowa()");
    itemIn(1, "nie wyróżniony", "", "tak");
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Kontrahent", "Spółka B");
        return confirmDialog(d);
    }});
    LendUpdater op(nullptr, false);
    EXPECT_FALSE(op.perform());
    // Removed before the checks: an ASSERT that fails leaves the test at once, and the trigger
    // would go on blocking the history for the tests after it.
    exec("DROP TRIGGER odmowa ON \"Historia\"");
    exec("DROP FUNCTION odmowa()");
    ASSERT_FALSE(shown().empty());
    // Only the last message is compared, so others may come before it.
    EXPECT_EQ(shown().back(), "Problem z modyfikacją rekordu.");
    // The loan, the contractor and the type are as before the run, so the row's change was undone
    // together with the failed copy.
    EXPECT_EQ(rows("SELECT \"Uzyczenie\", \"Kontrahent\", \"Typ Operacji\" FROM \"Tavelon\""),
              (Rows{{"<null>", "<null>", "zakup"}}));
    EXPECT_EQ(context_->refreshes, 0);
}

// --- Location, property and set changes ---

struct PlaceCase {
    const char* name;
    // A comma-separated list of watched columns; the empty text means the first location column,
    // "Budynek".
    const char* setting;
    const char* building; // before, "" for null
    const char* room;
    const char* newBuilding; // entered in the dialog
    const char* newRoom;
    const char* handedOver; // "Przekazujący", "-" for no document
};

TEST_F(EditOperations, ALocationChangeIsADocumentOnlyWhenAWatchedColumnChanged) {
    // The stored text joins the watched columns' earlier values, changed or not: with B1 and P1
    // under "Budynek,Pomieszczenie", a new building alone would give "B1, P1". An empty first
    // value leaves no separator, so the fourth case gives just "P1", while an empty last one gives
    // "B1, ". "Nazwa" contributes an empty part although the row has a name.
    const PlaceCase cases[] = {
        {"default watches the first location column", "", "B1", "P1", "B1", "P2", "-"},
        {"the first location column changed", "", "B1", "P1", "B2", "P1", "B1"},
        {"a blank after the comma names no column", "Budynek, Pomieszczenie", "B1", "P1", "B1",
         "P2", "-"},
        {"empty and A", "Budynek,Pomieszczenie", "", "P1", "B2", "P1", "P1"},
        {"A and empty", "Budynek,Pomieszczenie", "B1", "", "B2", "", "B1, "},
        {"A, empty and B", "Budynek,Nazwa,Pomieszczenie", "B1", "P1", "B2", "P1", "B1, , P1"},
        {"nothing changed", "Budynek,Pomieszczenie", "B1", "P1", "B1", "P1", "-"},
    };
    int id = 0;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the whole table can be compared with what this one
        // operation stored.
        exec("DELETE FROM \"Dokumenty\"");
        setting("Documents", "ChangeLocDocFields", c.setting);
        itemIn(++id, "nie wyróżniony", "", "tak");
        // The empty text of a case stands for a column without a value, so it is written as NULL.
        const auto quoted = [](const char* v) {
            return *v ? "'" + std::string(v) + "'" : std::string("NULL");
        };
        exec("UPDATE \"Tavelon\" SET \"Budynek\"=" + quoted(c.building) +
             ", \"Pomieszczenie\"=" + quoted(c.room) +
             ", \"Nazwa\"='Biurko' WHERE \"ID "
             "Przedmiotu\"=" +
             std::to_string(id));
        // The earlier values come from the selected row, so it is read again after the update.
        ASSERT_TRUE(context_->select(std::to_string(id)));
        dialogs_.script({[&](FakePropertiesDialog& d) {
            // An empty entry leaves the field as it is.
            if (*c.newBuilding)
                d.type("Budynek", c.newBuilding);
            if (*c.newRoom)
                d.type("Pomieszczenie", c.newRoom);
            return confirmDialog(d);
        }});
        PlaceUpdater op(nullptr, false);
        EXPECT_TRUE(op.perform());
        const bool document = std::string(c.handedOver) != "-";
        const std::string where = " WHERE \"ID Przedmiotu\"=" + std::to_string(id);
        const Rows fields = rows("SELECT \"Section\", \"Key\", \"Value\" FROM \"Dokumenty\"");
        if (document) {
            // The number is read back instead of fixed: cases with a document take further MT
            // numbers of 2024 one after another.
            const Rows numbered = rows("SELECT \"Typ Dokumentu\", \"Nr Dokumentu\" FROM "
                                       "\"Historia\"" +
                                       where);
            ASSERT_EQ(numbered.size(), 1u);
            EXPECT_EQ(numbered[0][0], "MT");
            // The section is made of the year, type and number, so MT 1 of 2024 is filed under
            // "2024#MT#1".
            EXPECT_EQ(fields, (Rows{{"2024#MT#" + numbered[0][1], "Przekazujący", c.handedOver}}));
        } else {
            EXPECT_EQ(rows("SELECT \"Typ Dokumentu\", \"Nr Dokumentu\" FROM \"Historia\"" + where),
                      (Rows{{"<null>", "<null>"}}));
            EXPECT_EQ(fields, Rows{});
        }
        EXPECT_EQ(rows("SELECT \"Typ Operacji\" FROM \"Tavelon\"" + where),
                  Rows{{"zmiana lokalizacji"}});
    }
}

// Two workstations relocate one desk. While this user's form is open with the room typed, the
// other user moves the desk to another building and renames it. This user's OK loses nothing:
// the form asks again over the other user's version, its message naming what changed, the
// typed room still in its field; OK then writes the room over that version, and the building
// and name the other user gave stay.
TEST_F(EditOperations, AConflictKeepsTheTypedRoomAndTheOtherUsersChange) {
    itemIn(1, "nie wyróżniony", "", "tak");
    const std::string where = " WHERE \"ID Przedmiotu\"=1";
    exec("UPDATE \"Tavelon\" SET \"Pomieszczenie\"='P1', \"Nazwa\"='Biurko'" + where);
    // The selected row is the version the form starts from, with B1, P1 and "Biurko"; the conflict
    // is found by comparison with it.
    ASSERT_TRUE(context_->select("1"));
    std::string buildingShown;
    std::string roomShown;
    int showings = 0;
    // The order within this step makes the conflict: the form is open on the old version, the room
    // is typed, the other user commits, and OK comes last.
    dialogs_.script({[&](FakePropertiesDialog& d) {
                         ++showings;
                         confirmDialog(d);
                         d.type("Pomieszczenie", "P2");
                         // The other user's change is complete, row and history version together,
                         // as an operation of the program would leave it.
                         anotherUserCommits({"UPDATE \"Tavelon\" SET \"Budynek\"='B7', "
                                             "\"Nazwa\"='Biurko dębowe'" +
                                                 where,
                                             "INSERT INTO \"Historia\" SELECT * FROM "
                                             "\"Tavelon\"" +
                                                 where});
                         return Press::Ok;
                     },
                     [&](FakePropertiesDialog& d) {
                         ++showings;
                         buildingShown = d.getValue("Budynek");
                         roomShown = d.getValue("Pomieszczenie");
                         return Press::Ok;
                     }});
    PlaceUpdater op(nullptr, false);
    EXPECT_TRUE(op.perform());
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(buildingShown, "B7");
    EXPECT_EQ(roomShown, "P2");
    // Two messages: the one about the conflict that brings the form back, and the success at the
    // end.
    const Lines told = shown();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find(kChangedMeanwhileAsked), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Budynek: „B1” → „B7”"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Nazwa: „Biurko” → „Biurko dębowe”"), std::string::npos) << told[0];
    // The room is this user's change alone: nothing of the other user's to tell about it.
    EXPECT_EQ(told[0].find("Pomieszczenie"), std::string::npos) << told[0];
    const std::string columns = "SELECT \"Budynek\", \"Pomieszczenie\", \"Nazwa\", "
                                "\"Typ Operacji\" FROM ";
    EXPECT_EQ(rows(columns + "\"Tavelon\"" + where),
              (Rows{{"B7", "P2", "Biurko dębowe", "zmiana lokalizacji"}}));
    // Both versions are documents of the history, the other user's first.
    EXPECT_EQ(rows(columns + "\"Historia\"" + where + " ORDER BY \"Pomieszczenie\""),
              (Rows{{"B7", "P1", "Biurko dębowe", "zakup"},
                    {"B7", "P2", "Biurko dębowe", "zmiana lokalizacji"}}));
    // The watched building is as the newer version had it: no hand-over document.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Dokumenty\""), Rows{{"0"}});
    // The first attempt had met the newer version; neither it nor the second one may leave a
    // transaction, and with it locks, behind.
    EXPECT_FALSE(database_->InTransaction());
}

TEST_F(EditOperations, APreviousLocationThatCannotBeStoredUndoesTheChange) {
    // Blocks the table of the documents' fields, so the row, its number and its history can be
    // handled before the operation fails.
    exec("CREATE FUNCTION odmowa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "RAISE EXCEPTION 'dokumenty zablokowane'; END $$");
    exec("CREATE TRIGGER odmowa BEFORE INSERT OR UPDATE ON \"Dokumenty\" FOR EACH ROW EXECUTE "
         "FUNCTION odmowa()");
    itemIn(1, "nie wyróżniony", "", "tak");
    // The building is the column watched by default, so moving from B1 to B2 needs a document and
    // its previous location has to be stored.
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Budynek", "B2");
        return confirmDialog(d);
    }});
    PlaceUpdater op(nullptr, false);
    EXPECT_FALSE(op.perform());
    exec("DROP TRIGGER odmowa ON \"Dokumenty\"");
    exec("DROP FUNCTION odmowa()");
    EXPECT_EQ(shown(), Lines{"Problem z modyfikacją rekordu."});
    EXPECT_EQ(rows("SELECT \"Budynek\", \"Typ Operacji\", \"Typ Dokumentu\" FROM \"Tavelon\""),
              (Rows{{"B1", "zakup", "<null>"}}));
    // The history version and the lock row of the number are undone too, so the same number can be
    // given to the next document.
    EXPECT_EQ(count("Historia"), Rows{{"0"}});
    EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
}

TEST_F(EditOperations, ScannedLocationsMakeADocumentOnlyWhenTheDialogChangesThem) {
    struct Case {
        const char* entered; // "" leaves the scanned value
        const char* stored;
        const char* handedOver;
    };
    // The item stands in B1 and B9 is scanned. Left alone, B9 is stored without a document.
    // Changed to B7 in the form, it makes one whose previous location is the scanned B9, not the
    // B1 of the row.
    const Case cases[] = {{"", "B9", "-"}, {"B7", "B7", "B9"}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        exec("DELETE FROM \"Dokumenty\"");
        itemIn(++id, "nie wyróżniony", "", "tak");
        // The script is ready before the run; the scanned place is set on the operation itself
        // further down, so the form opens with it.
        dialogs_.script({[&](FakePropertiesDialog& d) {
            if (*c.entered)
                d.type("Budynek", c.entered);
            return confirmDialog(d);
        }});
        PlaceUpdater op(nullptr, false);
        // As the scanner presets the place before the run.
        op.setColumnModifyType("Budynek", mtWithDialog);
        // The value is set before perform(), so it is what the form offers and what a later entry
        // is compared with.
        op.setColumnValue("Budynek", "B9");
        EXPECT_TRUE(op.perform());
        const std::string where = " WHERE \"ID Przedmiotu\"=" + std::to_string(id);
        EXPECT_EQ(rows("SELECT \"Budynek\" FROM \"Tavelon\"" + where), Rows{{c.stored}});
        const Rows fields = rows("SELECT \"Key\", \"Value\" FROM \"Dokumenty\"");
        if (std::string(c.handedOver) == "-")
            EXPECT_EQ(fields, Rows{});
        else
            EXPECT_EQ(fields, (Rows{{"Przekazujący", c.handedOver}}));
    }
}

TEST_F(EditOperations, APropertyChangeWatchesTheFirstPropertyColumnByDefault) {
    // The kinds may be there from earlier runs, so existing ones are passed over.
    exec("INSERT INTO \"RodzajePrzedmiotow\" VALUES ('meble'), ('sprzęt') ON CONFLICT DO NOTHING");
    // The property change has no strategy of its own, and without this row neither case could get
    // a document.
    exec("INSERT INTO \"StrategiaDokumentow\" VALUES ('tavelon', 'zmiana właściwości', 'ZM')");
    struct Case {
        const char* column;
        const char* value;
        bool document;
    };
    // "Nazwa" is the first column marked "E"; "Rodzaj", marked too, is not watched.
    const Case cases[] = {{"Nazwa", "Krzesło", true}, {"Rodzaj", "sprzęt", false}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        itemIn(++id, "nie wyróżniony", "", "tak");
        exec("UPDATE \"Tavelon\" SET \"Nazwa\"='Biurko', \"Rodzaj\"='meble' WHERE \"ID "
             "Przedmiotu\"=" +
             std::to_string(id));
        ASSERT_TRUE(context_->select(std::to_string(id)));
        dialogs_.script({[&](FakePropertiesDialog& d) {
            d.type(c.column, c.value);
            return confirmDialog(d);
        }});
        OtherUpdater op(nullptr, false);
        EXPECT_TRUE(op.perform());
        // The new value is stored in both cases; the watched column decides just about the
        // document.
        EXPECT_EQ(rows(std::string("SELECT \"") + c.column +
                       "\", \"Typ Dokumentu\", \"Typ Operacji\" FROM \"Historia\" WHERE \"ID "
                       "Przedmiotu\"=" +
                       std::to_string(id)),
                  (Rows{{c.value, c.document ? "ZM" : "<null>", "zmiana właściwości"}}));
    }
    // The strategy is shared with other tests, which expect the property change to have no
    // document, so the row is taken out again.
    exec("DELETE FROM \"StrategiaDokumentow\" WHERE \"Typ Dokumentu\"='ZM'");
}

TEST_F(EditOperations, ASetMoveNeedsTheSetsDepreciationParameters) {
    // Z/1 holds items 50 and 51 with the rates 10 and 20. The comparison takes the first by its
    // number, 50, so a second item that differs does not matter.
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Ozn Inwent\","
         "\"Metoda Naliczania\",\"Stawka\",\"Podstawa Degr\") VALUES "
         "(50,'tavelon','Z/1','liniowa',10,100), (51,'tavelon','Z/1','liniowa',20,100), "
         "(60,'tavelon','Z/2','liniowa',20,100), (70,'tavelon','Z/3','liniowa',10,999)");
    struct Case {
        const char* target;
        bool allowed;
    };
    // The item is linear at 10 %; Z/1's first item is too, Z/2's is at 20 %, Z/3's differs in
    // the degressive base alone.
    const Case cases[] = {{"Z/9", true}, {"Z/1", true}, {"Z/2", false}, {"Z/3", true}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        itemIn(++id, "nie wyróżniony", "", "tak");
        // The item comes from a set of its own, Z/0, so a refused move can be recognised by that
        // value staying.
        exec("UPDATE \"Tavelon\" SET \"Metoda Naliczania\"='liniowa', \"Stawka\"=10, "
             "\"Ozn Inwent\"='Z/0' WHERE \"ID Przedmiotu\"=" +
             std::to_string(id));
        ASSERT_TRUE(context_->select(std::to_string(id)));
        prompter_.clear();
        dialogs_.script({[&](FakePropertiesDialog& d) {
            d.type("Ozn Inwent", c.target);
            return confirmDialog(d);
        }});
        SetUpdater op(nullptr, false);
        // Z/9 has no item yet, so there is nothing to differ from. Z/2 is refused for 20 against
        // 10. Z/3 passes because a linear item does not use the degressive base.
        EXPECT_EQ(op.perform(), c.allowed);
        EXPECT_EQ(shown(), Lines{c.allowed ? "Przynależność przedmiotu do zestawu została "
                                             "zmieniona."
                                           : "Problem z modyfikacją rekordu."});
        // Read from the table and not from the operation, so a refusal reported after a write
        // would be caught.
        EXPECT_EQ(rows("SELECT \"Ozn Inwent\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" +
                       std::to_string(id)),
                  Rows{{c.allowed ? c.target : "Z/0"}});
    }
}

// The sets are compared after the user's answer and not while the form is being left, so a No
// costs no query.
TEST_F(EditOperations, ASetMoveAnsweredNoComparesNothing) {
    setting("Other", "Operations confirmation method", "Confirmation dialog");
    itemIn(1, "nie wyróżniony", "", "tak");
    prompter_.script({Answer::No});
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Ozn Inwent", "Z/1");
        return confirmDialog(d);
    }});
    SetUpdater op(nullptr, false);
    // The mark is set after the operation is built, so the count covers perform() alone.
    tavelon::test::LogMark log;
    EXPECT_FALSE(op.perform());
    EXPECT_EQ(tavelon::test::loggedStarting(
                  log, "Opening query SELECT * FROM \"Tavelon\" WHERE \"Ozn Inwent\""),
              0);
    // The question was asked; with Yes the same run compares the sets.
    EXPECT_EQ(prompter_.calls().size(), 1u);
    // The No leaves no version either, as with the other operations.
    EXPECT_EQ(history(1), Rows{{"0"}});
}

TEST_F(EditOperations, AnUnreadableSetIsAnErrorNotTheEnd) {
    itemIn(1, "nie wyróżniony", "", "tak");
    // Built while the column still has its name, so the failure comes from the comparison and not
    // from preparing the operation.
    SetUpdater op(nullptr, false);
    // Opened before the column is renamed; the rename is never committed, which matters because
    // the table is shared with other tests.
    OperationTransaction transaction;
    exec("ALTER TABLE \"Tavelon\" RENAME COLUMN \"Ozn Inwent\" TO \"Oznaczenie\"");
    // The failed query is answered with false, the same as differing parameters, so a set that
    // cannot be read refuses the move instead of letting it through or throwing.
    EXPECT_FALSE(op.sameDepreciationParameters("1", "Z/1"));
}

} // namespace
