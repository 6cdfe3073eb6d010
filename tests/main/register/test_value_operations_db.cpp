// The liquidation, the value change and the two hand-overs against the real server: what each
// stores in the row, its history version and its document's fields, the accumulated
// depreciation scaled exactly and only once, and every refusal or cancel undoing the whole run.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "main/register/balance_valuation.h"
#include "main/register/updaters/give_part_updater.h"
#include "main/register/updaters/give_updater.h"
#include "main/register/updaters/place_updater.h"
#include "main/register/updaters/trash_updater.h"
#include "main/register/updaters/value_updater.h"
#include "operation_fixture.h"
#include "tests/Kestrel/KestrelBase/log_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Lines;
using tavelon::test::Press;
using tavelon::test::Rows;
using tavelon::test::Showing;

namespace {

// Closing message of a run that ends on a refused amount. It comes second, after the refusal
// itself. The runs refused over a date, and those cancelled in the fields dialog, are expected not
// to show it.
const char* const kModify = "Problem z modyfikacją rekordu.";
// The results are compared by position, so the order here is the order of the amounts in each
// expected row: value, accumulated, then the same pair for the balance, then the type. The text
// stops after FROM so that one query serves both the current row and its history.
const char* const kValues = "SELECT \"Wartosc Poczatkowa\", \"Umorzenie Narast\", "
                            "\"Wartosc Pocz. Bil.\", \"Umorzenie Narast Bil.\", \"Typ Operacji\" "
                            "FROM ";

// The operation's dialog: the data date and the initial values entered ("" leaves one as
// shown), OK.
Showing entering(const std::string& value, const std::string& balance = "") {
    // The strings are captured by value because the showing runs later, when the operation opens
    // its dialog, and the arguments are often temporaries by then gone. The fixed date also gives
    // the year 2024 that the document sections start with.
    return [value, balance](FakePropertiesDialog& d) {
        d.type("Data Danych", "2024-03-15");
        // Skipping an empty text is different from typing one: the field keeps what the row put
        // there. Cases that change one valuation rely on this to prove that the other stays as it
        // was.
        if (!value.empty())
            d.type("Wartosc Poczatkowa", value);
        if (!balance.empty())
            d.type("Wartosc Pocz. Bil.", balance);
        return Press::Ok;
    };
}

// The document's fields dialog: the fields it asks for are noted, each filled with its name.
Showing fields(Lines& asked, Press press = Press::Ok) {
    // The list is held by reference, so it must outlive the operation's run; the key to press is
    // copied. The names are tried in a fixed order, so the noted list compares cleanly whatever
    // order the dialog has.
    return [&asked, press](FakePropertiesDialog& d) {
        for (const char* name : {"Na podstawie", "Z dnia", "Komu"})
            if (d.hasField(name)) {
                // Only fields the dialog really has are noted, so the list shows which ones the
                // operation offered. An empty list after a run means the fields dialog never
                // opened.
                asked.push_back(name);
                d.type(name, std::string("wpis ") + name);
            }
        return press;
    };
}

// Adds to the operation fixture the seeding of items with two valuations and the reading back of
// what a run stored. The tests script the dialogs, perform an updater, then compare the row, its
// history and the document's fields.
class ValueOperations : public tavelon::test::OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        // Value changes at any date unless a case says otherwise.
        setting("Calculations", "ValChangeOnlyAfterCalc", "0");
    }

    // An item with its two valuations ("NULL" for none), committed and selected.
    void valued(int id, const std::string& value, const std::string& accumulated,
                const std::string& balance = "NULL",
                const std::string& balanceAccumulated = "NULL") {
        // The amounts are spliced into the SQL unquoted, so they need a decimal point, and NULL
        // arrives as a real null. The type starts as 'zakup', which no operation here writes, so a
        // row left alone can be told from a changed one.
        item(id,
             ",\"Wartosc Poczatkowa\",\"Umorzenie Narast\",\"Wartosc Pocz. Bil.\","
             "\"Umorzenie Narast Bil.\",\"Typ Operacji\"",
             "," + value + "," + accumulated + "," + balance + "," + balanceAccumulated +
                 ",'zakup'");
    }
    // All rows of the item come back. For the history, a match with a one-row expectation
    // therefore also proves that exactly one version was written.
    Rows values(const std::string& table, int id) {
        return rows(kValues + ("\"" + table + "\" WHERE \"ID Przedmiotu\"=") + std::to_string(id));
    }
    Rows documentFields() {
        // Sorted by section and key, so the expected rows must be listed in that order too: "Komu"
        // before "Na podstawie", "Wartosc" before "Z dnia".
        return rows("SELECT \"Section\", \"Key\", \"Value\" FROM \"Dokumenty\" ORDER BY 1, 2");
    }
    // Nothing of a run is stored: the row as before, no history, no field, no number held.
    void expectNothingStored(int id, const Rows& before) {
        EXPECT_EQ(values("Tavelon", id), before);
        // These counts cover the whole table, not just the item. A loop can call this helper only
        // while its earlier rounds stored nothing either.
        EXPECT_EQ(count("Historia"), Rows{{"0"}});
        EXPECT_EQ(count("Dokumenty"), Rows{{"0"}});
        EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
        // A transaction left open would mean the undo is not finished, and the next round would
        // run inside it.
        EXPECT_FALSE(database_->InTransaction());
    }
};

