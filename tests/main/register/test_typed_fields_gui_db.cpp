// What the user types into the operations' forms reaches the row as typed, or is refused with its
// reason: a building the list lacks is never stored empty while the operation reports success,
// a pasted tab and line break make one line, a text past its column's length is told, and one
// refused amount shows one box. The real properties dialog over the real server.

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
#include "main/register/updaters/place_updater.h"
#include "one_row_context.h"
#include "platform/prompter.h"
#include "property_form_fields.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using namespace tavelon::test;
using tavelon::platform::Answer;

namespace {

using Form = TPropertiesDialogForm;

// Pasted whole into the emptied field, once the focus has come to it as the user's click gives it.
void pasteInto(Form& form, const std::string& name, const std::string& text) {
    wxTextCtrl& edit = *editOf(form, name);
    edit.SetFocus();
    EXPECT_TRUE(waitFor([&] { return wxWindow::FindFocus() == &edit; })) << name;
    processPending();
    edit.SelectAll();
    edit.Clear();
    edit.WriteText(wxString::FromUTF8(text));
}

TRestrictedComboBox& comboOf(Form& form, const std::string& name) {
    return dynamic_cast<IPropertiesDialogListPanel&>(panelNamed(form, name)).editor();
}

const char* const kNotListed =
    "„Piwnica” nie ma na liście pola „Budynek”: wybierz wartość z listy lub dopisz ją do "
    "słownika „Budynki” (Ustawienia, „Edycja tabel pomocniczych”).";

class TypedFieldsTest : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        context_ = std::make_unique<OneRowContext>(*database_);
        installed_ = std::make_unique<ScopedRegisterContext>(*context_);
        ASSERT_TRUE(database_->execQuery("INSERT INTO \"Budynki\" VALUES ('Biurowiec','BIU'),"
                                         "('Magazyn centralny','MAG')"));
        ASSERT_TRUE(database_->execQuery(
            "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Ozn Inwent\",\"Nazwa\",\"Kategoria\","
            "\"Metoda Naliczania\",\"Stawka\",\"Data Danych\",\"Budynek\") VALUES "
            "(7,'ST-007','Agregat prądotwórczy','tavelon','liniowa',20,'2026-01-05',"
            "'Biurowiec'),"
            "(8,'ST-008','Regał','tavelon','liniowa',20,'2026-01-05','Stary magazyn')"));
    }
    void TearDown() override {
        for (const char* table : {"Tavelon", "Historia", "_DOCUMENT_LOCKS", "Budynki"})
            database_->execQuery(std::string("DELETE FROM \"") + table + "\"");
        installed_.reset();
        context_.reset();
        ProgramDatabaseTest::TearDown();
    }

    std::string value(const std::string& sql) {
        std::unique_ptr<TmQuery> query = database_->openQuery(sql);
        if (!query || query->Eof())
            return "?";
        return query->Fields(0).IsNull() ? "NULL" : query->Fields(0).AsString();
    }

    IPropertiesDialogWxFactory windows_;
    std::unique_ptr<OneRowContext> context_;
    std::unique_ptr<ScopedRegisterContext> installed_;
};

