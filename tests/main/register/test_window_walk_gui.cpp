// Every top-level window the program opens, reached the way a user reaches it: the whole start
// with the library the project builds over the demonstration data, the login answered, then from
// the register each button in turn and each window it opens looked over as the user sees it
// under a window manager: within the screen's work area, no control outside the visible part of
// what holds it or over its neighbour, none smaller than its best size, each dialog still above
// the register after a message box over it closes, the focus on the control the dialog named or
// its first input with a letter typed landing there, Polish texts, dates as dd.mm.yyyy, numbers
// with a decimal comma, every button reached by a key letter of its own, and not a warning from
// the toolkit meanwhile. With TAVELON_WALK_SHOTS set
// to a folder, each window is also saved there as a picture.

#include "Kestrel/KestrelSqlGui/ASDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ASScrollArea.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "Kestrel/KestrelSqlGui/SelectItemFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/ifilterdialog.h"
#include "Kestrel/KestrelSqlGui/ifilterpanels.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/iviewpanel.h"
#include "main/accounting/calcs_dialog_hook.h"
#include "main/register/dialog_library.h"
#include "platform/paths.h"
#include "platform/window_state.h"
#include "platform/wx/dialog_base.h"
#include "platform/wx/owner_window.h"
#include "platform/wx/wx_prompter.h"
#include "tavelon/test/child_process.h"
#include "tavelon/test/key_letters.h"
#include "tavelon/test/picture_keys.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/toolkit_warnings.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_escape.h"
#include "tavelon/test/window_keys.h"
#include "tavelon/test/window_look.h"
#include "tavelon/test/window_manager.h"
#include "tavelon/test/window_reading.h"
#include "tavelon/test/window_stacking.h"
#include "tests/main/register/startup_fixture.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::assets;
using namespace tavelon::test;
using tavelon::kestrel::TDbEditorForm;
using tavelon::platform::readWindowState;
using tavelon::platform::WindowState;
using tavelon::platform::writeWindowState;

namespace {

class ProgramRun;

// One road through the program: from the register's button to the windows it opens. The road
// queues what happens in each modal window (walk.then), then presses the button.
struct Road {
    const char* name;
    std::function<void(ProgramRun&, TDbEditorForm&)> take;
    // Titles of windows the road must reach (a window without a title: its class).
    Strings reaches;
};

// The program run whole over the demonstration data, its windows looked at on the way.
class ProgramRun : public LibraryHostTest {
public:
    // What to do in a modal window once it is looked at; true when it closed the window itself.
    using Act = std::function<bool(wxDialog&)>;

    // Lays the shown window out, lets the toolkit draw it and notes what is wrong with it, under
    // its title.
    void look(wxTopLevelWindow& window) {
        // A table window's rows read first: their count, shown when they come, widens the
        // window, and a slow machine would otherwise be read in the moment before it grows.
        if (auto* table = dynamic_cast<TDbEditorForm*>(&window))
            if (!waitFor([table] {
                    return table->producer().state() == 0 &&
                           table->dataSource().DataSet() != nullptr;
                }))
                faults.push_back(nameOf(window) + ": its rows were never read");
        window.Layout();
        // Placed by the window manager first: on a busy machine it takes its time.
        waitUntilPlaced(window);
        // Drawn as it stands before it is read.
        window.Refresh();
        window.Update();
        const std::string name = nameOf(window);
        for (const std::string& fault : faultsOf(window, true, scrollsWithArrows))
            faults.push_back(name + ": " + fault);
        for (const std::string& fault : keyLetterFaults(window))
            faults.push_back(name + ": " + fault);
        for (const std::string& fault : pictureKeyFaults(window, [](const wxAnyButton& button) {
                 return dynamic_cast<tavelon::kestrel::TASToolbarButton*>(button.GetParent()) !=
                        nullptr;
             }))
            faults.push_back(name + ": " + fault);
        // Every button of a bar in reach: a bar that needs its arrows hides some of them.
        for (auto* bar : controlsOf<tavelon::kestrel::TASToolbar>(&window))
            if (bar->IsShownOnScreen() && scrollsWithArrows(*bar))
                faults.push_back(name + ": a tool bar hides buttons behind its arrows");
        // A form's bar and client fill it: a strip they leave bare is never painted.
        if (auto* form = dynamic_cast<tavelon::kestrel::TASDialogForm*>(&window)) {
            wxRect covered;
            for (wxWindow* child : form->GetChildren())
                if (child->IsShown() && !child->IsTopLevel())
                    covered =
                        covered.IsEmpty() ? child->GetRect() : covered.Union(child->GetRect());
            const wxRect inside(wxPoint(0, 0), form->GetClientSize());
            if (!covered.Contains(inside))
                faults.push_back(name + ": its children cover " + std::to_string(covered.width) +
                                 "x" + std::to_string(covered.height) + " of its " +
                                 std::to_string(inside.width) + "x" +
                                 std::to_string(inside.height));
        }
        std::cout << "window " << name << " " << sizeOnScreen(window) << std::endl;
        readings.read(window, shots_ + "_" + std::to_string(looked.size()), name,
                      scrollsWithArrows);
        looked.push_back(name);
    }

    // The tool bars and forms of the library's components scroll with arrows at their edges.
    static bool scrollsWithArrows(wxWindow& window) {
        auto* area = dynamic_cast<tavelon::kestrel::TASScrollArea*>(&window);
        if (!area)
            return false;
        for (auto side : {tavelon::kestrel::sdLeft, tavelon::kestrel::sdRight,
                          tavelon::kestrel::sdTop, tavelon::kestrel::sdBottom})
            if (area->ArrowStrip(side) && area->ArrowStrip(side)->IsShown())
                return true;
        return false;
    }

    // The dialog opened as the user opens it holds the focus where the base gives it, and a
    // letter typed then reaches that control (taken there, so the dialog's values stay).
    void firstFocus(wxDialog& dialog) {
        auto* based = dynamic_cast<tavelon::platform::DialogBase*>(&dialog);
        wxWindow* expected = based ? based->initialFocus() : nullptr;
        if (!expected)
            return;
        const std::string name = nameOf(dialog);
        const auto focusName = [] {
            const wxWindow* focus = wxWindow::FindFocus();
            return focus ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string() + " '" +
                               focus->GetLabel().utf8_string() + "'"
                         : std::string("none");
        };
        const auto onExpected = [expected] {
            for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
                if (focus == expected)
                    return true;
            return false;
        };
        if (!waitFor(onExpected, 10000)) {
            faults.push_back(name + ": the focus in " + focusName() + ", not in " +
                             wxString(expected->GetClassInfo()->GetClassName()).utf8_string());
            return;
        }
        // A choice of this toolkit takes no letters and tells of none: its focus is all there is.
        if (dynamic_cast<wxChoice*>(expected) && !dynamic_cast<wxTextEntry*>(expected))
            return;
        KeyReleases releases;
        int reached = 0;
        const auto take = [&](wxKeyEvent& event) {
            if (event.GetKeyCode() == 'K')
                ++reached;
            else
                event.Skip();
        };
        wxWindow* focus = wxWindow::FindFocus();
        focus->Bind(wxEVT_KEY_DOWN, take);
        if (const std::string fault = typeKey(dialog, 'k'); !fault.empty())
            faults.push_back(name + ": a letter not typed: " + fault);
        else if (!waitFor([&] { return releases.of('k') > 0; }) || reached != 1)
            faults.push_back(name + ": a letter typed did not reach " + focusName());
        focus->Unbind(wxEVT_KEY_DOWN, take);
    }

    // A message box shown over the dialog and closed: the dialog must stay above the register,
    // as the user left it, not behind a register the dialog keeps disabled.
    void boxOver(wxDialog& dialog) {
        const wxString title = dialog.GetTitle();
        if (title.empty() || !register_)
            return;
        if (!windowManagerRuns()) {
            faults.push_back("no window manager stacks the windows (scripts/lib/gui_display)");
            return;
        }
        script_->boxesShown = 1;
        tavelon::platform::WxPrompter().message(tavelon::platform::MessageKind::Information,
                                                "Tavelon", "Dane zapisano");
        // The walk's own box is no box of the program's.
        if (!script_->boxes.empty())
            script_->boxes.pop_back();
        // The box let go by the window manager: the stacking it leaves is the one read.
        waitFor([] { return letGo("Tavelon"); });
        if (!stackedAbove(title, register_->GetTitle()))
            faults.push_back(title.utf8_string() +
                             ": below the register after a message box closed");
    }

