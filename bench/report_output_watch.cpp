#include "bench/report_output_watch.h"

#include "bench/peak_rss.h"
#include "bench/report_window.h"

#include "tavelon/test/chooser_answer.h"
#include "tavelon/test/print_dialog.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/webview.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace tavelon::bench {

namespace {

// The processes this one started: the web engine's.
std::vector<std::string> childProcesses() {
    std::vector<std::string> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The parent follows the state, after the name in parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        long parent = 0;
        if (rest >> state >> parent && parent == ::getpid())
            children.push_back(entry.path().string());
    }
    return children;
}

} // namespace

ReportOutputWatch::ReportOutputWatch(Output output, std::filesystem::path file,
                                     std::filesystem::path runtime)
    : output_(output)
    , file_(std::move(file))
    , runtime_(std::move(runtime)) {
    // The file printer alone, as on a machine without printers: the dialog lists no others.
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { step(); });
    Register();
}

ReportOutputWatch::~ReportOutputWatch() {
    Unregister();
}

std::uintmax_t ReportOutputWatch::folderBytes(const std::filesystem::path& folder, long* files) {
    std::uintmax_t sum = 0;
    long count = 0;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file(ignored)) {
            ++count;
            sum += it->file_size(ignored);
        }
    if (files)
        *files = count;
    return sum;
}

double ReportOutputWatch::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

int ReportOutputWatch::Enter(wxDialog* dialog) {
    if (!dialog_ && findControl<wxWebView>(dialog)) {
        dialog_ = dialog;
        // Until the click, the time the window has taken to read its report.
        start_ = std::chrono::steady_clock::now();
        timer_.Start(50);
        return wxID_NONE;
    }
    // Shown, and answered from the timer once on the screen.
    if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
        chooser_ = chooser;
        return wxID_NONE;
    }
    // A message box stops the print: told, and answered so that the run ends.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        failure = box->GetMessage().utf8_string();
        return wxID_OK;
    }
    return wxID_NONE;
}

void ReportOutputWatch::Exit(wxDialog* dialog) {
    if (dialog == chooser_)
        chooser_ = nullptr;
    if (dialog == dialog_) {
        timer_.Stop();
        dialog_ = nullptr;
    }
}

void ReportOutputWatch::step() {
    if (busy_ || !dialog_)
        return;
    busy_ = true;
    if (!clicked_) {
        // The whole report read first: the print or the save alone is timed. A window that
        // never gets there, or a box it gave, ends the run.
        if (!failure.empty()) {
            finish();
        } else if (now() > giveUpSeconds) {
            failure = "the report was not read whole after " +
                      std::to_string(static_cast<long>(now())) + " s";
            finish();
        } else if ((pages = finalPageCount(*dialog_)) > 0) {
            clicked_ = true;
            if (!resetPeakRss())
                failure = "the peak memory cannot be started over";
            rssBefore = rssBytes();
            runtimeBefore = runtimePeak = folderBytes(runtime_);
            for (const std::string& child : childProcesses())
                if (!resetPeakRss(child))
                    failure = "the web engine's peak memory cannot be started over";
            start_ = std::chrono::steady_clock::now();
            // After this turn: Save's chooser runs its own loop, in which the turns go on.
            dialog_->CallAfter([this] {
                if (dialog_)
                    clickButton(*dialog_, output_ == Output::printed ? printId : saveId);
            });
        }
    } else {
        // The folder is walked every fifth turn: it holds a file for each page printed.
        if (++runtimeTurn_ % 5 == 0)
            runtimePeak = std::max(runtimePeak, folderBytes(runtime_));
        if (dialogSeconds < 0 && output_ == Output::printed)
            answerPrintDialog();
        if (dialogSeconds < 0 && output_ == Output::saved)
            answerChooser();
        std::error_code ignored;
        if (std::filesystem::exists(file_, ignored) || !failure.empty()) {
            if (failure.empty())
                fileSeconds = now();
            finish();
        } else if (now() > giveUpSeconds) {
            failure = "no file after " + std::to_string(static_cast<long>(now())) + " s";
            finish();
        }
    }
    busy_ = false;
}

// As the user answers it: the file printer chosen with the file, then Print.
void ReportOutputWatch::answerPrintDialog() {
    GtkPrintUnixDialog* dialog = test::shownPrintDialog();
    if (!dialog)
        return;
    if (test::printsToFile(dialog, file_)) {
        dialogSeconds = now();
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    } else {
        test::nameFilePrinter(dialog, file_);
    }
}

// As the user answers it: the folder chosen and the name typed, then Save once it has them.
void ReportOutputWatch::answerChooser() {
    if (!chooser_)
        return;
    auto* chooser = GTK_FILE_CHOOSER(chooser_->GetHandle());
    if (!test::chooserShown(chooser))
        return;
    if (!chooserNamed_) {
        test::nameChosenFile(chooser, file_);
        chooserNamed_ = true;
    } else if (test::choosesFile(chooser, file_)) {
        dialogSeconds = now();
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    }
}

void ReportOutputWatch::finish() {
    timer_.Stop();
    runtimePeak = std::max(runtimePeak, folderBytes(runtime_));
    rssPeakGrowth = peakRssBytes() - rssBefore;
    for (const std::string& child : childProcesses())
        webPeak += processStatusBytes(child, "VmHWM").value_or(0);
    clickButton(*dialog_, closeId);
}

} // namespace tavelon::bench
