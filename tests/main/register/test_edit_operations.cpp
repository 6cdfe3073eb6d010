// The rules of the editing operations that need no database: which class corrects which
// operation, the watched columns of the location and property changes, the previous-location
// text and the set query.

#include "Kestrel/KestrelBase/tstrings.h"
#include "main/register/edit_operations.h"
#include "main/register/updaters/set_updater.h"
#include "main/register/watched_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::assets;
using Lines = std::vector<std::string>;

namespace {

// An entry's index must equal its place in the family, so entries cannot be reordered or inserted
// without renumbering. Types without a correcting class, the empty one included, give a null kind.
TEST(EditOperationFamily, IndexesAndCorrectedTypes) {
    const auto& family = editOperationFamily();
    for (std::size_t i = 0; i < family.size(); ++i)
        EXPECT_EQ(family[i].index, static_cast<int>(i));
    struct Case {
        const char* type;
        const char* corrector;
    };
    const Case cases[] = {
        {"zwiększenie wartości", "ValueUpdater"},
        {"likwidacja częściowa", "ValueUpdater"},
        {"zmiana lokalizacji", "PlaceUpdater"},
        {"korekta księgowa", "CorrectionUpdater"},
        {"oznaczenie jako błąd", nullptr},
        {"zakup", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const EditOperationKind* kind = correctingOperation(c.type);
        // A missing kind is compared as "-", so the test fails with a readable text instead of
        // reading through a null pointer.
        if (c.corrector)
            EXPECT_EQ(kind ? std::string(kind->className) : "-", c.corrector);
        else
            EXPECT_EQ(kind, nullptr);
    }
}

// The fallback counts only when the setting is empty, and it is one name, not a list. With both
// empty no column is watched.
TEST(WatchedFields, NamesFromTheSettingOrTheFallback) {
    struct Case {
        const char* setting;
        const char* fallback;
        Lines names;
    };
    const Case cases[] = {
        {"", "Budynek", {"Budynek"}},
        {"", "", {}},
        {"Budynek,Pomieszczenie", "X", {"Budynek", "Pomieszczenie"}},
        // Taken exactly: the blank after the comma belongs to the name.
        {"Budynek, Pomieszczenie", "X", {"Budynek", " Pomieszczenie"}},
        {"Pomieszczenie", "X", {"Pomieszczenie"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        tavelon::kestrel::TStringList names;
        watchedNames(c.setting, c.fallback, names);
        Lines got;
        for (int i = 0; i < names.Count(); ++i)
            got.push_back(names[i]);
        EXPECT_EQ(got, c.names);
    }
}

// Empty values keep their place between separators: A, nothing and B give "A, , B". In the last
// case Z is byte 5A, b is 62 and Ł begins with C5, so the values come out as 2, 3, 1 whatever the
// order they were written in.
TEST(WatchedFields, PreviousValuesJoinedInTheBytesOrderOfTheNames) {
    struct Case {
        WatchedFields watched;
        const char* text;
    };
    const Case cases[] = {
        {{{"Budynek", ""}, {"Pomieszczenie", "A"}}, "A"},
        {{{"Budynek", "A"}, {"Pomieszczenie", ""}}, "A, "},
        {{{"Budynek", "A"}, {"Nazwa", ""}, {"Pomieszczenie", "B"}}, "A, , B"},
        {{}, ""},
        // A Polish letter sorts after every ASCII one, capitals before small letters.
        {{{"Łódź", "1"}, {"Zakład", "2"}, {"biuro", "3"}}, "2, 3, 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previousValuesText(c.watched), c.text);
}

// Values double the apostrophe and column names the double quote. The order by the item's key
// makes the first row the same on each run, which the set comparison relies on.
TEST(SetQueries, NamesAndValuesAreQuotedAndTheFirstItemIsStable) {
    EXPECT_EQ(setItemSql("1' OR '1'='1"),
              "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='1'' OR ''1''=''1'");
    EXPECT_EQ(setMembersSql("Ozn \"Inwent\"", "Z/1'"),
              "SELECT * FROM \"Tavelon\" WHERE \"Ozn \"\"Inwent\"\"\"='Z/1''' ORDER BY \"ID "
              "Przedmiotu\"");
}

} // namespace
