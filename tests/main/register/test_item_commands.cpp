// The main window's commands without a database: the queries handed to the dialog library and
// the attachments program started with its arguments, the password on its input alone.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "main/register/attachments.h"
#include "main/register/gone_item_text.h"
#include "main/register/item_commands.h"
#include "main/register/register_context.h"
#include "platform/prompter.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace tavelon::assets;
using tavelon::kestrel::ISqlUnifier;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::TemporaryFolder;

using tavelon::test::readFile;

namespace {

// Empty conditions must leave out the word WHERE as well, since a bare WHERE is not valid SQL.
// Conditions that are given go in unchanged, with their own parentheses.
TEST(CommandQueries, ViewQueryAddsTheConditionsOnlyWhenThereAreAny) {
    EXPECT_EQ(viewQuery("Tavelon", ""), "SELECT * FROM \"Tavelon\"");
    EXPECT_EQ(viewQuery("Historia", "(\"Kategoria\"='tavelon')"),
              "SELECT * FROM \"Historia\" WHERE (\"Kategoria\"='tavelon')");
}

TEST(CommandQueries, HistoryDocumentQueryInEveryDialect) {
    struct Case {
        const char* driver;
        const char* type;
        int number;
        int year;
        const char* expected;
    };
    // The driver name picks the way the year is taken: EXTRACT for the PostgreSQL and Firebird
    // names, YEAR() for an empty one. The document number is written with two decimals, so 7
    // becomes 7.00, and a quote in the type is doubled, so O'R becomes 'O''R'.
    const Case cases[] = {
        {"PostgreSQL Unicode", "OT", 7, 2010,
         "SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\"='OT' AND \"Nr Dokumentu\"=7.00 AND "
         "EXTRACT(YEAR FROM \"Data Danych\")=2010"},
        {"Firebird", "LT", 12, 2024,
         "SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\"='LT' AND \"Nr Dokumentu\"=12.00 AND "
         "EXTRACT(YEAR FROM \"Data Danych\")=2024"},
        {"", "O'R", 3, 1999,
         "SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\"='O''R' AND \"Nr Dokumentu\"=3.00 AND "
         "YEAR(\"Data Danych\")=1999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(historyDocumentQuery(c.type, c.number, c.year, ISqlUnifier(c.driver)), c.expected)
            << c.driver;
}

TEST(CommandQueries, ItemQueryWritesTheIdAsALiteral) {
    EXPECT_EQ(itemQueryByLiteralId("17"), "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='17'");
    // The whole text stays inside one pair of single quotes, so the semicolon and the DELETE are
    // part of the value compared with the id. Double quotes need no change there.
    EXPECT_EQ(itemQueryByLiteralId("1 OR 1=1; DELETE FROM \"Tavelon\""),
              "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='1 OR 1=1; DELETE FROM "
              "\"Tavelon\"'");
    // Each of the four single quotes in the input is doubled, so none of them ends the literal
    // early.
    EXPECT_EQ(itemQueryByLiteralId("1' OR '1'='1"),
              "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='1'' OR ''1''=''1'");
}

// --- The attachments program ---

// Waits for the file the stand-in writes last.
bool waitFor(const fs::path& file) {
    // The marker is written after the arguments, input and command line, so once it exists the
    // other records are complete and can be read.
    return tavelon::test::eventually([&file] { return fs::exists(file); });
}

// getline drops the newline and gives no extra entry for the one at the end, so "a\nb\n" yields
// two lines. An empty argument is still seen, as an empty line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A stand-in attachments program that records its arguments (one a line), its input, its
// command line as the system shows it, then writes "done".
const char* const kStandIn = R"(#!/bin/sh
out=$(dirname "$0")/record
mkdir -p "$out"
: > "$out/args"
for a in "$@"; do printf '%s\n' "$a" >> "$out/args"; done
cat > "$out/input"
tr '\0' '\n' < /proc/$$/cmdline > "$out/cmdline"
echo done > "$out/done"
)";

// The program can be found in two places, program_ and onPath_, and each test decides which of
// them holds it. PATH belongs to the whole process, so it is replaced for one test and put back
// afterwards.
class Attachments : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv may return null, and its text may change with a later setenv, so the value is
        // copied into a string before PATH is replaced.
        if (const char* path = std::getenv("PATH"))
            path_ = path;
        // Only the folders the test makes, and the system's for the stand-in's own tools.
        ::setenv("PATH", (onPath_.path().string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", path_.c_str(), 1); }

    void install(const fs::path& folder) {
        const fs::path file = folder / kAttachmentsProgram;
        // The stream is a temporary that closes at the end of this statement. The script is
        // therefore fully written, and no longer open for writing, before it can be started; Linux
        // refuses to execute a file that is open for writing.
        std::ofstream(file) << kStandIn;
        // A newly created file has no execute permission, so without this step the script could
        // not be run.
        fs::permissions(file, fs::perms::owner_all);
    }

    TemporaryFolder program_{"tavelon-program"};
    TemporaryFolder onPath_{"tavelon-path"};
    RecordingPrompter prompter_;
    // Members are destroyed in reverse order, so this scope ends before the prompter_ it was given
    // goes away.
    ScopedPrompter prompts_{prompter_};
    std::string path_;
};

// The vector is compared whole, so the order, the TV prefix before the id and the two spaces in
// the caption all count. The password has no place in it, only the flag saying that it comes on
// the input.
TEST_F(Attachments, TheArgumentVectorNamesTheItemAndTheUser) {
    EXPECT_EQ(attachmentsArguments("17", "jkowalska"),
              (std::vector<std::string>{"--external-id", "TV17", "--caption",
                                        "Zalaczniki przedmiotu  o id 17", "--user", "jkowalska",
                                        "--password-stdin"}));
}

TEST_F(Attachments, TheProgramGetsItsArgumentsAndThePasswordOnlyOnItsInput) {
    install(program_.path());
    // Spaces, both kinds of quotes and $(id) would all be altered if a shell read the name. It
    // must arrive as one unchanged argument.
    const std::string user = "Jan \"Janek\" O'Kowalski $(id)";
    const std::string password = "hasło \"z\" cudzysłowem";

    ASSERT_TRUE(openAttachments("42", user, password, program_.path()));
    ASSERT_TRUE(waitFor(program_ / "record/done"));

    EXPECT_EQ(lines(readFile(program_ / "record/args")),
              (std::vector<std::string>{"--external-id", "TV42", "--caption",
                                        "Zalaczniki przedmiotu  o id 42", "--user", user,
                                        "--password-stdin"}));
    // The comparison is exact, so not even a newline may follow the password.
    EXPECT_EQ(readFile(program_ / "record/input"), password);
    const std::string cmdline = readFile(program_ / "record/cmdline");
    // Finding the id first shows that the command line was really recorded; without that, the
    // missing password on the next line would prove nothing.
    EXPECT_NE(cmdline.find("TV42"), std::string::npos);
    EXPECT_EQ(cmdline.find("hasło"), std::string::npos);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(Attachments, TheProgramFolderComesBeforePath) {
    install(onPath_.path());
    install(program_.path());
    ASSERT_TRUE(openAttachments("1", "u", "p", program_.path()));
    EXPECT_TRUE(waitFor(program_ / "record/done"));
    // Both copies could run, and each writes its record beside itself, so the missing folder shows
    // that the copy on PATH was not started.
    EXPECT_FALSE(fs::exists(onPath_ / "record"));

    // With the first copy gone the search has to go on to PATH. The earlier record stays in
    // program_, so the second wait looks in onPath_, where there has been none so far.
    fs::remove(program_ / kAttachmentsProgram);
    ASSERT_TRUE(openAttachments("2", "u", "p", program_.path()));
    EXPECT_TRUE(waitFor(onPath_ / "record/done"));
}

TEST_F(Attachments, AMissingProgramIsNotStarted) {
    EXPECT_FALSE(openAttachments("1", "u", "sekret", program_.path()));
    // A file of that name that cannot be run is none either.
    std::ofstream(program_ / kAttachmentsProgram) << "#!/bin/sh\n";
    // A file made through ofstream gets no execute bit, so it exists under the right name and
    // still cannot be started.
    EXPECT_FALSE(openAttachments("1", "u", "sekret", program_.path()));
    // A failed start is reported only through the result; openAttachments itself shows no message.
    EXPECT_TRUE(prompter_.calls().empty());
}

// The status bar's words for an asset another user deleted from under the cursor: named by
// what the view shows of it.
using GoneRow = std::vector<std::pair<std::string, std::string>>;

TEST(GoneItemText, TheAssetIsNamedByWhatTheViewShowsOfIt) {
    const std::string after = "; kursor stoi teraz na sąsiednim wierszu.";
    // The inventory number and the name are joined with a space when both have text, and an empty
    // one leaves no stray space. The id serves only when neither is there: in the first row the 7
    // goes unused, in the third it becomes "nr 7". With no id either, the sentence does without a
    // name.
    const struct {
        const char* what;
        GoneRow row;
        std::string said;
    } cases[] = {
        {"inventory number and name",
         {{"ID Przedmiotu", "7"}, {"Ozn Inwent", "ST/7"}, {"Nazwa", "Biurko"}},
         "Inny użytkownik usunął środek „ST/7 Biurko”" + after},
        {"the name alone",
         {{"Nazwa", "Biurko"}, {"Ozn Inwent", ""}},
         "Inny użytkownik usunął środek „Biurko”" + after},
        {"the number alone",
         {{"ID Przedmiotu", "7"}, {"Budynek", "B1"}},
         "Inny użytkownik usunął środek „nr 7”" + after},
        {"nothing that names it",
         {{"Budynek", "B1"}},
         "Inny użytkownik usunął środek, na którym stał kursor" + after},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(goneItemText(c.row), c.said);
    }
}

} // namespace
