// The toolkit's log written into the program's debug log: what the dialog library logs and the
// boxes it shows reach the file support reads, while the user still sees only the boxes.

#include "Kestrel/KestrelSqlGui/debug_log_target.h"
#include "platform/prompter.h"
#include "platform/wx/prompter_log.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "ui/stocktaking/exchange_file_io.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using tavelon::kestrel::DebugLogTarget;
using tavelon::test::LogMark;

namespace {

// The target the user's boxes come from.
class ShownRecords : public wxLog {
public:
    // Pairs of level and UTF-8 text in order of arrival, so a test can compare both what got
    // through and in which order.
    std::vector<std::pair<wxLogLevel, std::string>> records;

protected:
    // Overriding at the record level keeps the wxLogLevel, which the text-only hooks of wxLog no
    // longer receive, and nothing is displayed.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        records.emplace_back(level, message.utf8_string());
    }
};

// Puts a recording target under the one being tested: a DebugLogTarget made in a test finds shown_
// active and passes the user's records to it.
class DebugLogTargetTest : public ::testing::Test {
protected:
    // SetActiveTarget returns the target it replaces; it has to be kept, because TearDown puts it
    // back.
    void SetUp() override { outer_ = wxLog::SetActiveTarget(&shown_); }
    // Runs even after a failed ASSERT. Without it wxLog would go on pointing at shown_ once the
    // fixture is destroyed.
    void TearDown() override { wxLog::SetActiveTarget(outer_); }

    ShownRecords shown_;
    wxLog* outer_ = nullptr;
};

TEST_F(DebugLogTargetTest, EveryRecordIsWrittenAndOnlyTheUsersArePassedOn) {
    // Taken before the first record, since the comparison below expects exactly four lines from
    // messages().
    LogMark log;
    {
        // The constructor makes the target active and the end of this block gives the place back
        // to shown_, which is checked right after it.
        DebugLogTarget target;
        EXPECT_EQ(wxLog::GetActiveTarget(), &target);
        // The text goes in as an argument of "%s", so a percent sign in a message could not be
        // read as a format.
        wxLogError("%s", wxString::FromUTF8("Import został odrzucony."));
        wxLogWarning("%s", wxString::FromUTF8("Pominięto 2 przedmioty."));
        wxLogGeneric(wxLOG_Debug, "Import into \"kopia\": 3 rows written");
        // The line break inside the box's text must come out as a backslash and an n, so that one
        // box stays one line of the log.
        wxLogGeneric(wxLOG_Debug, "%s",
                     wxString::FromUTF8(tavelon::platform::messageLogLine(
                         tavelon::platform::MessageKind::Error, "Tavelon", "Błąd\ndrugi wiersz")));
    }
    EXPECT_EQ(wxLog::GetActiveTarget(), &shown_);
    // The prefix follows the level: errors and warnings get their own word, and debug records get
    // "Library: ".
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Error: Import został odrzucony.",
                                  "Warning: Pominięto 2 przedmioty.",
                                  "Library: Import into \"kopia\": 3 rows written",
                                  "Library: Message box [Błąd] \"Tavelon\": Błąd\\ndrugi wiersz",
                              }));
    // Two of the four records arrive, without a prefix; the debug ones stop at the log file.
    EXPECT_EQ(shown_.records, (std::vector<std::pair<wxLogLevel, std::string>>{
                                  {wxLOG_Error, "Import został odrzucony."},
                                  {wxLOG_Warning, "Pominięto 2 przedmioty."},
                              }));
}

TEST_F(DebugLogTargetTest, ARefusedResultsFileLeavesItsSentenceAndLine) {
    // The process id in the name keeps test processes running side by side from sharing the file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tavelon-results-" + std::to_string(::getpid()) + ".txt");
    // The lines are 16 and 14 bytes with their line ends, the 30 bytes reported below; binary mode
    // keeps "\r\n" as written. The second has three fields where four are needed.
    std::ofstream(path, std::ios::binary) << "24-05-13\tK\t1\tA\r\n24-05-13\tK\t2\r\n";
    LogMark log;
    {
        DebugLogTarget target;
        EXPECT_FALSE(tavelon::ui::readResultFile(wxString::FromUTF8(path.string())));
    }
    // Removed before the checks, which need only the path's text.
    std::filesystem::remove(path);
    EXPECT_TRUE(log.saw("Error: Błędny wiersz 2 pliku \"" + path.string() +
                        "\": za mało pól (3, potrzeba co najmniej 4)."))
        << ::testing::PrintToString(log.messages());
    EXPECT_TRUE(log.saw("Library: Results file \"" + path.string() +
                        "\": 30 bytes, 1 records, 1 lines refused"));
    // An ASSERT, because records[0] is read next. The summary line of the import must not be among
    // the user's records.
    ASSERT_EQ(shown_.records.size(), 1u);
    EXPECT_EQ(shown_.records[0].first, wxLOG_Error);
}

