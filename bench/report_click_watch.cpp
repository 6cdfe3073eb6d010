// Linked beside the program's own main into tavelon_report_click_bench: the program starts as
// bin/tavelon starts, and this watcher does what a user does for the balance report: logs in
// as offered, opens "Księgowość" once the register has read its rows, clicks "Generuj Raport" with
// the form's own choices, and notes the moments the user sees. Prints one line:
//   rows_seconds    from the click to the report's rows made (its page file written whole)
//   window_seconds  from the click to the report window on the screen
//   first_page_seconds  from the click to the first page painted (the web view loaded it)
//   blank_seconds   the longest the window went without answering once it showed (its event
//                   loop's longest gap, watched every 20 ms)
//   pages_so_far    the pages counted when the first page was painted
// Then the report window, the form and the register are closed as their user closes them. Any
// other window, or no page within TAVELON_BENCH_PATIENCE seconds (900), fails the run.

#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "bench/program_watch.h"
#include "bench/report_window.h"
#include "main/accounting/calcs_dialog.h"
#include "main/register/MainModuleUnit.h"
#include "platform/paths.h"
#include "platform/wx/window_mapping.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavelon::bench::click;
using tavelon::bench::collectNext;
using tavelon::bench::epochNow;
using tavelon::bench::labelled;
using tavelon::bench::Poll;
using tavelon::bench::registerWithRows;

// When the newest report page file in the runtime folder was written last: the rows made.
double pageWritten() {
    double newest = -1;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator
             it(tavelon::platform::runtimeFolder(), error),
         end;
         !error && it != end; it.increment(error)) {
        if (it->path().filename() != "report.html")
            continue;
        const auto written = std::filesystem::last_write_time(it->path(), error);
        if (error)
            continue;
        const auto system = std::chrono::file_clock::to_sys(written);
        newest = std::max(newest, std::chrono::duration<double>(system.time_since_epoch()).count());
    }
    return newest;
}