    // The next modal window is looked at, then acted on; without an act, or when the act leaves
    // it open, it is closed by Escape as a user leaves it when it offers a way out (cancelled
    // otherwise, or when Escape failed).
    void then(Act act = {}) {
        script_->add([this, act](wxDialog* dialog) {
            look(*dialog);
            firstFocus(*dialog);
            boxOver(*dialog);
            closeRequestUnder(*dialog);
            const std::string name = nameOf(*dialog);
            const bool wayOut = offersWayOut(*dialog);
            if (act && act(*dialog)) {
                if (wayOut)
                    escapeOwed.insert(name);
                return;
            }
            if (!dialog->IsModal())
                return;
            if (wayOut) {
                escapeTried.insert(name);
                if (const std::string fault = escapeFault(*dialog); !fault.empty())
                    faults.push_back(name + ": " + fault);
            }
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
    }

    // The window the dialog was opened from: its parent's window, else the last window shown
    // before it; null when there is none with a title.
    static wxTopLevelWindow* windowUnder(wxDialog& dialog) {
        wxTopLevelWindow* under = nullptr;
        for (wxWindow* window : wxTopLevelWindows) {
            if (window == &dialog)
                break;
            auto* top = dynamic_cast<wxTopLevelWindow*>(window);
            if (top && top->IsShown() && !top->GetTitle().empty())
                under = top;
        }
        if (wxWindow* parent = dialog.GetParent())
            if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent));
                top && top->IsShown() && !top->GetTitle().empty())
                under = top;
        return under;
    }

    // The window manager's close box pressed on the window under the dialog, as a user may
    // press it while the dialog waits for an answer: the dialog stays open over the window, which
    // stays too.
    void closeRequestUnder(wxDialog& dialog) {
        wxTopLevelWindow* under = windowUnder(dialog);
        if (!under || !dialog.IsModal())
            return;
        const std::string title = under->GetTitle().utf8_string();
        CloseRequestsReceived received;
        if (!requestClose(title)) {
            faults.push_back(title + ": not a window the window manager knows");
            return;
        }
        ++closeRequests;
        // What the program does with the request it does on its arrival.
        if (!received.arrived())
            faults.push_back(title + ": the close request never reached the program");
        processPending();
        if (!under->IsShown())
            faults.push_back(title + ": closed by the window manager under " + nameOf(dialog));
        if (!dialog.IsModal() || !dialog.IsShown())
            faults.push_back(nameOf(dialog) + ": ended by a close request on " + title);
    }

    static std::string nameOf(wxTopLevelWindow& window) {
        std::string name = window.GetTitle().utf8_string();
        if (name.empty())
            name = wxString(window.GetClassInfo()->GetClassName()).utf8_string();
        return name;
    }

    // A choice dialog of the library: the choice's radio button set and OK pressed.
    static Act choose(int index) {
        return [index](wxDialog& dialog) {
            const auto radios = controlsOf<wxRadioButton>(&dialog);
            if (index >= static_cast<int>(radios.size())) {
                ADD_FAILURE() << "no choice " << index;
                return false;
            }
            // Chosen as a click chooses: the focus goes with it.
            radios[index]->SetFocus();
            radios[index]->SetValue(true);
            // Enter presses OK, as in any dialog.
            if (const std::string fault = keyClosingFault(dialog, WXK_RETURN, "Enter");
                !fault.empty()) {
                ADD_FAILURE() << nameOf(dialog) << ": " << fault;
                clickButton(&dialog, wxID_OK);
            }
            return true;
        };
    }

    // The shown button of the window's bar with that caption (a hidden one of the window's own
    // may have the same), or null.
    static tavelon::kestrel::TASToolbarButton* shownButton(wxWindow& window,
                                                           const std::string& caption) {
        for (wxWindow* child : window.GetChildren()) {
            if (auto* button = dynamic_cast<tavelon::kestrel::TASToolbarButton*>(child);
                button && button->Caption() == caption && button->IsShown())
                return button;
            if (auto* found = shownButton(*child, caption))
                return found;
        }
        return nullptr;
    }

    // Presses a shown button of the window's bar, by its caption.
    void press(wxWindow& form, const std::string& caption) {
        tavelon::kestrel::TASToolbarButton* button = shownButton(form, caption);
        ASSERT_NE(button, nullptr) << caption;
        clickButton(&button->Face());
        processPending();
    }

    // The windows must stand the upper above the lower, as the window manager stacks them.
    void expectAbove(wxTopLevelWindow& upper, wxTopLevelWindow& lower) {
        if (!stackedAbove(upper.GetTitle(), lower.GetTitle()))
            faults.push_back(nameOf(upper) + ": below " + nameOf(lower) + " in " +
                             ::testing::PrintToString(stackedTitles()));
    }

    // The next message boxes come on screen and are closed once readable.
    void showBoxes(int count) { script_->boxesShown = count; }
    // The texts of the message boxes so far.
    Strings boxesShown() const {
        Strings texts;
        for (const wxString& text : script_->boxes)
            texts.push_back(text.utf8_string());
        return texts;
    }
    const std::filesystem::path& folder() const { return config_.path(); }
    std::vector<std::string> tableRows(const std::string& table) { return tableLines(table); }

