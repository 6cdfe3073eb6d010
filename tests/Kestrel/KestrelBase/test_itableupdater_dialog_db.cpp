// The updater's properties dialog (dependent fields, adding lookup values) and the outside
// choice and verification libraries, against the real server on the tables of
// itableupdater_dialog_fixture.sql, with the scripted dialog and the test plugin.

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "platform/odbc/odbc_error.h"
#include "tavelon/test/test_paths.h"
#include "updater_db_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Lines;
using tavelon::test::LogMark;
using tavelon::test::Press;
using tavelon::test::Rows;

namespace {

// Runs ITableUpdater::Execute on real tables while scripted callbacks play the user: a callback
// types into the dialog, notes what it sees and returns Press::Ok or Press::Cancel. Callbacks are
// used up in the order in which dialogs open, so a nested insert or a dialog shown again takes the
// next one. Execute answers 0 for an accepted record and 1 for a cancelled one; the tests then
// compare the noted values, the messages shown, the log and the table rows. Expectations that need
// the dialog's state are gathered inside the callback and mostly compared after Execute returns.
const char* const kRight = "Uzupełnianie tabel pomocnicznych";
const Lines kNewEntry = {"<nowa wartość>"};

// Takes the first list by value, so the caller's list stays as it was and calls can be nested to
// build a longer expected list.
Lines with(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The dialog library's rights as the tests set them.
bool lookupRight = false;
// Grants one right only, and only while lookupRight is set; a question about another name gets 0.
// It has no parameter for the test's state, which is why the switch is a file-level variable.
int checkAccess(const char* name) {
    return lookupRight && std::strcmp(name, kRight) == 0 ? 1 : 0;
}
// Plays the login window: fills both buffers and returns 1 for a confirmed login. The caller's
// buffers must have room for the texts and their ending zeros.
int logInJan(char* user, char* password) {
    std::strcpy(user, "jan");
    std::strcpy(password, "tajne");
    return 1;
}

// Counts the updater's dialogUnitValueChanged.
struct Changes {
    int count = 0;
    void changed(IPropertiesDialog*) { ++count; }
};

// Adds the lookup tables and an optional logged-in user to the updater's database fixture. A test
// that never calls logIn runs without an access manager.
class UpdaterDialogTest : public tavelon::test::UpdaterDbTest {
protected:
    // The base set-up comes first because the script needs the database it prepares.
    // OutsideLibraryTest inherits this function, so the script is loaded once for that suite too.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(tavelon::test::sourcePath(
            "tests/Kestrel/KestrelBase/itableupdater_dialog_fixture.sql"));
    }
    void SetUp() override {
        UpdaterDbTest::SetUp();
        // The variable outlives the fixture object, so a right granted by one test would otherwise
        // still hold in the next.
        lookupRight = false;
    }
    void TearDown() override {
        // Both managers go before the base class tears down its part. For a test without a login
        // the pointers are null and the resets do nothing.
        access_.reset();
        users_.reset();
        UpdaterDbTest::TearDown();
    }

    // An access manager, a logged-in user and the right to add lookup values or not.
    void logIn(bool right) {
        access_ = std::make_unique<IAccessManager>(nullptr, nullptr, nullptr, checkAccess);
        users_ = std::make_unique<TASUserManager>(nullptr);
        // A failed assertion leaves only this helper, not the calling test. The right is then
        // never set, because lookupRight is assigned after the login; checkAccess reads it at the
        // time of the question, so setting it this late is enough.
        ASSERT_TRUE(users_->LoginDialog(logInJan));
        lookupRight = right;
    }

    std::unique_ptr<IAccessManager> access_;
    std::unique_ptr<TASUserManager> users_;
};

// --- Dependent fields ---

