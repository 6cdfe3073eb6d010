// The library's dialogs over a host built on the toolkit: the wrapper patterns and the progress
// dialog.
#include "platform/progress.h"
#include "ui/windows/host_window.h"
#include "ui/windows/progress.h"
#include "ui/tavelon_ui.h"
#include "ui/windows/window_helpers.h"

#include "tavelon/test/window_controls.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

#include <wx/generic/progdlgg.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

// The host program's main window: shown, and its top window.
class HostFrame {
public:
    HostFrame()
        : frame_(new wxFrame(nullptr, wxID_ANY, "Tavelon")) {
        frame_->Show();
        wxTheApp->SetTopWindow(frame_.get());
    }
    ~HostFrame() {
        // At once, not at the next idle time: the next test finds no window of this one.
        delete frame_.get();
    }
    wxFrame* operator->() const { return frame_.get(); }
    wxFrame* get() const { return frame_.get(); }

private:
    wxWeakRef<wxFrame> frame_;
};

// A log target that shows its messages only when flushed, as the host's does.
class FlushRecorder : public wxLog {
public:
    FlushRecorder()
        : previous_(wxLog::SetActiveTarget(this)) {}
    ~FlushRecorder() override { wxLog::SetActiveTarget(previous_); }

    void Flush() override {
        shown.insert(shown.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    bool wasShown(const wxString& text) const {
        for (const wxString& message : shown)
            if (message == text)
                return true;
        return false;
    }
    std::vector<wxString> shown;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
        pending_.push_back(message);
    }

private:
    wxLog* previous_;
    std::vector<wxString> pending_;
};

// Runs a modal dialog that closes itself once its loop runs.
int runModal(wxWindow* parent) {
    wxDialog dialog(parent, wxID_ANY, "Dialog");
    dialog.CallAfter([&dialog] { dialog.EndModal(wxID_OK); });
    return dialog.ShowModal();
}

TEST(DialogPattern, DisablesTheHostWhileTheDialogRunsThenShowsTheLogAndGivesItBack) {
    HostFrame host;
    FlushRecorder log;
    wxWindow* parent = nullptr;
    bool disabledDuring = false;
    runDialog([&](wxWindow* p) {
        parent = p;
        disabledDuring = !host->IsEnabled();
        EXPECT_EQ(runModal(p), wxID_OK);
        wxLogError(utf8("Zapis nie powiódł się."));
        EXPECT_FALSE(log.wasShown(utf8("Zapis nie powiódł się.")));
    });
    EXPECT_EQ(parent, host.get());
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(host->IsEnabled());
    EXPECT_TRUE(log.wasShown(utf8("Zapis nie powiódł się.")));
    // The wrapper is gone, the host's window is not.
    EXPECT_FALSE(host->IsBeingDeleted());
    EXPECT_TRUE(host->IsShown());
}

TEST(DialogPattern, AFailingDialogStillGivesTheHostBack) {
    HostFrame host;
    FlushRecorder log;
    EXPECT_THROW(runDialog([&](wxWindow*) {
                     wxLogError("przed błędem");
                     throw std::runtime_error("dialog failed");
                 }),
                 std::runtime_error);
    EXPECT_TRUE(host->IsEnabled());
    EXPECT_TRUE(log.wasShown("przed błędem"));
}

TEST(DialogPattern, WithoutAHostWindowTheDialogHasNoParent) {
    ASSERT_EQ(hostForegroundWindow(), nullptr);
    FlushRecorder log;
    bool shown = false;
    wxWindow* parent = nullptr;
    runDialog([&](wxWindow* p) {
        shown = true;
        parent = p;
        EXPECT_EQ(runModal(p), wxID_OK);
        wxLogMessage("bez okna");
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(parent, nullptr);
    EXPECT_TRUE(log.wasShown("bez okna"));
}

// The host's own modal dialog has disabled its main window; a library dialog run over that
// window must leave it disabled and unfocused, else the main window takes clicks under the
// host's dialog that is still open.
TEST(DialogPattern, AWindowTheHostHadDisabledStaysDisabled) {
    HostFrame host;
    wxButton* button = new wxButton(host.get(), wxID_ANY, "OK");
    for (const bool hostDisabled : {true, false}) {
        SCOPED_TRACE(hostDisabled ? "disabled by the host" : "enabled");
        host->Enable(!hostDisabled);
        button->SetFocus();
        HostWindow wrapper;
        ASSERT_EQ(wrapper.window(), host.get());
        runWithKeptWrapper(wrapper, [&] {
            // Nested runs over the same wrapper give the state back once, at the outer end.
            runWithKeptWrapper(wrapper, [] {});
            EXPECT_FALSE(host->IsThisEnabled());
            runModal(wrapper.window());
        });
        EXPECT_EQ(host->IsThisEnabled(), !hostDisabled);
    }
    host->Enable();
}

// Under a modal dialog of the host the toolkit leaves the main window enabled: the dialog is
// the foreground, so the library never gives the main window the focus over it.
TEST(DialogPattern, AModalDialogOfTheHostIsItsForeground) {
    HostFrame host;
    wxDialog dialog(host.get(), wxID_ANY, utf8("Księgowość"));
    wxWindow* found = nullptr;
    dialog.CallAfter([&] {
        found = hostForegroundWindow();
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    EXPECT_EQ(found, &dialog);
    EXPECT_EQ(hostForegroundWindow(), host.get());
}

TEST(KeptWrapper, StaysOverTheSameWindowAcrossDialogsAndOutlivesIt) {
    auto host = std::make_unique<HostFrame>();
    HostWindow kept;
    ASSERT_EQ(kept.window(), host->get());
    // Another window comes to the front: the kept wrapper stays with the first.
    HostFrame other;
    for (int run = 0; run < 2; ++run) {
        FlushRecorder log;
        bool disabledDuring = false;
        runWithKeptWrapper(kept, [&] {
            disabledDuring = !(*host)->IsEnabled();
            runModal(kept.window());
            wxLogWarning("raz");
        });
        EXPECT_TRUE(disabledDuring);
        EXPECT_TRUE((*host)->IsEnabled());
        EXPECT_TRUE(log.wasShown("raz"));
    }
    EXPECT_EQ(kept.window(), host->get());
    // The host destroys its window first: the wrapper leaves it alone.
    delete host->get();
    EXPECT_EQ(kept.window(), nullptr);
    runWithKeptWrapper(kept, [] {});
}

wxGenericProgressDialog* shownProgressDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window);
            dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

// The library started in the host (as the program starts it), stopped again afterwards.
class ProgressExports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(init_wx(), 1); }
    void TearDown() override { close_wx(); }
};

TEST(ProgressExportsUnstarted, BeforeTheStartAndAfterTheStopNoDialogIsShownButTheRefusalIsLogged) {
    HostFrame host;
    FlushRecorder log;
    const wxString refusal =
        utf8("Biblioteka nie jest uruchomiona: pominięto create_progress_dialog.");
    create_progress_dialog("Amortyzacja", "", 10);
    EXPECT_EQ(shownProgressDialog(), nullptr);
    EXPECT_TRUE(host->IsEnabled());
    EXPECT_TRUE(log.wasShown(refusal));
    EXPECT_EQ(update_progress_dialog(1, "Pozycja 1"), 1);
    delete_progress_dialog();

    ASSERT_EQ(init_wx(), 1);
    close_wx();
    log.shown.clear();
    create_progress_dialog("Amortyzacja", "", 10);
    EXPECT_EQ(shownProgressDialog(), nullptr);
    EXPECT_TRUE(host->IsEnabled());
    EXPECT_EQ(log.shown.size(), 1u);
    EXPECT_TRUE(log.wasShown(refusal));
}

TEST_F(ProgressExports, TheHostWaitsUnderTheDialogAndAnAbortIsAnsweredOnEveryLaterUpdate) {
    HostFrame host;
    FlushRecorder log;
    create_progress_dialog("Amortyzacja", utf8("Naliczanie odpisów…").utf8_str(), 10);
    EXPECT_FALSE(host->IsEnabled());
    wxGenericProgressDialog* dialog = shownProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Amortyzacja");
    EXPECT_EQ(dialog->GetMessage(), utf8("Naliczanie odpisów…"));

    const wxPoint position = dialog->GetPosition();
    set_progress_dialog_size(420, 180);
    EXPECT_EQ(dialog->GetSize(), wxSize(420, 180));
    EXPECT_EQ(dialog->GetPosition(), position);

    EXPECT_EQ(update_progress_dialog(1, "Pozycja 1"), 1);
    EXPECT_EQ(dialog->GetValue(), 1);
    EXPECT_EQ(dialog->GetMessage(), "Pozycja 1");
    // An empty message keeps the shown one.
    EXPECT_EQ(update_progress_dialog(2, nullptr), 1);
    EXPECT_EQ(dialog->GetMessage(), "Pozycja 1");

    ASSERT_NE(tavelon::test::controlWithId<wxButton>(dialog, wxID_CANCEL), nullptr);
    tavelon::test::clickButton(dialog, wxID_CANCEL);

    EXPECT_EQ(update_progress_dialog(3, "Pozycja 3"), 0);
    EXPECT_EQ(update_progress_dialog(4, "Pozycja 4"), 0);
    EXPECT_EQ(update_progress_dialog(12, nullptr), 0);
    EXPECT_FALSE(host->IsEnabled());

    wxLogError("Przerwano naliczanie.");
    delete_progress_dialog();
    EXPECT_EQ(shownProgressDialog(), nullptr);
    EXPECT_TRUE(host->IsEnabled());
    EXPECT_TRUE(log.wasShown("Przerwano naliczanie."));
}

TEST_F(ProgressExports, ANewRunFinishesTheOldOneAndTheMaximumHidesTheDialog) {
    HostFrame host;
    create_progress_dialog("Pierwszy", "", 5);
    create_progress_dialog("Drugi", "", 3);
    int shown = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxGenericProgressDialog*>(window))
            ++shown;
    EXPECT_EQ(shown, 1);
    ASSERT_NE(shownProgressDialog(), nullptr);
    EXPECT_EQ(shownProgressDialog()->GetTitle(), "Drugi");
    // A value past the maximum counts as the maximum, which hides the dialog.
    EXPECT_EQ(update_progress_dialog(7, "koniec"), 1);
    EXPECT_EQ(shownProgressDialog(), nullptr);
    // The host waits for delete_progress_dialog, not for the dialog to hide.
    EXPECT_FALSE(host->IsEnabled());
    delete_progress_dialog();
    EXPECT_TRUE(host->IsEnabled());
}

TEST_F(ProgressExports, AnEmptyRunShowsAndEndsWithoutComplaint) {
    // Nothing to do (no items).
    HostFrame host;
    FlushRecorder log;
    create_progress_dialog("Amortyzacja", "", 0);
    ASSERT_NE(shownProgressDialog(), nullptr);
    EXPECT_EQ(update_progress_dialog(0, ""), 1);
    delete_progress_dialog();
    EXPECT_TRUE(host->IsEnabled());
    EXPECT_TRUE(log.shown.empty());
}

} // namespace