    Strings faults;
    Strings looked;
    // The close requests sent to windows under a modal one.
    int closeRequests = 0;
    // The pictures are read while the walk goes on.
    WindowReadings readings;
    // Windows with a way out that Escape was tried on in the road, and those an act closed
    // otherwise: each of the latter must be among the former.
    std::set<std::string> escapeTried;
    std::set<std::string> escapeOwed;
    // A step waiting in a window's own loop for what the window reads in the background.
    std::unique_ptr<WhenReady> waiting;
    // The same, in a window opened from that step.
    std::unique_ptr<WhenReady> waitingInner;

protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        loadSampleData();
        // The manual's pictures show the data as a user first meets it: scripts/run moves the
        // sample's dates to the recent past and books the months since, and so does this run.
        if (std::getenv("TAVELON_WALK_AS_RUN"))
            moveSampleToToday();
    }

    static void moveSampleToToday() {
        // In the order of their names, as scripts/run loads them.
        std::vector<std::filesystem::path> scripts;
        for (const auto& entry : std::filesystem::directory_iterator(sourcePath("db/sample_today")))
            if (entry.path().extension() == ".sql")
                scripts.push_back(entry.path());
        std::sort(scripts.begin(), scripts.end());
        // Each is one DO block, its ";" inside its body: run whole, not split at line ends.
        tavelon::odbc::Connection connection(environment());
        connection.connect(connectionString());
        for (const auto& script : scripts) {
            std::ifstream in(script, std::ios::binary);
            connection.execute(
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        ::setenv("PGDATABASE", databaseName().c_str(), 1);
        const pid_t pid = startProgram(
            {(tavelon::platform::programFolder() / "tavelon_catch_up").string(), "Administrator"});
        ASSERT_NE(pid, 0);
        ASSERT_EQ(exitCode(pid), 0) << "the sample's months were not booked";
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

    // Runs the program: the login as a user answers it, then the road from the register once
    // it shows its rows.
    int run(const std::function<void(TDbEditorForm&)>& road) {
        // A user a road added: with a second login the login window names none at the start.
        db().execute("DELETE FROM \"GROUP_MEMBERS\" WHERE \"Member name\" = 'Kowalski'");
        db().execute("DELETE FROM \"USERS\" WHERE \"Login\" = 'Kowalski'");
        faults.clear();
        looked.clear();
        ran_ = false;
        script_ = std::make_unique<ModalScript>();
        script_->add([this](wxDialog* dialog) {
            // The login is what the user must act on: on top of the register and active.
            waitUntilPlaced(*dialog);
            const std::string login = dialog->GetTitle().utf8_string();
            if (!waitFor([&] { return activeTitle() == login; }, 3000))
                faults.push_back(login + ": not the active window at the start, but \"" +
                                 activeTitle() + "\"");
            if (!stackedAbove(dialog->GetTitle(), wxString::FromUTF8("Rejestr Tavelon")))
                faults.push_back(login + ": below the register at the start, in " +
                                 ::testing::PrintToString(stackedTitles()));
            // Enter takes the login name, then the password, as the user types it.
            wxWindow* ok = dialog->FindWindow(wxID_OK);
            std::string fault = typeKey(*dialog, WXK_RETURN);
            if (fault.empty() &&
                !waitFor([&] { return !dialog->IsModal() || ok->IsShown(); }, 10000))
                fault = "Enter leaves the login name";
            if (fault.empty() && dialog->IsModal())
                fault = keyClosingFault(*dialog, WXK_RETURN, "Enter");
            if (!fault.empty()) {
                faults.push_back(login + ": " + fault);
                for (wxBitmapButton* button : controlsOf<wxBitmapButton>(dialog))
                    if (button->GetId() != wxID_OK && dialog->IsModal())
                        clickButton(button);
                if (dialog->IsModal())
                    clickButton(ok);
            }
        });
        // The program's own boxes come on screen, and are answered as a user answers them, by
        // Enter.
        script_->programBoxText = [](wxDialog& dialog) -> std::optional<wxString> {
            if (auto* box = dynamic_cast<tavelon::kestrel::TASMessageBoxForm*>(&dialog))
                return box->Label->GetLabel();
            return std::nullopt;
        };
        script_->answerProgramBox = [](wxDialog& box) { pressKey(box, WXK_RETURN); };
        WhenMainWindowReady driver([&](TDbEditorForm& form) {
            register_ = &form;
            road(form);
            boxesAtRoadEnd_ = script_->boxes.size();
            ran_ = true;
            registerAnswers(form);
        });
        StartupOptions options;
        options.arguments = {"tavelon", "--obchod"};
        options.accountingDialog = tavelon::accounting::calcsDialogFactory();
        options.windowStateFile = config_ / "main_window";
        boxesAtRoadEnd_ = 0;
        const int code = runProgram(options);
        register_ = nullptr;
        processPending();
        // Nothing kept for the end: a box at the close tells of what went before too late.
        if (ran_)
            for (std::size_t i = boxesAtRoadEnd_; i < script_->boxes.size(); ++i)
                faults.push_back("a box only when the program closed: " +
                                 script_->boxes[i].utf8_string());
        return code;
    }

    // Once every window of the road is closed, the register takes the user's keys and clicks
    // again: enabled, and the window the window manager makes active. As long as any other wait
    // for the active window: on a busy machine the window manager's turn can come late.
    void registerAnswers(TDbEditorForm& form) {
        const std::string title = form.GetTitle().utf8_string();
        if (!waitFor([&] { return form.IsEnabled() && activeTitle() == title; }))
            faults.push_back("the register does not answer at the end of the road: " +
                             std::string(form.IsEnabled() ? "enabled" : "disabled") +
                             (form.IsActive() ? ", active for the toolkit" : "") + ", \"" +
                             activeTitle() + "\" active, a modal window " +
                             (tavelon::platform::innermostModalDialog() ? "open" : "none") +
                             ", stacked " + ::testing::PrintToString(stackedTitles()));
    }

    bool ran_ = false;
    std::size_t boxesAtRoadEnd_ = 0;
    TDbEditorForm* register_ = nullptr;
    // The start of the pictures' names.
    std::string shots_ = "program";
    QuietHostLog log_;
    NoToolTips noTips_;
    std::unique_ptr<ModalScript> script_;
    TemporaryFolder config_{"tavelon-walk"};
};

// The register itself, its view strip and grid included.
void registerWindow(ProgramRun& walk, TDbEditorForm& form) {
    walk.look(form);
}

// Each way of adding an item, each to its form; then the choice left by Escape.
void addingForms(ProgramRun& walk, TDbEditorForm& form) {
    for (int choice = 0; choice < 4; ++choice) {
        walk.then(ProgramRun::choose(choice));
        walk.then();
        walk.press(form, "&Dodaj Przedmiot");
    }
    walk.then();
    walk.press(form, "&Dodaj Przedmiot");
}

// Each operation on the first item from the chooser's choice `first` up to `end`, each to its
// form or to the box that refuses it. The fifteen take two roads, so that neither holds up its
// part of the walk.
std::function<void(ProgramRun&, TDbEditorForm&)> operationForms(int first, int end) {
    return [first, end](ProgramRun& walk, TDbEditorForm& form) {
        form.dataSource().DataSet()->First();
        for (int choice = first; choice < end; ++choice) {
            walk.then(ProgramRun::choose(choice));
            walk.then();
            walk.press(form, "&Edycja");
        }
    };
}

// The next modal window closed by Escape, as a user closes any dialog: empty when it closed,
// else what is wrong.
std::string escapeClosing(ProgramRun& walk, const std::function<void()>& open) {
    std::string fault = "never shown";
    walk.then([&fault](wxDialog& window) {
        fault = escapeFault(window);
        if (window.IsModal())
            window.EndModal(wxID_CANCEL);
        return true;
    });
    open();
    processPending();
    return fault;
}

void accounting(ProgramRun& walk, TDbEditorForm& form) {
    EXPECT_EQ(escapeClosing(walk, [&] { walk.press(form, "&Księgowość"); }), "")
        << "the accounting window";
}

void history(ProgramRun& walk, TDbEditorForm& form) {
    EXPECT_EQ(escapeClosing(
                  walk, [&] { clickButton(&form.button(tavelon::kestrel::dbbHistory).Face()); }),
              "")
        << "the history window";
}

void filter(ProgramRun& walk, TDbEditorForm& form) {
    walk.then();
    clickButton(&form.button(tavelon::kestrel::dbbFilter).Face());
}

// The committees window of the current stocktake, once it has read its rows: the sending of
// the committees to a collector and the committee's sheet.
ProgramRun::Act committees(ProgramRun& walk) {
    return [&walk](wxDialog& window) {
        auto* komisje = dynamic_cast<TDbEditorForm*>(&window);
        walk.waitingInner = std::make_unique<WhenReady>(
            [komisje] { return komisje->dataSource().DataSet() != nullptr; },
            [&walk, komisje] {
                komisje->dataSource().DataSet()->First();
                walk.then();
                walk.press(*komisje, "&Wyślij");
                walk.then();
                walk.press(*komisje, "&Arkusz");
                komisje->EndModal(wxID_CANCEL);
            },
            std::chrono::seconds(8),
            [komisje] {
                ADD_FAILURE() << "the committees were never read";
                komisje->EndModal(wxID_CANCEL);
            });
        return true;
    };
}

// The stocktakes window, and from it the committees window and the form of a new stocktake.
void stocktakes(ProgramRun& walk, TDbEditorForm& form) {
    walk.then([&walk](wxDialog& window) {
        auto* spisy = dynamic_cast<TDbEditorForm*>(&window);
        // The committees follow the current stocktake, whose row the view's worker reads: it is
        // waited for in the window's own loop, not inside this step.
        walk.waiting = std::make_unique<WhenReady>(
            [spisy] { return spisy->dataSource().DataSet() != nullptr; },
            [&walk, spisy] {
                walk.then();
                walk.press(*spisy, "&Komisje");
                walk.then();
                clickButton(&spisy->button(tavelon::kestrel::dbbAdd).Face());
                spisy->EndModal(wxID_CANCEL);
            },
            std::chrono::seconds(8),
            [spisy] {
                ADD_FAILURE() << "the stocktakes were never read";
                spisy->EndModal(wxID_CANCEL);
            });
        return true;
    });
    walk.press(form, "&Spisy");
}

// The stocktake closed from its window, then its differences report and its sheet, and the
// committees window with the sending to a collector and a committee's sheet.
void stocktakeClosing(ProgramRun& walk, TDbEditorForm& form) {
    walk.then([&walk](wxDialog& window) {
        auto* spisy = dynamic_cast<TDbEditorForm*>(&window);
        // The committees follow the current stocktake, whose row the view's worker reads: it is
        // waited for in the window's own loop, not inside this step.
        walk.waiting = std::make_unique<WhenReady>(
            [spisy] { return spisy->dataSource().DataSet() != nullptr; },
            [&walk, spisy] {
                // Closing the stocktake opens no window of its own; its sheets need it closed.
                walk.press(*spisy, "&Zakończ");
                // The window reads its rows again.
                waitFor(
                    [spisy] {
                        return spisy->producer().state() == 0 &&
                               spisy->dataSource().DataSet() != nullptr;
                    },
                    8000);
                for (const char* caption : {"Róż&nice", "Arku&sz"}) {
                    walk.then();
                    walk.press(*spisy, caption);
                }
                walk.then(committees(walk));
                walk.press(*spisy, "&Komisje");
                spisy->EndModal(wxID_CANCEL);
            },
            std::chrono::seconds(8),
            [spisy] {
                ADD_FAILURE() << "the stocktakes were never read";
                spisy->EndModal(wxID_CANCEL);
            });
        return true;
    });
    walk.press(form, "&Spisy");
}

// The form of a new user filled in, then Enter typed with the focus in its list of groups: the
// form takes the user as its OK does.
ProgramRun::Act newUserByEnter(ProgramRun& walk) {
    return [&walk](wxDialog& form) {
        for (wxTextCtrl* field : controlsOf<wxTextCtrl>(&form))
            if (field->IsEnabled())
                field->SetValue(field->HasFlag(wxTE_PASSWORD) ? "Haslo-2024!x" : "Kowalski");
        const auto lists = controlsOf<wxCheckListBox>(&form);
        if (lists.empty() || lists[0]->GetCount() == 0) {
            walk.faults.push_back(ProgramRun::nameOf(form) + ": no list of groups");
            return false;
        }
        lists[0]->SetSelection(0);
        lists[0]->SetFocus();
        if (const std::string fault = keyClosingFault(form, WXK_RETURN, "Enter"); !fault.empty())
            walk.faults.push_back(ProgramRun::nameOf(form) + ": in the list of groups " + fault);
        // Closed by Enter, it owes no Escape: the walk left it by Escape before.
        return false;
    };
}

// The user manager with the forms of a new user and a new group.
void users(ProgramRun& walk, TDbEditorForm& form) {
    walk.then([&walk](wxDialog& window) {
        const auto books = controlsOf<wxNotebook>(&window);
        if (books.empty()) {
            ADD_FAILURE() << "no pages in the user manager";
            return false;
        }
        for (std::size_t page = 0; page < 2 && page < books[0]->GetPageCount(); ++page) {
            books[0]->SetSelection(page);
            const auto buttons = controlsOf<wxButton>(books[0]->GetPage(page));
            if (buttons.empty())
                continue;
            walk.then();
            clickButton(buttons.front());
            // The new user's form again, taken by Enter.
            if (page == 0) {
                walk.then(newUserByEnter(walk));
                clickButton(buttons.front());
            }
        }
        return false;
    });
    walk.press(form, "&Użytkownicy");
}

void rights(ProgramRun& walk, TDbEditorForm& form) {
    walk.then();
    walk.press(form, "Pr&awa");
}

// The About box, left by Escape, then by Enter.
void about(ProgramRun& walk, TDbEditorForm& form) {
    walk.then();
    walk.press(form, "O Pro&gramie");
    walk.then([](wxDialog& box) {
        if (const std::string fault = keyClosingFault(box, WXK_RETURN, "Enter"); !fault.empty())
            ADD_FAILURE() << "About: " << fault;
        return !box.IsModal();
    });
    walk.press(form, "O Pro&gramie");
}

// The library's own export window, opened from the register's bar.
void exportWindow(ProgramRun& walk, TDbEditorForm& form) {
    walk.then();
    clickButton(&form.button(tavelon::kestrel::dbbExport).Face());
}

// The documents of the first item's operations, then their window; then the choice left by
// Escape.
void documents(ProgramRun& walk, TDbEditorForm& form) {
    form.dataSource().DataSet()->First();
    walk.then(ProgramRun::choose(0));
    walk.then();
    walk.press(form, "D&okumenty");
    walk.then();
    walk.press(form, "D&okumenty");
}

// The label printing window over the register's rows, then the label of the first item.
void labels(ProgramRun& walk, TDbEditorForm& form) {
    form.dataSource().DataSet()->First();
    walk.then(ProgramRun::choose(0));
    walk.then();
    walk.press(form, "&Wydruk Etykiet");
}

// The register's rows printed: the report window.
void printout(ProgramRun& walk, TDbEditorForm& form) {
    walk.then();
    clickButton(&form.button(tavelon::kestrel::dbbPrint).Face());
    processPending();
}

// A balance report from the accounting window, in the report window.
void balanceReport(ProgramRun& walk, TDbEditorForm& form) {
    walk.then([](wxDialog& window) {
        for (wxButton* button : controlsOf<wxButton>(&window))
            if (button->GetLabel() == wxString::FromUTF8("&Generuj Raport")) {
                clickButton(button);
                break;
            }
        return false;
    });
    walk.then();
    walk.press(form, "&Księgowość");
}

// The exchange with a data collector.
void communication(ProgramRun& walk, TDbEditorForm& form) {
    walk.then();
    walk.press(form, "Ko&munikacja");
}

// Presses the window's button with that caption; false when it has none.
bool pressCaption(wxWindow& window, const char* caption) {
    for (wxButton* button : controlsOf<wxButton>(&window))
        if (button->GetLabelText() == wxString::FromUTF8(caption) && button->IsShown()) {
            clickButton(button);
            return true;
        }
    ADD_FAILURE() << "no button " << caption;
    return false;
}

// Presses the tool of the window's tool bar with that caption; false when it has none.
bool pressTool(wxWindow& window, const char* caption) {
    for (wxToolBar* bar : controlsOf<wxToolBar>(&window))
        for (std::size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (!tool || wxStripMenuCodes(tool->GetLabel()) != wxString::FromUTF8(caption))
                continue;
            wxCommandEvent press(wxEVT_TOOL, tool->GetId());
            press.SetEventObject(bar);
            bar->ProcessWindowEvent(press);
            return true;
        }
    ADD_FAILURE() << "no tool " << caption;
    return false;
}

// A table editor of the settings: with its property form for a new row.
ProgramRun::Act tableEditor(ProgramRun& walk) {
    return [&walk](wxDialog& editor) {
        walk.then();
        pressTool(editor, "Dodaj");
        // Then left by Escape, as any dialog.
        if (const std::string fault = escapeFault(editor); !fault.empty())
            walk.faults.push_back(ProgramRun::nameOf(editor) + ": " + fault);
        return !editor.IsModal();
    };
}

// The table picker: the table with that name chosen.
ProgramRun::Act pickTable(const char* name) {
    return [name](wxDialog& picker) {
        const auto lists = controlsOf<wxListCtrl>(&picker);
        const long item = lists.empty() ? -1 : lists[0]->FindItem(-1, wxString::FromUTF8(name));
        if (item < 0) {
            ADD_FAILURE() << "no table " << name << " in the picker";
            return false;
        }
        // Chosen as a user chooses it, then Enter opens it as OK does.
        lists[0]->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        lists[0]->SetFocus();
        if (const std::string fault = keyClosingFault(picker, WXK_RETURN, "Enter");
            !fault.empty()) {
            ADD_FAILURE() << "the table picker: " << fault;
            clickButton(picker.FindWindow(wxID_OK));
        }
        return true;
    };
}

// The settings, each page in turn, then the table editors its buttons open: the balance
// report titles, a lookup table through the table picker, and the document strategy; then the
// label layout form.
void settings(ProgramRun& walk, TDbEditorForm& form) {
    walk.then([&walk](wxDialog& window) {
        const auto books = controlsOf<wxNotebook>(&window);
        if (books.empty()) {
            ADD_FAILURE() << "no pages in the settings";
            return false;
        }
        for (std::size_t page = 1; page < books[0]->GetPageCount(); ++page) {
            books[0]->SetSelection(page);
            walk.look(window);
        }
        books[0]->SetSelection(0);
        walk.then(tableEditor(walk));
        pressCaption(window, "Tytuły raportów bilansowych");
        // The table picker left by Escape first, as a user who changes their mind leaves it.
        walk.then();
        pressCaption(window, "Edycja tabel pomocniczych");
        walk.then([](wxDialog& picker) {
            const auto lists = controlsOf<wxListCtrl>(&picker);
            if (lists.empty() || lists[0]->GetItemCount() == 0) {
                ADD_FAILURE() << "no tables in the picker";
                return false;
            }
            lists[0]->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            clickButton(picker.FindWindow(wxID_OK));
            return true;
        });
        walk.then(tableEditor(walk));
        pressCaption(window, "Edycja tabel pomocniczych");
        walk.then(tableEditor(walk));
        pressCaption(window, "Strategia wyst. dokumentów");
        // The label layout form of the sheet printer, the device the settings start with.
        walk.then();
        pressCaption(window, "Ustawienia wydruku etykiet");
        return false;
    });
    walk.press(form, "Us&tawienia");
}

// An import as a user runs one, with the settings, the table editor of the departments (a table
// of one column) and its export/import window open: a file of one new department imported and
// the box that says so closed. The export/import window then closes itself; the windows still
// open must stay above the register, each above the one it was opened from.
// A text file of one line imported into the departments from the settings' table editor, as a
// user does it; answers the texts of the boxes shown while the import window was still open.
Strings importDepartment(ProgramRun& walk, TDbEditorForm& form, const std::string& line) {
    const std::filesystem::path file = walk.folder() / "wydzialy.txt";
    std::ofstream(file) << line << "\n";
    Strings shownAtOnce;
    walk.then([&](wxDialog& settings) {
        // The picker left by Escape first, then a table chosen.
        walk.then();
        pressCaption(settings, "Edycja tabel pomocniczych");
        walk.then(pickTable("Wydzialy"));
        walk.then([&](wxDialog& editor) {
            std::string exchangeTitle;
            walk.then([&](wxDialog& exchange) {
                exchangeTitle = exchange.GetTitle().utf8_string();
                const auto books = controlsOf<wxNotebook>(&exchange);
                auto* source =
                    dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("importFile", &exchange));
                wxWindow* start = wxWindow::FindWindowByName("importButton", &exchange);
                if (books.empty() || !source || !start) {
                    ADD_FAILURE() << "no import page";
                    return false;
                }
                books[0]->SetSelection(1);
                source->SetValue(wxString::FromUTF8(file.string()));
                const std::size_t before = walk.boxesShown().size();
                walk.showBoxes(1);
                clickButton(start);
                // What the import has to say comes on screen at once, over its window.
                waitFor([&] { return walk.boxesShown().size() > before; }, 1000);
                const Strings boxes = walk.boxesShown();
                shownAtOnce.assign(boxes.begin() + static_cast<std::ptrdiff_t>(before),
                                   boxes.end());
                if (!exchange.IsModal())
                    return true;
                // A refusal leaves the window open: the close box of the editor behind it is
                // refused, and Escape leaves the window.
                walk.closeRequestUnder(exchange);
                if (const std::string fault = escapeFault(exchange); !fault.empty())
                    walk.faults.push_back(ProgramRun::nameOf(exchange) + ": " + fault);
                return !exchange.IsModal();
            });
            pressTool(editor, "Eksport / Import");
            // The stacking the closed window leaves, once the window manager has let it go.
            if (!waitFor([&] { return letGo(exchangeTitle); }))
                walk.faults.push_back(exchangeTitle + ": never let go by the window manager");
            walk.expectAbove(editor, settings);
            walk.expectAbove(settings, form);
            return false;
        });
        pressCaption(settings, "Edycja tabel pomocniczych");
        return false;
    });
    walk.press(form, "Us&tawienia");
    return shownAtOnce;
}

void importRun(ProgramRun& walk, TDbEditorForm& form) {
    const Strings boxes = importDepartment(walk, form, "Kadry i płace");
    EXPECT_EQ(boxes, Strings{"Dane zaimportowano pomyślnie - 1 rekord"});
    const std::vector<std::string> rows = walk.tableRows("Wydzialy");
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Kadry i płace"), rows.end())
        << ::testing::PrintToString(rows);
}

// A name longer than the column holds: nothing stored, and the user told so at once, in the
// program's box, not in the toolkit's log window when the program closes.
void refusedImport(ProgramRun& walk, TDbEditorForm& form) {
    const std::string tooLong(41, 'W');
    const Strings boxes = importDepartment(walk, form, tooLong);
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("pomyślnie"), std::string::npos) << box;
    const std::vector<std::string> rows = walk.tableRows("Wydzialy");
    EXPECT_EQ(std::find(rows.begin(), rows.end(), tooLong), rows.end());
    std::cout << "refusal shown: " << ::testing::PrintToString(boxes) << std::endl;
}