// --- Partial hand-over ---

TEST_F(ValueOperations, APartialHandOverMustLowerTheValue) {
    valued(1, "10000", "2000", "10000", "2000");
    const Rows before = values("Tavelon", 1);
    struct Case {
        const char* value;
        const char* balance;
        const char* refusal;
    };
    // Equal counts as not smaller: 10000 against 10000 is refused as 12000 is. The two valuations
    // are checked separately, each with its own wording. A negative amount is smaller too, yet it
    // must get the message about the sign, even for one grosz: "-0,01".
    const Case cases[] = {
        {"10000", "4000", "Wpisana wartość musi być mniejsza"},
        {"12000", "4000", "Wpisana wartość musi być mniejsza"},
        {"4000", "10000", "Wpisana wartość bilansowa musi być mniejsza"},
        {"-1", "4000", "Wpisana wartość nie może być ujemna"},
        {"4000", "-0,01", "Wpisana wartość nie może być ujemna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.balance);
        // Messages pile up in the prompter, so without this the second round would also find the
        // first round's refusal.
        prompter_.clear();
        // Only the operation's own dialog is scripted, because a refused amount must end the run
        // before the document's fields are asked for.
        dialogs_.script({entering(c.value, c.balance)});
        GivePartUpdater op(nullptr, false);
        EXPECT_FALSE(op.perform());
        EXPECT_EQ(shown(), (Lines{c.refusal, kModify}));
        // The same item serves all the rounds, which works only because each refusal leaves the
        // row exactly as it was read before the loop.
        expectNothingStored(1, before);
    }
}

TEST_F(ValueOperations, APartialHandOverScalesTheDepreciationAndRecordsTheValueGiven) {
    struct Case {
        const char* value;
        const char* accumulated;
        const char* entered;
        const char* stored;
        const char* scaled;
        const char* given;
    };
    // The accumulated amount is scaled by new value over old: 2000 * 4000 / 10000 = 800, and 2000
    // * 8765.5 / 10000 = 1753.10. A null accumulation stays null. The value given is the
    // difference, written with a comma and no trailing zeros: 10000 - 8765.5 gives "1234,5". The
    // last case, 100 - 99.95, is one that binary floating point would not give as exactly 0.05.
    const Case cases[] = {
        {"10000", "2000", "4000", "4000.00", "800.00", "6000"},
        {"10000", "2000", "8765,5", "8765.50", "1753.10", "1234,5"},
        {"100", "NULL", "99,95", "99.95", "<null>", "0,05"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        // The fields are later read from the whole table, so those of the previous round have to
        // go first.
        exec("DELETE FROM \"Dokumenty\"");
        valued(++id, c.value, c.accumulated, c.value, c.accumulated);
        Lines asked;
        dialogs_.script({entering(c.entered, c.entered), fields(asked)});
        GivePartUpdater op(nullptr, false);
        EXPECT_TRUE(op.perform());
        // Both valuations start equal and are lowered alike, so the same pair is expected twice.
        // The history version must match the current row.
        const Rows expected = {{c.stored, c.scaled, c.stored, c.scaled, "przekazanie częściowe"}};
        EXPECT_EQ(values("Tavelon", id), expected);
        EXPECT_EQ(values("Historia", id), expected);
        EXPECT_EQ(asked, (Lines{"Na podstawie", "Z dnia", "Komu"}));
        // A section is the year, the document type and its number. Each round stores one more
        // hand-over document, so the number runs along with the item's id.
        const std::string section = "2024#PT#" + std::to_string(id);
        EXPECT_EQ(documentFields(), (Rows{{section, "Komu", "wpis Komu"},
                                          {section, "Na podstawie", "wpis Na podstawie"},
                                          {section, "Wartosc", c.given},
                                          {section, "Z dnia", "wpis Z dnia"}}));
    }
    // The prompter is not cleared between rounds, so one message per case is expected, with
    // nothing else in between.
    EXPECT_EQ(shown(), (Lines(3, "Przedmiot został przekazany.")));
}

// --- Value change ---

TEST_F(ValueOperations, AValueChangeChoosesItsTypeAndScalesOnlyALowerValue) {
    // The type follows the tax value alone. A higher or equal one is an increase with document MW,
    // even when the balance value drops from 10000 to 5000, and then neither accumulation is
    // scaled. A lower one is a partial liquidation with document LT.
    struct Case {
        const char* name;
        const char* value;
        const char* accumulated;
        const char* balance;
        const char* balanceAccumulated;
        const char* entered;
        const char* enteredBalance; // "" leaves it as shown
        Lines expected;             // the five columns of kValues
        const char* document;
    };
    // When the tax value drops, each accumulation is scaled by its own ratio. In the mixed case
    // the tax side gives 3000 * 5000 / 10000 = 1500, while the balance side grows: 500 * 2000 /
    // 1000 = 1000. Results are rounded to two places: 1000 * 1000 / 3000 becomes 333.33, and 0.01
    // * 1.5 / 3 = 0.005 goes up to 0.01.
    const Case cases[] = {
        {"increase",
         "10000",
         "1000",
         "10000",
         "1000",
         "12000",
         "",
         {"12000.00", "1000.00", "10000.00", "1000.00", "zwiększenie wartości"},
         "MW"},
        {"the same value",
         "10000",
         "1000",
         "10000",
         "1000",
         "10000",
         "",
         {"10000.00", "1000.00", "10000.00", "1000.00", "zwiększenie wartości"},
         "MW"},
        {"increase with the balance lowered",
         "10000",
         "1000",
         "10000",
         "1000",
         "12000",
         "5000",
         {"12000.00", "1000.00", "5000.00", "1000.00", "zwiększenie wartości"},
         "MW"},
        {"lower",
         "10000",
         "3000",
         "10000",
         "3000",
         "5000",
         "5000",
         {"5000.00", "1500.00", "5000.00", "1500.00", "likwidacja częściowa"},
         "LT"},
        {"lower without depreciation",
         "10000",
         "NULL",
         "10000",
         "NULL",
         "5000",
         "",
         {"5000.00", "<null>", "10000.00", "<null>", "likwidacja częściowa"},
         "LT"},
        {"balance up while tax down",
         "10000",
         "3000",
         "1000",
         "500",
         "5000",
         "2000",
         {"5000.00", "1500.00", "2000.00", "1000.00", "likwidacja częściowa"},
         "LT"},
        {"to the grosz",
         "3000",
         "1000",
         "3000",
         "1000",
         "1000",
         "1000",
         {"1000.00", "333.33", "1000.00", "333.33", "likwidacja częściowa"},
         "LT"},
        {"halves away from zero",
         "3",
         "0.01",
         "3",
         "0.01",
         "1.5",
         "1.5",
         {"1.50", "0.01", "1.50", "0.01", "likwidacja częściowa"},
         "LT"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        valued(++id, c.value, c.accumulated, c.balance, c.balanceAccumulated);
        dialogs_.script({entering(c.entered, c.enteredBalance)});
        ValueUpdater op(nullptr, false);
        EXPECT_TRUE(op.perform());
        EXPECT_EQ(values("Tavelon", id), Rows{c.expected});
        EXPECT_EQ(values("Historia", id), Rows{c.expected});
        // The document type is not among the columns of kValues, so it is read separately.
        EXPECT_EQ(rows("SELECT \"Typ Dokumentu\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" +
                       std::to_string(id)),
                  Rows{{c.document}});
        // The value change asks for no document fields.
        EXPECT_TRUE(dialogs_.scriptDone());
    }
    // Checked once after all the rounds: the table is not cleared in between, so fields stored by
    // any of them would show here.
    EXPECT_EQ(count("Dokumenty"), Rows{{"0"}});
    EXPECT_EQ(shown(), Lines(std::size(cases), "Wartość przedmiotu została zmieniona."));
}

TEST_F(ValueOperations, AZeroPreviousBalanceValueLeavesItsDepreciationAsStored) {
    // With a previous balance value of 0 the ratio 2000 / 0 does not exist, so the 700 has to
    // stay. The tax side is still scaled as usual, 3000 * 5000 / 10000 = 1500: one side without a
    // ratio must not hold up the other.
    valued(1, "10000", "3000", "0", "700");
    dialogs_.script({entering("5000", "2000")});
    ValueUpdater op(nullptr, false);
    // The mark is set before the run, so that only lines logged from here on are counted.
    tavelon::test::LogMark log;
    EXPECT_TRUE(op.perform());
    const Rows expected = {{"5000.00", "1500.00", "2000.00", "700.00", "likwidacja częściowa"}};
    EXPECT_EQ(values("Tavelon", 1), expected);
    EXPECT_EQ(values("Historia", 1), expected);
    EXPECT_EQ(tavelon::test::loggedStarting(log, "\"Umorzenie Narast Bil.\" is not scaled"), 1);
}

TEST_F(ValueOperations, ANegativeValueIsRefused) {
    valued(1, "10000", "3000", "10000", "3000");
    const Rows before = values("Tavelon", 1);
    // The empty text stands for the round where the tax value is the negative one, -5000, with the
    // balance left as shown. The other round enters a valid 5000 and a balance of -5, so each
    // field is tested with the other one acceptable.
    for (const char* balance : {"", "-5"}) {
        SCOPED_TRACE(balance);
        prompter_.clear();
        dialogs_.script({entering(*balance ? "5000" : "-5000", balance)});
        ValueUpdater op(nullptr, false);
        EXPECT_FALSE(op.perform());
        EXPECT_EQ(shown(), (Lines{"Wpisana wartość nie może być ujemna", kModify}));
        expectNothingStored(1, before);
    }
}

// A verification library refuses the first entry; the second pass must scale from the row's
// values, not from what the first pass computed.
TEST_F(ValueOperations, ARepeatedPassScalesOnce) {
    // The check is attached to a column of the table definition held by the context, so the form
    // of every updater run below meets it. The assertion stops the test before a missing column
    // would be dereferenced.
    TASTableColumnDef* source = findByAlias(context_->tavelonDef().columns(), "Zrodlo Danych");
    ASSERT_NE(source, nullptr);
    source->setVerifyDllFile("kestrel_test_plugin.dll");
    source->setVerifyDllFunc("sprawdz");
    struct Case {
        const char* name;
        std::function<bool()> perform;
        const char* firstEntry;
        const char* secondEntry;
        const char* scaled;
        const char* type;
        bool documentFields;
    };
    // Scaling 3000 by one half gives 1500; doing it again on that result would give 750. In the
    // kept case the first pass works out 3000 * 2000 / 10000 = 600, and the second, back at 10000,
    // must find 3000 again and also switch the type to an increase.
    const Case cases[] = {
        {"value change", [] { return ValueUpdater(nullptr, false).perform(); }, "5000", "5000",
         "1500.00", "likwidacja częściowa", false},
        // A first pass that lowered the value, a second that keeps it: nothing scaled.
        {"value change kept on the second pass",
         [] { return ValueUpdater(nullptr, false).perform(); }, "2000", "10000", "3000.00",
         "zwiększenie wartości", false},
        {"partial hand-over", [] { return GivePartUpdater(nullptr, false).perform(); }, "5000",
         "5000", "1500.00", "przekazanie częściowe", true},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        valued(++id, "10000", "3000", "10000", "3000");
        Lines asked;
        dialogs_.script({[&](FakePropertiesDialog& d) {
                             // The showing is called directly on the dialog and its key press is
                             // dropped, because one more field has to be typed before OK. That
                             // entry, "zły", is the one the library turns down.
                             entering(c.firstEntry, c.firstEntry)(d);
                             d.type("Zrodlo Danych", "zły");
                             return Press::Ok;
                         },
                         [&](FakePropertiesDialog& d) {
                             entering(c.secondEntry, c.secondEntry)(d);
                             d.type("Zrodlo Danych", "faktura");
                             return Press::Ok;
                         }});
        // The fields dialog belongs after the accepted second pass, so it is added last. If it
        // opened after the refused first pass, it would take the wrong place in the script.
        if (c.documentFields)
            dialogs_.add(fields(asked));
        EXPECT_TRUE(c.perform());
        EXPECT_TRUE(dialogs_.scriptDone());
        // The second entries are whole numbers, so adding ".00" gives the text the database
        // returns.
        const std::string stored = std::string(c.secondEntry) + ".00";
        EXPECT_EQ(values("Tavelon", id), (Rows{{stored, c.scaled, stored, c.scaled, c.type}}));
        // The count covers all items so far: one version per round, and none from the refused
        // pass.
        EXPECT_EQ(count("Historia"), Rows{{std::to_string(id)}});
    }
}

// --- Liquidation and hand-over ---

TEST_F(ValueOperations, ALiquidationRecordsItsBasis) {
    valued(1, "10000", "3000");
    Lines asked;
    // A liquidation asks for no amounts, so only the data date is entered in its first dialog.
    dialogs_.script({entering(""), fields(asked)});
    TrashUpdater op(nullptr, false);
    EXPECT_TRUE(op.perform());
    const std::string columns = "SELECT \"Status\", \"Typ Operacji\", \"Typ Dokumentu\", "
                                "\"Nr Dokumentu\" FROM ";
    const Rows expected = {{"zlikwidowany", "likwidacja", "LT", "1"}};
    EXPECT_EQ(rows(columns + "\"Tavelon\""), expected);
    EXPECT_EQ(rows(columns + "\"Historia\""), expected);
    // No recipient is asked for, unlike in a hand-over, so the document ends up with two fields
    // only.
    EXPECT_EQ(asked, (Lines{"Na podstawie", "Z dnia"}));
    EXPECT_EQ(documentFields(), (Rows{{"2024#LT#1", "Na podstawie", "wpis Na podstawie"},
                                      {"2024#LT#1", "Z dnia", "wpis Z dnia"}}));
    EXPECT_EQ(shown(), Lines{"Przedmiot został zlikwidowany."});
    EXPECT_EQ(context_->refreshes, 1);
}

// The car bought 01.03.2024 liquidated with the date 01.01.2000: refused at "Data Danych",
// naming the purchase date, and nothing written when the form is then left; corrected in the
// same form to a date within its life, it is liquidated.
TEST_F(ValueOperations, ALiquidationDatedBeforeThePurchaseIsRefusedAndWritesNothing) {
    item(7, ",\"Ozn Inwent\",\"Data Nabycia\",\"Wartosc Poczatkowa\",\"Typ Operacji\"",
         ",'ST-007','2024-03-01',164000,'zakup'");
    const Rows before = values("Tavelon", 7);
    // The dates are typed as year-month-day, but the message shows them as day.month.year.
    const std::string refusal =
        "Data „01.01.2000” w polu „Data Danych” jest wcześniejsza niż data nabycia "
        "przedmiotu.\nNajwcześniejsza data, jaką dopuszcza ten przedmiot, to 01.03.2024.";
    // Only one showing is scripted, so the refused date is never corrected and the run ends
    // without a liquidation.
    dialogs_.script({dated("2000-01-01")});
    EXPECT_FALSE(TrashUpdater(nullptr, false).perform());
    EXPECT_TRUE(dialogs_.scriptDone());
    EXPECT_EQ(shown(), Lines{refusal});
    expectNothingStored(7, before);
    // The row keeps its own data date, 2024-02-01. The refused one must not have reached it.
    EXPECT_EQ(rows("SELECT \"Status\", \"Data Danych\"::text FROM \"Tavelon\""),
              (Rows{{"nie wyróżniony", "2024-02-01"}}));
    EXPECT_EQ(context_->refreshes, 0);

    prompter_.clear();
    Lines asked;
    // The corrected date is the purchase date itself, which pins the limit as inclusive: the
    // earliest date allowed is accepted. The fields dialog follows only after that.
    dialogs_.script({dated("2000-01-01"), dated("2024-03-01"), fields(asked)});
    EXPECT_TRUE(TrashUpdater(nullptr, false).perform());
    EXPECT_EQ(shown(), (Lines{refusal, "Przedmiot został zlikwidowany."}));
    EXPECT_EQ(rows("SELECT \"Status\", \"Data Danych\"::text FROM \"Historia\""),
              (Rows{{"zlikwidowany", "2024-03-01"}}));
}

TEST_F(ValueOperations, ADepreciationDateCheckThatFailsUndoesTheRun) {
    // Turns back on the check that the fixture's set-up switched off.
    setting("Calculations", "ValChangeOnlyAfterCalc", "1");
    // The last depreciation run was in January; the operation is dated in March.
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Data Ost Obliczen\") "
         "VALUES (99,'tavelon','2024-01-31')");
    struct Case {
        const char* name;
        std::function<bool()> perform;
        const char* message;
        const char* type;
    };
    // The types name the document whose number each run would have used. The value change enters
    // 12000 over 10000, an increase, hence MW and not LT.
    const Case cases[] = {
        {"liquidation", [] { return TrashUpdater(nullptr, false).perform(); },
         "Aby zlikwidować przedmiot z określoną datą danych\nmusisz najpierw wyliczyć amortyzację "
         "za dany miesiąc!",
         "LT"},
        {"value change", [] { return ValueUpdater(nullptr, false).perform(); },
         "Aby zmienić wartość przedmiotu z określoną datą danych\nmusisz najpierw wyliczyć "
         "amortyzację za dany miesiąc!",
         "MW"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        valued(++id, "10000", "3000", "10000", "3000");
        prompter_.clear();
        // The second round is the value change, which needs a new amount; the liquidation gets the
        // date only.
        dialogs_.script({entering(id == 2 ? "12000" : "")});
        EXPECT_FALSE(c.perform());
        // The refusal stands alone here, without the general message that follows a refused
        // amount.
        EXPECT_EQ(shown(), Lines{c.message});
        // No fields dialog after the refusal.
        EXPECT_EQ(dialogs_.shown.size(), static_cast<std::size_t>(id));
        EXPECT_EQ(rows("SELECT \"Status\", \"Wartosc Poczatkowa\", \"Typ Operacji\" FROM "
                       "\"Tavelon\" WHERE \"ID Przedmiotu\"=" +
                       std::to_string(id)),
                  (Rows{{"nie wyróżniony", "10000.00", "zakup"}}));
        EXPECT_EQ(count("Historia"), Rows{{"0"}});
        EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
        EXPECT_FALSE(database_->InTransaction());
        // The number is free again for anyone else.
        EXPECT_EQ(numberForAnotherUser(c.type, 2024), 1);
    }
    EXPECT_EQ(context_->refreshes, 0);
}

TEST_F(ValueOperations, AHandOverNamesTheRecipient) {
    struct Case {
        const char* loan;
        Lines asked;
        const char* recipient;
    };
    // Both items have a contractor, but only the loan status makes it the recipient. Without the
    // loan the typed name is stored; with it "Komu" is not asked for, yet the field is still
    // written.
    const Case cases[] = {
        {"NULL", {"Na podstawie", "Z dnia", "Komu"}, "wpis Komu"},
        // A lent item goes to its contractor.
        {"'użyczony k.'", {"Na podstawie", "Z dnia"}, "Spółka B"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loan);
        exec("DELETE FROM \"Dokumenty\"");
        item(++id, ",\"Uzyczenie\",\"Kontrahent\"", "," + std::string(c.loan) + ",'Spółka B'");
        Lines asked;
        dialogs_.script({entering(""), fields(asked)});
        GiveUpdater op(nullptr, false);
        EXPECT_TRUE(op.perform());
        EXPECT_EQ(asked, c.asked);
        const std::string section = "2024#PT#" + std::to_string(id);
        EXPECT_EQ(rows("SELECT \"Value\" FROM \"Dokumenty\" WHERE \"Section\"='" + section +
                       "' AND \"Key\"='Komu'"),
                  Rows{{c.recipient}});
        EXPECT_EQ(rows("SELECT \"Status\", \"Typ Operacji\" FROM \"Historia\" WHERE \"ID "
                       "Przedmiotu\"=" +
                       std::to_string(id)),
                  (Rows{{"przekazany", "przekazanie"}}));
    }
}

// --- Cancels ---

TEST_F(ValueOperations, CancellingTheDocumentFieldsLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<bool()> perform;
        const char* loan;
        const char* entered; // "" for an operation that asks no value
    };
    // The partial hand-over has to pass its own check before the fields dialog opens, so it enters
    // 4000, below the 10000 stored.
    const Case cases[] = {
        {"liquidation", [] { return TrashUpdater(nullptr, false).perform(); }, "NULL", ""},
        {"hand-over", [] { return GiveUpdater(nullptr, false).perform(); }, "NULL", ""},
        {"hand-over of a lent item", [] { return GiveUpdater(nullptr, false).perform(); },
         "'użyczony k.'", ""},
        {"partial hand-over", [] { return GivePartUpdater(nullptr, false).perform(); }, "NULL",
         "4000"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item(++id,
             ",\"Wartosc Poczatkowa\",\"Umorzenie Narast\",\"Wartosc Pocz. Bil.\","
             "\"Umorzenie Narast Bil.\",\"Uzyczenie\",\"Kontrahent\"",
             ",10000,2000,10000,2000," + std::string(c.loan) + ",'Spółka B'");
        const Rows before = values("Tavelon", id);
        prompter_.clear();
        Lines asked;
        // The first dialog is confirmed and the second is filled in before Cancel, so the run is
        // stopped as late as the dialogs allow, with entered values to throw away.
        dialogs_.script({entering(c.entered, c.entered), fields(asked, Press::Cancel)});
        EXPECT_FALSE(c.perform());
        // Proves that the run got as far as the fields dialog; otherwise an earlier stop would
        // pass the checks below just as well.
        EXPECT_FALSE(asked.empty());
        // A cancel is the user's own choice, so no message is expected.
        EXPECT_EQ(shown(), Lines{});
        expectNothingStored(id, before);
        EXPECT_EQ(rows("SELECT \"Status\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" +
                       std::to_string(id)),
                  Rows{{"nie wyróżniony"}});
    }
    EXPECT_EQ(context_->refreshes, 0);
}

TEST_F(ValueOperations, AnOperationWithoutADocumentAsksNoFields) {
    // The strategy table gives the document type for a category and an operation. Without this row
    // the liquidation has no document, and so neither a number nor fields.
    exec("DELETE FROM \"StrategiaDokumentow\" WHERE \"Kategoria\"='przedmioty niskocenne' AND "
         "\"Typ Operacji\"='likwidacja'");
    exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Dane Potwierdzone\","
         "\"Data Danych\") VALUES (1,'przedmioty niskocenne','tak','2024-02-01')");
    // The item is inserted by hand to give it this category, so it must be selected here for the
    // operation to work on it.
    ASSERT_TRUE(context_->select("1"));
    Lines asked;
    // A fields dialog is scripted although none may open. The count of dialogs shown, 1, is what
    // proves that it stayed unused.
    dialogs_.script({entering(""), fields(asked)});
    TrashUpdater op(nullptr, false);
    // The result is kept aside so that the strategy row is back in place before anything is
    // checked.
    const bool done = op.perform();
    exec("INSERT INTO \"StrategiaDokumentow\" VALUES ('przedmioty niskocenne','likwidacja','LT')");
    EXPECT_TRUE(done);
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(rows("SELECT \"Status\", \"Typ Dokumentu\", \"Nr Dokumentu\" FROM \"Historia\""),
              (Rows{{"zlikwidowany", "<null>", "<null>"}}));
    EXPECT_EQ(count("Dokumenty"), Rows{{"0"}});
}

// --- Another user's change while the dialog is open ---

// Another user books February for the item while the operation's dialog is open. Nothing of
// either user is lost: the form asks again over the other user's version with what this user
// typed still in it, the operation's amounts are derived from that version (a partial
// hand-over scales the new accumulation, not the one read first), and OK writes them over it.
TEST_F(ValueOperations, AChangeCommittedWhileTheDialogIsOpenIsTakenIntoTheFormAgain) {
    struct Case {
        const char* name;
        std::function<bool()> perform;
        Showing enter;
        Rows written;
        // The document's fields dialog comes after the operation's.
        bool fieldsAsked;
    };
    // The expected rows mix both users' work. The increase to 13000 keeps the other user's 100;
    // the partial hand-over scales it, 100 * 6000 / 12000 = 50, where the accumulation read first
    // would have given 0; the relocation changes only the building. The booking date is the other
    // user's throughout.
    const Case cases[] = {
        {"value change", [] { return ValueUpdater(nullptr, false).perform(); },
         entering("13000", "13000"), Rows{{"13000.00", "100.00", "2024-02-29", "B1"}}, false},
        {"partial hand-over", [] { return GivePartUpdater(nullptr, false).perform(); },
         entering("6000", "6000"), Rows{{"6000.00", "50.00", "2024-02-29", "B1"}}, true},
        {"relocation", [] { return PlaceUpdater(nullptr, false).perform(); },
         [](FakePropertiesDialog& d) {
             d.type("Data Danych", "2024-03-15");
             d.type("Budynek", "B2");
             return Press::Ok;
         },
         Rows{{"12000.00", "100.00", "2024-02-29", "B2"}}, false},
    };
    const std::string booked = "SELECT \"Wartosc Poczatkowa\", \"Umorzenie Narast\", "
                               "\"Data Ost Obliczen\", \"Budynek\" FROM ";
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        valued(++id, "12000", "0", "12000", "0");
        const std::string where = " WHERE \"ID Przedmiotu\"=" + std::to_string(id);
        prompter_.clear();
        Lines asked;
        // The order matters: this user types, the other user commits, and only then is OK
        // returned, so the row has changed since the form read it. The second showing types
        // nothing and presses OK, so the run can succeed only if the first entries are still in
        // the form.
        dialogs_.script({[&](FakePropertiesDialog& d) {
                             const Press press = c.enter(d);
                             anotherUserCommits(
                                 {"UPDATE \"Tavelon\" SET \"Umorzenie Narast\"=100, "
                                  "\"Data Ost Obliczen\"='2024-02-29'" +
                                      where,
                                  "INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\"" + where});
                             return press;
                         },
                         [](FakePropertiesDialog&) { return Press::Ok; }});
        if (c.fieldsAsked)
            dialogs_.add(fields(asked));
        EXPECT_TRUE(c.perform());
        EXPECT_TRUE(dialogs_.scriptDone());
        const Lines told = shown();
        // An assertion and not an expectation, because the first message is indexed right below.
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told[0].find(kChangedMeanwhileAsked), std::string::npos) << told[0];
        // The message names each changed field with its old and new value, in the form's own
        // notation: a decimal comma, "(puste)" for a null, and dates as day.month.year.
        EXPECT_NE(told[0].find("Umorzenie Narast: „0,00” → „100,00”"), std::string::npos)
            << told[0];
        EXPECT_NE(told[0].find("Data Ost Obliczen: „(puste)” → „29.02.2024”"), std::string::npos)
            << told[0];
        EXPECT_EQ(rows(booked + "\"Tavelon\"" + where), c.written);
        const Rows other = {{"12000.00", "100.00", "2024-02-29", "B1"}};
        // Both versions are in the history: the other user's, then this one written over it.
        Rows history = other;
        history.push_back(c.written.front());
        Rows stored = rows(booked + "\"Historia\"" + where);
        // The query sets no order, so both sides are sorted before they are compared.
        std::sort(history.begin(), history.end());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, history);
        EXPECT_FALSE(database_->InTransaction());
        exec("DELETE FROM \"Dokumenty\"");
    }
}

