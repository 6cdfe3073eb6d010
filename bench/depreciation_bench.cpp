// The monthly depreciation run over the bench's asset table, timed against the server doing a
// set-based UPDATE of the same columns of the same rows, and the balance report over the same
// assets' history. Each run books the month due in one transaction (or builds the report) and
// prints one line of "key=value" figures; connecting is never timed.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "bench/main_window.h"
#include "bench/peak_rss.h"
#include "bench/proxy_count.h"
#include "bench/report_output_watch.h"
#include "bench/report_window.h"
#include "main/accounting/balance_reports.h"
#include "main/accounting/calcs_dialog_rules.h"
#include "main/accounting/depreciation_run.h"
#include "main/register/headless_context.h"
#include "platform/dynamic_library.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace tavelon;
using Clock = std::chrono::steady_clock;

// The same columns the run writes, computed by the server for every row (linear at the rate).
std::string setBasedUpdate(const accounting::CalculationMonth& due) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-01", due.year, due.month);
    const std::string d = std::string("'") + date + "'";
    return "UPDATE \"Tavelon\" SET \"Data Modyfikacji\"=CURRENT_DATE,"
           "\"Czas Modyfikacji\"=CAST(CURRENT_TIME AS TIME),\"Osoba Modyfikujaca\"='bench',"
           "\"Umorzenie Narast\"=COALESCE(\"Umorzenie Narast\",0)+"
           "round(COALESCE(\"Wartosc Poczatkowa\",0)*COALESCE(\"Stawka\",0)/1200,2),"
           "\"Amort Za Miesiac\"=round(COALESCE(\"Wartosc Poczatkowa\",0)*COALESCE(\"Stawka\",0)"
           "/1200,2),"
           "\"Umorz Za Miesiac\"=round(COALESCE(\"Wartosc Poczatkowa\",0)*COALESCE(\"Stawka\",0)"
           "/1200,2),"
           "\"Data Ost Obliczen\"=" +
           d + ",\"Data Peln Umorz\"=COALESCE(\"Data Peln Umorz\",NULL)," +
           "\"Umorzenie Narast Bil.\"=COALESCE(\"Umorzenie Narast Bil.\",0)+"
           "round(COALESCE(\"Wartosc Pocz. Bil.\",0)*COALESCE(\"Stawka Bil.\",0)/1200,2),"
           "\"Amort Za Miesiac Bil.\"=round(COALESCE(\"Wartosc Pocz. Bil.\",0)*"
           "COALESCE(\"Stawka Bil.\",0)/1200,2)";
}

using tavelon::bench::peakRssBytes;

// With TAVELON_BENCH_WINDOW=1 the run shows the library's real progress window on the display,
// as the program's runs do: the library started as the program starts it (init_wx), its
// progress functions bound and the program's main window shown under the window; else the table
// has none and the run shows nothing.
class ShownProgress {
public:
    ShownProgress(const std::string& library, assets::DialogLibraryFunctions& table) {
        const char* window = std::getenv("TAVELON_BENCH_WINDOW");
        if (!window || std::string_view(window) != "1")
            return;
        ui_.emplace(library);
        table.create_progress_dialog =
            ui_->function<decltype(&::create_progress_dialog)>("create_progress_dialog");
        table.set_progress_dialog_size =
            ui_->function<decltype(&::set_progress_dialog_size)>("set_progress_dialog_size");
        table.update_progress_dialog =
            ui_->function<decltype(&::update_progress_dialog)>("update_progress_dialog");
        table.delete_progress_dialog =
            ui_->function<decltype(&::delete_progress_dialog)>("delete_progress_dialog");
        close_ = ui_->function<decltype(&::close_wx)>("close_wx");
        if (ui_->function<decltype(&::init_wx)>("init_wx")() != 1)
            throw std::runtime_error("the library did not start on the display");
        host_ = tavelon::bench::showMainWindow(wxString::FromUTF8("Nalicz amortyzację"));
    }
    ~ShownProgress() {
        delete host_;
        if (close_)
            close_();
    }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