// Every road to a window.
const std::vector<Road> roads = {
    {"Register", registerWindow, {"Rejestr Tavelon [Administrator] ::: PostgreSQL"}},
    {"Adding",
     addingForms,
     {"Dodaj przedmiot", "Nowy Przedmiot", "Istniejący Przedmiot", "Uzyczenie od Kontrahenta",
      "Przyjecie z Innej Jednostki"}},
    {"Operations",
     operationForms(0, 8),
     // Each operation's form names the item it acts on, the register's first.
     {"Edycja właściwości przedmiotu", "Edycja Wartości Przedmiotu – ST-001 Budynek biurowy",
      "Zmień Lokalizację – ST-001 Budynek biurowy",
      "Przenieś Do Innego Zestawu – ST-001 Budynek biurowy",
      "Zlikwiduj przedmiot – ST-001 Budynek biurowy",
      "Uzyczenie przedmiotu kontrahentowi – ST-001 Budynek biurowy"}},
    {"LaterOperations",
     operationForms(8, 15),
     {"Edycja właściwości przedmiotu",
      "Przekazanie przedmiotu innej jednostce – ST-001 Budynek biurowy",
      "Edycja Parametrów Księgowych – ST-001 Budynek biurowy"}},
    {"Accounting", accounting, {"Księgowość"}},
    {"History", history, {"Historia"}},
    {"Filter", filter, {"Filtry"}},
    {"Export", exportWindow, {"Eksport / import danych"}},
    {"Stocktakes", stocktakes, {"Spisy", "Komisje - Inwentaryzacja roczna 2024", "Dodaj Rekord"}},
    {"StocktakeClosing",
     stocktakeClosing,
     {"Spisy", "Raport", "Komisje - Inwentaryzacja roczna 2024",
      "Komunikacja z urządzeniem przenośnym"}},
    {"Users", users, {"Menedżer użytkowników", "Nowy użytkownik", "Nowa grupa"}},
    {"Rights", rights, {"Menedżer dostępu"}},
    {"About", about, {"wxDialog"}},
    {"Documents", documents, {"Podgląd i wydruk dokumentów", "Raport"}},
    {"Labels", labels, {"Wydruk etykiet"}},
    {"Printout", printout, {"Raport"}},
    {"BalanceReport", balanceReport, {"Księgowość", "Raport"}},
    {"Communication", communication, {"Komunikacja z urządzeniem przenośnym"}},
    {"Settings", settings, {"Ustawienia programu", "Wybierz tabelę", "Ustawienia wydruku etykiet"}},
    {"Import", importRun, {"Ustawienia programu", "Wybierz tabelę", "Eksport / import danych"}},
    {"RefusedImport",
     refusedImport,
     {"Ustawienia programu", "Wybierz tabelę", "Eksport / import danych"}},
};