// The form asked again after another user's change and then cancelled: nothing of this user's
// is written, the other user's version stays whole and the window shows it.
TEST_F(ValueOperations, ACancelOfTheFormAskedAgainLeavesTheOtherUsersVersion) {
    valued(1, "12000", "0", "12000", "0");
    const std::string where = " WHERE \"ID Przedmiotu\"=1";
    // Reset so that the count at the end covers this run alone.
    context_->refreshes = 0;
    dialogs_.script({[&](FakePropertiesDialog& d) {
                         const Press press = entering("6000", "6000")(d);
                         // Unlike in the test above, the other user adds no history version here.
                         // An empty history at the end therefore shows that the cancelled run
                         // wrote none.
                         anotherUserCommits(
                             {"UPDATE \"Tavelon\" SET \"Umorzenie Narast\"=100" + where});
                         return press;
                     },
                     [](FakePropertiesDialog&) { return Press::Cancel; }});
    EXPECT_FALSE(GivePartUpdater(nullptr, false).perform());
    // Only the other user's 100 differs from the row as seeded. The value stays 12000 and the type
    // 'zakup', so nothing of the 6000 typed here got through.
    EXPECT_EQ(values("Tavelon", 1), (Rows{{"12000.00", "100.00", "12000.00", "0.00", "zakup"}}));
    EXPECT_EQ(count("Historia"), Rows{{"0"}});
    EXPECT_EQ(count("_DOCUMENT_LOCKS"), Rows{{"0"}});
    // A plain cancel refreshes nothing, but here the row changed under the window, so one refresh
    // is needed even though this user stored nothing.
    EXPECT_EQ(context_->refreshes, 1);
    EXPECT_FALSE(database_->InTransaction());
}

} // namespace