class ReportClickWatch : public wxModalDialogHook {
public:
    ReportClickWatch() {
        const char* patience = std::getenv("TAVELON_BENCH_PATIENCE");
        patience_ = patience && *patience ? std::strtod(patience, nullptr) : 900;
        Register();
    }
    ~ReportClickWatch() override {
        Unregister();
        for (std::unique_ptr<Poll>& poll : polls_)
            static_cast<void>(poll.release());
        if (!done_) {
            std::cerr << "tavelon_report_click_bench: "
                      << (failure_.empty() ? "no report page was shown" : failure_) << '\n';
            std::_Exit(1);
        }
    }
    ReportClickWatch(const ReportClickWatch&) = delete;
    ReportClickWatch& operator=(const ReportClickWatch&) = delete;

protected:
    int Enter(wxDialog* dialog) override {
        if (dialog->GetTitle() == "Witamy" && !loggedIn_) {
            loggedIn_ = true;
            login(dialog);
            return wxID_NONE;
        }
        if (dynamic_cast<tavelon::accounting::CalcsDialog*>(dialog)) {
            form_ = dialog;
            return wxID_NONE;
        }
        if (clicked_ > 0 && !report_ && tavelon::bench::findControl<wxWebView>(dialog)) {
            report_ = dialog;
            watchReport();
            return wxID_NONE;
        }
        // The progress window of the report's statements belongs to the run.
        if (clicked_ > 0 && !report_)
            return wxID_NONE;
        fail("a window \"" + dialog->GetTitle().utf8_string() + "\" opened");
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    void login(wxDialog* dialog) {
        wxWeakRef<wxDialog> window(dialog);
        polls_.emplace_back(std::make_unique<Poll>([this, window] {
            if (!window)
                return true;
            if (!tavelon::platform::framedCorner(*window))
                return false;
            std::vector<wxWindow*> next;
            collectNext(*window, next);
            for (wxWindow* button : next)
                click(*button);
            if (wxWindow* ok = window->FindWindow(wxID_OK))
                click(*ok);
            openForm();
            return true;
        }));
    }

    // "Księgowość" once the register shows its rows, then "Generuj Raport" once the form is up.
    void openForm() {
        polls_.emplace_back(std::make_unique<Poll>([this] {
            tavelon::kestrel::TDbEditorForm* form = registerWithRows();
            // The whole register read first: its rows appended behind would share the window's
            // thread with the report.
            if (!form || form->producer().state() != 0)
                return false;
            wxWindow* button = labelled(*form, wxString::FromUTF8("&Księgowość"));
            if (!button) {
                fail("the register has no \"Księgowość\"");
                form->Close();
                return true;
            }
            wxTheApp->CallAfter([button] { click(*button); });
            polls_.emplace_back(std::make_unique<Poll>([this] {
                if (!form_ || !form_->IsShownOnScreen() || !tavelon::platform::framedCorner(*form_))
                    return false;
                auto* form = static_cast<tavelon::accounting::CalcsDialog*>(form_);
                wxWindow* generate = form->btnGenerate;
                wxTheApp->CallAfter([this, generate] {
                    clicked_ = epochNow();
                    click(*generate);
                    // The report window closed: the form goes, then the register.
                    if (form_)
                        form_->EndModal(wxID_CANCEL);
                    // Once the form's loop has ended; the program's end is not timed.
                    wxTheApp->CallAfter([this] {
                        closeRegister();
                        // The register closed from here may stay open behind the form it
                        // came back from: the run's line is out, the process ends.
                        const double closed = epochNow();
                        polls_.emplace_back(std::make_unique<Poll>(
                            [this, closed] {
                                if (epochNow() - closed < 5)
                                    return false;
                                std::fflush(stdout);
                                std::_Exit(done_ ? 0 : 1);
                            },
                            100));
                    });
                });
                return true;
            }));
            return true;
        }));
    }

    void watchReport() {
        opened_ = epochNow();
        rowsMade_ = pageWritten();
        lastTurn_ = opened_;
        // The window's loop turning: the longest time it went without a turn once shown.
        polls_.emplace_back(std::make_unique<Poll>(
            [this] {
                const double now = epochNow();
                if (firstPage_ < 0)
                    longestGap_ = std::max(longestGap_, now - lastTurn_);
                lastTurn_ = now;
                return firstPage_ >= 0;
            },
            20));
        polls_.emplace_back(std::make_unique<Poll>([this] {
            if (!report_)
                return true;
            if (epochNow() - clicked_ > patience_) {
                fail("no first page within the patience");
                tavelon::bench::clickButton(*report_, tavelon::bench::closeId);
                return true;
            }
            auto* view = tavelon::bench::findControl<wxWebView>(report_);
            wxString text;
            if (!view || view->IsBusy() ||
                !view->RunScript("document.body ? document.body.textContent : ''", &text) ||
                text.empty())
                return false;
            firstPage_ = epochNow();
            const double now = firstPage_;
            longestGap_ = std::max(longestGap_, now - lastTurn_);
            std::printf("rows_seconds=%.6f window_seconds=%.6f first_page_seconds=%.6f "
                        "blank_seconds=%.6f pages_so_far=%ld\n",
                        rowsMade_ > 0 ? rowsMade_ - clicked_ : -1, opened_ - clicked_,
                        firstPage_ - clicked_, longestGap_, soFar(*report_));
            std::fflush(stdout);
            done_ = failure_.empty();
            tavelon::bench::clickButton(*report_, tavelon::bench::closeId);
            return true;
        }));
    }

    // The pages counted so far, as the window's count says.
    static long soFar(wxDialog& dialog) {
        auto* field = dynamic_cast<wxWindow*>(dialog.FindWindow(tavelon::bench::pageFieldId));
        if (!field || !field->IsShown())
            return 1;
        std::vector<wxWindow*> windows{&dialog};
        for (std::size_t i = 0; i < windows.size(); ++i) {
            for (wxWindow* child : windows[i]->GetChildren())
                windows.push_back(child);
            long count = 0;
            if (windows[i] != &dialog && windows[i]->IsShown() &&
                windows[i]->GetLabel().StartsWith("z ") &&
                windows[i]->GetLabel().AfterFirst(' ').BeforeFirst(' ').ToLong(&count))
                return count;
        }
        return 0;
    }

    void closeRegister() {
        tavelon::assets::TMainModule* module = tavelon::assets::MainModule;
        if (module && module->TavelonDb && module->TavelonDb->hasForm())
            module->TavelonDb->form()->Close();
    }

    void fail(const std::string& why) {
        if (failure_.empty())
            failure_ = why;
    }

    bool loggedIn_ = false;
    wxDialog* form_ = nullptr;
    wxDialog* report_ = nullptr;
    double patience_ = 900;
    double clicked_ = -1;
    double opened_ = -1;
    double rowsMade_ = -1;
    double firstPage_ = -1;
    double lastTurn_ = 0;
    double longestGap_ = 0;
    bool done_ = false;
    std::string failure_;
    std::vector<std::unique_ptr<Poll>> polls_;
};

// Made before main, so that nothing the program does comes before it; gone after main.
ReportClickWatch watch;

} // namespace
