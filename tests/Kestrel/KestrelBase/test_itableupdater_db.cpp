// Updater columns made from a definition read from the server.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "log_text.h"
#include "program_database_fixture.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tavelon::kestrel;
using tavelon::test::readFile;

namespace {

// Builds an ITableUpdater from a definition read from the server and checks that each unit takes
// over the names, alias and kind of its column. The script is loaded once for the suite, after the
// base class has done its own set-up. The test hands the same definition to SetTableDef twice,
// re-read in between, to show that the units and their values outlast the second call.
class UpdaterColumnsDbTest : public tavelon::test::ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(
            tavelon::test::sourcePath("tests/Kestrel/KestrelBase/itabledefinition_fixture.sql"));
    }
};

TEST_F(UpdaterColumnsDbTest, ColumnsFollowTheDescribedKindsAndStayWhenSetAgain) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Srodki");
    ASSERT_EQ(definition.columns().Count(), 15);
    ITableUpdater updater(nullptr);
    updater.SetTableDef(&definition);
    ASSERT_EQ(updater.Columns().Count(), 15);
    for (int i = 0; i < 15; ++i) {
        const TASTableColumnDef* column = definition.columns().Items(i);
        const TTableUpdaterUnit* unit = updater.Columns().Items(i);
        SCOPED_TRACE(column->DisplayName());
        EXPECT_EQ(unit->DisplayName(), column->DisplayName());
        EXPECT_EQ(unit->NativeColumn, column->DisplayName());
        EXPECT_EQ(unit->alias(), column->alias());
        // "Nr" is an automatic number that is also calculated; "Stawka" is calculated.
        const std::string name = column->DisplayName();
        // Automatic numbering wins over calculation: Nr is both and must come out as mtAutoInc,
        // while Stawka, which is only calculated, gets mtNone.
        const TUpdaterModifyType expected = name == "Nr"       ? mtAutoInc
                                            : name == "Stawka" ? mtNone
                                                               : mtFromTable;
        EXPECT_EQ(unit->ModifyType, expected);
    }

    // Reading the definition again makes new column definitions; the updater keeps its own.
    TTableUpdaterUnit* id = updater.Columns().Items(0);
    // Set under one name and read back below as ID, so both names must lead to the same unit.
    updater.setColumnValue("Identyfikator", 41);
    definition.update();
    updater.SetTableDef(&definition);
    EXPECT_EQ(updater.Columns().Count(), 15);
    // Comparing addresses shows that the unit itself was kept, not replaced by an equal one.
    EXPECT_EQ(updater.Columns().Items(0), id);
    EXPECT_EQ(updater.columnValueAsString("ID"), "41");
}

} // namespace