// A title with its years as "yyyy": the stocktake is named after the year its data is in.
std::string withoutYears(const std::string& title) {
    return std::regex_replace(title, std::regex("\\b20[0-9][0-9]\\b"), "yyyy");
}

// One program run for each road, so that a window left open by one road cannot hide the next;
// each road a case of its own, so that the roads run side by side in shards.
class RoadWalk : public ProgramRun, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RoadWalk, EveryWindowShowsWholePolishTextsAndPolishForms) {
    const Road& road = roads.at(GetParam());
    shots_ = road.name;
    const ToolkitWarnings warnings;
    const int code = run([this, &road](TDbEditorForm& form) { road.take(*this, form); });
    for (std::string& fault : readings.faults())
        faults.push_back(std::move(fault));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ran_) << "the register never showed its rows";
    EXPECT_FALSE(script_->timedOut) << ::testing::PrintToString(looked);
    for (const std::string& title : road.reaches)
        EXPECT_NE(std::find_if(looked.begin(), looked.end(),
                               [&title](const std::string& seen) {
                                   return withoutYears(seen) == withoutYears(title);
                               }),
                  looked.end())
            << title << " never came up; seen: " << ::testing::PrintToString(looked)
            << "; boxes: " << ::testing::PrintToString(boxesShown());
    EXPECT_EQ(faults, Strings{});
    EXPECT_EQ(warnings.messages(), Strings{});
    for (const std::string& title : escapeOwed)
        EXPECT_EQ(escapeTried.count(title), 1u) << title << " offers Cancel or Close, yet the road "
                                                << "never closed it by Escape";
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadWalk, ::testing::Range<std::size_t>(0, roads.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(roads.at(info.param).name);
                         });

