// Translations of stored texts, loaded from the real server.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "log_text.h"
#include "program_database_fixture.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::messageOf;
using tavelon::test::readFile;
using tavelon::test::splitLines;

namespace {

// Checks translation in both directions against a real table: translate goes from the stored text
// to the shown one, untranslate goes back. The fixture empties _TRANSLATIONS before a test, addRow
// fills it, and loadTranslations reads the rows into state that outlives the call. Later loads
// therefore add to earlier ones until clearTranslations is called. What a load reports is read
// from the global log through messagesSince.
class TranslationTest : public tavelon::test::ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        // Null texts appear in older tables; this one is made to hold them.
        db().execute("ALTER TABLE \"_TRANSLATIONS\" ALTER COLUMN \"Displayed\" DROP NOT NULL");
        db().execute("DELETE FROM \"_TRANSLATIONS\"");
    }
    // A null shown text is bound as an empty Value, so the row holds a database null and not an
    // empty text. The insert names no columns, so the stored text must stay the first parameter.
    void addRow(const char* stored, const char* shown) {
        db().execute("INSERT INTO \"_TRANSLATIONS\" VALUES (?, ?)",
                     {tavelon::odbc::Value(stored),
                      shown ? tavelon::odbc::Value(shown) : tavelon::odbc::Value()});
    }
    // The start is the log file's size before the step under test, so lines written earlier are
    // cut off. The file must not shrink in between, because substr throws when start lies past the
    // end.
    std::vector<std::string> messagesSince(std::size_t start) {
        std::vector<std::string> out;
        for (const auto& line : splitLines(readFile(Logger::global().path()).substr(start)))
            out.push_back(messageOf(line));
        return out;
    }
};

TEST_F(TranslationTest, DuplicatesNullsAndLetterCase) {
    // Before loading, and for texts without an entry, both are the identity.
    EXPECT_EQ(translate("uzyczony"), "uzyczony");
    EXPECT_EQ(untranslate("użyczony k."), "użyczony k.");

    addRow("uzyczony", "użyczony");
    addRow("uzyczony", "użyczony k.");
    addRow("zwrocony", "zwrócony właścicielowi");
    addRow("brak opisu", nullptr);
    // Taken after the rows are added, so that the first message found is the load's own.
    const std::size_t start = readFile(Logger::global().path()).size();
    loadTranslations();
    const auto messages = messagesSince(start);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Loading translations");

    // The row read last wins; both shown texts lead back to the stored one.
    EXPECT_EQ(translate("uzyczony"), "użyczony k.");
    // The second row replaced the forward entry for this stored text, but the way back from the
    // first shown text stays.
    EXPECT_EQ(untranslate("użyczony"), "uzyczony");
    EXPECT_EQ(untranslate("użyczony k."), "uzyczony");
    EXPECT_EQ(translate("zwrocony"), "zwrócony właścicielowi");
    EXPECT_EQ(untranslate("zwrócony właścicielowi"), "zwrocony");
    // Null reads as the empty text.
    EXPECT_EQ(translate("brak opisu"), "");
    EXPECT_EQ(untranslate(""), "brak opisu");
    // Exact keys only.
    EXPECT_EQ(translate("Uzyczony"), "Uzyczony");
    EXPECT_EQ(translate("uzyczony "), "uzyczony ");
    EXPECT_EQ(translate("nieznany"), "nieznany");

    // A second load adds and overwrites.
    db().execute("DELETE FROM \"_TRANSLATIONS\"");
    addRow("zwrocony", "oddany");
    addRow("nowy", "Nowy!");
    loadTranslations();
    EXPECT_EQ(translate("zwrocony"), "oddany");
    EXPECT_EQ(translate("nowy"), "Nowy!");
    // The row is gone from the table, yet its entry remains, because a load does not clear what
    // was loaded before.
    EXPECT_EQ(translate("uzyczony"), "użyczony k.");
}

TEST_F(TranslationTest, AnUnreadableTableChangesNothingAndIsLogged) {
    addRow("likwidacja", "zlikwidowany");
    db().execute("ALTER TABLE \"_TRANSLATIONS\" RENAME TO \"_TRANSLATIONS_OLD\"");
    const std::size_t start = readFile(Logger::global().path()).size();
    loadTranslations();
    const auto messages = messagesSince(start);
    // The name is put back before the first ASSERT, which would leave the test on failure with the
    // table still renamed.
    db().execute("ALTER TABLE \"_TRANSLATIONS_OLD\" RENAME TO \"_TRANSLATIONS\"");
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0], "Loading translations");
    EXPECT_EQ(messages[3], "Opening query SELECT * FROM \"_TRANSLATIONS\"");
    // A position of 0 means that the message starts with this prefix; the rest of it is not
    // compared.
    EXPECT_EQ(messages[4].rfind("Query failed: ", 0), 0u);
    EXPECT_EQ(messages[5], "Translations not loaded: the table _TRANSLATIONS cannot be read");
    EXPECT_EQ(translate("likwidacja"), "likwidacja");
    EXPECT_EQ(untranslate("zlikwidowany"), "zlikwidowany");
}

TEST_F(TranslationTest, ClearingForgetsBothDirectionsAndALaterLoadStartsAfresh) {
    addRow("uzyczony", "użyczony");
    loadTranslations();
    // Without this check the identity results below would also pass if nothing had been loaded.
    ASSERT_EQ(translate("uzyczony"), "użyczony");
    clearTranslations();
    EXPECT_EQ(translate("uzyczony"), "uzyczony");
    EXPECT_EQ(untranslate("użyczony"), "użyczony");

    db().execute("DELETE FROM \"_TRANSLATIONS\"");
    addRow("zwrocony", "oddany");
    loadTranslations();
    EXPECT_EQ(translate("zwrocony"), "oddany");
    EXPECT_EQ(translate("uzyczony"), "uzyczony");
}

} // namespace
