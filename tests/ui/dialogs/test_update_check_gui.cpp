// check_updates in a host built on the toolkit, as the program calls it: the built library is
// loaded by its absolute path and started on a database of the test's own, whose settings point
// the update page at a server on 127.0.0.1.
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tests/ui/dialogs/http_test_server.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tavelon::test::ExpectedModals;
using tavelon::test::HostFrame;
using tavelon::test::HttpTestServer;

// What a box said and whether the host was disabled while it was shown.
struct Box {
    wxString caption;
    wxString text;
    long style = 0;
    bool hostEnabled = true;
};

// The step of the next box: answered with OK and noted.
ExpectedModals::Step noteBox(wxWindow* host, std::vector<Box>& boxes) {
    return [host, &boxes](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        boxes.push_back({box ? box->GetCaption() : dialog->GetTitle(),
                         box ? box->GetMessage() : wxString(),
                         box ? box->GetMessageDialogStyle() : 0, host->IsEnabled()});
        return static_cast<int>(wxID_OK);
    };
}

// The host's log: shows its errors when flushed, noting whether the host was disabled then.
class HostLog : public wxLog {
public:
    explicit HostLog(wxWindow* host)
        : host_(host)
        , previous_(wxLog::SetActiveTarget(this)) {}
    ~HostLog() override { wxLog::SetActiveTarget(previous_); }

    void Flush() override {
        if (!pending_.empty())
            flushes.push_back({pending_, host_->IsEnabled()});
        pending_.clear();
    }
    struct Flushed {
        std::vector<wxString> errors;
        bool hostEnabled = true;
    };
    std::vector<Flushed> flushes;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Error)
            pending_.push_back(message);
    }

private:
    wxWindow* host_;
    wxLog* previous_;
    std::vector<wxString> pending_;
};

// The library's data source reaches the test's own database (see LibraryHostTest).
class UpdateCheckInHost : public tavelon::test::LibraryHostTest {
protected:
    fs::path libraryPath() const override { return tavelon::test::builtFile("libtavelon_ui.so"); }

    void SetUp() override {
        // The machine identifier goes to a configuration folder of the test's own.
        setEnvironment("XDG_CONFIG_HOME", folder_ / "config");
        LibraryHostTest::SetUp();
    }
    void TearDown() override {
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = 'Other' AND "
                     "\"Key\" = 'UpdatePage'");
        LibraryHostTest::TearDown();
        for (const auto& [name, value] : savedEnvironment_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    // Sets a variable for the test; TearDown puts the previous value back.
    void setEnvironment(const std::string& name, const fs::path& value) {
        const char* previous = std::getenv(name.c_str());
        savedEnvironment_.emplace_back(name, previous ? std::optional<std::string>(previous)
                                                      : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void setUpdatePage(const std::string& page) {
        db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Other', 'UpdatePage', ?)",
                     {tavelon::odbc::Value(page)});
    }

    // init_wx, check_updates and close_wx of the library, as the program calls them.
    void runCheck() {
        const int started = library().function<int (*)()>("init_wx")();
        EXPECT_EQ(started, 1);
        if (started == 1)
            library().function<void (*)()>("check_updates")();
        library().function<void (*)()>("close_wx")();
    }

    tavelon::test::TemporaryFolder folder_{"tavelon-update-check"};
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

TEST_F(UpdateCheckInHost, WarnsWhileTheHostIsDisabledAndEnablesItAfterwards) {
    HttpTestServer server({200, "UpdatesChecker response\n1.9.31\n2.0.0-beta\n", false});
    setUpdatePage(server.page());
    HostFrame host;
    ExpectedModals modals;
    std::vector<Box> boxes;
    modals.add(noteBox(host.get(), boxes));
    HostLog log(host.get());
    runCheck();

    ASSERT_EQ(boxes.size(), 1u);
    const Box& box = boxes[0];
    EXPECT_EQ(box.caption, "Not recommended version!");
    EXPECT_TRUE(box.text.StartsWith(
        "The version you are using (1.9.30) is not the currently recommended version.\n\n"
        "The latest stable (recommended) version is 1.9.31.\n"
        "The latest unstable (testing) version is 2.0.0-beta.\n\n"))
        << box.text;
    EXPECT_TRUE(box.style & wxOK);
    EXPECT_TRUE(box.style & wxICON_EXCLAMATION);
    EXPECT_FALSE(box.hostEnabled);
    EXPECT_TRUE(log.flushes.empty());
    EXPECT_TRUE(host.get()->IsEnabled());

    // The identifier made for this user at the first check.
    const auto requests = server.requestLines();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        requests[0], std::regex("GET /check_updates\\.php\\?protocol_ver=1&app_name=tavelon_ui"
                                "&app_ver=1\\.9\\.30&machine_id=[0-9a-f]{32} HTTP/1\\.1")))
        << requests[0];
}

TEST_F(UpdateCheckInHost, ShowsAFailureWhenTheLogIsFlushedBeforeTheHostIsEnabled) {
    HttpTestServer server({500, "", false});
    setUpdatePage(server.page());
    HostFrame host;
    // No box: the hook fails the test on any window.
    ExpectedModals modals;
    HostLog log(host.get());
    runCheck();

    ASSERT_EQ(log.flushes.size(), 1u);
    ASSERT_EQ(log.flushes[0].errors.size(), 1u);
    EXPECT_TRUE(log.flushes[0].errors[0].StartsWith("Error creating input stream for " +
                                                    server.page() + "?protocol_ver=1&"))
        << log.flushes[0].errors[0];
    EXPECT_FALSE(log.flushes[0].hostEnabled);
    EXPECT_TRUE(host.get()->IsEnabled());
}

TEST_F(UpdateCheckInHost, AnEmptyUpdatePageSendsNothingAndShowsNothing) {
    setUpdatePage("");
    HostFrame host;
    // No box: the hook fails the test on any window.
    ExpectedModals modals;
    HostLog log(host.get());
    runCheck();
    EXPECT_TRUE(log.flushes.empty());
    EXPECT_TRUE(host.get()->IsEnabled());
    // No identifier is made while there is nowhere to send it.
    EXPECT_FALSE(fs::exists(folder_ / "config" / "tavelon" / "machine_id"));
}

} // namespace