TEST_F(UpdaterDialogTest, DependentFieldsFollowTheirFieldFromTheFirstMomentOn) {
    auto cards = definition("Karty");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(cards.get());
    updater.setColumnModifyType("ID", mtDirectValue);
    updater.setColumnValue("ID", 1);
    // Rodzaj starts as Inne although Opis has a text, a pair the rules do not allow. The first
    // noted state must therefore show Opis already disabled and empty, which proves that the rules
    // run while the dialog opens and not only on typing.
    updater.setColumnValue("Rodzaj", "Inne");
    updater.setColumnValue("Opis", "stary opis");
    updater.setColumnValue("Grupa", "Gr. 1");
    updater.setColumnValue("Podgrupa", "Biurko");
    Changes changes;
    updater.dialogUnitValueChanged.connect(&changes, &Changes::changed);

    // What the dialog looks like after one step. The members are filled by position, both in note
    // and in the expected table, so their order must be the same in all three places.
    struct State {
        std::string what;
        bool opisEnabled;
        std::string opis;
        bool uwagiRequired;
        std::string uwagi;
        Lines podgrupy;
        std::string podgrupa;
    };
    std::vector<State> seen;
    auto note = [&](FakePropertiesDialog& d, const std::string& what) {
        seen.push_back({what, d.isEnabled("Opis"), d.getValue("Opis"), d.required("Uwagi"),
                        d.getValue("Uwagi"), d.entries("Podgrupa"), d.getValue("Podgrupa")});
    };
    // Starts at -1 so that a callback that never ran cannot be taken for an opening without
    // changes.
    int changesAtOpening = -1;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        // Read before anything is typed, since later steps raise the count as well.
        changesAtOpening = changes.count;
        note(d, "opened with Inne");
        // The list holds Wyposażenie; the capital form must match it, including the Ż, which a
        // comparison that folds only ASCII letters would miss.
        d.type("Rodzaj", "WYPOSAŻENIE");
        d.type("Opis", "nowy");
        d.type("Uwagi", "u1");
        note(d, "Wyposażenie, letter case aside");
        d.type("Rodzaj", "środek trwały");
        note(d, "Środek trwały");
        // Going back to Inne empties Opis, which held "nowy", but leaves "u1" in Uwagi: that field
        // only becomes required again.
        d.type("Rodzaj", "inne");
        note(d, "back to Inne");
        // The list of B has "biurko" where the old one had "Biurko". The chosen text is found
        // without regard to letter case and takes the spelling of the new list, so the field
        // changes from "Biurko" to "biurko".
        d.type("Grupa", "B");
        note(d, "group B");
        // Brak has no subgroup table, so the fallback list Inne, Ąmbona appears. "biurko" is not
        // in it and the field is emptied.
        d.type("Grupa", "Brak");
        note(d, "a group without its table");
        d.type("Grupa", "B");
        d.type("Podgrupa", "Regał");
        note(d, "B again, Regał chosen");
        return Press::Ok;
    }});
    EXPECT_EQ(updater.Execute(true), 0);

    const Lines gr1 = {"Stół", "Biurko", "Krzesło"};
    const Lines b = {"Szafa", "biurko", "Regał"};
    const Lines fallback = {"Inne", "Ąmbona"};
    // One entry for each call of note, in the same order. The lists are compared with their order,
    // so a lookup table that comes back sorted differently fails here.
    const std::vector<State> expected = {
        {"opened with Inne", false, "", true, "", gr1, "Biurko"},
        {"Wyposażenie, letter case aside", true, "nowy", false, "u1", gr1, "Biurko"},
        {"Środek trwały", true, "nowy", false, "u1", gr1, "Biurko"},
        {"back to Inne", false, "", true, "u1", gr1, "Biurko"},
        {"group B", false, "", true, "u1", b, "biurko"},
        {"a group without its table", false, "", true, "u1", fallback, ""},
        {"B again, Regał chosen", false, "", true, "u1", b, "Regał"},
    };
    // Must stop the test on a difference: the loop below uses the index of one list in the other
    // and would read past the end of a shorter one.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(seen[i].opisEnabled, expected[i].opisEnabled);
        EXPECT_EQ(seen[i].opis, expected[i].opis);
        EXPECT_EQ(seen[i].uwagiRequired, expected[i].uwagiRequired);
        EXPECT_EQ(seen[i].uwagi, expected[i].uwagi);
        EXPECT_EQ(seen[i].podgrupy, expected[i].podgrupy);
        EXPECT_EQ(seen[i].podgrupa, expected[i].podgrupa);
    }
    // Once per unit as the dialog opened: Rodzaj, Opis, Uwagi, Grupa, Podgrupa, Pozycja, Data.
    EXPECT_EQ(changesAtOpening, 7);
    // The disabled field's emptied text came back too, in place of the old description.
    EXPECT_EQ(updater.columnValueAsString("Opis"), "");
    // An empty text still counts as a given value, which sets it apart from a column that was
    // never filled.
    EXPECT_TRUE(updater.columnValueAssigned("Opis"));
    EXPECT_EQ(rows("SELECT \"Rodzaj\", \"Opis\", \"Uwagi\", \"Grupa\", \"Podgrupa\" FROM "
                   "\"Karty\""),
              (Rows{{"Inne", "", "u1", "B", "Regał"}}));
}