    bool shown() const { return ui_.has_value(); }
    // The library's function, once it was started on the display.
    template <class Function>
    Function function(const char* name) {
        return ui_->function<Function>(name);
    }

private:
    std::optional<platform::DynamicLibrary> ui_;
    decltype(&::close_wx) close_ = nullptr;
    wxFrame* host_ = nullptr;
};

// The report window the library opens over a page file, watched as the user watches it: the
// time to its first page on the screen, to its page count complete, and to its last page shown
// (reached by its Last button), from the moment the window was asked for; then it is closed.
class ReportWindowWatch : public wxModalDialogHook {
public:
    // firstPageOnly: closed once its first page is on the screen (a report of one page has
    // no page count to wait for).
    explicit ReportWindowWatch(Clock::time_point start, bool firstPageOnly = false)
        : start_(start)
        , firstPageOnly_(firstPageOnly) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { step(); });
        Register();
    }
    ~ReportWindowWatch() override { Unregister(); }

    double opened = -1;
    double firstPage = -1;
    double counted = -1;
    double lastPage = -1;
    long pages = 0;

protected:
    int Enter(wxDialog* dialog) override {
        // The report window, not a progress window before it.
        if (!dialog_ && bench::findControl<wxWebView>(dialog)) {
            dialog_ = dialog;
            opened = now();
            timer_.Start(5);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == dialog_) {
            timer_.Stop();
            dialog_ = nullptr;
        }
    }

private:
    static constexpr double giveUpSeconds = 900;

    double now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    // The text the web view shows once it has loaded; empty before.
    std::string shownText() const {
        auto* view = bench::findControl<wxWebView>(dialog_);
        wxString text;
        if (!view || view->IsBusy() ||
            !view->RunScript("document.body ? document.body.textContent : ''", &text))
            return {};
        return text.utf8_string();
    }
    void step() {
        if (busy_ || !dialog_)
            return;
        busy_ = true;
        if (std::getenv("TAVELON_BENCH_TRACE") && now() > traced_ + 1) {
            traced_ = now();
            auto* field = dynamic_cast<wxTextCtrl*>(dialog_->FindWindow(bench::pageFieldId));
            std::fprintf(stderr, "%.1f s: first %.1f counted %.1f pages %ld field %s text %zu\n",
                         now(), firstPage, counted, bench::finalPageCount(*dialog_),
                         field ? field->GetValue().utf8_string().c_str() : "-", shownText().size());
        }
        if (now() > giveUpSeconds) {
            std::fprintf(stderr, "the report window gave no last page in %.0f s\n", now());
            bench::clickButton(*dialog_, bench::closeId);
        } else if (firstPage < 0) {
            if (!shownText().empty()) {
                firstPage = now();
                if (firstPageOnly_)
                    bench::clickButton(*dialog_, bench::closeId);
            }
        } else if (counted < 0) {
            if ((pages = bench::finalPageCount(*dialog_)) > 0) {
                counted = now();
                countedText_ = shownText();
                bench::clickButton(*dialog_, bench::lastId);
            }
        } else if (lastPage < 0) {
            auto* field = dynamic_cast<wxTextCtrl*>(dialog_->FindWindow(bench::pageFieldId));
            if (field && field->GetValue() == wxString::Format("%ld", pages) &&
                !shownText().empty() && shownText() != countedText_) {
                lastPage = now();
                bench::clickButton(*dialog_, bench::closeId);
            }
        }
        busy_ = false;
    }

    Clock::time_point start_;
    bool firstPageOnly_ = false;
    wxDialog* dialog_ = nullptr;
    wxTimer timer_;
    bool busy_ = false;
    double traced_ = 0;
    // The page shown when the count was complete, before the last one.
    std::string countedText_;
};

// The balance report of the tax valuation over every asset, as one section of item rows with
// their values, depreciation and months.
constexpr int kReportMask =
    accounting::rcItem | accounting::rcValue | accounting::rcDepreciation | accounting::rcMonths;
