#pragma once

// The program's side of the dialog library in tests: the built libtavelon_ui.so loaded by its
// absolute path into a host that runs the toolkit, started on the suite's own database, with its
// modal windows driven step by step and its message boxes answered and recorded.

#include "platform/dynamic_library.h"
#include "tests/support/database_fixture.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::test {

// Answers every message box with OK and records its text; runs every other modal window and
// hands it, once on screen, to the next scripted step. A window still open ten seconds after
// its step began is cancelled, and the step counts as timed out.
class ModalScript : public wxModalDialogHook {
public:
    using Step = std::function<void(wxDialog*)>;

    ModalScript() { Register(); }
    ~ModalScript() override { Unregister(); }

    void add(Step step) { steps_.push_back(std::move(step)); }
    std::size_t stepsLeft() const { return steps_.size(); }

    std::vector<wxString> boxes;
    // The program's own message boxes, where it has them: the text one shows (none for any
    // other window) and how a user answers it once read. Every one comes on screen.
    std::function<std::optional<wxString>(wxDialog&)> programBoxText;
    std::function<void(wxDialog&)> answerProgramBox;
    // How many of the next message boxes come on screen, to be closed once the user could read
    // them, rather than answered unseen.
    int boxesShown = 0;
    int windows = 0;
    bool timedOut = false;

protected:
    int Enter(wxDialog* dialog) override {
        // A box on screen passes the hook twice (its own class and the dialog's): once is its.
        if (dialog == shownBox_)
            return wxID_NONE;
        if (programBoxText) {
            if (std::optional<wxString> text = programBoxText(*dialog)) {
                boxes.push_back(*text);
                if (boxesShown > 0)
                    --boxesShown;
                shownBox_ = dialog;
                return showBox(dialog);
            }
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            boxes.push_back(box->GetMessage());
            if (boxesShown <= 0)
                return wxID_OK;
            --boxesShown;
            shownBox_ = dialog;
            return showBox(dialog);
        }
        ++windows;
        Step step;
        if (!steps_.empty()) {
            step = std::move(steps_.front());
            steps_.pop_front();
        }
        auto timer = std::make_shared<wxTimer>();
        // The time for the window to come on screen; once the step has begun, it takes as long
        // as it takes (it may run windows and boxes of its own).
        const wxLongLong end = wxGetLocalTimeMillis() + 30000;
        wxWeakRef<wxDialog> target(dialog);
        auto acted = std::make_shared<bool>(false);
        wxTimer* own = timer.get();
        timer->Bind(wxEVT_TIMER, [this, own, end, target, acted, step](wxTimerEvent&) {
            wxTimer* timer = own;
            if (!target) {
                timer->Stop();
                return;
            }
            if (*acted) {
                // Ended by the step or the program: the loop may still be unwinding, and a
                // second end would be the toolkit's "EndModal called twice".
                if (!target->IsModal())
                    timer->Stop();
            } else if (target->IsShownOnScreen()) {
                *acted = true;
                if (step)
                    step(target.get());
                else if (target->IsModal())
                    target->EndModal(wxID_CANCEL);
            } else if (wxGetLocalTimeMillis() > end) {
                timedOut = true;
                timer->Stop();
                if (target->IsModal())
                    target->EndModal(wxID_CANCEL);
            }
        });
        timer->Start(30);
        timers_.emplace_back(dialog, timer);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (!timers_.empty() && timers_.back().first == dialog) {
            timers_.back().second->Stop();
            timers_.pop_back();
        }
        if (dialog == shownBox_)
            shownBox_ = nullptr;
    }

private:
    int showBox(wxDialog* box) {
        auto timer = std::make_shared<wxTimer>();
        wxWeakRef<wxDialog> target(box);
        const wxLongLong shownBy = wxGetLocalTimeMillis() + 30000;
        auto seen = std::make_shared<wxLongLong>(0);
        wxTimer* own = timer.get();
        timer->Bind(wxEVT_TIMER, [this, own, target, shownBy, seen](wxTimerEvent&) {
            if (!target) {
                own->Stop();
                return;
            }
            const wxLongLong now = wxGetLocalTimeMillis();
            if (*seen == 0 && target->IsShownOnScreen())
                *seen = now;
            if ((*seen != 0 && now - *seen > 300) || now > shownBy) {
                if (*seen == 0)
                    timedOut = true;
                own->Stop();
                if (target->IsModal() && answerProgramBox && programBoxText &&
                    programBoxText(*target))
                    answerProgramBox(*target);
                if (target->IsModal())
                    target->EndModal(wxID_OK);
            }
        });
        timer->Start(30);
        timers_.emplace_back(box, timer);
        return wxID_NONE;
    }

    std::deque<Step> steps_;
    // The timer of each window the script runs, innermost last.
    std::vector<std::pair<wxDialog*, std::shared_ptr<wxTimer>>> timers_;
    wxDialog* shownBox_ = nullptr;
};

// Keeps what the library logs from the host's boxes.
class QuietHostLog : public wxLog {
public:
    QuietHostLog()
        : previous_(wxLog::SetActiveTarget(this)) {}
    ~QuietHostLog() override { wxLog::SetActiveTarget(previous_); }
    std::vector<wxString> records;
    // The level of each record.
    std::vector<wxLogLevel> levels;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        records.push_back(message);
        levels.push_back(level);
    }

private:
    wxLog* previous_;
};

// The program's main window: shown, and the application's top window.
class HostFrame {
public:
    HostFrame()
        : frame_(new wxFrame(nullptr, wxID_ANY, "Tavelon")) {
        frame_->SetSize(400, 300);
        frame_->Show();
        wxTheApp->SetTopWindow(frame_.get());
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
    }
    ~HostFrame() { delete frame_.get(); }
    wxFrame* get() const { return frame_.get(); }

private:
    wxWeakRef<wxFrame> frame_;
};

// A suite database reached by the library through its data source TAVELON: the run's data
// source names no database (scripts/lib/common.sh), so the driver takes the one PGDATABASE names,
// set for each test.
class LibraryHostTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        const char* previous = std::getenv("PGDATABASE");
        previousDatabase_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("PGDATABASE", databaseName().c_str(), 1);
        library_.load(libraryPath());
    }
    void TearDown() override {
        library_.unload();
        if (previousDatabase_)
            ::setenv("PGDATABASE", previousDatabase_->c_str(), 1);
        else
            ::unsetenv("PGDATABASE");
        DatabaseTest::TearDown();
    }

    // The built library's absolute path.
    virtual std::filesystem::path libraryPath() const = 0;

    // An exported function, bound by name with its declared type.
    template <class Function>
    Function* bound(const char* name) {
        return library_.function<Function*>(name);
    }

    platform::DynamicLibrary& library() { return library_; }

private:
    std::optional<std::string> previousDatabase_;
    platform::DynamicLibrary library_;
};

} // namespace tavelon::test