// Choosing Inne makes Uwagi required, so the first OK is refused with a message and the dialog
// opens a second time, using up the second callback. That one types only Uwagi, and its OK lets
// the record through.
TEST_F(UpdaterDialogTest, ARequiredFieldLeftEmptyKeepsTheDialogOpen) {
    auto cards = definition("Karty");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(cards.get());
    updater.setColumnValue("ID", 2);
    dialogs_.script({[](FakePropertiesDialog& d) {
                         d.type("Rodzaj", "Inne");
                         return Press::Ok;
                     },
                     [&](FakePropertiesDialog& d) {
                         d.type("Uwagi", "wymagane");
                         return Press::Ok;
                     }});
    EXPECT_EQ(updater.Execute(true), 0);
    EXPECT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(shownTexts(), Lines{"Musisz wypełnić pole Uwagi"});
    EXPECT_EQ(updater.columnValueAsString("Uwagi"), "wymagane");
}

// A and B choose each other's list, X and Y switch each other off. Without a stop, one change
// could send the rules round for ever; the log shows how far each change travels.
TEST_F(UpdaterDialogTest, FieldsThatDependOnEachOtherDoNotLoop) {
    auto pair = definition("Para");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(pair.get());
    updater.setColumnValue("ID", 1);
    for (const char* name : {"A", "B"})
        updater.setColumnValue(name, "1");
    for (const char* name : {"X", "Y"})
        updater.setColumnValue(name, "tak");

    LogMark mark;
    Lines afterA, afterX;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        // Moves the mark to this moment, so that lines logged while the dialog opened are not
        // counted for this step.
        mark.reset();
        // The new list for B is 2, 1, 3 and still contains its text "1". B therefore keeps its
        // value, and the log names A as the only change.
        d.type("A", "2");
        afterA = {d.getValue("A"), d.getValue("B")};
        afterA = with(afterA, d.entries("B"));
        EXPECT_EQ(logged(mark, "Properties dialog value changed: "),
                  Lines{"Properties dialog value changed: A"});

        mark.reset();
        // "nie" empties and disables Y, and the rule of Y does the same to X. X ends empty and
        // off, yet its rules are not started again, because they are still running at that point.
        d.type("X", "nie");
        afterX = {d.getValue("X"), d.isEnabled("X") ? "on" : "off", d.getValue("Y"),
                  d.isEnabled("Y") ? "on" : "off"};
        // X, then Y once, whose rule comes back to X and stops there.
        EXPECT_EQ(
            logged(mark, "Properties dialog value changed: "),
            (Lines{"Properties dialog value changed: X", "Properties dialog value changed: Y"}));
        EXPECT_EQ(logged(mark, "Rules of property "),
                  Lines{"Rules of property X are running already"});
        return Press::Cancel;
    }});
    EXPECT_EQ(updater.Execute(true), 1);
    // B keeps its text in the list of the new suffix.
    EXPECT_EQ(afterA, (Lines{"2", "1", "2", "1", "3"}));
    EXPECT_EQ(afterX, (Lines{"", "off", "", "off"}));
}

// --- New lookup values ---

