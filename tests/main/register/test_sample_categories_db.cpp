// The depreciation-date check of the editing operations over the demonstration data, whose
// categories are stored under the Polish names of the program's constants.

#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "main/register/updaters/place_updater.h"
#include "main/register/updaters/trash_updater.h"
#include "main/register/updaters/value_updater.h"
#include "operation_fixture.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Lines;
using tavelon::test::Press;

namespace {

// The demonstration data is loaded once and shared by the tests of this suite, so a test that
// stored something would change what the next one sees. Both tests here end in a refusal or a
// cancel.
class SampleCategories : public tavelon::test::OperationTest {
protected:
    // This static method hides the base one, so the base set-up has to be called explicitly, and
    // it runs before the sample is loaded.
    static void SetUpTestSuite() {
        OperationTest::SetUpTestSuite();
        loadSampleData();
        // Every test starts from the sample: the fixture empties these tables after each one.
        keepTables({"Tavelon", "Historia", "Dokumenty", "_DOCUMENT_LOCKS", "_TRANSLATIONS"});
    }
    // Translations and the setting are put in place again before each test, after the base set-up.
    // With the setting at "1" the refusals below are expected.
    void SetUp() override {
        OperationTest::SetUp();
        loadTranslations();
        setting("Calculations", "ValChangeOnlyAfterCalc", "1");
    }
};

// The check is first asked directly for four categories and two data dates, then met through the
// whole operation. Only the first two categories are refused at the later date.
TEST_F(SampleCategories, ValueChangesOfFixedAssetsWaitForTheirMonthsDepreciation) {
    // The sample's last depreciation month, and a data date two months later.
    const auto last = rows("SELECT MAX(\"Data Ost Obliczen\") FROM \"Tavelon\"");
    ASSERT_EQ(last.size(), 1u);
    // MAX over an empty table still returns one row, holding null, so the row count alone would
    // not show that the sample has no depreciation date.
    ASSERT_NE(last[0][0], "<null>");
    // The cast drops the time of day. PostgreSQL keeps the result inside the target month, so 31
    // December plus two months gives the last day of February.
    const auto later = rows("SELECT (MAX(\"Data Ost Obliczen\") + INTERVAL '2 months')::date "
                            "FROM \"Tavelon\"");
    struct Case {
        int id;
        const char* category; // as the sample stores it
        ValueChangeCheck expected;
    };
    const Case cases[] = {
        {1, "Środki trwałe", ValueChangeCheck::Refused},
        {19, "Wartości niemat. i prawne", ValueChangeCheck::Refused},
        {24, "Pozostałe środki trwałe", ValueChangeCheck::Allowed},
        {33, "Przedmioty niskocenne", ValueChangeCheck::Allowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // Confirms that the id still has the category the case is about, so a changed sample shows
        // up here.
        EXPECT_EQ(rows("SELECT \"Kategoria\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" +
                       std::to_string(c.id)),
                  (tavelon::test::Rows{{c.category}}));
        // The updater is given no id and works on the selected item, so the selection comes first
        // and a failed one ends the test.
        ASSERT_TRUE(context_->select(std::to_string(c.id)));
        ValueUpdater op(nullptr, false);
        op.setColumnValue("Data Danych", readStoredDateTime(later[0][0]));
        EXPECT_EQ(op.valueChangeCheck(), c.expected);
        // The same updater gets the earlier date, which shows that the answer follows the current
        // column value. At the last calculated date all four categories are allowed.
        op.setColumnValue("Data Danych", readStoredDateTime(last[0][0]));
        EXPECT_EQ(op.valueChangeCheck(), ValueChangeCheck::Allowed);
    }

    // Run as the user runs it, the fixed asset's value change is refused and nothing stored.
    ASSERT_TRUE(context_->select("1"));
    // The sample may bring its own history rows, so the count is compared with itself and not with
    // zero.
    const auto before = rows("SELECT COUNT(*) FROM \"Historia\"");
    // The form is closed with Ok, so the false result below comes from the date check and not from
    // a cancel.
    dialogs_.script({[&](FakePropertiesDialog& d) {
        d.type("Data Danych", later[0][0]);
        d.type("Wartosc Poczatkowa", "2000000");
        return Press::Ok;
    }});
    EXPECT_FALSE(ValueUpdater(nullptr, false).perform());
    EXPECT_EQ(shown(), (Lines{"Aby zmienić wartość przedmiotu z określoną datą danych\nmusisz "
                              "najpierw wyliczyć amortyzację za dany miesiąc!"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Historia\""), before);
}

TEST_F(SampleCategories, AnOperationsFormNamesTheItemItActsOn) {
    struct Case {
        const char* id;
        // The updater is built inside the function, when it is called, which is after the case's
        // item has been selected.
        std::function<bool()> perform;
        const char* title;
    };
    // The first and third cases use the same updater class. The second constructor argument, true,
    // is what puts "Korekta - " before the caption.
    const Case cases[] = {
        {"1", [] { return TrashUpdater(nullptr, false).perform(); },
         "Zlikwiduj przedmiot \u2013 ST-001 Budynek biurowy"},
        {"11", [] { return PlaceUpdater(nullptr, false).perform(); },
         "Zmień Lokalizację \u2013 ST-011 Wózek widłowy"},
        {"11", [] { return TrashUpdater(nullptr, true).perform(); },
         "Korekta - Zlikwiduj przedmiot \u2013 ST-011 Wózek widłowy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(context_->select(c.id));
        // Titles pile up in this list, so it is emptied to leave just the one from the current
        // case.
        dialogs_.shown.clear();
        dialogs_.script({[](FakePropertiesDialog&) { return Press::Cancel; }});
        EXPECT_FALSE(c.perform());
        EXPECT_EQ(dialogs_.shown, Lines{c.title});
    }
}

} // namespace