// The window as the purchase form; null, failing the test, when it is another.
tavelon::kestrel::TPropertiesDialogForm* purchaseForm(wxDialog& window) {
    auto* purchase = dynamic_cast<tavelon::kestrel::TPropertiesDialogForm*>(&window);
    if (!purchase)
        ADD_FAILURE() << "the purchase form did not come, but " << window.GetTitle();
    return purchase;
}

// The ".." button beside "Symbol GUS", and the one beside "Stawka", in the purchase form open the
// classification picker of the library, holding the classification's groups.
TEST_F(ProgramRun, TheButtonsBesideTheSymbolAndTheRateOpenTheClassificationPicker) {
    Strings opened;
    Strings pickers;
    const auto picker = [&pickers](wxDialog& window) {
        const auto trees = controlsOf<wxTreeCtrl>(&window);
        pickers.push_back(window.GetTitle().utf8_string() + " tree items " +
                          std::to_string(trees.empty() ? 0 : trees[0]->GetCount()));
        return false;
    };
    const int code = run([&](TDbEditorForm& form) {
        then(choose(0));
        then([&](wxDialog& window) {
            auto* purchase = purchaseForm(window);
            if (!purchase)
                return false;
            for (wxWindow* child : purchase->panelArea().GetChildren()) {
                auto* panel = dynamic_cast<tavelon::kestrel::IPropertiesDialogPanel*>(child);
                if (!panel || !panel->chooseButton())
                    continue;
                opened.push_back(panel->caption());
                then(picker);
                clickButton(panel->chooseButton());
            }
            return false;
        });
        press(form, "&Dodaj Przedmiot");
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran_) << "the register never showed its rows";
    EXPECT_FALSE(script_->timedOut);
    EXPECT_EQ(opened, (Strings{"Symbol GUS", "Stawka"}));
    ASSERT_EQ(pickers.size(), 2u) << ::testing::PrintToString(looked);
    for (const std::string& shown : pickers)
        EXPECT_EQ(shown.rfind("tree items 0"), std::string::npos) << shown;
    EXPECT_TRUE(script_->boxes.empty()) << ::testing::PrintToString(script_->boxes);
}

// A purchase typed by keys alone, as a user types it at 1280x800: a value in each field that
// takes one, Enter to the next (past the ".." buttons beside "Symbol GUS" and "Stawka"), the
// field typed into on screen each time, Enter on the last closing the form as OK. Every value
// lands in its field of the saved row, and the register then stands on the new item.
TEST_F(ProgramRun, APurchaseTypedByKeysKeepsEveryValueInItsField) {
    using tavelon::kestrel::IPropertiesDialogListPanel;
    using tavelon::kestrel::IPropertiesDialogPanel;
    using tavelon::kestrel::TASGuardedEdit;
    using tavelon::kestrel::TASNumberEdit;
    const std::string id = "9017";
    // What was typed, by field; numbers apart, read back as numbers.
    std::vector<std::pair<std::string, std::string>> typedTexts;
    std::vector<std::pair<std::string, double>> typedNumbers;
    Strings offScreen;
    bool closedByEnter = false;
    std::string standsOn;
    // A purchase as an accountant types it; the fields not named get a text or a 10.
    const std::map<std::string, std::string> values = {
        {"ID Przedmiotu", id},
        {"Ozn Inwent", "INW 9017"},
        {"Nazwa", "Drukarka laserowa"},
        {"Kategoria", "Środki trwałe"},
        {"Symbol GUS", "402-05"},
        {"Metoda Naliczania", "lin"},
        {"Metoda Nal. Bil.", "lin"},
        {"Wartosc Poczatkowa", "3200"},
        {"Stawka", "20"},
        {"Wspolczynnik Degr", "2"},
        {"Kwota amortyzacji", "150"},
        {"Limit Kosztow", "3000"},
        {"Wartosc Pocz. Bil.", "3200"},
        {"Stawka Bil.", "25"},
        {"Wspolcz. Degr Bil.", "2"},
        {"Kwota amortyzacji bil.", "120"},
        {"Zrodlo Danych", "Faktura 12"},
    };
    const auto typeable = [](const std::string& text) {
        return text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "0123456789 ") == std::string::npos;
    };
    const auto typeText = [](KeyReleases& keys, const std::string& text) {
        return keys.typed([&] { wxUIActionSimulator().Text(text.c_str()); }, text.back());
    };
    const int code =
        run([&](TDbEditorForm& form) {
            then(choose(0));
            then([&](wxDialog& window) {
                auto* purchase = purchaseForm(window);
                if (!purchase)
                    return false;
                std::vector<IPropertiesDialogPanel*> panels;
                for (wxWindow* child : purchase->panelArea().GetChildren())
                    if (auto* panel = dynamic_cast<IPropertiesDialogPanel*>(child))
                        panels.push_back(panel);
                KeyReleases keys;
                const wxRect screen = wxDisplay(purchase).GetClientArea();
                // The form opens with the focus in its first field; each Enter moves it on.
                for (std::size_t step = 0; step <= panels.size() && purchase->IsModal(); ++step) {
                    wxWindow* focus = wxWindow::FindFocus();
                    IPropertiesDialogPanel* panel = nullptr;
                    for (wxWindow* w = focus; w && !panel; w = w->GetParent())
                        panel = dynamic_cast<IPropertiesDialogPanel*>(w);
                    if (!panel) {
                        ADD_FAILURE()
                            << "step " << step << ": the focus is in no field but in "
                            << (focus
                                    ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string()
                                    : std::string("nothing"));
                        break;
                    }
                    const std::string field = panel->caption();
                    if (focus != panel->control() && focus->GetParent() != panel->control())
                        ADD_FAILURE() << field << ": Enter stopped on a button beside the field";
                    // The field typed into is where the user sees it: inside the rows shown and
                    // inside the screen's work area.
                    purchase->Update();
                    const wxRect shown = purchase->panelArea().GetScreenRect();
                    const wxRect at = panel->control()->GetScreenRect();
                    if (!shown.Contains(at) || !screen.Contains(at))
                        offScreen.push_back(field);
                    picture(*purchase, "purchase_" + std::to_string(step));
                    const auto given = values.find(field);
                    if (dynamic_cast<TASNumberEdit*>(panel->control())) {
                        const std::string value = given != values.end() ? given->second : "10";
                        EXPECT_TRUE(typeText(keys, value)) << field;
                        typedNumbers.emplace_back(field, std::stod(value));
                    } else if (dynamic_cast<TASGuardedEdit*>(panel->control())) {
                        const std::string value =
                            given != values.end() ? given->second : "Pole " + std::to_string(step);
                        EXPECT_TRUE(typeText(keys, value)) << field;
                        typedTexts.emplace_back(field, value);
                    } else if (auto* list = dynamic_cast<IPropertiesDialogListPanel*>(panel)) {
                        // The first letters asked for, completed by the list as the user types;
                        // an entry with letters the test's keyboard lacks chosen by the arrow
                        // keys; else the first entry a user can type whole.
                        std::string typing = given != values.end() ? given->second : std::string();
                        for (const std::string& entry : list->editor().Items())
                            if (typing.empty() && !entry.empty() && typeable(entry))
                                typing = entry;
                        if (!typing.empty() && !typeable(typing)) {
                            for (std::size_t down = 0; down < list->editor().Items().size() &&
                                                       list->valueAsString() != typing;
                                 ++down)
                                EXPECT_TRUE(keys.typed(
                                    [&] { wxUIActionSimulator().Char(WXK_DOWN); }, WXK_DOWN));
                            EXPECT_EQ(list->valueAsString(), typing) << field;
                        } else if (!typing.empty()) {
                            EXPECT_TRUE(typeText(keys, typing)) << field;
                            EXPECT_EQ(list->valueAsString().rfind(typing, 0), 0u) << field;
                        }
                        if (!typing.empty())
                            typedTexts.emplace_back(field, list->valueAsString());
                    }
                    // Enter on the last field closes the form: its release may come to no window.
                    const int before = keys.of(WXK_RETURN);
                    wxUIActionSimulator().Char(WXK_RETURN);
                    EXPECT_TRUE(waitFor([&] {
                        return keys.of(WXK_RETURN) > before || !purchase->IsModal();
                    })) << field
                        << ": Enter not handled";
                }
                closedByEnter = !purchase->IsModal();
                if (!closedByEnter)
                    ADD_FAILURE() << "Enter never came round to OK";
                return closedByEnter;
            });
            press(form, "&Dodaj Przedmiot");
            // The register stands on the item just added once its rows are read again.
            waitFor([&] {
                tavelon::kestrel::TDataSet* rows = form.dataSource().DataSet();
                if (!rows || !rows->Active() || rows->IsEmpty())
                    return false;
                standsOn = rows->FieldByName("ID Przedmiotu").AsString();
                return standsOn == id && form.producer().state() == 0;
            });
        });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran_) << "the register never showed its rows";
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(offScreen, Strings{}) << "fields typed into off the screen";
    EXPECT_EQ(standsOn, id) << "the register does not stand on the item just added";
    ASSERT_FALSE(typedTexts.empty());
    ASSERT_FALSE(typedNumbers.empty());
    for (const auto& [field, text] : typedTexts) {
        const auto saved = db().query("SELECT CAST(\"" + field +
                                      "\" AS text) FROM \"Tavelon\" "
                                      "WHERE \"ID Przedmiotu\" = " +
                                      id);
        ASSERT_EQ(saved.rowCount(), 1u) << "no item " << id;
        EXPECT_EQ(saved.at(0, 0).toString(), text) << field;
    }
    for (const auto& [field, number] : typedNumbers) {
        const auto saved = db().query("SELECT CAST(\"" + field +
                                      "\" AS text) FROM \"Tavelon\" "
                                      "WHERE \"ID Przedmiotu\" = " +
                                      id);
        ASSERT_EQ(saved.rowCount(), 1u) << "no item " << id;
        const std::string text = saved.at(0, 0).toString();
        EXPECT_DOUBLE_EQ(text.empty() ? -1 : std::stod(text), number) << field << ": " << text;
    }
    EXPECT_TRUE(script_->boxes.empty()) << ::testing::PrintToString(boxesShown());
}

