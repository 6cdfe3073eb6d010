// Linked beside the program's own main into tavelon_start_bench: the program starts exactly as
// bin/tavelon starts, and this watcher, made before main runs, notes the moments a user sees.
// The login window on the screen, answered as offered (the user it names, on to the password
// and OK), and the register's rows on the screen, after which the register is closed and
// the program ends as its user ends it. Prints four lines:
//   path=start.login  from the launch to the login window on the screen
//   path=start.rows   from the login's answer to the register's first rows on the screen
//   path=start.whole  from the login's answer to the whole register read behind them
//   path=start        both together (the time the login window waited for its answer left out)
// with the round trips and bytes the bench's relay counted in each (bench/proxy_count.h). The
// launch is the moment in TAVELON_BENCH_LAUNCHED (seconds since the epoch, taken by the shell
// that started the program), else the moment this watcher was made. Any other window shown
// modally, or no whole register within a minute, fails the run.

#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "bench/program_watch.h"
#include "bench/proxy_count.h"
#include "main/register/MainModuleUnit.h"
#include "platform/wx/window_mapping.h"

#include <wx/bmpbuttn.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using tavelon::bench::click;
using tavelon::bench::collectNext;
using tavelon::bench::epochNow;
using tavelon::bench::Poll;
using tavelon::bench::ProxyCount;
using tavelon::bench::proxyCount;
using tavelon::bench::registerWithRows;

constexpr const char* kLoginTitle = "Witamy";
constexpr std::chrono::seconds kPatience{60};

// A moment and what the relay had counted by then.
struct Mark {
    double at = 0;
    std::optional<ProxyCount> counted;

    static Mark now() { return {epochNow(), proxyCount()}; }
};

class StartWatch : public wxModalDialogHook {
public:
    StartWatch() {
        try {
            launch_.counted = proxyCount();
        } catch (const std::exception& e) {
            std::cerr << "tavelon_start_bench: " << e.what() << '\n';
            std::_Exit(1);
        }
        const char* launched = std::getenv("TAVELON_BENCH_LAUNCHED");
        launch_.at = launched && *launched ? std::strtod(launched, nullptr) : epochNow();
        Register();
    }
    ~StartWatch() override {
        Unregister();
        // The toolkit is gone by now: its timers are left to the process's end.
        for (std::unique_ptr<Poll>& poll : polls_)
            static_cast<void>(poll.release());
        // The program ended without the register's rows: the run failed, whatever it answers.
        if (!done_) {
            std::cerr << "tavelon_start_bench: "
                      << (failure_.empty() ? "the register never showed its rows" : failure_)
                      << '\n';
            std::_Exit(1);
        }
    }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

protected:
    int Enter(wxDialog* dialog) override {
        if (loginShown_ || dialog->GetTitle() != kLoginTitle) {
            // No other window belongs to the start: it would wait for a user.
            fail("a window \"" + dialog->GetTitle().utf8_string() + "\" opened");
            return wxID_CANCEL;
        }
        loginShown_ = true;
        wxWeakRef<wxDialog> login(dialog);
        polls_.emplace_back(std::make_unique<Poll>([this, login] {
            if (!login)
                return true;
            if (!tavelon::platform::framedCorner(*login))
                return false;
            login_ = Mark::now();
            answer(*login);
            return true;
        }));
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    // The user the window names, on to the password (none on the bench's register) and OK.
    void answer(wxDialog& login) {
        answered_ = Mark::now();
        std::vector<wxWindow*> next;
        collectNext(login, next);
        for (wxWindow* button : next)
            click(*button);
        wxWindow* ok = login.FindWindow(wxID_OK);
        if (!ok) {
            fail("the login window has no OK");
            login.EndModal(wxID_CANCEL);
            return;
        }
        click(*ok);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        polls_.emplace_back(std::make_unique<Poll>([this, deadline] {
            if (std::chrono::steady_clock::now() > deadline) {
                fail("the register not read within " + std::to_string(kPatience.count()) +
                     " s of the login");
                closeRegister();
                return true;
            }
            tavelon::kestrel::TDbEditorForm* form = registerWithRows();
            if (!form)
                return false;
            if (!firstRows_) {
                firstRows_ = Mark::now();
                firstCount_ = form->dataSource().DataSet()->RecordCount();
            }
            // The rest of the register is read behind the rows shown.
            if (form->producer().state() != 0)
                return false;
            print(form->dataSource().DataSet()->RecordCount(), Mark::now());
            done_ = failure_.empty();
            form->Close();
            return true;
        }));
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

    static void line(const std::string& path, double seconds, const Mark& from, const Mark& to,
                     long long rows) {
        std::string text = "path=" + path;
        char figure[64];
        std::snprintf(figure, sizeof figure, " seconds=%.6f", seconds);
        text += figure;
        if (from.counted && to.counted) {
            text +=
                " round_trips=" + std::to_string(to.counted->roundTrips - from.counted->roundTrips);
            text += " connections=" +
                    std::to_string(to.counted->connections - from.counted->connections);
            text += " bytes_up=" + std::to_string(to.counted->upBytes - from.counted->upBytes);
            text +=
                " bytes_down=" + std::to_string(to.counted->downBytes - from.counted->downBytes);
        }
        if (rows >= 0)
            text += " rows=" + std::to_string(rows);
        std::snprintf(figure, sizeof figure, " began=%.6f ended=%.6f", from.at, to.at);
        text += figure;
        std::cout << text << std::endl;
    }

    void print(long long rows, const Mark& whole) const {
        const Mark& shown = *firstRows_;
        line("start.login", login_.at - launch_.at, launch_, login_, -1);
        line("start.rows", shown.at - answered_.at, answered_, shown, firstCount_);
        line("start.whole", whole.at - answered_.at, answered_, whole, rows);
        // The whole start less the login window's wait for its answer; the relay counted
        // nothing in that wait, so the counts run from the launch to the rows.
        line("start", (login_.at - launch_.at) + (shown.at - answered_.at), launch_, shown,
             firstCount_);
    }

    Mark launch_;
    Mark login_;
    Mark answered_;
    std::optional<Mark> firstRows_;
    long long firstCount_ = 0;
    bool loginShown_ = false;
    bool done_ = false;
    std::string failure_;
    std::vector<std::unique_ptr<Poll>> polls_;
};

// Made before main, so that nothing the program does comes before it; gone after main.
StartWatch watch;

} // namespace
