// The program open while its database server stops and starts again, as an office's server does
// for an update: the whole start with the library the project builds over the demonstration
// data, the login answered, then from the register the history, an operation, the accounting
// window and the label printing, first with the server stopped, then once it is back, in the
// same process. While the server is away each says so in one Polish message naming the lost
// connection, on screen within the screen's work area, never a broken condition nor the
// driver's English text as its headline; once it is back each works without a message. The
// program owns its cluster, so that stopping it disturbs no other test program.

#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "main/accounting/calcs_dialog_hook.h"
#include "main/register/dialog_library.h"
#include "platform/paths.h"
#include "tavelon/test/own_cluster.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tavelon/test/window_look.h"
#include "tavelon/test/window_manager.h"
#include "tavelon/test/window_reading.h"
#include "tests/main/register/startup_fixture.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::assets;
using namespace tavelon::test;
using tavelon::kestrel::TDbEditorForm;

namespace {

using Strings = std::vector<std::string>;

// The program's own cluster is made before the first test, its data source naming no database,
// so that the program started whole reaches the suite's.
class OwnClusterFirst : public ::testing::Environment {
public:
    void SetUp() override { ownCluster().nameNoDatabase(); }
};

[[maybe_unused]] ::testing::Environment* const ownClusterMadeFirst =
    ::testing::AddGlobalTestEnvironment(new OwnClusterFirst);

// What one action showed: the texts of its message boxes, those of them not wholly within the
// screen's work area, and the windows it opened.
struct Shown {
    Strings boxes;
    Strings offScreen;
    Strings windows;
};

class ServerAwayWalk : public LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        loadSampleData();
    }

    std::filesystem::path libraryPath() const override {
        return tavelon::platform::programFolder() / dialogLibraryFile;
    }

    void SetUp() override {
        LibraryHostTest::SetUp();
        // No update check from a test.
        db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = '0' WHERE \"Section\" = 'Other' AND "
                     "\"Key\" = 'CheckUpdates'");
    }
    void TearDown() override {
        // Whatever the walk left, the server runs for the next test.
        if (stopped_) {
            ownCluster().start();
            stopped_ = false;
        }
        reconnectIfEnded(db(), connectionString());
        LibraryHostTest::TearDown();
    }

    void stopServer() {
        ownCluster().stop();
        stopped_ = true;
    }
    void startServer() {
        ownCluster().start();
        stopped_ = false;
        reconnectIfEnded(db(), connectionString());
    }

    // Runs the program: the login answered by Enter, as a user answers it, then the road from
    // the register once it shows its rows; the program's exit code.
    int run(const std::function<void(TDbEditorForm&)>& road) {
        script_ = std::make_unique<ModalScript>();
        script_->add([](wxDialog* login) {
            wxWindow* ok = login->FindWindow(wxID_OK);
            pressKey(*login, WXK_RETURN);
            waitFor([&] { return !login->IsModal() || (ok && ok->IsShown()); }, 10000);
            if (login->IsModal())
                pressKey(*login, WXK_RETURN);
            if (login->IsModal() && ok)
                clickButton(ok);
        });
        // Every window after the login is handed to the action that opened it.
        for (int i = 0; i < 100; ++i)
            script_->add([this](wxDialog* window) { inWindow(*window); });
        // Every box, the program's and the library's, comes on screen and is closed once read,
        // as a user closes it: by Enter.
        script_->programBoxText = [](wxDialog& dialog) -> std::optional<wxString> {
            if (auto* box = dynamic_cast<tavelon::kestrel::TASMessageBoxForm*>(&dialog))
                return box->Label->GetLabel();
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog))
                return box->GetMessage() + (box->GetExtendedMessage().empty()
                                                ? wxString()
                                                : "\n\n" + box->GetExtendedMessage());
            return std::nullopt;
        };
        script_->answerProgramBox = [this](wxDialog& box) {
            noteOnScreen(box);
            pressKey(box, WXK_RETURN);
        };
        WhenMainWindowReady driver([&](TDbEditorForm& form) {
            ran_ = true;
            road(form);
        });
        StartupOptions options;
        options.arguments = {"tavelon", "--obchod"};
        options.accountingDialog = tavelon::accounting::calcsDialogFactory();
        options.windowStateFile = config_ / "main_window";
        const int code = runProgram(options);
        processPending();
        return code;
    }

    // The box must stand wholly within the work area of the screen it is on.
    void noteOnScreen(wxDialog& box) {
        const int display = wxDisplay::GetFromWindow(&box);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
        if (!area.Contains(box.GetScreenRect()))
            offScreen_.push_back(box.GetTitle().utf8_string() + " " +
                                 std::to_string(box.GetScreenRect().width) + "x" +
                                 std::to_string(box.GetScreenRect().height));
    }

    // A window the current action opened: noted, then the action's own act, or left by
    // Escape as a user leaves it, once what it reads on opening has been read (or has failed
    // and said so), when the act does not close it.
    void inWindow(wxDialog& window) {
        windows_.push_back(window.GetTitle().utf8_string());
        if (inWindow_ && inWindow_(window))
            return;
        if (auto* form = dynamic_cast<TDbEditorForm*>(&window)) {
            EXPECT_TRUE(waitFor([form] { return form->producer().state() == 0; }))
                << window.GetTitle() << " never ended its read";
        }
        if (window.IsModal())
            pressKey(window, WXK_ESCAPE);
        waitFor([&window] { return !window.IsModal(); }, 2000);
        if (window.IsModal())
            window.EndModal(wxID_CANCEL);
    }

    // Runs the action: what it shows is read (each box on screen, closed once read) and its
    // windows are left as inWindow leaves them.
    Shown act(const std::function<void()>& action,
              const std::function<bool(wxDialog&)>& inWindow = {}) {
        const std::size_t boxesBefore = script_->boxes.size();
        offScreen_.clear();
        windows_.clear();
        inWindow_ = inWindow;
        // Boxes shown on screen, up to any number an action could show.
        script_->boxesShown = 1000;
        action();
        processPending();
        // A box may still come at the next idle moment (the log's box joins an action's
        // failures there): no further box for half a second is part of the check.
        settle(500);
        script_->boxesShown = 0;
        inWindow_ = nullptr;
        Shown shown;
        for (std::size_t i = boxesBefore; i < script_->boxes.size(); ++i)
            shown.boxes.push_back(script_->boxes[i].utf8_string());
        shown.offScreen = offScreen_;
        shown.windows = windows_;
        std::cout << "boxes " << ::testing::PrintToString(shown.boxes) << " windows "
                  << ::testing::PrintToString(shown.windows) << std::endl;
        return shown;
    }

    std::unique_ptr<ModalScript> script_;
    bool ran_ = false;
    bool stopped_ = false;
    Strings offScreen_;
    Strings windows_;
    std::function<bool(wxDialog&)> inWindow_;
    QuietHostLog log_;
    NoToolTips noTips_;
    TemporaryFolder config_{"tavelon-away-walk"};
};

