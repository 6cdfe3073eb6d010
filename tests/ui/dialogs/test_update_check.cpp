/*
 * Runs the update check against a local HTTP server and compares the request sent, the message box
 * shown and the error logged. runCheck is the common path: it puts a recording prompter and a log
 * capture in place, makes one check and returns what they caught. Some tests go below it, to
 * httpGet for the time-out, to UpdatesChecker for a request without an identifier, and to the
 * functions that build the request text.
 */
#include "ui/dialogs/update_check.h"

#include "ui/dialogs/http_get.h"

#include "platform/prompter.h"
#include "tests/ui/core/library_database_fixture.h"
#include "tests/ui/dialogs/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::MessageKind;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::HttpTestServer;
using tavelon::test::LogCapture;
using tavelon::test::RefusingPort;

namespace {

using namespace std::chrono_literals;

// The first line of a reply must equal this text exactly, in letter case and without a trailing
// blank.
const std::string marker = "UpdatesChecker response";

// The full text of the warning, with both versions put in as they are. An empty testing version is
// allowed and leaves "version is ." in the sentence.
std::string warningText(const std::string& stable, const std::string& testing) {
    return "The version you are using (1.9.30) is not the currently recommended version.\n\n"
           "The latest stable (recommended) version is " +
           stable + ".\nThe latest unstable (testing) version is " + testing +
           ".\n\nIt is very important not to use version older than recommended because of bug "
           "fixes and security fixes. In addition new or improved functionalities are probably "
           "available now.\n\nIf you use version newer than recommended you should also exactly "
           "know what you are doing.\n\nPlease contact customer support for more information.";
}

// Adds the identifier unencoded, so it fits only values such as "abc" that encoding leaves
// unchanged.
std::string requestFor(const std::string& page, const std::string& machineId) {
    return page + "?protocol_ver=1&app_name=tavelon_ui&app_ver=1.9.30&machine_id=" + machineId;
}

std::string utf8(const wxString& text) {
    return std::string(text.utf8_str());
}

// What one check showed: the prompter's calls and the errors logged.
struct Shown {
    std::vector<RecordingPrompter::Call> boxes;
    std::vector<std::string> errors;
};

Shown runCheck(const std::string& page, const std::string& machineId,
               const HttpLimits& limits = {}) {
    // The prompter is declared before the object that installs it, so it is destroyed after the
    // installation has ended. Both it and the log capture must be in place before the check
    // starts.
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    LogCapture log;
    checkForUpdates(wxString::FromUTF8(page), wxString::FromUTF8(machineId), nullptr, limits);
    Shown shown;
    shown.boxes = prompter.calls();
    for (const auto& [level, message] : log.records()) {
        // Errors are the only level expected; a record of any other level fails the test at this
        // point, whatever the caller then compares.
        EXPECT_EQ(level, wxLOG_Error) << message;
        shown.errors.push_back(utf8(message));
    }
    return shown;
}

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    // The warning's recommended and testing versions; none when warned is false.
    bool warned;
    std::string stable;
    std::string testing;
    // The error logged: none, "stream" for the reply stream's, else the incompatible reply's
    // quoted first line.
    std::optional<std::string> error;
};

