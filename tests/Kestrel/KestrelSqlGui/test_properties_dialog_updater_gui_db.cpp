// The table updater's insert through the real properties dialog that the program's factory
// makes, against the real server: what the user enters is the row written.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedStringEdit.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/ipropertiesdialogwx.h"
#include "platform/prompter.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/datectrl.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

using Lines = std::vector<std::string>;

// Drives one insert from the updater down to the stored row. The test installs a recording
// prompter and a dialog factory, then calls the updater's Execute, during which a driver plays two
// scripted steps on the form: an OK that is refused, then a full entry. Afterwards it checks what
// the steps collected and reads the row back through SQL. The table script is loaded once for the
// suite, while each test works in its own transaction, opened after the base setup and rolled back
// before the base teardown.
class UpdaterThroughTheDialog : public ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(
            tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/properties_dialog_fixture.sql"));
    }
    // The updater's callers own the transaction; it is rolled back after each test.
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        database_->StartTransaction();
    }
    void TearDown() override {
        if (database_->InTransaction())
            database_->Rollback();
        ProgramDatabaseTest::TearDown();
    }

    // Reads the first record only, one string per column. NULL becomes "<null>" so that it differs
    // from an empty text; a query that fails or finds nothing gives an empty list.
    Lines row(const std::string& sql) {
        Lines out;
        std::unique_ptr<TmQuery> query = database_->openQuery(sql);
        EXPECT_NE(query, nullptr) << sql;
        if (!query || query->Eof())
            return out;
        for (int i = 0; i < query->FieldCount(); ++i)
            out.push_back(query->Fields(i).IsNull() ? "<null>" : query->Fields(i).AsString());
        return out;
    }

    tavelon::platform::RecordingPrompter prompter_;
    IPropertiesDialogWxFactory factory_;
};

// The panel of the named field on the shown form.
template <class Panel>
Panel& field(TPropertiesDialogForm& form, const std::string& name) {
    // Both the panel type and the caption must match, so a field shown with another kind of panel
    // ends in the throw below.
    for (wxWindow* child : form.panelArea().GetChildren())
        if (auto* panel = dynamic_cast<Panel*>(child); panel && panel->caption() == name)
            return *panel;
    throw std::runtime_error("no field " + name);
}

TEST_F(UpdaterThroughTheDialog, AnInsertWritesTheRowEnteredInTheForm) {
    tavelon::platform::ScopedPrompter prompts(prompter_);
    ScopedPropertiesDialogFactory installed(factory_);
    ITableDefinition table(nullptr);
    table.setTableName("Sprzety");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(&table);
    updater.setCaption("Nowy sprzęt");

    Lines fields;
    Lines kinds;
    // The driver must exist before Execute is called, because its steps run while that call is
    // still in progress. They fill the two lists by reference.
    WhenShown<TPropertiesDialogForm> driver(
        {[&](TPropertiesDialogForm& form) {
             for (wxWindow* child : form.panelArea().GetChildren())
                 if (auto* panel = dynamic_cast<IPropertiesDialogPanel*>(child))
                     fields.push_back(panel->caption());
             // The name is required: OK without it brings the form back.
             form.okButton().Click();
         },
         [&](TPropertiesDialogForm& form) {
             field<IPropertiesDialogStringPanel>(form, "Nazwa").editor().putText("Biurko 'L'");
             auto& kind = field<IPropertiesDialogListPanel>(form, "Rodzaj");
             kinds = kind.editor().Items();
             // Entered in lower case on purpose: the list holds "Meble", and that spelling is
             // expected in the row.
             kind.setValue("meble");
             field<IPropertiesDialogNumberPanel>(form, "Ilosc").editor().putText("3");
             // The amount has a no-break space and a decimal comma, and is stored as 1234.56. The
             // literal is split so that the hex escape does not swallow the digits after it.
             field<IPropertiesDialogNumberPanel>(form, "Cena")
                 .editor()
                 .putText("1\xC2\xA0"
                          "234,56");
             field<IPropertiesDialogDatePanel>(form, "Kupiono").setValue("2024-02-29");
             form.okButton().Click();
         }},
        std::chrono::seconds(20), wxID_CANCEL);

    EXPECT_EQ(updater.Execute(true), 0);
    EXPECT_EQ(driver.stepsRun(), 2u);
    EXPECT_EQ(fields, (Lines{"Nazwa", "Rodzaj", "Ilosc", "Cena", "Kupiono"}));
    EXPECT_EQ(kinds, (Lines{"Meble", "Komputery"}));
    // An ASSERT, since the next line indexes the first call.
    ASSERT_EQ(prompter_.calls().size(), 1u);
    EXPECT_EQ(prompter_.calls()[0].text, "Musisz wypełnić pole Nazwa");
    EXPECT_EQ(row("SELECT \"ID\", \"Nazwa\", \"Rodzaj\", \"Ilosc\", \"Cena\", "
                  "to_char(\"Kupiono\", 'YYYY-MM-DD') FROM \"Sprzety\""),
              (Lines{"1", "Biurko 'L'", "Meble", "3", "1234.56", "2024-02-29"}));
}

} // namespace