constexpr const char* kEveryItem = "1=1";

accounting::BalanceReports balanceReports(kestrel::IDatabase& database,
                                          kestrel::TCustomIniFile& settings,
                                          const assets::DialogLibraryFunctions& table) {
    accounting::BalanceReports reports(settings, table, *database.sqlUnifier(),
                                       [](const std::string& name) { return name; });
    reports.setFrom(kestrel::TDateTime::fromDate(2025, 1, 1));
    reports.setTo(kestrel::TDateTime::fromDate(2025, 12, 31));
    reports.setKind(1);
    return reports;
}

// How often the text occurs in the file, read in pieces, never whole.
long long occurrences(const std::filesystem::path& path, std::string_view text) {
    std::ifstream in(path, std::ios::binary);
    long long found = 0;
    std::string window;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        window.append(buffer, static_cast<std::size_t>(in.gcount()));
        for (std::size_t at = window.find(text); at != std::string::npos;
             at = window.find(text, at + text.size()))
            ++found;
        // What may begin an occurrence that the next piece ends.
        window.erase(0, window.size() - std::min(window.size(), text.size() - 1));
    }
    return found;
}

// The page the report window got: its item rows (each begins with its number) and its sections
// of groups.
long long groupItemRows = -1;
long long groupSections = 0;
void countGroupPage(const char* path, int) {
    groupItemRows = occurrences(path, "<tr><td align=\"right\">");
    groupSections = occurrences(path, "<td colspan=\"11\">Grupa ");
    // Kept for a probe of the report window's printing, which needs the page after the run.
    if (const char* copy = std::getenv("TAVELON_BENCH_KEEP_PAGE"))
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
}

// The report's run as its window sees it: when the window was made, and a cancel answered at a
// moment chosen (TAVELON_BENCH_CANCEL_SECONDS after the click), through the functions the table
// had (the real window's, or none).
struct TimedWindow {
    Clock::time_point clicked;
    std::optional<Clock::time_point> made;
    std::optional<Clock::time_point> cancelled;
    // The window gone after the cancel: the moment the user sees the report stopped.
    std::optional<Clock::time_point> closed;
    double cancelAfter = -1;
    decltype(&::create_progress_dialog) create = nullptr;
    decltype(&::update_progress_dialog) update = nullptr;
    decltype(&::delete_progress_dialog) remove = nullptr;
};
TimedWindow timed;
void timedCreate(const char* title, const char* message, int maximum) {
    if (timed.create)
        timed.create(title, message, maximum);
    if (!timed.made)
        timed.made = Clock::now();
}
void timedDelete() {
    if (timed.remove)
        timed.remove();
    if (timed.cancelled && !timed.closed)
        timed.closed = Clock::now();
}
int timedUpdate(int value, const char* message) {
    const int answer = timed.update ? timed.update(value, message) : 1;
    const auto now = Clock::now();
    if (timed.cancelAfter >= 0 && !timed.cancelled &&
        std::chrono::duration<double>(now - timed.clicked).count() >= timed.cancelAfter) {
        timed.cancelled = now;
        return 0;
    }
    return answer;
}

// The report window's function of the library, behind one that counts the page's item rows.
decltype(&::report_dialog_html_file) shownReport = nullptr;
std::optional<Clock::time_point> pageHanded;
void countAndShowGroupPage(const char* path, int systemPrintDialog) {
    pageHanded = Clock::now();
    countGroupPage(path, systemPrintDialog);
    shownReport(path, systemPrintDialog);
}
// The same with the print dialog, through which the user prints to a file.
void countAndShowGroupPageAsking(const char* path, int) {
    countAndShowGroupPage(path, 1);
}