TEST(UpdatesChecker, AnswersEachReplyWithNothingTheWarningOrOneError) {
    const std::string longLine(1000, 'x');
    const std::vector<ReplyCase> cases = {
        {"the running version", 200, marker + "\n1.9.30\n1.9.31-beta\n", false, "", "", {}},
        {"the running version, no testing line", 200, marker + "\n1.9.30", false, "", "", {}},
        {"one above", 200, marker + "\n1.9.31\n1.9.32-beta\n", true, "1.9.31", "1.9.32-beta", {}},
        {"one below", 200, marker + "\n1.9.29\n1.9.31\n", true, "1.9.29", "1.9.31", {}},
        {"compared as text", 200, marker + "\n1.9.030\n\n", true, "1.9.030", "", {}},
        {"CR LF", 200, marker + "\r\n1.9.31\r\n2.0.0\r\n", true, "1.9.31", "2.0.0", {}},
        {"CR LF, running", 200, marker + "\r\n1.9.30\r\n2.0.0\r\n", false, "", "", {}},
        {"CR alone", 200, marker + "\r1.9.31\r2.0.0\r", true, "1.9.31", "2.0.0", {}},
        {"lines after the third",
         200,
         marker + "\n1.9.31\n2.0.0\n1.9.30\nmore\n",
         true,
         "1.9.31",
         "2.0.0",
         {}},
        {"a trailing blank", 200, marker + " \n1.9.31\n2.0.0\n", false, "", "",
         "UpdatesChecker response "},
        {"other letter case", 200, "updateschecker response\n1.9.31\n2.0.0\n", false, "", "",
         "updateschecker response"},
        {"one line", 200, marker + "\n", false, "", "", marker},
        {"one line without an end", 200, marker, false, "", "", marker},
        {"an empty recommended version", 200, marker + "\n\n2.0.0\n", false, "", "", marker},
        {"an empty reply", 200, "", false, "", "", ""},
        {"status 500", 500, marker + "\n1.9.31\n2.0.0\n", false, "", "", "stream"},
        {"status 404", 404, "", false, "", "", "stream"},
        {"a redirect is not followed", 302, marker + "\n1.9.31\n2.0.0\n", false, "", "", "stream"},
        // The reply is text to show, never a format, and cut to a sane length.
        {"a format in the reply", 200, marker + "\n%s%n%d\n%s\n", true, "%s%n%d", "%s", {}},
        {"a long line",
         200,
         marker + "\n" + longLine + "\n2.0.0\n",
         true,
         longLine.substr(0, 100),
         "2.0.0",
         {}},
        {"control characters",
         200,
         marker + "\n1.9.31\t\x1b[2J\n2.0\x01\n",
         true,
         "1.9.31??[2J",
         "2.0?",
         {}},
        {"a first line of garbage quoted cut", 200, longLine + "\n1.9.31\n", false, "", "",
         longLine.substr(0, 100)},
        // Only the first few kilobytes are read; the lines that matter are in them.
        {"a huge body",
         200,
         marker + "\n1.9.31\n2.0.0\n" + std::string(200000, 'y'),
         true,
         "1.9.31",
         "2.0.0",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so its request list holds this case's requests and no
        // others.
        HttpTestServer server({c.status, c.body, false});
        const Shown shown = runCheck(server.page(), "abc");
        // One request and no more, which also rules out a second try after an error status.
        ASSERT_EQ(server.requestLines().size(), 1u);
        if (c.warned) {
            // Stops the test unless there is exactly one box, as the lines below index it.
            ASSERT_EQ(shown.boxes.size(), 1u);
            EXPECT_FALSE(shown.boxes[0].isQuestion);
            EXPECT_EQ(shown.boxes[0].kind, MessageKind::Warning);
            EXPECT_EQ(shown.boxes[0].caption, "Not recommended version!");
            EXPECT_EQ(shown.boxes[0].text, warningText(c.stable, c.testing));
        } else {
            EXPECT_TRUE(shown.boxes.empty());
        }
        std::vector<std::string> expected;
        // An error that is not set differs from every text, so those cases fall through both
        // branches and expect an empty list. The empty reply does set one, the empty text, and so
        // expects an error that quotes nothing.
        if (c.error == "stream")
            expected = {"Error creating input stream for " + requestFor(server.page(), "abc") +
                        "."};
        else if (c.error)
            expected = {"Response \"" + *c.error + "\" is not compatible with UpdatesChecker."};
        // Compares the whole list, so a second error or one logged beside a warning fails too.
        EXPECT_EQ(shown.errors, expected);
    }
}

TEST(UpdatesChecker, ARefusedConnectionIsTheStreamError) {
    // Kept alive through the check, so that the port number stays the one that refuses.
    const RefusingPort refusing;
    const std::string page =
        "http://127.0.0.1:" + std::to_string(refusing.port()) + "/check_updates.php";
    const Shown shown = runCheck(page, "abc");
    EXPECT_TRUE(shown.boxes.empty());
    EXPECT_EQ(shown.errors, std::vector<std::string>{"Error creating input stream for " +
                                                     requestFor(page, "abc") + "."});
}

// The server outlives any wait but the total time-out's: connected at once, the request ends
// only by that time-out, never by the server closing.
TEST(UpdatesChecker, AServerThatNeverAnswersEndsInTheTotalTimeOut) {
    // The connection limit is set far above the total of half a second, so it can't be the one
    // that ends the request.
    HttpLimits limits;
    limits.connectTimeout = 60s;
    limits.totalTimeout = 500ms;
    {
        const HttpTestServer silent({200, "", true}, 120s);
        // Asks httpGet directly, because the check logs the same line for a refused connection and
        // a time-out; only the reply tells them apart.
        const HttpReply reply = httpGet(silent.page(), limits);
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::NoReply);
        EXPECT_TRUE(reply.timedOut);
        // The request did arrive, so the wait ended after connecting and not before.
        EXPECT_EQ(silent.requestLines().size(), 1u);
    }
    HttpTestServer server({200, "", true}, 120s);
    const Shown shown = runCheck(server.page(), "abc", limits);
    EXPECT_EQ(server.requestLines().size(), 1u);
    EXPECT_TRUE(shown.boxes.empty());
    EXPECT_EQ(shown.errors, std::vector<std::string>{"Error creating input stream for " +
                                                     requestFor(server.page(), "abc") + "."});
}