// A report's script runs under a progress window the user cannot stop half-way.
TEST(ProgressWindowWithoutAbort, OffersNoCancelButtonAndGoesOnToTheEnd) {
    HostFrame host;
    ProgressWindow window;
    {
        tavelon::platform::ProgressScope run(window, "Generating report",
                                             "Generating report, please wait ...", 100, false);
        wxGenericProgressDialog* dialog = shownProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(tavelon::test::controlWithId<wxButton>(dialog, wxID_CANCEL), nullptr);
        EXPECT_FALSE(host->IsEnabled());
        EXPECT_TRUE(run.update(57, "57 percent completed."));
        EXPECT_EQ(dialog->GetValue(), 57);
    }
    EXPECT_EQ(shownProgressDialog(), nullptr);
    EXPECT_TRUE(host->IsEnabled());
}

// The real progress window, with what its dialog showed after each update it was given.
class WatchedProgressWindow : public ProgressWindow {
public:
    bool update(long value, const std::string& message) override {
        const bool going = ProgressWindow::update(value, message);
        ++shown;
        lastValue = dialog()->GetValue();
        lastMessage = dialog()->GetMessage();
        return going;
    }
    // The run's clock: a microsecond further at each reading, so that the pace is judged by the
    // run's own time and not by how busy the machine is.
    tavelon::platform::ProgressPace::Clock::time_point now() const override {
        return tavelon::platform::ProgressPace::Clock::time_point() +
               std::chrono::microseconds(++readings);
    }
    // The seconds the run's clock has gone.
    double seconds() const { return static_cast<double>(readings) / 1e6; }