int balanceReport(const std::string& mode, const std::string& library, const std::string& out) {
    kestrel::IDatabase database;
    database.setDataBaseName("TAVELON");
    database.connect();
    kestrel::ITableIni settings(&database, "_SETTINGS");
    assets::DialogLibraryFunctions table;
    ShownProgress shown(library, table);
    accounting::BalanceReports reports = balanceReports(database, settings, table);
    if (mode == "balance.history") {
        // The history of every asset read whole, as one chunk of a section would hold it: in a
        // process of its own, so that the report's peak memory is the report's.
        std::printf("history_bytes=%zu\n",
                    reports.readHistory(reports.itemSelection() + " AND " + kEveryItem, "history")
                        .memoryBytes());
        return 0;
    }
    if (mode == "balance.statement") {
        std::printf("%s\n",
                    reports.historySelect(reports.itemSelection() + " AND " + kEveryItem).c_str());
        return 0;
    }
    if (mode == "balance.groups") {
        // The report by groups of the fixed assets, as the accounting form makes it (a category
        // with GUS symbols and depreciation), to the file the report window gets.
        table.report_dialog_html_file = countGroupPage;
        if (const char* at = std::getenv("TAVELON_BENCH_CANCEL_SECONDS"))
            timed.cancelAfter = std::atof(at);
        timed.create = std::exchange(table.create_progress_dialog, timedCreate);
        timed.update = std::exchange(table.update_progress_dialog, timedUpdate);
        timed.remove = std::exchange(table.delete_progress_dialog, timedDelete);
        const auto start = Clock::now();
        timed.clicked = start;
        reports.groupsReport("tavelon według grup", false, "\"Kategoria\"='tavelon'",
                             accounting::rcValue | accounting::rcGus | accounting::rcDepreciation |
                                 accounting::rcRate | accounting::roGrandTotal);
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        const auto since = [](Clock::time_point from, std::optional<Clock::time_point> to) {
            return to ? std::chrono::duration<double>(*to - from).count() : -1.0;
        };
        const double window = since(start, timed.made);
        if (timed.cancelled) {
            // Stopped: how long the window took to go after it said so, and the report to end.
            std::printf("rows=%lld window_seconds=%.6f cancelled_at=%.6f closed_seconds=%.6f "
                        "stopped_seconds=%.6f\n",
                        groupItemRows < 0 ? 0 : groupItemRows, window,
                        since(start, timed.cancelled), since(*timed.cancelled, timed.closed),
                        since(*timed.cancelled, end));
            return 0;
        }
        if (groupItemRows < 0)
            throw std::runtime_error("the report by groups reached no window");
        std::printf("rows=%lld sections=%lld seconds=%.6f window_seconds=%.6f\n", groupItemRows,
                    groupSections, seconds, window);
        return 0;
    }
    if (mode == "balance.sample") {
        // The fixed assets by groups over the current year, from the click to the page on the
        // screen in the real report window, as the accounting form shows it.
        if (!shown.shown())
            throw std::runtime_error("balance.sample needs TAVELON_BENCH_WINDOW=1 and a display");
        shownReport =
            shown.function<decltype(&::report_dialog_html_file)>("report_dialog_html_file");
        table.report_dialog_html_file = countAndShowGroupPage;
        const std::time_t now = std::time(nullptr);
        const int year = std::localtime(&now)->tm_year + 1900;
        reports.setFrom(kestrel::TDateTime::fromDate(year, 1, 1));
        reports.setTo(kestrel::TDateTime::fromDate(year, 12, 31));
        const auto clicked = Clock::now();
        ReportWindowWatch watch(clicked, true);
        // As the form's button runs it: the fixed assets, by groups, with depreciation.
        const std::string category = "Środki trwałe";
        accounting::runReport(
            reports,
            accounting::chooseReport(false, 0, true, true, accounting::reportTitle({}, category)),
            category);
        if (watch.firstPage < 0)
            throw std::runtime_error("the report window showed no page");
        // When the page was made and handed to the report window, when that window opened, and
        // when its page was on the screen.
        std::printf("rows=%lld page_seconds=%.6f window_seconds=%.6f first_page_seconds=%.6f\n",
                    groupItemRows,
                    pageHanded ? std::chrono::duration<double>(*pageHanded - clicked).count() : -1,
                    watch.opened, watch.firstPage);
        return 0;
    }
    if (mode == "balance.printed" || mode == "balance.saved") {
        // The report by groups of the fixed assets, as balance.groups makes it, opened in the
        // real report window as the button opens it and printed whole through its Print into
        // the PDF file (saved through its Save into the HTML file), the print dialog (the file
        // chooser) answered as the user answers it.
        if (!shown.shown() || out.empty())
            throw std::runtime_error(mode + " needs TAVELON_BENCH_WINDOW=1, a display and the "
                                            "file's path");
        shownReport =
            shown.function<decltype(&::report_dialog_html_file)>("report_dialog_html_file");
        table.report_dialog_html_file = countAndShowGroupPageAsking;
        const std::filesystem::path runtime = platform::runtimeFolder();
        bench::ReportOutputWatch watch(mode == "balance.printed"
                                           ? bench::ReportOutputWatch::Output::printed
                                           : bench::ReportOutputWatch::Output::saved,
                                       out, runtime);
        const auto start = Clock::now();
        reports.groupsReport("tavelon według grup", false, "\"Kategoria\"='tavelon'",
                             accounting::rcValue | accounting::rcGus | accounting::rcDepreciation |
                                 accounting::rcRate | accounting::roGrandTotal);
        if (!watch.failure.empty())
            throw std::runtime_error("no file: " + watch.failure);
        if (watch.fileSeconds < 0)
            throw std::runtime_error("the report window wrote no file");
        long left = 0;
        const std::uintmax_t leftBytes = bench::ReportOutputWatch::folderBytes(runtime, &left);
        std::printf("rows=%lld sections=%lld made_seconds=%.6f pages=%ld dialog_seconds=%.6f "
                    "file_seconds=%.6f rss_before_bytes=%lld rss_peak_growth_bytes=%lld "
                    "web_peak_bytes=%lld runtime_before_bytes=%ju runtime_peak_bytes=%ju "
                    "runtime_left_files=%ld "
                    "runtime_left_bytes=%ju file_bytes=%ju\n",
                    groupItemRows, groupSections,
                    pageHanded ? std::chrono::duration<double>(*pageHanded - start).count() : -1,
                    watch.pages, watch.dialogSeconds, watch.fileSeconds, watch.rssBefore,
                    watch.rssPeakGrowth, watch.webPeak, watch.runtimeBefore, watch.runtimePeak,
                    left, leftBytes, std::filesystem::file_size(out));
        return 0;
    }
    if (mode == "balance.shown" && !shown.shown())
        throw std::runtime_error("balance.shown needs TAVELON_BENCH_WINDOW=1 and a display");
    const long long rssBefore = peakRssBytes();
    const auto start = Clock::now();
    // The page as the report window gets it: written whole into its file.
    const std::optional<accounting::ReportPage> page =
        reports.sectionPage("", kEveryItem, nullptr, nullptr, "Razem", kReportMask, 100);
    if (!page)
        throw std::runtime_error("the report was abandoned");
    const accounting::ReportPageFile file(*page);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long long rssGrowth = peakRssBytes() - rssBefore;
    // Every asset gives one row of its own.
    const long long rows = occurrences(file.path(), "<tr>");
    // The caption, the head and the spacer rows are not items; nor is the total row.
    std::printf("rows=%lld seconds=%.6f rss_growth_bytes=%lld", rows - 4, seconds, rssGrowth);
    if (mode == "balance.shown") {
        // The report window over the file, as the program opens it once the rows are made.
        const auto report =
            shown.function<decltype(&::report_dialog_html_file)>("report_dialog_html_file");
        if (!bench::resetPeakRss())
            throw std::runtime_error("the peak memory cannot be started over");
        const long long before = bench::rssBytes();
        const auto asked = Clock::now();
        ReportWindowWatch watch(asked);
        report(file.path().c_str(), 0);
        if (watch.lastPage < 0)
            throw std::runtime_error("the report window closed before its last page showed");
        std::printf(" page_file_bytes=%lld window_seconds=%.6f first_page_seconds=%.6f "
                    "counted_seconds=%.6f "
                    "last_page_seconds=%.6f pages=%ld window_rss_before_bytes=%lld "
                    "window_peak_growth_bytes=%lld",
                    static_cast<long long>(std::filesystem::file_size(file.path())), watch.opened,
                    watch.firstPage, watch.counted, watch.lastPage, watch.pages, before,
                    bench::peakRssBytes() - before);
    }
    std::printf("\n");
    return 0;
}