TEST_F(UpdaterDialogTest, TheNewValueEntryIsOfferedOnlyWithTheRight) {
    struct Case {
        const char* what;
        bool manager;
        bool right;
        bool offered;
    };
    const Case cases[] = {
        {"no access manager", false, false, false},
        {"a user without the right", true, false, false},
        {"a user with the right", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a manager nobody logs in at all, which is a different situation from a logged-in
        // user who lacks the right.
        if (c.manager)
            logIn(c.right);
        auto cards = definition("Karty");
        ITableUpdater updater(nullptr);
        updater.SetTableDef(cards.get());
        Lines groups, kinds;
        dialogs_.script({[&](FakePropertiesDialog& d) {
            groups = d.entries("Grupa");
            kinds = d.entries("Rodzaj");
            return Press::Cancel;
        }});
        EXPECT_EQ(updater.Execute(true), 1);
        const Lines tail = c.offered ? kNewEntry : Lines{};
        EXPECT_EQ(groups, with({"Gr. 1", "B", "Brak"}, tail));
        // Rodzaj offers the entry as well, although its table may not be changed by the user. The
        // refusal comes only when the entry is picked, as a later test shows.
        EXPECT_EQ(kinds, with({"Środek trwały", "Wyposażenie", "Inne"}, tail));
        // Needed before the next round: logIn builds the new manager before the assignment frees
        // the old one, so for a moment two would exist.
        access_.reset();
        users_.reset();
    }
}

// Picking the entry opens a second dialog from within the first callback, so the second callback
// runs to its end before pickNewValue returns. The new group must then be both in the list and
// chosen, and the dependent list must have followed it.
TEST_F(UpdaterDialogTest, ANewValueIsAddedThroughANestedInsertAndChosen) {
    logIn(true);
    auto cards = definition("Karty");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(cards.get());
    updater.setColumnValue("ID", 3);
    Lines nestedFields;
    Lines afterAdding;
    dialogs_.script({[&](FakePropertiesDialog& d) {
                         d.pickNewValue("Grupa");
                         // Gathers three things in one list: the chosen group, the entries of
                         // Grupa and, below, the entries of Podgrupa.
                         afterAdding = with({d.getValue("Grupa")}, d.entries("Grupa"));
                         // The subgroups follow the new group: no table of its own, the
                         // fallback.
                         afterAdding = with(afterAdding, d.entries("Podgrupa"));
                         return Press::Ok;
                     },
                     [&](FakePropertiesDialog& d) {
                         // Writes "-" for a missing field, so that a failed comparison shows which
                         // of the two was not there.
                         nestedFields = {d.hasField("Nazwa") ? "Nazwa" : "-",
                                         d.hasField("Opis") ? "Opis" : "-"};
                         d.type("Nazwa", "Gr. 2");
                         d.type("Opis", "dodana");
                         return Press::Ok;
                     }});
    EXPECT_EQ(updater.Execute(true), 0);
    EXPECT_EQ(dialogs_.shown, (Lines{"Rekordy", "Grupa - nowa wartość"}));
    EXPECT_EQ(nestedFields, (Lines{"Nazwa", "Opis"}));
    // Read from the left: the chosen Gr. 2, then the group list with Gr. 2 added behind Brak and
    // before the entry for new values, then the fallback list for subgroups with the same closing
    // entry.
    EXPECT_EQ(afterAdding, with({"Gr. 2", "Gr. 1", "B", "Brak", "Gr. 2"},
                                with(kNewEntry, with({"Inne", "Ąmbona"}, kNewEntry))));
    // Both rows in the caller's transaction.
    EXPECT_EQ(rows("SELECT \"Opis\" FROM \"Grupy\" WHERE \"Nazwa\"='Gr. 2'"), Rows{{"dodana"}});
    EXPECT_EQ(rows("SELECT \"Grupa\" FROM \"Karty\" WHERE \"ID\"=3"), Rows{{"Gr. 2"}});
}

// Three ways to fail, one result: the field is empty afterwards. The user hears of it only for the
// table that may not be changed; after cancelling, or where there is no table, no message appears.
TEST_F(UpdaterDialogTest, AValueThatCannotBeAddedEmptiesTheField) {
    logIn(true);
    struct Case {
        const char* what;
        const char* group;
        const char* field;
        bool nestedDialog;
        Lines messages;
    };
    const Case cases[] = {
        {"the user cancels the nested insert", "Gr. 1", "Grupa", true, {}},
        {"a lookup table the user may not change",
         "Gr. 1",
         "Rodzaj",
         false,
         {"Powiązana tabela z wartościami nie może być modyfikowana przez użytkownika."}},
        {"no table for the group and no fallback", "B", "Pozycja", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages and dialog titles pile up over the rounds, so both lists are emptied before
        // each case is counted.
        prompter_.clear();
        dialogs_.shown.clear();
        auto cards = definition("Karty");
        ITableUpdater updater(nullptr);
        updater.SetTableDef(cards.get());
        updater.setColumnValue("Grupa", c.group);
        // A mark that no field holds: if the callback did not run, the check for an empty text
        // fails.
        std::string after = "?";
        dialogs_.script({[&](FakePropertiesDialog& d) {
            // Something chosen first, where there is something, so that emptying shows.
            if (d.entries(c.field).size() > 1)
                d.type(c.field, d.entries(c.field).front());
            // With an empty lookup list the entry for new values is the only one, so the size test
            // above asks for more than one before it chooses the first.
            d.pickNewValue(c.field);
            after = d.getValue(c.field);
            return Press::Cancel;
        }});
        // Only the cancelled insert gets as far as a second dialog. In the other two cases the
        // attempt ends earlier, which the count of shown dialogs confirms.
        if (c.nestedDialog)
            dialogs_.add([](FakePropertiesDialog&) { return Press::Cancel; });
        EXPECT_EQ(updater.Execute(true), 1);
        EXPECT_EQ(after, "");
        EXPECT_EQ(dialogs_.shown.size(), c.nestedDialog ? 2u : 1u);
        EXPECT_EQ(shownTexts(), c.messages);
    }
    // The three rows are Gr. 1, B and Brak; the cancelled insert has left nothing behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Grupy\""), Rows{{"3"}});
}

// The value goes to L_B, the table belonging to group B. The outer dialog is cancelled and Execute
// answers 1, yet Komoda is in the table: the nested insert does not depend on the outer record
// being accepted.
TEST_F(UpdaterDialogTest, ANewValueGoesIntoTheTableOfTheGroup) {
    logIn(true);
    auto cards = definition("Karty");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(cards.get());
    updater.setColumnValue("ID", 4);
    updater.setColumnValue("Grupa", "B");
    std::string chosen;
    dialogs_.script({[&](FakePropertiesDialog& d) {
                         d.pickNewValue("Podgrupa");
                         chosen = d.getValue("Podgrupa");
                         return Press::Cancel;
                     },
                     [](FakePropertiesDialog& d) {
                         d.type("Wartosc", "Komoda");
                         return Press::Ok;
                     }});
    EXPECT_EQ(updater.Execute(true), 1);
    EXPECT_EQ(dialogs_.shown, (Lines{"Rekordy", "Podgrupa - nowa wartość"}));
    EXPECT_EQ(chosen, "Komoda");
    Rows subgroups = rows("SELECT \"Wartosc\" FROM \"L_B\"");
    // Sorted here so that the order of the server's rows does not matter. Strings compare by
    // bytes, which puts the lower-case "biurko" after the capitals.
    std::sort(subgroups.begin(), subgroups.end());
    EXPECT_EQ(subgroups, (Rows{{"Komoda"}, {"Regał"}, {"Szafa"}, {"biurko"}}));
}

// --- Outside choice and verification ---

class OutsideLibraryTest : public UpdaterDialogTest {
protected:
    void SetUp() override {
        UpdaterDialogTest::SetUp();
        loadTranslations();
        // Read anew for each test, so the files and functions that one test sets on the columns do
        // not reach the next.
        invoices_ = definition("Faktury");
    }

    // Makes a new updater on the shared definition and passes its ownership to the caller. Tests
    // that change columns do so before calling it, since the units are made from the definition in
    // SetTableDef. The number typed into Numer and the fixed Status are the two values handed to
    // the verification.
    std::unique_ptr<ITableUpdater> invoice() {
        auto updater = std::make_unique<ITableUpdater>(nullptr);
        updater->SetTableDef(invoices_.get());
        updater->setColumnModifyType("ID", mtDirectValue);
        updater->setColumnValue("ID", 1);
        // Shown translated, verified as stored.
        updater->setColumnModifyType("Status", mtDirectValue);
        updater->setColumnValue("Status", "W użyciu");
        return updater;
    }
    // Gives access to the definition's own column, so a change made through it counts for the next
    // invoice(). The name must exist, as the result of the search is used unchecked.
    TASTableColumnDef& column(const std::string& name) {
        return *findByAlias(invoices_->columns(), name);
    }
    // Sets both columns alike because the supplier and the amount are chosen as a pair, and the
    // button of either one starts the choice.
    void choice(const std::string& file, const std::string& function) {
        for (const char* name : {"Dostawca", "Kwota"}) {
            column(name).setChooseDllFile(file);
            column(name).setChooseDllFunc(function);
        }
    }

    std::unique_ptr<ITableDefinition> invoices_;
};

TEST_F(OutsideLibraryTest, TheChoiceFillsBothFieldsAndTheVerificationAcceptsTheRecord) {
    auto updater = invoice();
    Lines buttons, afterChoice;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        buttons = {d.hasChooseButton("Dostawca") ? "Dostawca" : "-",
                   d.hasChooseButton("Kwota") ? "Kwota" : "-",
                   d.hasChooseButton("Numer") ? "Numer" : "-"};
        d.type("Dostawca", "ACME");
        // Typed with a decimal comma, the amount goes into the choice as 12,5, comes back as 25
        // and is read from the table as 25.00.
        d.type("Kwota", "12,5");
        // The amount's button serves the pair as well.
        EXPECT_TRUE(d.choose("Kwota"));
        afterChoice = {d.getValue("Dostawca"), d.getValue("Kwota")};
        d.type("Numer", "FV/1");
        return Press::Ok;
    }});
    // Set before Execute, since the choice and the verification both write their log lines while
    // it runs.
    LogMark mark;
    EXPECT_EQ(updater->Execute(true), 0);
    EXPECT_EQ(buttons, (Lines{"Dostawca", "Kwota", "-"}));
    EXPECT_EQ(afterChoice, (Lines{"ACME / wybrany", "25"}));
    EXPECT_TRUE(saw(mark, "ChooseDialog: result: 1,Dostawca: ACME / wybrany,Kwota: 25"));
    EXPECT_TRUE(saw(mark, "Verify function: file=kestrel_test_plugin.dll,func=sprawdz,args=FV/1;"
                          "uzywany"));
    EXPECT_TRUE(saw(mark, "Verify function: result="));
    EXPECT_TRUE(shownTexts().empty());
    EXPECT_EQ(rows("SELECT \"Dostawca\", \"Kwota\", \"Numer\", \"Status\" FROM \"Faktury\""),
              (Rows{{"ACME / wybrany", "25.00", "FV/1", "W użyciu"}}));
}