// The shown button of the window's bar with that caption (a hidden one of the window's own may
// have the same), or null.
tavelon::kestrel::TASToolbarButton* shownButton(wxWindow& window, const std::string& caption) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* button = dynamic_cast<tavelon::kestrel::TASToolbarButton*>(child);
            button && button->Caption() == caption && button->IsShown())
            return button;
        if (auto* found = shownButton(*child, caption))
            return found;
    }
    return nullptr;
}

// A choice dialog of the library: the first choice taken.
bool firstChoice(wxDialog& dialog) {
    const auto radios = controlsOf<wxRadioButton>(&dialog);
    if (radios.empty())
        return false;
    radios[0]->SetFocus();
    radios[0]->SetValue(true);
    clickButton(dialog.FindWindow(wxID_OK));
    return true;
}

// The message of a server that went away: one box whose Polish text, above the driver's
// detail, names the lost connection and the data source; the driver's text never its headline,
// no broken condition; within the screen.
void expectServerAwayBox(const Shown& shown, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(shown.boxes.size(), 1u) << ::testing::PrintToString(shown.boxes);
    const std::string& text = shown.boxes[0];
    const std::string polish = text.substr(0, text.find("\n\n"));
    EXPECT_TRUE(polish.find("Utracono połączenie z serwerem bazy danych (źródło danych "
                            "„TAVELON”)") != std::string::npos ||
                polish.find("Nie można połączyć się z serwerem bazy danych (źródło danych "
                            "„TAVELON”)") != std::string::npos)
        << text;
    const std::string headline = text.substr(0, text.find('\n'));
    for (const char* driver : {"[08", "[57P", "connection", "server", "socket"})
        EXPECT_EQ(headline.find(driver), std::string::npos) << text;
    EXPECT_EQ(text.find("Naruszony warunek"), std::string::npos) << text;
    EXPECT_EQ(shown.offScreen, Strings{});
}

TEST_F(ServerAwayWalk, EachWindowSaysTheServerIsAwayAndWorksOnceItIsBack) {
    const auto history = [](TDbEditorForm& form) {
        return [&form] { clickButton(&form.button(tavelon::kestrel::dbbHistory).Face()); };
    };
    const auto press = [](TDbEditorForm& form, const char* caption) {
        return [&form, caption] {
            tavelon::kestrel::TASToolbarButton* button = shownButton(form, caption);
            ASSERT_NE(button, nullptr) << caption;
            clickButton(&button->Face());
        };
    };
    std::vector<std::pair<std::string, Shown>> away, back;
    const int code = run([&](TDbEditorForm& form) {
        form.dataSource().DataSet()->First();
        const auto walk = [&](std::vector<std::pair<std::string, Shown>>& into) {
            into.emplace_back("Historia", act(history(form)));
            into.emplace_back("Edycja", act(press(form, "&Edycja"), firstChoice));
            into.emplace_back("Księgowość", act(press(form, "&Księgowość")));
            into.emplace_back("Wydruk etykiet", act(press(form, "&Wydruk Etykiet"), firstChoice));
        };
        stopServer();
        walk(away);
        startServer();
        walk(back);
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran_) << "the register never showed its rows";
    EXPECT_FALSE(script_->timedOut);
    for (const auto& [what, shown] : away)
        expectServerAwayBox(shown, what + " while the server is away");
    // Once it is back, each opens its windows without a word.
    const std::vector<Strings> reached = {
        {"Historia"},
        {"Edycja właściwości przedmiotu", "Edycja Wartości Przedmiotu – ST-001 Budynek biurowy"},
        {"Księgowość"},
        {"Wydruk etykiet", "Wydruk etykiet"}};
    ASSERT_EQ(back.size(), reached.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(back[i].first + " once the server is back");
        EXPECT_EQ(back[i].second.boxes, Strings{});
        EXPECT_EQ(back[i].second.windows, reached[i]);
    }
}

} // namespace