int run(const std::string& mode, const std::string& library, const std::string& out) {
    if (mode == "balance.report" || mode == "balance.shown" || mode == "balance.statement" ||
        mode == "balance.history" || mode == "balance.groups" || mode == "balance.sample" ||
        mode == "balance.printed" || mode == "balance.saved")
        return balanceReport(mode, library, out);
    platform::RecordingPrompter prompter;
    platform::ScopedPrompter prompts(prompter);
    kestrel::IDatabase database;
    database.setDataBaseName("TAVELON");
    database.connect();
    assets::HeadlessContext context(database, "bench");
    const accounting::CalculationMonth due = accounting::nextCalculationMonth(database);
    if (!due.due)
        throw std::runtime_error("no month due: " + due.label);
    const std::string count = [&] {
        auto q = database.openQuery("SELECT COUNT(*) FROM \"Tavelon\"");
        return q ? q->Fields(0).AsString() : std::string("?");
    }();

    const auto start = Clock::now();
    if (mode == "depreciation.run") {
        platform::DynamicLibrary ui(library);
        assets::DialogLibraryFunctions table;
        table.depreciation = ui.function<decltype(&::depreciation)>("depreciation");
        const ShownProgress shown(library, table);
        accounting::DepreciationRun depreciationRun(database, table, context);
        const bench::ProxyMeter counted;
        const auto begun = Clock::now();
        if (depreciationRun.run(due.year, due.month) != accounting::RunResult::Done)
            throw std::runtime_error("the run failed");
        const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
        std::printf("rows=%s seconds=%.6f", count.c_str(), seconds);
        for (const auto& [key, value] : counted.figures())
            std::printf(" %s=%lld", key.c_str(), value);
        std::printf("\n");
        return 0;
    }
    if (mode != "depreciation.set" && mode != "depreciation.set_history")
        return 2;
    database.StartTransaction();
    if (!database.execQuery(setBasedUpdate(due)))
        throw std::runtime_error("the set-based update failed");
    if (mode == "depreciation.set_history" &&
        !database.execQuery("INSERT INTO \"Historia\" SELECT * FROM \"Tavelon\""))
        throw std::runtime_error("the history copy failed");
    database.Commit();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("rows=%s seconds=%.6f\n", count.c_str(), seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const bool toFile = mode == "balance.printed" || mode == "balance.saved";
    if (argc != 3 && !(argc == 4 && toFile)) {
        std::cerr << "usage: tavelon_depreciation_bench depreciation.run|depreciation.set|"
                     "depreciation.set_history|balance.report|balance.groups|balance.shown|"
                     "balance.sample|balance.statement|balance.history <libtavelon_ui.so>\n"
                     "       tavelon_depreciation_bench balance.printed <libtavelon_ui.so> "
                     "<file.pdf>\n"
                     "       tavelon_depreciation_bench balance.saved <libtavelon_ui.so> "
                     "<file.html>\n";
        return 2;
    }
    try {
        const int status = run(argv[1], argv[2], argc == 4 ? argv[3] : "");
        if (status == 2)
            std::cerr << "unknown mode " << argv[1] << '\n';
        return status;
    } catch (const std::exception& e) {
        std::cerr << "tavelon_depreciation_bench " << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
}