TEST_F(OutsideLibraryTest, WhatTheChoiceLeavesAlone) {
    // The supplier is ACME in each case; what varies is the function, the amount's text and
    // whether the amount's field is enabled.
    struct Case {
        const char* what;
        const char* function;
        bool amountEnabled;
        std::string amount;
        Lines expected;
        Lines messages;
    };
    // An answer of 0 leaves both fields. A disabled amount keeps its 7 while the supplier is still
    // replaced. "siedem" cannot be converted, so the user sees the conversion error and neither
    // field changes.
    const Case cases[] = {
        {"the function answers 0", "wybierz_nic", true, "7", {"ACME", "7"}, {}},
        {"a disabled amount keeps its text",
         "wybierz_oba",
         false,
         "7",
         {"ACME / wybrany", "7"},
         {}},
        {"an amount that is no number",
         "wybierz_oba",
         true,
         "siedem",
         {"ACME", "siedem"},
         {"'siedem' is not a valid floating point value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_.clear();
        choice("kestrel_test_plugin.dll", c.function);
        auto updater = invoice();
        Lines after;
        dialogs_.script({[&](FakePropertiesDialog& d) {
            d.type("Dostawca", "ACME");
            d.type("Kwota", c.amount);
            // Disabled only after typing, so that the field has a text to keep.
            d.setEnabled("Kwota", c.amountEnabled);
            // True in all three cases, even where nothing changes, so the outcome has to be read
            // from the fields.
            EXPECT_TRUE(d.choose("Dostawca"));
            after = {d.getValue("Dostawca"), d.getValue("Kwota")};
            return Press::Cancel;
        }});
        EXPECT_EQ(updater->Execute(true), 1);
        EXPECT_EQ(after, c.expected);
        EXPECT_EQ(shownTexts(), c.messages);
    }
}

TEST_F(OutsideLibraryTest, AnOverLongChoiceIsCutToItsBuffer) {
    choice("kestrel_test_plugin.dll", "wybierz_za_dlugo");
    auto updater = invoice();
    std::string chosen;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        d.type("Dostawca", "ACME");
        d.choose("Dostawca");
        chosen = d.getValue("Dostawca");
        return Press::Cancel;
    }});
    LogMark mark;
    EXPECT_EQ(updater->Execute(true), 1);
    // Of the long text 999 characters reach the field. The log tells of two separate findings: no
    // end inside the buffer, and bytes written behind it.
    EXPECT_EQ(chosen, std::string(999, 'x'));
    EXPECT_TRUE(saw(mark, "Function wybierz_za_dlugo of library kestrel_test_plugin.dll gave a "
                          "text without end inside its buffer: the text is cut"));
    EXPECT_TRUE(saw(mark, "Function wybierz_za_dlugo of library kestrel_test_plugin.dll wrote past "
                          "the end of its buffer"));
}