TEST(UpdatesChecker, AnAddressThatIsNotAnHttpUrlIsTheOpeningError) {
    // A relative name, two other schemes, an address without a host and one with a space in the
    // host. Each must be turned down before any connection, with the opening error and not the
    // stream error.
    for (const std::string page : {"check_updates.php", "ftp://127.0.0.1/check_updates.php",
                                   "file:///etc/passwd", "http://", "http://exa mple.org/x"}) {
        SCOPED_TRACE(page);
        const Shown shown = runCheck(page, "abc");
        EXPECT_TRUE(shown.boxes.empty());
        EXPECT_EQ(shown.errors,
                  std::vector<std::string>{"Error opening " + requestFor(page, "abc") + "."});
    }
}

TEST(UpdatesChecker, SendsTheKeysInOrderWithEveryValueEncoded) {
    HttpTestServer server({200, marker + "\n1.9.30\n", false});
    const Shown shown = runCheck(server.page(), "a b&c");
    EXPECT_TRUE(shown.boxes.empty());
    EXPECT_TRUE(shown.errors.empty());
    // The identifier's space becomes %20 and its "&" becomes %26. Sent bare, the "&" would end the
    // value and begin another parameter.
    EXPECT_EQ(server.requestLines(),
              std::vector<std::string>{"GET /check_updates.php?protocol_ver=1&app_name=tavelon_ui"
                                       "&app_ver=1.9.30&machine_id=a%20b%26c HTTP/1.1"});
}

TEST(UpdatesChecker, EmptyExtraParametersLeaveNoTrailingAmpersand) {
    HttpTestServer server({200, marker + "\n1.9.30\n", false});
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    // Built directly, because checkForUpdates sends no request at all when the identifier is empty
    // and so can't show a request without extra parameters.
    UpdatesChecker checker(wxString::FromUTF8(server.page()), "tavelon_ui", "1.9.30", "", nullptr);
    checker.checkUpdates();
    EXPECT_EQ(server.requestLines(),
              std::vector<std::string>{"GET /check_updates.php?protocol_ver=1&app_name=tavelon_ui"
                                       "&app_ver=1.9.30 HTTP/1.1"});
    EXPECT_TRUE(prompter.calls().empty());
}

TEST(UpdatesChecker, AnEmptyIdentifierOrPageSendsNothingAndShowsNothing) {
    // This reply names a version other than the running one, so a check that did reach the server
    // would show a warning.
    HttpTestServer server({200, marker + "\n1.9.31\n", false});
    for (const auto& [page, id] : {std::pair<std::string, std::string>{server.page(), ""},
                                   std::pair<std::string, std::string>{"", "abc"}}) {
        const Shown shown = runCheck(page, id);
        EXPECT_TRUE(shown.boxes.empty());
        EXPECT_TRUE(shown.errors.empty());
    }
    // The server lives through both cases, so an empty list here covers them together.
    EXPECT_TRUE(server.requestLines().empty());
}

// The name and the version are encoded, but the extra parameters are appended as given: "a&b=c"
// turns into "a%26b%3Dc", while "x=1&y=2" keeps its separators. Whoever passes extra text must
// have encoded its values, as queryParameter does.
TEST(UpdateRequest, PutsThePageNameVersionAndExtraParametersTogether) {
    struct Case {
        const char* page;
        const char* name;
        const char* version;
        const char* extra;
        const char* request;
    };
    const std::vector<Case> cases = {
        {"http://h/check_updates.php", "tavelon_ui", "1.9.30", "",
         "http://h/check_updates.php?protocol_ver=1&app_name=tavelon_ui&app_ver=1.9.30"},
        {"http://h/check_updates.php", "tavelon_ui", "1.9.30", "machine_id=0f",
         "http://h/check_updates.php?protocol_ver=1&app_name=tavelon_ui&app_ver=1.9.30"
         "&machine_id=0f"},
        {"http://h/u", "a&b=c", "1 2", "x=1&y=2",
         "http://h/u?protocol_ver=1&app_name=a%26b%3Dc&app_ver=1%202&x=1&y=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(utf8(updateRequest(c.page, c.name, c.version, c.extra)), c.request);
    }
    // Letters, digits and these four marks need no encoding in a URL and must come through
    // unchanged.
    EXPECT_EQ(percentEncoded("AZaz09-._~"), "AZaz09-._~");
    // Encoding works on UTF-8 bytes, so a Polish letter gives two groups: "ż" is C5 BC and becomes
    // "%C5%BC". The percent sign is encoded too, as "%25", so text must be encoded once and not
    // twice.
    EXPECT_EQ(percentEncoded("zażółć /?#%+"), "za%C5%BC%C3%B3%C5%82%C4%87%20%2F%3F%23%25%2B");
    EXPECT_EQ(utf8(queryParameter("machine_id", "a b&c")), "machine_id=a%20b%26c");
}

} // namespace
