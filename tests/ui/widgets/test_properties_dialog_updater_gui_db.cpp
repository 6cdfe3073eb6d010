// The library's table updater with the property form the library's start installs, on the
// test's own database: the user fills the real form, and the rows written are what was entered.
#include "tests/ui/core/description_fixture.h"
#include "ui/core/properties_dialog.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/library/library_parts.h"
#include "ui/widgets/button.h"
#include "ui/widgets/properties_colours.h"
#include "ui/widgets/properties_dialog_panel.h"
#include "ui/widgets/properties_dialog_window.h"

#include "tests/ui/core/fake_properties_dialog.h"
#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::DescriptionTest;
using tavelon::ui::testing::ErrorLog;

namespace {

using Strings = std::vector<std::string>;

// The library's start and stop of its parts, around one test.
struct LibraryPartsRunning {
    // Starting the parts puts a PropertiesDialogWindowFactory in PropertiesDialog::factory(); the
    // destructor's stop leaves the factory null again.
    LibraryPartsRunning() { startLibraryParts(); }
    ~LibraryPartsRunning() { stopLibraryParts(); }
};

// Acts in the next property form shown: steps run once inside its modal loop. A form still
// open after the steps, or fifteen seconds on, is cancelled.
struct FormDriver : tavelon::test::WhenShown<PropertiesDialogWindow> {
    // The lambda captures this, so a driver has to stay where it was built. The flag is raised
    // before the steps, so it tells that the form appeared even when an assertion leaves the steps
    // early.
    explicit FormDriver(std::function<void(PropertiesDialogWindow&)> steps)
        : WhenShown({[this, steps = std::move(steps)](PropertiesDialogWindow& form) {
                        ran = true;
                        steps(form);
                    }},
                    std::chrono::seconds(15), wxID_CANCEL) {}

    // Initialised after the base class is constructed, so it reads false until the form's modal
    // loop reaches the steps.
    bool ran = false;
};

// What the user does in the form, through the controls' own events.
void type(PropertiesDialogWindow& form, const char* name, const char* text) {
    // The cast is unchecked, so the name must belong to a row whose control is a text entry.
    // SetValue raises the text event, as typing does, and the form's change handling runs;
    // ChangeValue would skip it.
    static_cast<wxTextCtrl*>(form.panelOf(name)->control())->SetValue(wxString::FromUTF8(text));
}
void choose(PropertiesDialogWindow& form, const char* name, const char* label) {
    auto* combo = static_cast<wxComboBox*>(form.panelOf(name)->control());
    // The second argument makes the search case-sensitive. A missing label fails the test, but the
    // assertion returns only from this helper and the caller's next steps still run.
    const int index = combo->FindString(wxString::FromUTF8(label), true);
    ASSERT_NE(index, wxNOT_FOUND) << label;
    combo->SetSelection(index);
    // SetSelection raises no event by itself, so the selection event is built and sent by hand;
    // without it the rows that depend on this one would not react.
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(index);
    combo->GetEventHandler()->ProcessEvent(event);
}
wxColour colour(PropertiesDialogWindow& form, const char* name) {
    return form.panelOf(name)->control()->GetBackgroundColour();
}

class UpdaterForm : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        // Quoted names keep their capitals in PostgreSQL, so later statements must quote them in
        // the same way.
        db().execute("CREATE TABLE \"Srodek\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(40), "
                     "\"Kwota\" NUMERIC(11,2), \"Data\" DATE, \"Rodzaj\" VARCHAR(10), "
                     "\"Pietro\" VARCHAR(10))");
        // Each entry is a column, a property and its value. Together the last two make "Pietro"
        // depend on "Rodzaj": it takes a value while "Rodzaj" is Lokal and is disabled for Budynek
        // or for no choice.
        const std::vector<Strings> rows = {
            {"ID", "Type", "integer"},
            {"ID", "PrimaryKey", "1"},
            {"Nazwa", "Type", "string"},
            {"Nazwa", "Required", "1"},
            {"Kwota", "Type", "float"},
            {"Kwota", "Min", "0"},
            {"Kwota", "Max", "100"},
            {"Kwota", "Precision", "2"},
            {"Data", "Type", "date"},
            {"Rodzaj", "Type", "string"},
            {"Rodzaj", "LookupTable", "SELECT 'Budynek' UNION ALL SELECT 'Lokal'"},
            {"Pietro", "Type", "string"},
            {"Pietro", "CondEnblField", "Rodzaj"},
            {"Pietro", "CondEnblVal", "Lokal"},
        };
        for (const Strings& row : rows)
            describe("Srodek", row[0], row[1], row[2]);
        // Every statement on the table as the server received it.
        db().execute("CREATE TABLE \"Dziennik\" (\"n\" SERIAL, \"q\" TEXT)");
        // current_query() gives the text the client sent, not only the statement that fired the
        // trigger, so transaction commands sent in the same string are logged with it. The result
        // of an AFTER trigger is ignored, hence NULL.
        db().execute(
            "CREATE OR REPLACE FUNCTION \"zapisz\"() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN INSERT INTO \"Dziennik\"(\"q\") VALUES (current_query()); "
            "RETURN NULL; END $$");
        // A statement trigger fires once however many rows are touched, even for none, so an
        // UPDATE that matches nothing would still be logged.
        db().execute("CREATE TRIGGER \"zapisz\" AFTER INSERT OR UPDATE OR DELETE ON \"Srodek\" "
                     "FOR EACH STATEMENT EXECUTE FUNCTION \"zapisz\"()");
        // Built last, when the table and its descriptions are in place.
        def_ = std::make_unique<TableDefinition>(database(), "Srodek");
    }
    void TearDown() override {
        // The definition was built on the fixture's database, so it goes before the base class
        // takes that down.
        def_.reset();
        DescriptionTest::TearDown();
    }

    // The form's fields; the key is set by the caller.
    void fields(TableUpdater& updater, UpdaterModifyType type) {
        // With mtNone the key takes no part in the form. A test that inserts gives it a value of
        // its own afterwards.
        for (TableUpdaterUnit& unit : *updater.columns())
            unit.setModifyType(unit.displayName() == "ID" ? mtNone : type);
    }

    Strings statements() {
        // Strips leading transaction commands joined by semicolons without spaces:
        // "BEGIN;SAVEPOINT a;UPDATE ..." becomes "UPDATE ...".
        static const std::regex driverPrefix("^((BEGIN|SAVEPOINT \\w+|RELEASE \\w+);)*");
        Strings result;
        auto rs = db().query("SELECT \"q\" FROM \"Dziennik\" ORDER BY \"n\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            result.push_back(std::regex_replace(rs.at(r, 0).toString(), driverPrefix, ""));
        // Emptying the log makes each call return only what was written since the one before, so a
        // call whose result is dropped serves as a reset.
        db().execute("DELETE FROM \"Dziennik\"");
        return result;
    }
    // Every row, its columns joined by "|", NULL as "null".
    Strings rows() {
        Strings result;
        auto rs = db().query("SELECT \"ID\", \"Nazwa\", \"Kwota\", \"Data\", \"Rodzaj\", "
                             "\"Pietro\" FROM \"Srodek\" ORDER BY \"ID\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r) {
            std::string line;
            // The bound must match the six columns selected above.
            for (std::size_t c = 0; c < 6; ++c)
                line += (c ? "|" : "") +
                        (rs.at(r, c).isNull() ? std::string("null") : rs.at(r, c).toString());
            result.push_back(line);
        }
        return result;
    }

    std::unique_ptr<TableDefinition> def_;
    // As a member it starts the parts before SetUp and stops them after TearDown, so the form's
    // factory is there for the whole test body.
    LibraryPartsRunning library_;
};