    int lastValue = -1;
    wxString lastMessage;
    // The updates the pace let through to the window.
    int shown = 0;
    mutable long readings = 0;
};

// A run that updates its window a million times in a tight loop: the window shows at most
// ten updates a second of the run's clock, each painted at most twice, and it ends on the last
// value and message, though that value came between two paints and is not the bar's maximum.
TEST(ProgressWindowPace, AMillionUpdatesPaintAboutTenTimesASecondAndShowTheLast) {
    HostFrame host;
    WatchedProgressWindow window;
    constexpr long kUpdates = 1'000'000;
    int paints = 0;
    int paintsInLoop = 0;
    int shownInLoop = 0;
    double seconds = 0;
    {
        tavelon::platform::ProgressScope run(window, "Raport", "Tworzenie raportu", kUpdates + 1,
                                             true);
        wxGenericProgressDialog* dialog = shownProgressDialog();
        ASSERT_NE(dialog, nullptr);
        // The window's own first paints are over before the count starts.
        tavelon::test::waitFor([&] { return dialog->IsShownOnScreen(); }, 10000);
        dialog->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        // Mapped is not yet painted: the count starts once the window has painted and then
        // gone a tenth of a second without a paint.
        EXPECT_TRUE(tavelon::test::waitFor([&] { return paints > 0; }, 10000));
        for (int wait = 0; wait < 50 && !tavelon::test::keepsHolding(
                                            [&, seen = paints] { return paints == seen; }, 100);
             ++wait) {
        }
        paints = 0;
        run.countWith([](long row) { return "lp: " + std::to_string(row); });
        window.shown = 0;
        const double start = window.seconds();
        for (long row = 1; row <= kUpdates; ++row)
            ASSERT_TRUE(run.update(row));
        seconds = window.seconds() - start;
        paintsInLoop = paints;
        shownInLoop = window.shown;
    }
    // The count sees the window's paints: the first and the last update's at least.
    EXPECT_GT(paints, 0);
    // The first update shown at once, then one for each full tenth of a second.
    EXPECT_GE(shownInLoop, static_cast<int>(10 * seconds))
        << shownInLoop << " updates shown in " << seconds << " s";
    EXPECT_LE(shownInLoop, 1 + static_cast<int>(10 * seconds))
        << shownInLoop << " updates shown in " << seconds << " s";
    // Each shown update paints the toolkit's dialog at most twice (its own paint, and again
    // once its message's new width is laid out), with one more for a paint the window manager
    // asks for as the window comes up.
    EXPECT_LE(paintsInLoop, 2 * shownInLoop + 1)
        << paintsInLoop << " paints for " << shownInLoop << " updates shown";
    EXPECT_EQ(window.lastValue, kUpdates);
    EXPECT_EQ(window.lastMessage, "lp: 1000000");
    EXPECT_EQ(shownProgressDialog(), nullptr);
}