TEST_F(OutsideLibraryTest, ARefusalShowsItsTextAndOpensTheDialogAgain) {
    auto updater = invoice();
    std::string shownAgain;
    int calculated = 0;
    // Counts the value passes: the calculation is asked for once in each, so a second call means
    // that the pass was repeated after the refusal.
    updater->Columns().Items(0)->OnCalculate = [&](TTableUpdaterUnit*) {
        ++calculated;
        return true;
    };
    dialogs_.script({[](FakePropertiesDialog& d) {
                         d.type("Numer", "zły numer");
                         return Press::Ok;
                     },
                     [&](FakePropertiesDialog& d) {
                         // Noted before the correction is typed, to show that the refused text is
                         // still in the field when the dialog returns.
                         shownAgain = d.getValue("Numer");
                         d.type("Numer", "FV/2");
                         return Press::Ok;
                     }});
    EXPECT_EQ(updater->Execute(true), 0);
    EXPECT_EQ(shownTexts(), Lines{"Odrzucone: zły numer|uzywany"});
    EXPECT_EQ(shownAgain, "zły numer");
    // The whole value pass ran twice.
    EXPECT_EQ(calculated, 2);
    EXPECT_EQ(rows("SELECT \"Numer\" FROM \"Faktury\""), Rows{{"FV/2"}});
}