// "Piwnica" typed into "Budynek" of a relocation through the X server, the field left with Tab,
// then OK: refused with the reason, the text and the focus kept, the row and its history
// untouched. Never Budynek NULL with "Lokalizacja przedmiotu została zmieniona.".
TEST_F(TypedFieldsTest, ABuildingTheListLacksIsRefusedInARelocationNeverStoredEmpty) {
    ASSERT_TRUE(context_->select("7"));
    ScopedPropertiesDialogFactory installed(windows_);
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter prompts(prompter);
    std::string shownAfterTab;
    std::string shownAfterOk;
    std::string focused;
    std::vector<std::string> keyFaults;
    WhenShown<Form> driver({[&](Form& form) {
                               EXPECT_TRUE(waitUntilPlaced(form));
                               TRestrictedComboBox& building = comboOf(form, "Budynek");
                               building.SetFocus();
                               EXPECT_TRUE(waitFor([&] {
                                   return wxWindow::FindFocus() == &building ||
                                          building.IsDescendant(wxWindow::FindFocus());
                               }));
                               KeyReleases releases;
                               EXPECT_TRUE(releases.typed(
                                   [&] {
                                       keyFaults.push_back(typeKey(form, 'P', 10000, wxMOD_SHIFT));
                                       for (const char c : std::string("iwnica"))
                                           keyFaults.push_back(typeKey(form, c));
                                   },
                                   'a'));
                               // Where the keys did not take it, a paste does (a change without a
                               // character key).
                               if (building.text().empty())
                                   building.WriteText("Piwnica");
                               EXPECT_TRUE(releases.typed(
                                   [&] { keyFaults.push_back(typeKey(form, WXK_TAB)); }, WXK_TAB));
                               processPending();
                               shownAfterTab = building.text();
                               form.okButton().Click();
                               waitFor([&] { return focusedField(form) == "Budynek"; });
                               focused = focusedField(form);
                               shownAfterOk = building.text();
                               prompter.script({Answer::No});
                               form.cancelButton().Click();
                           }},
                           std::chrono::seconds(40), wxID_ABORT);
    PlaceUpdater relocation(nullptr, false);
    EXPECT_FALSE(relocation.perform());
    EXPECT_FALSE(driver.timedOut);
    for (const std::string& fault : keyFaults)
        EXPECT_EQ(fault, "");
    EXPECT_EQ(shownAfterTab, "Piwnica");
    EXPECT_EQ(shownAfterOk, "Piwnica");
    EXPECT_EQ(focused, "Budynek");
    ASSERT_FALSE(prompter.calls().empty());
    EXPECT_EQ(prompter.calls().front().text, kNotListed);
    for (const auto& call : prompter.calls())
        EXPECT_NE(call.text, "Lokalizacja przedmiotu została zmieniona.");
    EXPECT_EQ(value("SELECT \"Budynek\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=7"), "Biurowiec");
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"Historia\""), "0");
}

// The same in "Nowy Przedmiot": refused, nothing written.
TEST_F(TypedFieldsTest, ABuildingTheListLacksIsRefusedInAPurchase) {
    ScopedPropertiesDialogFactory installed(windows_);
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter prompts(prompter);
    std::string focused;
    WhenShown<Form> driver({[&](Form& form) {
                               fillValidPurchase(form);
                               TRestrictedComboBox& building = comboOf(form, "Budynek");
                               building.SetFocus();
                               building.WriteText("Piwnica");
                               processPending();
                               form.okButton().Click();
                               waitFor([&] { return focusedField(form) == "Budynek"; });
                               focused = focusedField(form);
                               prompter.script({Answer::No});
                               form.cancelButton().Click();
                           }},
                           std::chrono::seconds(20), wxID_ABORT);
    NewItemUpdater purchase(nullptr, false);
    EXPECT_FALSE(purchase.perform());
    EXPECT_EQ(focused, "Budynek");
    ASSERT_FALSE(prompter.calls().empty());
    EXPECT_EQ(prompter.calls().front().text, kNotListed);
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"Tavelon\""), "2");
}

// A building the row holds that the list no longer has stays as it is through an operation
// that does not touch it: the form shows it and OK keeps it.
TEST_F(TypedFieldsTest, ABuildingTheRowHoldsOutsideTheListIsKept) {
    ASSERT_TRUE(context_->select("8"));
    ScopedPropertiesDialogFactory installed(windows_);
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter prompts(prompter);
    std::string shown;
    WhenShown<Form> driver({[&](Form& form) {
                               shown = comboOf(form, "Budynek").text();
                               form.okButton().Click();
                           }},
                           std::chrono::seconds(20), wxID_ABORT);
    PlaceUpdater relocation(nullptr, false);
    relocation.perform();
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(shown, "Stary magazyn");
    EXPECT_EQ(value("SELECT \"Budynek\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=8"),
              "Stary magazyn");
}

