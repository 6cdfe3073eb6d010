// What the settings dialog shows for stored settings and what it stores for a choice.
#include "tavelon/test/temporary_folder.h"
#include "ui/settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// Decodes each item as UTF-8, so expected lists may hold Polish letters whatever the locale.
wxArrayString strings(std::initializer_list<const char*> items) {
    wxArrayString result;
    for (const char* item : items)
        result.Add(wxString::FromUTF8(item));
    return result;
}

// storedBack differs from stored where reading is tolerant: the item's own spelling is written
// back, not the text that was found.
struct ChoiceCase {
    const char* stored;
    int index;
    const char* storedBack;
};

TEST(SettingsChoices, StoredChoicesSelectTheirItemAndStoreALanguageFreeValue) {
    // Confirmation names without regard to case; anything else the first method.
    for (const ChoiceCase& c :
         std::vector<ChoiceCase>{{"", 0, "Two-stage operations"},
                                 {"Confirmation dialog", 1, "Confirmation dialog"},
                                 {"no CONFIRMATION", 2, "No confirmation"},
                                 {"cokolwiek", 0, "Two-stage operations"}}) {
        SCOPED_TRACE(c.stored);
        // "no CONFIRMATION" selects item 2, which is stored again as "No confirmation", so an odd
        // spelling is normalised when the choice is saved.
        EXPECT_EQ(confirmationMethodIndex(wxString::FromUTF8(c.stored)), c.index);
        EXPECT_EQ(confirmationMethodName(c.index), c.storedBack);
    }
    // An index of -1 is what wxWidgets controls report when nothing is selected. It stores an
    // empty text instead of falling back to the first method.
    EXPECT_EQ(confirmationMethodName(-1), "");

    // Label printer codes with regard to case: "COM_LPT" is no code and shows the sheet printer.
    for (const ChoiceCase& c : std::vector<ChoiceCase>{{"ink_laser", 0, "ink_laser"},
                                                       {"com_lpt", 1, "com_lpt"},
                                                       {"printer_driver", 2, "printer_driver"},
                                                       {"COM_LPT", 0, "ink_laser"},
                                                       {"", 0, "ink_laser"}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(labelCommTypeIndex(c.stored), c.index);
        EXPECT_EQ(labelCommTypeCode(c.index), c.storedBack);
    }
    EXPECT_EQ(labelCommTypeCode(-1), "");

    // Collector kinds without regard to case; the text files store the empty text.
    EXPECT_EQ(collectorTypeItems(), strings({"Pliki tekstowe", "CPT-8000", "CPT-720"}));
    for (const ChoiceCase& c : std::vector<ChoiceCase>{{"", 0, ""},
                                                       {"cpt-720", 2, "CPT-720"},
                                                       {"CPT-8000", 1, "CPT-8000"},
                                                       {"CPT-9", 0, ""}}) {
        SCOPED_TRACE(c.stored);
        // An unknown kind such as "CPT-9" selects the text files and is then stored as the empty
        // text, so the unknown name does not survive saving.
        EXPECT_EQ(collectorTypeIndex(c.stored), c.index);
        EXPECT_EQ(collectorTypeValue(c.index), c.storedBack);
    }
    EXPECT_EQ(collectorTypeValue(-1), "");
}

TEST(SettingsChoices, LabelTemplatesAreTheFolderOwnTemplateFilesSortedByName) {
    tavelon::test::TemporaryFolder folder("tavelon-labels");
    // Only the last extension is removed, so "a.b.lbt" appears as "a.b". The hidden file, the .lbd
    // file and the one without an extension must all be left out.
    for (const char* file : {"Nalepka 40x20.lbt", "Ink or laser default.lbt", "a.b.lbt", "dane.lbd",
                             ".ukryta.lbt", "bez rozszerzenia"})
        std::ofstream(folder / file) << "x";
    // The template inside this subfolder shows that the search does not descend.
    std::filesystem::create_directory(folder / "podfolder");
    std::ofstream(folder / "podfolder" / "głęboka.lbt") << "x";
    // A directory whose name ends like a template must not be offered as one.
    std::filesystem::create_directory(folder / "katalog.lbt");

    const wxArrayString names = labelTemplateNames(wxString::FromUTF8(folder.path().string()));
    // The order ignores case: a comparison by character code would put "a.b" after both
    // capitalised names.
    EXPECT_EQ(names, strings({"a.b", "Ink or laser default", "Nalepka 40x20"}));
    EXPECT_EQ(labelTemplateIndex(names, "ink OR laser DEFAULT"), 1);
    // A template that is gone gives -1, not the first item, so a missing file is not silently
    // replaced by another.
    EXPECT_EQ(labelTemplateIndex(names, "Usunięta"), -1);
    EXPECT_EQ(labelTemplateIndex(names, ""), -1);

    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(labelTemplateNames(wxString::FromUTF8((folder / "brak").string())).empty());
    EXPECT_EQ(itemLabelFolder("/opt/tavelon"), "/opt/tavelon/labels/item");
    EXPECT_EQ(placeLabelFolder("/opt/tavelon"), "/opt/tavelon/labels/place");
}

TEST(SettingsChoices, ColumnListsAreMarkedFromTheStoredListAndStoredInListOrder) {
    const wxArrayString names = strings({"Budynek", "Pomieszczenie", "Stanowisko"});
    struct Case {
        const char* stored;
        std::vector<bool> marked;
        const char* storedBack;
    };
    // The flags run parallel to names. A lone comma counts as a stored list with no matching
    // piece, so the default of the first column does not apply to it.
    for (const Case& c : std::vector<Case>{
             // Nothing stored: the first column.
             {"", {true, false, false}, "Budynek"},
             // Table order, whatever order the list was stored in.
             {"Stanowisko,Budynek", {true, false, true}, "Budynek,Stanowisko"},
             // Pieces compared as they stand: other case, blanks and gone columns match nothing.
             {"budynek, Pomieszczenie,Usunięta,Stanowisko", {false, false, true}, "Stanowisko"},
             {",", {false, false, false}, ""},
         }) {
        SCOPED_TRACE(c.stored);
        const std::vector<bool> marked = markedColumns(names, wxString::FromUTF8(c.stored));
        EXPECT_EQ(marked, c.marked);
        // Joining walks the names, not the stored text, which is why "Stanowisko,Budynek" comes
        // back as "Budynek,Stanowisko".
        EXPECT_EQ(joinMarkedColumns(names, marked), c.storedBack);
    }
    // With no columns there is no first one to mark by default, so the result must be empty.
    EXPECT_EQ(markedColumns(wxArrayString(), ""), std::vector<bool>{});
}

TEST(SettingsChoices, MonthsAreWholeNumbersFromZeroToTwelve) {
    struct Case {
        const char* text;
        bool stored;
        long months;
    };
    // Both ends of the range are accepted. The whole text has to be a number, so "3 " with its
    // trailing blank is refused, as is the fraction "1,5".
    for (const Case& c : std::vector<Case>{{"0", true, 0},
                                           {"12", true, 12},
                                           {"13", false, 0},
                                           {"-1", false, 0},
                                           {"", false, 0},
                                           {"1,5", false, 0},
                                           {"3 ", false, 0}}) {
        SCOPED_TRACE(c.text);
        // A value no case expects as a result, so the check below can tell that a refused text
        // leaves the caller's variable untouched.
        long months = -7;
        EXPECT_EQ(monthsOf(c.text, months), c.stored);
        EXPECT_EQ(months, c.stored ? c.months : -7);
    }
}

} // namespace