TEST_F(OutsideLibraryTest, ARefusedRecordTakesNoNumberSoOtherUsersWriteWhileItIsCorrected) {
    column("ID").type = ftAutoInc;
    auto updater = invoice();
    // Replaces the mtDirectValue that invoice() has set, so that the updater takes the number
    // itself instead of writing the given 1.
    updater->setColumnModifyType("ID", mtAutoInc);
    // Another user, who waits a second at most for a lock on the table.
    auto other = connect();
    // The other session writes from inside the dialog callback, on the same thread that holds the
    // updater's transaction. If that transaction held a lock, waiting without a limit would never
    // end; the timeout turns it into an error that the test can report.
    other->execute("SET lock_timeout = '1s'");
    std::string otherWrite = "not tried";
    dialogs_.script({[](FakePropertiesDialog& d) {
                         d.type("Numer", "zły numer");
                         return Press::Ok;
                     },
                     [&](FakePropertiesDialog& d) {
                         // Shown again after the refusal: nothing of the table is held meanwhile.
                         try {
                             other->execute("INSERT INTO \"Faktury\" (\"ID\", \"Numer\") "
                                            "VALUES (1, 'inny')");
                             otherWrite = "written";
                         } catch (const tavelon::odbc::Error& e) {
                             // Keeps the state and the driver's text, so a failed comparison below
                             // tells why the row could not be written.
                             otherWrite = e.sqlstate() + " " + e.driverMessage();
                         }
                         d.type("Numer", "FV/2");
                         return Press::Ok;
                     }});
    EXPECT_EQ(updater->Execute(true), 0);
    EXPECT_EQ(otherWrite, "written");
    EXPECT_EQ(shownTexts(), Lines{"Odrzucone: zły numer|uzywany"});
    // The number is taken once the check has passed: after the other user's row.
    EXPECT_EQ(rows("SELECT \"ID\", \"Numer\" FROM \"Faktury\" ORDER BY \"ID\""),
              (Rows{{"1", "inny"}, {"2", "FV/2"}}));
    // Ends the updater's transaction first. The other session's row does not belong to it and
    // survives the rollback, so it has to be deleted for the tests that read the whole table.
    database_->Rollback();
    db().execute("DELETE FROM \"Faktury\"");
}

// Numer and Status are verified together by one call, and the function named by Status is the one
// that runs. The refusal opens the dialog again, but no further callback is scripted, and Execute
// ends with 1.
TEST_F(OutsideLibraryTest, TheLastVerifiedColumnNamesTheFunction) {
    column("Status").setVerifyDllFunc("sprawdz_inaczej");
    auto updater = invoice();
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Numer", "");
        return Press::Ok;
    }});
    EXPECT_EQ(updater->Execute(true), 1);
    // The first value empty: the next one follows without a line feed.
    EXPECT_EQ(shownTexts(), Lines{"Inna funkcja: uzywany"});
}