// As in the program: the user's records reach the prompter's box as soon as the toolkit flushes
// its log (whenever it is idle), one box for what came together, not a log window at the end.
TEST(DebugLogTargetShown, TheUsersRecordsReachThePromptersBoxAtTheNextFlush) {
    // The order of these locals matters: the prompter is declared before the objects that use it,
    // so it is destroyed after them.
    tavelon::platform::RecordingPrompter prompter;
    tavelon::platform::ScopedPrompter installed(prompter);
    tavelon::platform::PrompterLog shown("Tavelon");
    wxLog* const outer = wxLog::SetActiveTarget(&shown);
    {
        DebugLogTarget target;
        wxLogError("%s", wxString::FromUTF8("Wiersz 3: wartość \"sto\" nie jest liczbą."));
        wxLogGeneric(wxLOG_Debug, "Import into \"Dostawcy\": refused");
        EXPECT_TRUE(prompter.calls().empty());
        // The active target is the DebugLogTarget, so a box appears only if it hands the flush on
        // to the PrompterLog beneath it.
        wxLog::FlushActive();
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_EQ(prompter.calls()[0].kind, tavelon::platform::MessageKind::Error);
        EXPECT_EQ(prompter.calls()[0].caption, "Tavelon");
        EXPECT_EQ(prompter.calls()[0].text, "Wiersz 3: wartość \"sto\" nie jest liczbą.");
        // A warning followed by an error before one flush: the box takes the graver kind, Error,
        // and joins the texts in order of arrival.
        wxLogWarning("%s", wxString::FromUTF8("Pierwsze."));
        wxLogError("%s", wxString::FromUTF8("Drugie."));
        wxLog::FlushActive();
    }
    // Must come before shown goes out of scope, or wxLog would keep a pointer to a destroyed
    // target.
    wxLog::SetActiveTarget(outer);
    ASSERT_EQ(prompter.calls().size(), 2u);
    EXPECT_EQ(prompter.calls()[1].kind, tavelon::platform::MessageKind::Error);
    EXPECT_EQ(prompter.calls()[1].text, "Pierwsze.\nDrugie.");
}

// A flood of errors until the next idle moment: the box lists the first 20 and counts the rest,
// while the debug log keeps every one in full. A list only one longer than that is shown whole.
TEST(DebugLogTargetShown, AFloodOfErrorsShowsTheFirstTwentyAndTheRestsCount) {
    // With 22 errors the box has 20 messages and a line counting the other 2. With 21 a counting
    // line would take the place of the single message left, so that message is shown instead.
    struct Case {
        int errors;
        int listed;
        std::string last; // the box's last line
    };
    const Case cases[] = {
        {20, 20, "Nie znaleziono przedmiotu nr 20."},
        {21, 21, "Nie znaleziono przedmiotu nr 21."},
        {22, 20, "… i 2 dalszych komunikatów."},
        {3036, 20, "… i 3016 dalszych komunikatów."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        tavelon::platform::RecordingPrompter prompter;
        tavelon::platform::ScopedPrompter installed(prompter);
        tavelon::platform::PrompterLog shown("Tavelon");
        wxLog* const outer = wxLog::SetActiveTarget(&shown);
        LogMark log;
        {
            DebugLogTarget target;
            for (int i = 1; i <= c.errors; ++i)
                wxLogError("Nie znaleziono przedmiotu nr %d.", i);
            wxLog::FlushActive();
        }
        wxLog::SetActiveTarget(outer);
        ASSERT_EQ(prompter.calls().size(), 1u);
        const std::string text = prompter.calls()[0].text;
        const std::size_t lines =
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        // The extra line is the count, present only when something was left out: 20 + 1 = 21 lines
        // for 22 errors, but 21 + 0 for 21.
        EXPECT_EQ(lines, static_cast<std::size_t>(c.listed) + (c.listed < c.errors ? 1 : 0));
        EXPECT_TRUE(text.starts_with("Nie znaleziono przedmiotu nr 1.\n")) << text;
        // The leading line break makes sure that c.last is the whole last line and not just the
        // end of a longer one.
        EXPECT_TRUE(text.ends_with("\n" + c.last)) << text;
        // For 3036 errors this is a message the box left out, so it shows that the shortening does
        // not touch the debug log.
        EXPECT_TRUE(
            log.saw("Error: Nie znaleziono przedmiotu nr " + std::to_string(c.errors) + "."));
    }
}

} // namespace
