/*
 * Drives one print of a report window and measures it, from inside the program's own modal
 * dialogs. Enter picks up the first dialog that holds a web view and starts a 50 ms timer; from
 * then on step does the work, one short look per turn. It waits for the page count, clicks Print,
 * answers the print dialog, then waits for the file or a failure, and finish takes the last
 * figures and closes the window. The results stay in the public fields.
 */
#include "bench/report_print_watch.h"

#include "bench/peak_rss.h"
#include "bench/report_window.h"

#include "tavelon/test/print_dialog.h"

#include <wx/dialog.h>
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
        // A process can end between the listing and this read; it is then left out.
        if (!std::getline(stat, line))
            continue;
        // The parent follows the state, after the name in parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        // With "12 (a) b) S 7" the last parenthesis is the one cut at, so a name with its own
        // shifts nothing: state gets S, parent 7.
        std::string state;
        long parent = 0;
        if (rest >> state >> parent && parent == ::getpid())
            children.push_back(entry.path().string());
    }
    return children;
}

} // namespace

ReportPrintWatch::ReportPrintWatch(std::filesystem::path pdf, std::filesystem::path runtime)
    : pdf_(std::move(pdf))
    , runtime_(std::move(runtime)) {
    // The file printer alone, as on a machine without printers: the dialog lists no others.
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { step(); });
    Register();
}

ReportPrintWatch::~ReportPrintWatch() {
    Unregister();
}

std::uintmax_t ReportPrintWatch::folderBytes(const std::filesystem::path& folder, long* files) {
    std::uintmax_t sum = 0;
    long count = 0;
    std::error_code ignored;
    // A folder that cannot be opened gives the end iterator at once, so both figures are 0.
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

double ReportPrintWatch::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

int ReportPrintWatch::Enter(wxDialog* dialog) {
    if (!dialog_ && findControl<wxWebView>(dialog)) {
        dialog_ = dialog;
        timer_.Start(50);
        // wxID_NONE lets the dialog open as usual; another value is returned from ShowModal
        // without showing it.
        return wxID_NONE;
    }
    // A message box stops the print: told, and answered so that the run ends.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        failure = box->GetMessage().utf8_string();
        return wxID_OK;
    }
    return wxID_NONE;
}

void ReportPrintWatch::Exit(wxDialog* dialog) {
    if (dialog == dialog_) {
        timer_.Stop();
        dialog_ = nullptr;
    }
}

void ReportPrintWatch::step() {
    if (busy_ || !dialog_)
        return;
    // The click below runs its handler inside this call, so a timer turn arriving meanwhile must
    // not enter again.
    busy_ = true;
    if (!clicked_) {
        // The whole report read first: the print alone is timed.
        if ((pages = finalPageCount(*dialog_)) > 0) {
            clicked_ = true;
            if (!resetPeakRss())
                failure = "the peak memory cannot be started over";
            rssBefore = rssBytes();
            runtimeBefore = runtimePeak = folderBytes(runtime_);
            for (const std::string& child : childProcesses())
                resetPeakRss(child);
            // Taken after the folder walk and the memory resets, so their cost stays out of the
            // times.
            start_ = std::chrono::steady_clock::now();
            clickButton(*dialog_, printId);
        }
    } else {
        // The folder is walked every fifth turn: it holds a file for each page printed.
        if (++runtimeTurn_ % 5 == 0)
            runtimePeak = std::max(runtimePeak, folderBytes(runtime_));
        if (dialogSeconds < 0)
            answerPrintDialog();
        std::error_code ignored;
        // The file must not exist before the print, as its mere presence ends the run.
        if (std::filesystem::exists(pdf_, ignored) || !failure.empty()) {
            if (failure.empty())
                printedSeconds = now();
            finish();
        } else if (now() > giveUpSeconds) {
            // At the limit of 6 * 3600 this reads "no file after 21600 s", and printedSeconds
            // stays -1.
            failure = "no file after " + std::to_string(static_cast<long>(now())) + " s";
            finish();
        }
    }
    busy_ = false;
}

// As the user answers it: the file printer chosen with the file, then Print.
void ReportPrintWatch::answerPrintDialog() {
    GtkPrintUnixDialog* dialog = test::shownPrintDialog();
    if (!dialog)
        return;
    if (test::printsToFile(dialog, pdf_)) {
        dialogSeconds = now();
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    } else {
        // Only names the printer and file; a later turn finds them set and sends the response.
        test::nameFilePrinter(dialog, pdf_);
    }
}

void ReportPrintWatch::finish() {
    timer_.Stop();
    // The last walk may be up to four turns old.
    runtimePeak = std::max(runtimePeak, folderBytes(runtime_));
    rssPeakGrowth = peakRssBytes() - rssBefore;
    // Read before the window is closed, while the web engine's processes can still be found.
    for (const std::string& child : childProcesses())
        webPeak += processStatusBytes(child, "VmHWM").value_or(0);
    clickButton(*dialog_, closeId);
}

} // namespace tavelon::bench