TEST_F(OutsideLibraryTest, AnOverLongAnswerIsContained) {
    column("Status").setVerifyDllFunc("sprawdz_za_dlugo");
    auto updater = invoice();
    dialogs_.script({[](FakePropertiesDialog&) { return Press::Ok; }});
    LogMark mark;
    EXPECT_EQ(updater->Execute(true), 1);
    // The answer is shown cut to 1023 characters, and the writing past the buffer is logged
    // without ending the program.
    EXPECT_EQ(shownTexts(), Lines{std::string(1023, 'y')});
    EXPECT_TRUE(saw(mark, "Function sprawdz_za_dlugo of library kestrel_test_plugin.dll wrote past "
                          "the end of its buffer"));
}

TEST_F(OutsideLibraryTest, LibrariesThatCannotServe) {
    // Added to the message only when the file is given with a path; a plain name that cannot be
    // loaded gets the message without it.
    const std::string refusal = ": biblioteki są wczytywane tylko z folderu plugins programu, po "
                                "samej nazwie pliku.";
    struct Case {
        std::string file;
        std::string function;
        std::string message;
    };
    // The first two have plain names: one library is missing, the other lacks the function. The
    // rest are refused for their path alone, even when it names the plugins folder itself, and a
    // backslash counts as a separator just like a slash.
    const std::vector<Case> cases = {
        {"brak_biblioteki.dll", "sprawdz", "Problem z załadowaniem biblioteki brak_biblioteki.dll"},
        {"kestrel_test_plugin.dll", "nie_ma_takiej",
         "Biblioteka kestrel_test_plugin.dll nie zawiera wymaganej funkcji"},
        {"../kestrel_test_plugin.dll", "sprawdz",
         "Problem z załadowaniem biblioteki ../kestrel_test_plugin.dll" + refusal},
        {"plugins/kestrel_test_plugin.dll", "sprawdz",
         "Problem z załadowaniem biblioteki plugins/kestrel_test_plugin.dll" + refusal},
        {"..\\kestrel_test_plugin.dll", "sprawdz",
         "Problem z załadowaniem biblioteki ..\\kestrel_test_plugin.dll" + refusal},
        {"/usr/lib/kestrel_test_plugin.so", "sprawdz",
         "Problem z załadowaniem biblioteki /usr/lib/kestrel_test_plugin.so" + refusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.function);
        // The choice tells the user and changes nothing.
        prompter_.clear();
        // Where the file is at fault, the choice gets a function that exists, so the file is the
        // only obstacle. In the remaining case the same unknown name is used for choice and
        // verification.
        choice(c.file, c.function == "sprawdz" ? "wybierz_oba" : c.function);
        // Both columns are set because they are verified together and the later one decides on the
        // function.
        for (const char* name : {"Numer", "Status"}) {
            column(name).setVerifyDllFile(c.file);
            column(name).setVerifyDllFunc(c.function);
        }
        auto updater = invoice();
        std::string supplier;
        dialogs_.script({[&](FakePropertiesDialog& d) {
                             d.type("Dostawca", "ACME");
                             d.choose("Dostawca");
                             supplier = d.getValue("Dostawca");
                             return Press::Ok;
                         },
                         // The verification cannot run: the user can only cancel.
                         [](FakePropertiesDialog&) { return Press::Cancel; }});
        EXPECT_EQ(updater->Execute(true), 1);
        EXPECT_EQ(supplier, "ACME");
        // The same text twice: once when the button is pressed, and once when OK starts the
        // verification.
        EXPECT_EQ(shownTexts(), (Lines{c.message, c.message}));

        // Switched off, the verification loads nothing and the record passes.
        prompter_.clear();
        auto unchecked = invoice();
        // The columns still name the library that failed a moment ago, so a message here would
        // mean that it was tried again.
        unchecked->setVerifyWithDynLibs(false);
        dialogs_.script({[](FakePropertiesDialog&) { return Press::Ok; }});
        EXPECT_EQ(unchecked->Execute(false), 0);
        EXPECT_TRUE(shownTexts().empty());
    }
}

} // namespace
