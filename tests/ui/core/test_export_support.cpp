// What the exports hand back and read: bounded text copies, report constants, object pictures.
#include "ui/core/report_constants.h"
#include "ui/core/text_copy.h"
#include "ui/tavelon_ui.h"
#include "ui/windows/access_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

using namespace tavelon::ui;

namespace {

// Converts explicitly, because a wxString built from a plain char pointer is read in the current
// locale's encoding, which need not be UTF-8.
wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

TEST(CopyText, NeverPassesTheBufferNorCutsACharacter) {
    struct Case {
        std::size_t size;
        const char* text;
        const char* expected;
    };
    // One byte of the size goes to the terminator. "łąd" takes 2 + 2 + 1 bytes, so it needs 6; at
    // size 4 three bytes are free, and after "ł" only half of "ą" would fit, so it is dropped
    // whole.
    const Case cases[] = {
        {8, "abc", "abc"},  {4, "abc", "abc"}, {3, "abc", "ab"}, {1, "abc", ""}, {6, "łąd", "łąd"},
        {5, "łąd", "łą"},   {4, "łąd", "ł"},   {3, "łąd", "ł"},  {2, "łąd", ""}, {4, "491", "491"},
        {4, "4912", "491"}, {5, "€x", "€x"},   {4, "€x", "€"},   {3, "€x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.size));
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        // The return value is the number of bytes copied, without the terminator.
        EXPECT_EQ(copyText(buffer, c.size, c.text), std::strlen(c.expected));
        EXPECT_STREQ(buffer, c.expected);
        // The buffer is larger than any size in the table, so a write past the stated size shows
        // up here instead of damaging other memory.
        for (std::size_t i = c.size; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'X') << "byte " << i;
    }
    char untouched = 'X';
    // With size 0 there is no room even for a terminator, so the byte must stay as it was.
    EXPECT_EQ(copyText(&untouched, 0, "abc"), 0u);
    EXPECT_EQ(untouched, 'X');
    EXPECT_EQ(copyText(nullptr, 10, "abc"), 0u);
}

// An empty text may come without any bytes behind it (a view with no data): nothing is read
// from it, and the buffer still gets its terminator.
TEST(CopyText, AnEmptyTextWithoutDataGivesAnEmptyBuffer) {
    char buffer[4] = {'X', 'X', 'X', 'X'};
    EXPECT_EQ(copyText(buffer, sizeof buffer, std::string_view{}), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'X');
    char single = 'X';
    EXPECT_EQ(copyText(&single, 1, std::string_view{}), 0u);
    EXPECT_EQ(single, '\0');
}

TEST(ReportConstants, EndAtTheFirstEntryWithoutANameAndReadNullAsEmpty) {
    // The null name ends the list, so "ukryta" behind it must not appear. A null value does not
    // end it: "pusta" stays, with an empty text.
    const tavelon_report_constant constants[] = {
        {"tytul", "Środki trwałe"}, {"pusta", nullptr}, {nullptr, "po końcu"}, {"ukryta", "x"}};
    const auto list = reportConstants(constants);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "tytul");
    EXPECT_EQ(list[0].value, utf8("Środki trwałe"));
    EXPECT_EQ(list[1].name, "pusta");
    EXPECT_EQ(list[1].value, "");
    EXPECT_TRUE(reportConstants(nullptr).empty());

    // Only a null array name ends this list; a null key or value is read as empty. The two "konta"
    // entries stay separate, in their order.
    const tavelon_report_array_constant arrays[] = {{"konta", "011", "Grunty"},
                                                    {"konta", nullptr, nullptr},
                                                    {nullptr, "k", "v"},
                                                    {"konta", "013", "x"}};
    const auto items = reportArrayConstants(arrays);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].array, "konta");
    EXPECT_EQ(items[0].key, "011");
    EXPECT_EQ(items[0].value, "Grunty");
    EXPECT_EQ(items[1].key, "");
    EXPECT_EQ(items[1].value, "");
    EXPECT_TRUE(reportArrayConstants(nullptr).empty());
}

TEST(AccessObjectPicture, TheGroupComesFirstThenTheViewNames) {
    struct Case {
        const char* group;
        const char* name;
        const char* file;
    };
    // The groups "Dialogs" and "Widoki" decide before the name is looked at, so "Widoki" as a name
    // inside "Dialogs" still gets the table picture. In other groups the view picture needs the
    // prefix "view_" or one of three exact names. Case matters and the underscore belongs to the
    // prefix: "View_Tavelon", "viewer" and "view" fall through to the settings picture, as does
    // "dialogs" as a group.
    const Case cases[] = {
        {"Dialogs", "Ustawienia", "table_16.png"},
        {"Widoki", "Raporty", "table_16.png"},
        {"Widoki", "view_Tavelon", "table_16.png"},
        {"Dialogs", "Widoki", "table_16.png"},
        {"System", "view_Tavelon", "view_16.png"},
        {"System", "Widoki", "view_16.png"},
        {"System", "Zapis widoków", "view_16.png"},
        {"System", "Usuwanie widoków", "view_16.png"},
        {"System", "viewer", "sett_16.png"},
        {"System", "View_Tavelon", "sett_16.png"},
        {"System", "view", "sett_16.png"},
        {"dialogs", "Ustawienia", "sett_16.png"},
        {"Raporty", "Raport bilansowy", "sett_16.png"},
        {"", "", "sett_16.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " / " + c.name);
        EXPECT_EQ(accessObjectPictureFile(utf8(c.group), utf8(c.name)), c.file);
    }
}

} // namespace