// One visit to the form covers the dependent row, the refusal of an empty required field and the
// final INSERT. Samples are gathered inside the modal loop and mostly compared after it.
TEST_F(UpdaterForm, InsertingShowsTheFormAndWritesExactlyWhatWasEntered) {
    TableUpdater updater(def_.get());
    fields(updater, mtWithDialog);
    // Replaces the mtNone that fields() gave the key, so the row is written with ID 1 without the
    // form asking for it.
    updater.setColumnModifyType("ID", mtDirectValue);
    updater.setColumnValue("ID", 1);

    ErrorLog log;
    std::vector<wxColour> floorColours;
    std::vector<bool> floorEnabled;
    bool refusedEmptyName = false;
    FormDriver driver([&](PropertiesDialogWindow& form) {
        floorColours.push_back(colour(form, "Pietro"));
        floorEnabled.push_back(form.isEnabled("Pietro"));
        EXPECT_EQ(colour(form, "Nazwa"), colourOf(RowColour::Required));
        choose(form, "Rodzaj", "Lokal");
        floorColours.push_back(colour(form, "Pietro"));
        floorEnabled.push_back(form.isEnabled("Pietro"));
        type(form, "Pietro", "2");
        // Going back to Budynek disables "Pietro" and drops the "2" typed above, so the "3" typed
        // later is what reaches the row.
        choose(form, "Rodzaj", "Budynek");
        floorColours.push_back(colour(form, "Pietro"));
        floorEnabled.push_back(form.isEnabled("Pietro"));
        EXPECT_EQ(form.getValue("Pietro"), "") << "a disabled field is emptied";
        choose(form, "Rodzaj", "Lokal");
        // Only the colour is sampled this time, which is why there are four colours but three
        // enabled states.
        floorColours.push_back(colour(form, "Pietro"));
        type(form, "Pietro", "3");
        // The decimal comma is the form's notation; the NUMERIC(11,2) column gives the value back
        // as 12.50.
        type(form, "Kwota", "12,5");
        clickButton(form.okButton());
        // "Nazwa" is required and still empty, so the first OK must leave the modal loop running.
        refusedEmptyName = form.IsModal();
        type(form, "Nazwa", "Magazyn");
        clickButton(form.okButton());
    });
    // execute() gives 0 when the form was accepted and the row written, and 1 when it was
    // cancelled.
    EXPECT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_TRUE(driver.ran);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_TRUE(refusedEmptyName);
    EXPECT_EQ(log.errors, std::vector<wxString>{"You must fill Nazwa field"});
    EXPECT_EQ(floorEnabled, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(floorColours.size(), 4u);
    EXPECT_EQ(floorColours[0], colourOf(RowColour::Disabled));
    EXPECT_EQ(floorColours[1], colourOf(RowColour::Normal));
    EXPECT_EQ(floorColours[2], colourOf(RowColour::Disabled));
    EXPECT_EQ(floorColours[3], colourOf(RowColour::Normal));
    // "Data" was never filled and is not required, so it is stored as NULL.
    EXPECT_EQ(rows(), (Strings{"1|Magazyn|12.50|null|Lokal|3"}));
    EXPECT_EQ(statements().size(), 1u);

    // Cancel writes nothing.
    updater.setColumnValue("ID", 2);
    FormDriver cancelling([](PropertiesDialogWindow& form) {
        type(form, "Nazwa", "Inny");
        clickButton(form.cancelButton());
    });
    EXPECT_EQ(updater.execute(), 1);
    EXPECT_TRUE(cancelling.ran);
    EXPECT_EQ(rows(), (Strings{"1|Magazyn|12.50|null|Lokal|3"}));
    EXPECT_TRUE(statements().empty());
}

TEST_F(UpdaterForm, EditingWritesOnlyTheChangedColumns) {
    db().execute("INSERT INTO \"Srodek\" VALUES (1, 'Magazyn', 12.5, '2024-03-05', 'Lokal', "
                 "'3')");
    // Drops the log entry of the INSERT above, leaving only the updater's own statement for the
    // check below.
    statements();
    TableUpdater updater(def_.get());
    updater.setUpdateKind(ukModify);
    fields(updater, mtFromTable);
    // The key query and the target row together name the record to edit: row 0 holds ID 1, which
    // becomes the WHERE clause.
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"Srodek\""));
    updater.setTargetRow(0);

    std::vector<wxString> shown;
    FormDriver driver([&](PropertiesDialogWindow& form) {
        for (const char* name : {"Nazwa", "Kwota", "Data", "Rodzaj", "Pietro"})
            shown.push_back(form.getValue(name));
        type(form, "Kwota", "99,99");
        clickButton(form.okButton());
    });
    EXPECT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_TRUE(driver.ran);
    // The stored values appear in Polish notation: 12.5 as "12,50" and 2024-03-05 as "05.03.2024".
    EXPECT_EQ(shown, (std::vector<wxString>{"Magazyn", "12,50", "05.03.2024", "Lokal", "3"}));
    // The other four fields were shown but not touched, so they must stay out of the SET list.
    EXPECT_EQ(statements(), (Strings{"UPDATE \"Srodek\" SET \"Kwota\"=99.99 WHERE \"ID\"=1"}));
    EXPECT_EQ(rows(), (Strings{"1|Magazyn|99.99|2024-03-05|Lokal|3"}));
}

TEST_F(UpdaterForm, TheFormLivesFromTheLibrarysStartToItsStopAndAFakeGoesFirst) {
    EXPECT_NE(dynamic_cast<PropertiesDialogWindowFactory*>(PropertiesDialog::factory()), nullptr);
    {
        // The fake takes the factory's place for its own lifetime, and the end of the block brings
        // the library's factory back. No driver is needed, as the fake cancels without a window.
        tavelon::test::FakeDialogFactory fake;
        fake.thenCancel();
        TableUpdater updater(def_.get());
        fields(updater, mtWithDialog);
        EXPECT_EQ(updater.execute(), 1);
        EXPECT_EQ(fake.record.made, 1);
        EXPECT_EQ(PropertiesDialog::factory(), &fake);
    }
    EXPECT_NE(dynamic_cast<PropertiesDialogWindowFactory*>(PropertiesDialog::factory()), nullptr);
    stopLibraryParts();
    EXPECT_EQ(PropertiesDialog::factory(), nullptr);
    // Started again so that the stop in the fixture's destructor has running parts to stop.
    startLibraryParts();
    EXPECT_NE(dynamic_cast<PropertiesDialogWindowFactory*>(PropertiesDialog::factory()), nullptr);
}

} // namespace