// The window's paints during a run are the toolkit's own: none passes through an erase of the
// background, whose device context looks the dialog's font and colours up in the theme anew on
// every paint.
TEST(ProgressWindowPace, ItsPaintsGoWithoutAnErase) {
    HostFrame host;
    ProgressWindow window;
    int paints = 0;
    int erasures = 0;
    {
        tavelon::platform::ProgressScope run(window, "Eksport", "Eksport danych", 1000, true);
        wxGenericProgressDialog* dialog = shownProgressDialog();
        ASSERT_NE(dialog, nullptr);
        tavelon::test::waitFor([&] { return dialog->IsShownOnScreen(); }, 10000);
        dialog->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        dialog->Bind(wxEVT_ERASE_BACKGROUND, [&](wxEraseEvent& event) {
            ++erasures;
            event.Skip();
        });
        // Updates a pace apart, each shown, until the window has painted a few of them.
        for (long row = 1; row < 1000 && paints < 3; ++row) {
            ASSERT_TRUE(run.update(row, "Eksport danych (" + std::to_string(row) + ") ..."));
            const auto next =
                std::chrono::steady_clock::now() + tavelon::platform::ProgressPace::kShowEvery;
            tavelon::test::waitFor([&] { return std::chrono::steady_clock::now() >= next; }, 1000);
        }
    }
    EXPECT_GE(paints, 3);
    EXPECT_EQ(erasures, 0);
}