// A name pasted with a tab and a line break is saved as one line, and an inventory number past
// its column's 30 characters is cut with a word in the status line, not silently.
TEST_F(TypedFieldsTest, APasteIsSavedAsOneLineAndALengthPassedIsTold) {
    ScopedPropertiesDialogFactory installed(windows_);
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter prompts(prompter);
    std::string nameNote;
    std::string nameShown;
    std::string numberNote;
    std::string numberShown;
    std::string noteAfterMove;
    WhenShown<Form> driver({[&](Form& form) {
                               fillValidPurchase(form);
                               pasteInto(form, "Nazwa", "Biurko\tdębowe\r\nnowe");
                               processPending();
                               nameNote = form.note();
                               nameShown = editOf(form, "Nazwa")->GetValue().utf8_string();
                               pasteInto(form, "Ozn Inwent", std::string(300, '7'));
                               processPending();
                               numberNote = form.note();
                               numberShown = editOf(form, "Ozn Inwent")->GetValue().utf8_string();
                               // The note is the field's: another field clears it.
                               editOf(form, "Stawka")->SetFocus();
                               waitFor([&] { return form.note().empty(); });
                               noteAfterMove = form.note();
                               form.okButton().Click();
                           }},
                           std::chrono::seconds(20), wxID_ABORT);
    NewItemUpdater purchase(nullptr, false);
    EXPECT_TRUE(purchase.perform());
    EXPECT_EQ(nameNote, "Pole „Nazwa” ma jeden wiersz: tabulatory i końce wierszy zamieniono na "
                        "spacje.");
    EXPECT_EQ(nameShown, "Biurko dębowe nowe");
    EXPECT_EQ(numberNote,
              "Pole „Ozn Inwent” mieści najwyżej 30 znaków: dalszych znaków nie wpisano.");
    EXPECT_EQ(numberShown, std::string(30, '7'));
    EXPECT_EQ(noteAfterMove, "");
    EXPECT_EQ(value("SELECT \"Nazwa\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=501"),
              "Biurko dębowe nowe");
    EXPECT_EQ(value("SELECT \"Ozn Inwent\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=501"),
              std::string(30, '7'));
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"Tavelon\" WHERE \"Nazwa\" ~ '[[:cntrl:]]'"), "0");
}

// A negative amount and OK by its key: the real box of the form's check, and no second box of
// the field being left as that box takes the focus.
TEST_F(TypedFieldsTest, ANegativeAmountShowsExactlyOneBox) {
    ScopedPropertiesDialogFactory installed(windows_);
    TASMessageBoxPrompter boxes;
    tavelon::platform::ScopedPrompter prompts(boxes);
    std::vector<std::string> shown;
    std::string focused;
    std::string keyFault;
    // Every box is read once it is active and closed a tick later, so that what its taking the
    // focus posted runs while it is up, as while the user reads it; a box over it is read and
    // closed first.
    std::map<TASMessageBoxForm*, int> ticks;
    Watch reader([&] {
        std::vector<TASMessageBoxForm*> up;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<TASMessageBoxForm*>(window); box && box->IsModal())
                up.push_back(box);
        for (TASMessageBoxForm* box : up) {
            if (up.size() > 1 && box == up.front())
                continue; // the one below waits for the one over it
            if (!box->IsActive())
                continue;
            if (ticks[box]++ == 0) {
                shown.push_back(box->Label->GetLabelText().utf8_string());
                continue;
            }
            ticks.erase(box);
            box->EndModal(wxID_OK);
        }
    });
    WhenShown<Form> driver(
        {[&](Form& form) {
            EXPECT_TRUE(waitUntilPlaced(form));
            fillValidPurchase(form);
            typeInto(form, "Wartosc Poczatkowa", "-10");
            keyFault = typeKey(form, 'o', 10000, wxMOD_ALT);
            waitFor([&] { return !shown.empty() && !modalWindow<TASMessageBoxForm>(); });
            // A second box would come while the first was up; none may come after either.
            keepsHolding([&] { return !modalWindow<TASMessageBoxForm>(); }, 500);
            waitFor([&] { return focusedField(form) == "Wartosc Poczatkowa"; });
            focused = focusedField(form);
            form.EndModal(wxID_CANCEL);
        }},
        std::chrono::seconds(60), wxID_ABORT);
    NewItemUpdater purchase(nullptr, false);
    EXPECT_FALSE(purchase.perform());
    EXPECT_EQ(keyFault, "");
    EXPECT_EQ(shown,
              std::vector<std::string>{"Wartość w polu „Wartosc Poczatkowa” nie może być ujemna."});
    EXPECT_EQ(focused, "Wartosc Poczatkowa");
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"Tavelon\""), "2");
}

} // namespace