// "Filtry" as a user meets it at 1280x800: centred on the register, whole within the work
// area, every entry of its lists whole; Enter in a pattern's edit line adds the pattern as
// "Dodaj" does. Then Ctrl+S opens "Zapisz Widok Jako" with the focus in its labelled name field,
// and a name typed there and Enter save the view.
TEST_F(ProgramRun, TheFilterWindowAndASavedViewTakeTheirKeys) {
    using tavelon::kestrel::IFilterListUnit;
    using tavelon::kestrel::IFilterStringUnit;
    wxRect registerRect;
    wxRect filterRect;
    wxRect workArea;
    Strings cutLists;
    Strings patterns;
    bool stayedOpen = false;
    std::string focusInSave;
    std::string saveLabel;
    std::string typedName;
    const int code = run([&](TDbEditorForm& form) {
        // The register where a user moved it: not in the middle of the screen.
        if (form.IsMaximized())
            form.Maximize(false);
        form.SetSize(wxRect(40, 30, 900, 600));
        waitFor([&] { return form.GetSize() == wxSize(900, 600) && form.GetPosition().x < 200; });
        registerRect = placedRect(form);
        then([&](wxDialog& window) {
            workArea = wxDisplay(&window).GetClientArea();
            filterRect = placedRect(window);
            for (auto* panel : controlsOf<IFilterListUnit>(&window)) {
                wxListBox& list = panel->list();
                if (list.GetSize().x < list.GetBestSize().x)
                    cutLists.push_back(panel->unitName() + " " + std::to_string(list.GetSize().x) +
                                       " < " + std::to_string(list.GetBestSize().x));
            }
            const auto texts = controlsOf<IFilterStringUnit>(&window);
            if (texts.empty()) {
                ADD_FAILURE() << "no pattern panel";
                return false;
            }
            IFilterStringUnit& name = *texts.front();
            name.edit().SetFocus();
            KeyReleases keys;
            EXPECT_TRUE(keys.typed([] { wxUIActionSimulator().Text("Drukarka"); }, 'a'));
            EXPECT_TRUE(keys.typed([] { wxUIActionSimulator().Char(WXK_RETURN); }, WXK_RETURN));
            for (unsigned i = 0; i < name.list().GetCount(); ++i)
                patterns.push_back(name.list().GetString(i).utf8_string());
            stayedOpen = window.IsModal();
            return false;
        });
        clickButton(&form.button(tavelon::kestrel::dbbFilter).Face());
        processPending();
        then([&](wxDialog& window) {
            auto* select = dynamic_cast<tavelon::kestrel::TSelectItemForm*>(&window);
            const wxWindow* focus = wxWindow::FindFocus();
            focusInSave = focus ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string() +
                                      " '" + focus->GetLabel().utf8_string() + "' of '" +
                                      wxGetTopLevelParent(const_cast<wxWindow*>(focus))
                                          ->GetLabel()
                                          .utf8_string() +
                                      "'"
                                : "none";
            if (!select) {
                ADD_FAILURE() << "not the select-item form";
                return false;
            }
            if (focus == select->Edit)
                focusInSave = "the name field";
            // The label beside the name field, in its row.
            const wxRect field = select->Edit->GetScreenRect();
            for (wxStaticText* label : controlsOf<wxStaticText>(select))
                if (label->IsShownOnScreen() &&
                    label->GetScreenRect().GetBottom() >= field.GetTop() &&
                    label->GetScreenRect().GetTop() <= field.GetBottom())
                    saveLabel = label->GetLabel().utf8_string();
            KeyReleases keys;
            EXPECT_TRUE(keys.typed([] { wxUIActionSimulator().Text("Drukarki"); }, 'i'));
            typedName = select->Edit->GetValue().utf8_string();
            const int before = keys.of(WXK_RETURN);
            wxUIActionSimulator().Char(WXK_RETURN);
            EXPECT_TRUE(waitFor([&] { return keys.of(WXK_RETURN) > before || !window.IsModal(); }));
            return !window.IsModal();
        });
        // The picture button's key, typed with the keyboard back in the register's grid.
        EXPECT_EQ(tavelon::test::typeKey(form, 's', 10000, wxMOD_CONTROL), "");
        EXPECT_TRUE(waitFor([&] { return !focusInSave.empty(); })) << "Ctrl+S opened nothing";
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran_) << "the register never showed its rows";
    EXPECT_TRUE(workArea.Contains(filterRect)) << filterRect.x << "," << filterRect.y << " "
                                               << filterRect.width << "x" << filterRect.height;
    // Centred on the register as far as the work area lets it be, but for the frame's title
    // bar.
    const auto centred = [](int over, int overSize, int size, int from, int room) {
        return std::clamp(over + (overSize - size) / 2, from, std::max(from, from + room - size));
    };
    EXPECT_LE(std::abs(filterRect.x - centred(registerRect.x, registerRect.width, filterRect.width,
                                              workArea.x, workArea.width)),
              30)
        << "at " << filterRect.x << "," << filterRect.y << " over the register at "
        << registerRect.x << "," << registerRect.y;
    EXPECT_LE(std::abs(filterRect.y - centred(registerRect.y, registerRect.height,
                                              filterRect.height, workArea.y, workArea.height)),
              30)
        << "at " << filterRect.x << "," << filterRect.y << " over the register at "
        << registerRect.x << "," << registerRect.y;
    EXPECT_EQ(cutLists, Strings{});
    EXPECT_EQ(patterns, Strings{"Drukarka"});
    EXPECT_TRUE(stayedOpen) << "Enter closed the filter window";
    EXPECT_EQ(focusInSave, "the name field");
    EXPECT_EQ(saveLabel, "Nazwa widoku:");
    const auto saved =
        db().query("SELECT COUNT(*) FROM \"_VIEWS\" WHERE \"Section\" LIKE '%Drukarki%'");
    EXPECT_NE(saved.at(0, 0).toString(), "0") << "the view typed was not saved" << typedName;
}

// The keys a user types the moment the login has closed and the register is active again, before
// its rows may have come: Ctrl+Home and Down five times through the X server stand the grid, and
// the row the operations act on, on the sixth row, as the same keys do later.
TEST_F(ProgramRun, TheFirstKeysAfterTheLoginReachTheGrid) {
    KeyReleases keys;
    bool typed = false;
    // Polled from the program's loops from the start on: typed once the login has let the
    // register show its rows and the window manager has made the register active again.
    WhenReady firstKeys(
        [] {
            TDbEditorForm* form = mainWindowForm();
            return form && form->IsShownOnScreen() && form->IsEnabled() && !form->grid().blank() &&
                   !tavelon::platform::innermostModalDialog() &&
                   activeTitle() == form->GetTitle().utf8_string();
        },
        [&] {
            wxUIActionSimulator keyboard;
            keyboard.Char(WXK_HOME, wxMOD_CONTROL);
            for (int i = 0; i < 5; ++i)
                keyboard.Char(WXK_DOWN);
            typed = true;
        },
        std::chrono::seconds(30));
    int cursorRow = -1;
    int recordRow = -1;
    int downs = 0;
    std::string focus;
    const int code = run([&](TDbEditorForm& form) {
        // Every key handled: the last Down's release has come in.
        waitFor([&] { return typed && keys.of(WXK_DOWN) >= 5; });
        processPending();
        downs = keys.of(WXK_DOWN);
        cursorRow = form.grid().GetGridCursorRow();
        if (const tavelon::kestrel::TDataSet* rows = form.dataSource().DataSet())
            recordRow = rows->RecNo();
        if (const wxWindow* at = wxWindow::FindFocus())
            focus = wxString(at->GetClassInfo()->GetClassName()).utf8_string();
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran_) << "the register never showed its rows";
    ASSERT_TRUE(typed) << "the register never came back active after the login";
    EXPECT_EQ(downs, 5);
    EXPECT_EQ(cursorRow, 5) << "the focus in " << focus;
    EXPECT_EQ(recordRow, 5);
    EXPECT_EQ(faults, Strings{});
}

// A second start while the program runs, with another window in front: the second start still
// says the program runs, and the register comes to the front, active, as the user asked for it.
TEST_F(ProgramRun, ASecondStartBringsTheRunningRegisterToTheFront) {
    const std::string other = "Inny program";
    std::string activeBefore;
    std::string activeAfter;
    std::string registerTitle;
    bool registerAbove = false;
    int secondCode = -2;
    std::string said;
    const int code = run([&](TDbEditorForm& form) {
        const std::string title = form.GetTitle().utf8_string();
        registerTitle = title;
        auto* front = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(other), wxDefaultPosition,
                                  wxSize(1000, 700));
        front->Show();
        front->Raise();
        waitFor([&] { return activeTitle() == other && stackedAbove(other, title); });
        activeBefore = activeTitle();
        TemporaryFolder records("tavelon-second-start");
        secondCode = endOf(startProgram({builtFile("second_start_child").string(),
                                         (records / "boxes").string(), "tavelon", "--obchod"}));
        std::ifstream boxes(records / "boxes", std::ios::binary);
        said.assign(std::istreambuf_iterator<char>(boxes), std::istreambuf_iterator<char>());
        waitFor([&] { return activeTitle() == title && stackedAbove(title, other); });
        activeAfter = activeTitle();
        registerAbove = stackedAbove(title, other);
        front->Destroy();
        processPending();
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran_) << "the register never showed its rows";
    EXPECT_EQ(activeBefore, other) << "the other window never came in front";
    EXPECT_EQ(secondCode, 1);
    EXPECT_EQ(said, "Aplikacja jest już uruchomiona!\n");
    EXPECT_EQ(activeAfter, registerTitle) << "the register stayed behind";
    EXPECT_TRUE(registerAbove);
}

} // namespace

namespace {

// Where the window manager shows the register: maximised or not, and its place and size.
struct Shown {
    bool maximized = false;
    ScreenRect rect;
};

Shown shownRegister(TDbEditorForm& form, bool maximized) {
    const std::string title = form.GetTitle().utf8_string();
    waitFor([&] { return shownMaximized(title) == maximized; }, 5000);
    waitUntilPlaced(form);
    return {shownMaximized(title), screenRect(title).value_or(ScreenRect{})};
}

std::string describe(const ScreenRect& rect) {
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " +
           std::to_string(rect.x) + "," + std::to_string(rect.y);
}

// The register as the user left it: its place, size and maximised state kept in
// ~/.config/tavelon/main_window, each start restoring them through the window manager, and
// un-maximising giving the size the user had before.
TEST_F(ProgramRun, TheRegisterComesBackWhereTheUserLeftIt) {
    const std::filesystem::path file = folder() / "main_window";
    ASSERT_TRUE(writeWindowState(file, WindowState{120, 90, 1002, 625, false}));
    // The window manager's frame stands around the window: its inside starts a little right of
    // and below the frame's corner, and is a little smaller.
    const auto near = [](const ScreenRect& rect, int x, int y, int width, int height) {
        return rect.x >= x && rect.x <= x + 20 && rect.y >= y && rect.y <= y + 60 &&
               rect.width <= width && rect.width >= width - 20 && rect.height <= height &&
               rect.height >= height - 60;
    };

    // As left, then maximised by the user.
    Shown first;
    ASSERT_EQ(run([&](TDbEditorForm& form) {
                  first = shownRegister(form, false);
                  requestMaximized(form.GetTitle().utf8_string(), true);
                  shownRegister(form, true);
              }),
              0);
    EXPECT_FALSE(first.maximized);
    EXPECT_TRUE(near(first.rect, 120, 90, 1002, 625)) << describe(first.rect);
    EXPECT_EQ(readWindowState(file), (WindowState{120, 90, 1002, 625, true}));

    // Maximised again, and un-maximised to where it was.
    Shown second;
    Shown restored;
    ASSERT_EQ(run([&](TDbEditorForm& form) {
                  second = shownRegister(form, true);
                  requestMaximized(form.GetTitle().utf8_string(), false);
                  restored = shownRegister(form, false);
              }),
              0);
    EXPECT_TRUE(second.maximized);
    EXPECT_FALSE(restored.maximized);
    EXPECT_TRUE(near(restored.rect, 120, 90, 1002, 625)) << describe(restored.rect);
    EXPECT_EQ(readWindowState(file), (WindowState{120, 90, 1002, 625, false}));

    // The first start: maximised, and un-maximised to a size a user can work in.
    std::filesystem::remove(file);
    Shown fresh;
    Shown unmaximized;
    ASSERT_EQ(run([&](TDbEditorForm& form) {
                  fresh = shownRegister(form, true);
                  requestMaximized(form.GetTitle().utf8_string(), false);
                  unmaximized = shownRegister(form, false);
              }),
              0);
    EXPECT_TRUE(fresh.maximized);
    EXPECT_FALSE(unmaximized.maximized);
    EXPECT_GE(unmaximized.rect.width, 480) << describe(unmaximized.rect);
    EXPECT_GE(unmaximized.rect.height, 360) << describe(unmaximized.rect);
    EXPECT_EQ(faults, Strings{});
}

} // namespace