// A count's message grows with its digits, in a run that began with none: every update shows the
// whole message inside the window, and the message is widened (the window fitted to it again,
// which reads the monitor under it and its work area from the X server) only when a message
// outgrows the room kept for it, not for every count with one more digit.
TEST(ProgressWindowPace, ACountsMessageIsShownWholeAndSeldomWidened) {
    HostFrame host;
    ProgressWindow window;
    window.begin("Amortyzacja", "", 10'000'000, true);
    wxGenericProgressDialog* dialog = shownProgressDialog();
    ASSERT_NE(dialog, nullptr);
    wxStaticText* message = nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && !message)
            message = text;
    ASSERT_NE(message, nullptr);
    int widenings = 0;
    int width = message->GetSize().x;
    for (const long count : {1L, 9L, 10L, 99L, 100L, 999L, 1'000L, 9'999L, 10'000L, 99'999L,
                             100'000L, 999'999L, 1'000'000L}) {
        const std::string text = "Wyliczanie amortyzacji (" + std::to_string(count) + ") ...";
        ASSERT_TRUE(window.update(count, text));
        EXPECT_EQ(message->GetLabel().utf8_string(), text);
        EXPECT_GE(message->GetSize().x, message->GetTextExtent(message->GetLabel()).x) << text;
        EXPECT_LE(message->GetRect().GetRight(), dialog->GetClientSize().x) << text;
        if (message->GetSize().x > width)
            ++widenings;
        width = message->GetSize().x;
    }
    window.end();
    // Seven digit counts: widened for the first and then once for every two digits more.
    EXPECT_LE(widenings, 3);
}

// Made while a dialog of the host runs, the progress window belongs to that dialog: the window
// manager keeps it above the dialog, and the dialog above the main window when it goes.
TEST(ProgressWindowOverADialog, BelongsToTheDialogAndDisablesIt) {
    HostFrame host;
    wxDialog dialog(host.get(), wxID_ANY, "Eksport / import danych");
    wxWindow* parent = nullptr;
    bool dialogDisabled = false;
    tavelon::test::runModal(dialog, [&] {
        ProgressWindow window;
        window.begin("Import", "", 10, true);
        parent = window.dialog() ? window.dialog()->GetParent() : nullptr;
        dialogDisabled = !dialog.IsThisEnabled();
        window.end();
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(parent, &dialog);
    EXPECT_TRUE(dialogDisabled);
    EXPECT_TRUE(dialog.IsThisEnabled());
}

// An import counts the bytes of a file that may pass the toolkit's int: the bar is scaled, never
// overrun. A count the server could not give makes the bar pulse.
TEST(ProgressWindowCounts, ALongCountIsScaledAndAnUnknownOnePulses) {
    HostFrame host;
    ProgressWindow window;
    window.begin("Import", "", 6'000'000'000L, false);
    ASSERT_NE(window.dialog(), nullptr);
    const int range = window.dialog()->GetRange();
    EXPECT_GT(range, 0);
    EXPECT_TRUE(window.update(3'000'000'000L, "połowa"));
    EXPECT_NEAR(window.dialog()->GetValue(), range / 2, 1);
    EXPECT_TRUE(window.update(5'999'999'999L, "prawie"));
    EXPECT_LE(window.dialog()->GetValue(), range);
    window.end();

    window.begin("Eksport", "", -1, true);
    ASSERT_NE(window.dialog(), nullptr);
    EXPECT_TRUE(window.update(123'456, "Eksport (123456) ..."));
    EXPECT_EQ(window.dialog()->GetMessage(), "Eksport (123456) ...");
    window.end();
    EXPECT_EQ(window.dialog(), nullptr);
    EXPECT_TRUE(host->IsEnabled());
}

// What is logged with no target of the test's own, and flushed, as the progress window's end
// flushes: the test fails at once with the text, where the toolkit's target would show it in a
// box nobody closes and the program would wait behind it until its time is up.
TEST(TestProgramLog, AMessageWarningOrErrorFailsTheRunningTestAtOnce) {
    EXPECT_NONFATAL_FAILURE(
        {
            wxLogError("Nie zapisano pliku.");
            tavelon::ui::flushLog();
        },
        "error logged: Nie zapisano pliku.");
    EXPECT_NONFATAL_FAILURE(wxLogWarning("Brak danych."), "warning logged: Brak danych.");
    EXPECT_NONFATAL_FAILURE(wxLogMessage("Gotowe."), "message logged: Gotowe.");
    EXPECT_EQ(tavelon::test::shownWindow<wxDialog>(), nullptr);
}
