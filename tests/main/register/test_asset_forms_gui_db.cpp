// "Nowy Przedmiot" in the real properties dialog over the real server: each value the form must
// refuse, typed into its field, leaves the form open with the reason told and the focus on that
// field, and nothing is written; Escape on a changed form asks, and Enter on the real question
// keeps the form.

#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedStringEdit.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/ipropertiesdialogwx.h"
#include "main/register/updaters/new_item_updater.h"
#include "one_row_context.h"
#include "platform/prompter.h"
#include "property_form_fields.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using namespace tavelon::test;
using tavelon::platform::Answer;
using Lines = std::vector<std::string>;

namespace {

using Form = TPropertiesDialogForm;

// Every test starts from one stored item (ID 7, number ST-007, rate 20), so a count of "1" at the
// end means the form wrote nothing and "2" means it added one item. The tests run the real updater
// and form, and steer the open form from a driver set up beforehand.
class AssetFormsTest : public ProgramDatabaseTest {
protected:
    // The base goes first because the context is built on its database. A failed insert is fatal
    // here, so the test body does not run against an empty table.
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        context_ = std::make_unique<OneRowContext>(*database_);
        installed_ = std::make_unique<ScopedRegisterContext>(*context_);
        // The tests rely on these values: the number ST-007 and the rate 20 decide whether a new
        // item fits the set, and the name and ID appear in the expected messages.
        ASSERT_TRUE(database_->execQuery(
            "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Ozn Inwent\",\"Nazwa\",\"Kategoria\","
            "\"Metoda Naliczania\",\"Stawka\",\"Data Danych\") VALUES "
            "(7,'ST-007','Agregat prądotwórczy','tavelon','liniowa',20,'2026-01-05')"));
    }
    // Undoes SetUp in reverse: the rows go while the database is still there, then the
    // installation, which refers to the context, then the context, and the base last.
    void TearDown() override {
        for (const char* table : {"Tavelon", "Historia", "_DOCUMENT_LOCKS"})
            database_->execQuery(std::string("DELETE FROM \"") + table + "\"");
        installed_.reset();
        context_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // The number of items as text. A query that fails or gives no row yields "?", which equals no
    // expected count, so the test fails instead of passing by accident.
    std::string count() {
        std::unique_ptr<TmQuery> query = database_->openQuery("SELECT COUNT(*) FROM \"Tavelon\"");
        return query && !query->Eof() ? query->Fields(0).AsString() : "?";
    }

    // Held by the fixture so that it outlives the scoped installation each test makes from it.
    IPropertiesDialogWxFactory windows_;
    std::unique_ptr<OneRowContext> context_;
    // Declared after the context it refers to, so it is also destroyed before it.
    std::unique_ptr<ScopedRegisterContext> installed_;
};

TEST_F(AssetFormsTest, ARefusedValueKeepsTheFormOpenWithTheReasonAndTheFocusOnItsField) {
    // One refused entry: the step that spoils an otherwise valid form, the field that must then
    // hold the focus and whose text is read back, and the exact wording of the first message.
    struct Case {
        const char* what;
        std::function<void(Form&)> type;
        std::string field;
        std::string reason;
    };
    // Each case changes one field of a valid purchase, so the reason can come only from that
    // change. In the last one the number ST-007 meets an item whose rate is 20 while the form's
    // rate is different, and the form is refused rather than asked about.
    const Case cases[] = {
        {"a date that does not exist", [](Form& f) { typeInto(f, "Data Nabycia", "31.02.2026"); },
         "Data Nabycia",
         "Data „31.02.2026” w polu „Data Nabycia” nie istnieje: luty 2026 ma 28 dni."},
        {"a negative initial value", [](Form& f) { typeInto(f, "Wartosc Poczatkowa", "-10"); },
         "Wartosc Poczatkowa", "Wartość w polu „Wartosc Poczatkowa” nie może być ujemna."},
        // The column's description sets no least value: an amount is never negative.
        {"a negative cost limit", [](Form& f) { typeInto(f, "Limit Kosztow", "-10"); },
         "Limit Kosztow", "Wartość w polu „Limit Kosztow” nie może być ujemna."},
        {"a required value left empty", [](Form& f) { typeInto(f, "Wartosc Pocz. Bil.", ""); },
         "Wartosc Pocz. Bil.", "Musisz wypełnić pole Wartosc Pocz. Bil."},
        {"the linear method without a rate", [](Form& f) { typeInto(f, "Stawka", ""); }, "Stawka",
         "Metoda „liniowa” wymaga stawki rocznej od 0,01 do 100 (%): wpisz ją w polu „Stawka”.\n"
         "Pole jest puste."},
        {"a rate above 100", [](Form& f) { typeInto(f, "Stawka", "150"); }, "Stawka",
         "Wartość w polu „Stawka” nie może być większa niż 100,00."},
        {"the number of a set of another rate",
         [](Form& f) { typeInto(f, "Ozn Inwent", "ST-007"); }, "Ozn Inwent",
         "Numer inwentarzowy „ST-007” ma już przedmiot „Agregat prądotwórczy” (ID 7).\n"
         "Przedmioty o jednym numerze tworzą zestaw i muszą mieć te same parametry amortyzacji, "
         "a wartość w polu „Stawka” jest inna.\nWpisz inny numer inwentarzowy albo parametry "
         "zestawu."},
    };
    ScopedPropertiesDialogFactory installed(windows_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new prompter for each case, so that the first recorded call belongs to this case.
        tavelon::platform::RecordingPrompter prompter;
        tavelon::platform::ScopedPrompter prompts(prompter);
        // These start with values that fail the checks below, so a driver step that never runs
        // cannot pass for a success.
        bool open = false;
        std::string focused;
        std::string typed;
        // The driver must exist before perform() is called: the form is modal while perform()
        // runs, and this step does its typing and clicking from inside that call.
        WhenShown<Form> driver({[&](Form& form) {
                                   fillValidPurchase(form);
                                   c.type(form);
                                   form.okButton().Click();
                                   // Read straight after OK and before Cancel, the only moment
                                   // that tells a refused form from an accepted one.
                                   open = form.IsModal() && form.IsShown();
                                   waitFor([&] { return focusedField(form) == c.field; });
                                   // Read again after the wait, whatever its outcome, so a failure
                                   // shows which field really had the focus.
                                   focused = focusedField(form);
                                   typed = panelNamed(form, c.field).shownText();
                                   // Leaving it: the changes are thrown away.
                                   prompter.script({Answer::No});
                                   // The form has changes, so Cancel asks about them. The No
                                   // scripted just before is meant for this question, not for
                                   // anything OK has shown.
                                   form.cancelButton().Click();
                               }},
                               std::chrono::seconds(20), wxID_ABORT);
        NewItemUpdater purchase(nullptr, false);
        EXPECT_FALSE(purchase.perform());
        EXPECT_FALSE(driver.leftOpen);
        EXPECT_TRUE(open);
        EXPECT_EQ(focused, c.field);
        // Fatal, because front() on an empty list is undefined.
        ASSERT_FALSE(prompter.calls().empty());
        // The first call is the refusal; the question raised by Cancel comes after it, so the last
        // call would be the wrong one to compare.
        EXPECT_EQ(prompter.calls().front().text, c.reason);
        // What was typed is still there, never put right without a word.
        if (c.field == "Data Nabycia") {
            EXPECT_EQ(typed, "31.02.2026");
        }
        if (c.field == "Wartosc Poczatkowa" || c.field == "Limit Kosztow") {
            EXPECT_EQ(typed, "-10");
        }
        EXPECT_EQ(count(), "1");
    }
}

// A number another item holds, with the same depreciation parameters: asked, and the default
// answer goes back to the form at that field; No writes the item into the set.
TEST_F(AssetFormsTest, AnInventoryNumberTakenIsAskedAboutBeforeItIsSaved) {
    ScopedPropertiesDialogFactory installed(windows_);
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter prompts(prompter);
    std::string focused;
    bool open = false;
    WhenShown<Form> driver({[&](Form& form) {
                               fillValidPurchase(form);
                               // The same rate as the stored item. With a different one the number
                               // would be refused outright, as in the last case of the test above,
                               // and no question would come.
                               typeInto(form, "Stawka", "20");
                               typeInto(form, "Ozn Inwent", "ST-007");
                               // Nothing is scripted yet, so this first OK gets the default answer
                               // and the form stays open.
                               form.okButton().Click();
                               open = form.IsModal();
                               waitFor([&] { return focusedField(form) == "Ozn Inwent"; });
                               focused = focusedField(form);
                               // Scripted only now, so the second OK meets the same question and
                               // this time goes on to save.
                               prompter.script({Answer::No});
                               form.okButton().Click();
                           }},
                           std::chrono::seconds(20), wxID_ABORT);
    NewItemUpdater purchase(nullptr, false);
    EXPECT_TRUE(purchase.perform());
    EXPECT_TRUE(open);
    EXPECT_EQ(focused, "Ozn Inwent");
    // Each of the two clicks on OK asks, hence at least two calls. It is fatal because the lines
    // below index the list.
    ASSERT_GE(prompter.calls().size(), 2u);
    EXPECT_TRUE(prompter.calls()[0].isQuestion);
    EXPECT_EQ(prompter.calls()[0].text,
              "Numer inwentarzowy „ST-007” ma już przedmiot „Agregat prądotwórczy” (ID 7).\n"
              "Przedmioty o jednym numerze tworzą zestaw.\nCzy wrócić do formularza, aby poprawić "
              "numer?\n(„Nie” dodaje nowy przedmiot do tego zestawu.)");
    // The stored item and the new one, both under ST-007.
    EXPECT_EQ(count(), "2");
}

// Escape on a changed form brings the real question; Enter on it keeps the form with what was
// typed; Escape again and No leaves it, writing nothing.
TEST_F(AssetFormsTest, EscapeOnAChangedFormAsksAndEnterKeepsIt) {
    ScopedPropertiesDialogFactory installed(windows_);
    // Real message boxes instead of a recorder: the questions are windows that have to be found
    // and answered by key or click.
    TASMessageBoxPrompter boxes;
    tavelon::platform::ScopedPrompter prompts(boxes);
    Lines questions;
    bool keptAfterEnter = false;
    std::string nameAfterEnter;
    std::vector<std::string> keyFaults;
    // Each question: its text read, then the key typed as the user types it.
    auto answer = [&](int key) {
        // The key is captured by value because the parameter is gone by the time the step runs;
        // the lists are captured by reference to collect the results. The text is read before the
        // key, which closes the box.
        return [&, key](TASMessageBoxForm& box) {
            EXPECT_TRUE(waitUntilPlaced(box));
            questions.push_back(box.Label->GetLabelText().utf8_string());
            keyFaults.push_back(typeKey(box, key));
        };
    };
    WhenShown<Form> driver(
        {[&](Form& form) {
            EXPECT_TRUE(waitUntilPlaced(form));
            typeInto(form, "Nazwa", "Biurko");
            {
                // The driver is made before Escape brings up the box it must answer. The block
                // ends it before the second driver for the same kind of window is made, so the two
                // never compete for one box.
                WhenShown<TASMessageBoxForm> enter({answer(WXK_RETURN)}, std::chrono::seconds(20),
                                                   wxID_ABORT);
                keyFaults.push_back(typeKey(form, WXK_ESCAPE));
                // Both conditions matter: the step must have run and the box must be gone before
                // the form's own state says anything.
                waitFor([&] { return enter.stepsRun() == 1 && !modalWindow<TASMessageBoxForm>(); });
            }
            keptAfterEnter = form.IsModal();
            nameAfterEnter = panelNamed(form, "Nazwa").shownText();
            // The second question is answered with the No button, so the way out is checked with a
            // click as well as a key.
            WhenShown<TASMessageBoxForm> no({[&](TASMessageBoxForm& box) {
                                                questions.push_back(
                                                    box.Label->GetLabelText().utf8_string());
                                                clickButton(box.NoButton);
                                            }},
                                            std::chrono::seconds(20), wxID_ABORT);
            keyFaults.push_back(typeKey(form, WXK_ESCAPE));
            waitFor([&] { return !form.IsModal(); });
        }},
        std::chrono::seconds(60), wxID_ABORT);
    NewItemUpdater purchase(nullptr, false);
    EXPECT_FALSE(purchase.perform());
    EXPECT_FALSE(driver.timedOut);
    EXPECT_TRUE(keptAfterEnter);
    EXPECT_EQ(nameAfterEnter, "Biurko");
    const std::string question = "Formularz „Nowy Przedmiot” ma niezapisane zmiany.\nCzy wrócić "
                                 "do formularza?\n(„Nie” zamyka go bez zapisania zmian.)";
    // Two questions with the same wording: Enter on the first left the form's changes as they
    // were, so the second Escape asks again.
    EXPECT_EQ(questions, (Lines{question, question}));
    for (const std::string& fault : keyFaults)
        EXPECT_EQ(fault, "");
    // Neither Escape nor the final No wrote anything.
    EXPECT_EQ(count(), "1");
}

} // namespace
