#include "platform/last_folders.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/replacing_file.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/recording_progress.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/write_faults.h"
#include "tests/ui/reports/browser_support.h"
#include "tests/ui/reports/report_pages.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/reports/html_browser_web.h"
#include "ui/reports/html_browser_wx.h"
#include "ui/reports/make_html_browser.h"
#include "ui/reports/pdf_printout.h"
#include "ui/reports/web_page_pdf.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/html/htmlwin.h>
#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/print.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <numeric>
#include <optional>
#include <poll.h>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace tavelon::ui;
using namespace tavelon::test;
using tavelon::platform::MessageKind;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::ui::testing::ErrorLog;
using tavelon::ui::testing::TestFrame;
using tavelon::ui::testing::waitFor;

namespace {

constexpr long loadMs = 30000;
constexpr long printMs = 60000;

// A shown frame holding one browser that fills it.
class BrowserFrame : public TestFrame {
public:
    template <class Browser>
    Browser* hold(Browser* browser) {
        panel()->GetSizer()->Add(browser, 1, wxEXPAND);
        show();
        return browser;
    }
};

// Shows the page and waits until the engine has loaded it (the blank page a new view loads
// first does not count).
// The errors told to the user in a box, as the prompter shows them.
class ToldErrors {
public:
    std::vector<wxString> texts() const {
        std::vector<wxString> out;
        for (const auto& call : prompter_.calls())
            if (call.kind == tavelon::platform::MessageKind::Error)
                out.push_back(wxString::FromUTF8(call.text));
        return out;
    }

private:
    tavelon::platform::RecordingPrompter prompter_;
    tavelon::platform::ScopedPrompter scope_{prompter_};
};

bool showPage(HtmlBrowser_web& browser, const wxString& html) {
    bool loaded = false;
    auto onLoaded = [&loaded](wxWebViewEvent& event) {
        if (event.GetURL().StartsWith("file:"))
            loaded = true;
        event.Skip();
    };
    browser.webView()->Bind(wxEVT_WEBVIEW_LOADED, onLoaded);
    browser.setPage(html);
    const bool done = waitFor([&] { return loaded && !browser.webView()->IsBusy(); }, loadMs);
    browser.webView()->Unbind(wxEVT_WEBVIEW_LOADED, onLoaded);
    return done;
}

wxString script(HtmlBrowser_web& browser, const wxString& code) {
    wxString result;
    EXPECT_TRUE(browser.webView()->RunScript(code, &result)) << code;
    return result;
}

// Has the engine write the view's page as printing does and waits for its answer.
bool writePdf(wxWebView& view, const std::filesystem::path& pdf, WebPdfPaper paper = {}) {
    // The answer may come after a failed wait, when this frame is gone.
    auto written = std::make_shared<std::optional<bool>>();
    writeWebViewPdf(
        view, pdf.string(), paper, [written](bool ok) { *written = ok; },
        std::chrono::milliseconds(printMs));
    return waitFor([&] { return written->has_value(); }, 2 * printMs) && **written;
}

bool fileWritten(const std::filesystem::path& file) {
    return waitFor(
        [&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0; },
        printMs);
}

// Where the word stands across the page, in millimetres from the left edge of the paper.
double wordLeftMm(const std::string& bboxPage, const std::string& word) {
    const std::regex pattern("<word xMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
    std::smatch match;
    if (!std::regex_search(bboxPage, match, pattern))
        return -1;
    return std::stod(match[1].str()) * 25.4 / 72.0;
}

// The tables, header rows, body rows and column groups of the shown page.
wxString tableShape(HtmlBrowser_web& browser) {
    return script(browser, "[document.querySelectorAll('table').length,"
                           " document.querySelectorAll('thead tr').length,"
                           " document.querySelectorAll('tbody tr').length,"
                           " document.querySelectorAll('colgroup').length].join(' ')");
}

// The numbers n of the rows "Środek trwały n" on the page, in order.
std::vector<int> rowsOn(const std::string& page) {
    static const std::regex row("Środek trwały ([0-9]+)");
    std::vector<int> numbers;
    for (std::sregex_iterator i(page.begin(), page.end(), row), end; i != end; ++i)
        numbers.push_back(std::stoi((*i)[1].str()));
    return numbers;
}

} // namespace

TEST(HtmlBrowserWx, ShowsAPageWithPolishLetters) {
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_wx(frame.panel()));
    EXPECT_EQ(browser->htmlWindow()->GetName(), "htmlWindow");
    // The preview and the print dialogs stand over the browser's window, titled by the
    // report's own name; GTK's page setup takes the parent for a top-level window.
    EXPECT_EQ(browser->printing()->GetName(), wxGetTranslation("Report"));
    EXPECT_EQ(browser->printing()->GetParentWindow(), wxGetTopLevelParent(browser));
    EXPECT_TRUE(browser->printing()->GetParentWindow()->IsTopLevel());
    browser->setPage(polishPage());
    EXPECT_TRUE(
        browser->htmlWindow()->ToText().Contains(wxString::FromUTF8("Zażółć gęślą jaźń ŻÓŁW")));
}

TEST(HtmlBrowserWeb, ShowsAPageWithPolishLetters) {
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, polishPage()));
    EXPECT_EQ(script(*browser, "document.getElementById('text').textContent"),
              wxString::FromUTF8("Zażółć gęślą jaźń ŻÓŁW"));
}

// Relative addresses are taken from the program's folder, but only its resources/ folder is
// read: an image elsewhere in the program's folder stays empty.
TEST(HtmlBrowserWeb, LoadsImagesOfTheResourcesFolderOnly) {
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, "<html><body>"
                                   "<img id=\"resource\" src=\"resources/images/add_64.png\">"
                                   "<img id=\"marker\" src=\"test-fixtures/reports/marker.png\">"
                                   "<img id=\"up\" src=\"resources/../test-fixtures/reports/"
                                   "marker.png\"></body></html>"));
    ASSERT_TRUE(waitFor([&] {
        return script(*browser, "Array.from(document.images).every(i => i.complete) ? 'yes' : "
                                "'no'") == "yes";
    }));
    // The resource is 64 pixels wide, the fixture 37; an image that did not load has no width.
    EXPECT_EQ(script(*browser, "Array.from(document.images).map(i => i.naturalWidth).join(' ')"),
              "64 0 0");
}

namespace {

// A web server on the loopback that counts the connections it is asked for and answers each.
class CountingServer {
public:
    CountingServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no listening socket");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CountingServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int connections() const { return connections_; }
    // The paths asked for, in the order they came.
    std::vector<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++connections_;
            char request[4096];
            pollfd readable{client, POLLIN, 0};
            ssize_t got = 0;
            if (::poll(&readable, 1, 1000) > 0)
                got = ::read(client, request, sizeof request);
            // "GET /path HTTP/1.1"
            const std::string head(request, got > 0 ? static_cast<std::size_t>(got) : 0);
            const std::size_t start = head.find(' ');
            const std::size_t end = head.find(' ', start + 1);
            if (start != std::string::npos && end != std::string::npos) {
                std::lock_guard lock(mutex_);
                paths_.push_back(head.substr(start + 1, end - start - 1));
            }
            const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n"
                                       "Content-Length: 0\r\n\r\n";
            (void)::write(client, answer.data(), answer.size());
            ::close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    std::thread thread_;
};

// A page that tries to run its own scripts and to reach the server, above a long table.
wxString hostilePage(const CountingServer& server) {
    const std::string parts = "<script>document.title = 'script ran';</script>"
                              "<img id=\"remote\" src=\"" +
                              server.url("/image.png") +
                              "\" onerror=\"document.title = 'handler ran'\">"
                              "<link rel=\"stylesheet\" href=\"" +
                              server.url("/style.css") +
                              "\">"
                              "<div style=\"background-image: url(" +
                              server.url("/background.png") +
                              ")\">Wstęp</div>"
                              "<iframe src=\"" +
                              server.url("/frame") +
                              "\"></iframe>"
                              "<meta http-equiv=\"refresh\" content=\"0; url=" +
                              server.url("/away") + "\">";
    return tablePage(250, wxString::FromUTF8(parts));
}

} // namespace

// The page's own scripts do not run and nothing leaves the machine; the program's own scripts
// still run, and printing still repeats the table's header on every page. An unguarded view
// shows that the same page does reach the server.
TEST(HtmlBrowserWeb, RunsNoScriptOfThePageAndReachesNoServer) {
    {
        CountingServer reached;
        BrowserFrame frame;
        wxWebView* open = wxWebView::New(frame.panel(), wxID_ANY);
        frame.hold(open);
        open->SetPage(hostilePage(reached), "file:///");
        EXPECT_TRUE(waitFor([&] { return reached.connections() > 0; }, loadMs));
    }
    CountingServer server;

    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, hostilePage(server)));
    // Time for the page's loads, its refresh and any late request: none comes.
    EXPECT_TRUE(tavelon::test::keepsHolding([&] { return server.connections() == 0; }, 1500));
    EXPECT_EQ(server.connections(), 0);
    // Still the page given: no refresh went elsewhere, no script changed it.
    ASSERT_TRUE(browser->webView()->GetCurrentURL().StartsWith("file:"))
        << browser->webView()->GetCurrentURL();
    EXPECT_EQ(script(*browser, "document.title"), "");
    EXPECT_EQ(script(*browser, "String(document.querySelectorAll('tbody tr').length)"), "250");
    EXPECT_EQ(script(*browser, "String(document.getElementById('remote').naturalWidth)"), "0");
    EXPECT_EQ(script(*browser, "String(1 + 2)"), "3");

    const auto pdf = folder / "hostile.pdf";
    ASSERT_TRUE(writePdf(*browser->webView(), pdf));
    const std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 4u);
    for (std::size_t i = 0; i < pages.size(); ++i)
        for (const char* column : longTableHeaders)
            EXPECT_NE(pages[i].find(column), std::string::npos)
                << column << " on page " << i + 1 << "\n"
                << pages[i];
    EXPECT_NE(pages.back().find("Środek trwały 250"), std::string::npos);
    EXPECT_EQ(server.connections(), 0);
}

namespace {

// A page reaching for the server through what loads without any script: a style sheet, a font,
// a picture, a sound and a film.
wxString reachingPage(const CountingServer& server) {
    return wxString::FromUTF8(
        "<html><head><link rel=\"stylesheet\" href=\"" + server.url("/style.css") +
        "\"><style>@font-face { font-family: Zdalny; src: url(" + server.url("/font.woff") +
        "); } p { font-family: Zdalny; }</style></head><body><p>Zażółć gęślą jaźń</p>"
        "<img src=\"" +
        server.url("/image.png") + "\"><audio src=\"" + server.url("/sound.ogg") +
        "\" preload=\"auto\" autoplay></audio><video src=\"" + server.url("/film.webm") +
        "\" preload=\"auto\" autoplay></video></body></html>");
}

// The process's session folder for the life of the object.
class SessionFolder {
public:
    explicit SessionFolder(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~SessionFolder() {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    SessionFolder(const SessionFolder&) = delete;
    SessionFolder& operator=(const SessionFolder&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace

// When the engine cannot take the rules that block a page's loads, the browser shows, previews
// and prints no page: it says why, and nothing reaches the server. A view that only stops
// pictures shows what would load otherwise.
TEST(HtmlBrowserWeb, WithoutItsContentFilterShowsNoPageAndReachesNoServer) {
    const PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    {
        CountingServer reached;
        BrowserFrame frame;
        wxWebView* open = wxWebView::New(frame.panel(), wxID_ANY);
        frame.hold(open);
        webkit_settings_set_auto_load_images(
            webkit_web_view_get_settings(static_cast<WebKitWebView*>(open->GetNativeBackend())),
            FALSE);
        open->SetPage(reachingPage(reached), "file:///");
        const auto asked = [&reached](const std::string& path) {
            const std::vector<std::string> paths = reached.paths();
            return std::find(paths.begin(), paths.end(), path) != paths.end();
        };
        for (const char* path : {"/style.css", "/font.woff", "/sound.ogg", "/film.webm"})
            EXPECT_TRUE(waitFor([&] { return asked(path); }, loadMs)) << path;
        EXPECT_FALSE(asked("/image.png"));
    }

    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& session)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"the runtime folder a link",
         [](const std::filesystem::path& session) {
             std::filesystem::create_directory(session / "elsewhere");
             std::filesystem::create_directory_symlink(session / "elsewhere", session / "tavelon");
         },
         "nie można przygotować filtru treści strony, ponieważ nie można użyć prywatnego "
         "folderu programu ({session}/tavelon jest dowiązaniem symbolicznym, a nie folderem)"},
        {"the filter's store not a folder",
         [](const std::filesystem::path& session) {
             std::filesystem::create_directory(session / "tavelon");
             ::chmod((session / "tavelon").c_str(), 0700);
             std::ofstream(session / "tavelon" / "web-filters") << "nie folder";
         },
         "silnik przeglądarki odrzucił filtr treści strony ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder session("tavelon-session");
        c.spoil(session.path());
        const SessionFolder sessionInstalled(session.path());
        RecordingPrompter prompter;
        const ScopedPrompter prompterInstalled(prompter);
        CountingServer server;
        {
            BrowserFrame frame;
            auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
            browser->setPage(reachingPage(server));
            ASSERT_TRUE(waitFor([&] { return !prompter.calls().empty(); }));
            // Nor is the page loaded after the refusal.
            EXPECT_TRUE(
                tavelon::test::keepsHolding([&] { return server.connections() == 0; }, 2000));
            ASSERT_EQ(server.connections(), 0);
            ASSERT_FALSE(browser->webView()->GetCurrentURL().StartsWith("file:"))
                << browser->webView()->GetCurrentURL();
            // Nothing to print or preview, and again the reason.
            browser->print("", false);
            browser->preview("");
            waitFor([&] { return prompter.calls().size() >= 3; });
        }
        EXPECT_EQ(server.connections(), 0);
        wxString reason = wxString::FromUTF8(c.reason);
        reason.Replace("{session}", wxString::FromUTF8(session.path().string()));
        const auto calls = prompter.calls();
        ASSERT_EQ(calls.size(), 3u);
        for (const auto& call : calls) {
            EXPECT_EQ(call.kind, MessageKind::Error);
            EXPECT_EQ(call.caption, "Raport");
            EXPECT_TRUE(wxString::FromUTF8(call.text).StartsWith(
                wxString::FromUTF8("Nie można wyświetlić raportu: ") + reason))
                << call.text;
            EXPECT_NE(call.text.find("\nBez filtru treści strona mogłaby wczytywać pliki spoza "
                                     "programu, dlatego nie zostanie pokazana."),
                      std::string::npos)
                << call.text;
        }
    }
}

// Answers the print dialog's question whether to replace the file chosen with "Replace", as a
// user who printed over their file does. The question runs its own loop inside the print
// dialog's answer: the toolkit's sources are turned there, the test's window watch is not.
class ReplaceConfirmed {
public:
    ReplaceConfirmed()
        : source_(g_timeout_add(50, &ReplaceConfirmed::look, this)) {}
    ~ReplaceConfirmed() { g_source_remove(source_); }
    ReplaceConfirmed(const ReplaceConfirmed&) = delete;
    ReplaceConfirmed& operator=(const ReplaceConfirmed&) = delete;

    int asked() const { return asked_; }

private:
    static gboolean look(gpointer self) {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next)
            if (GTK_IS_MESSAGE_DIALOG(item->data) &&
                gtk_widget_get_visible(GTK_WIDGET(item->data))) {
                ++static_cast<ReplaceConfirmed*>(self)->asked_;
                gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_ACCEPT);
            }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }

    guint source_;
    int asked_ = 0;
};

// Printed "to a file", the pages reach the file through the program's writer: an office's file
// keeps its mode and attributes and nothing is left beside it; a file with another hard link
// is kept as it was and the user told why.
TEST(HtmlBrowserWeb, PrintsToAFileThroughTheFileWriter) {
    const tavelon::test::PolishCatalogue polish;
    TemporaryFolder folder("tavelon-print");
    const auto pdf = folder / "raport.pdf";
    std::ofstream(pdf) << "wcześniejszy";
    ::chmod(pdf.c_str(), 0640);
    const bool attributes = ::setxattr(pdf.c_str(), "user.dział", "księgowość", 12, 0) == 0;
    const auto linked = folder / "dowiązany.pdf";
    std::ofstream(linked) << "wcześniejszy";
    std::filesystem::create_hard_link(linked, folder / "kopia.pdf");

    RecordingPrompter prompter;
    const ScopedPrompter prompterInstalled(prompter);
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, longTablePage()));
    printToFile(browser->printData(), pdf);
    {
        const ReplaceConfirmed replace;
        ModalWatch dialogs(ModalWatch::Mode::answer);
        browser->print(longTablePage(), true);
        ASSERT_TRUE(waitFor([&] { return readFile(pdf).rfind("%PDF", 0) == 0 && pdfComplete(pdf); },
                            printMs));
        EXPECT_EQ(replace.asked(), 1);
    }
    EXPECT_EQ(pdfPages(pdf).size(), 2u);
    struct stat status {};
    ASSERT_EQ(::stat(pdf.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (attributes) {
        char value[32] = {};
        EXPECT_EQ(::getxattr(pdf.c_str(), "user.dział", value, sizeof value), 12);
    }
    EXPECT_TRUE(prompter.calls().empty());

    printToFile(browser->printData(), linked);
    {
        const ReplaceConfirmed replace;
        ModalWatch dialogs(ModalWatch::Mode::answer);
        browser->print(longTablePage(), true);
        ASSERT_TRUE(waitFor([&] { return !prompter.calls().empty(); }, printMs));
    }
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, MessageKind::Error);
    EXPECT_NE(calls[0].text.find("Nie można zapisać pliku \"" + linked.string() +
                                 "\": plik ma "
                                 "też inne nazwy (dowiązania twarde)"),
              std::string::npos)
        << calls[0].text;
    EXPECT_EQ(readFile(linked), "wcześniejszy");
    EXPECT_EQ(readFile(folder / "kopia.pdf"), "wcześniejszy");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    names.erase("raport.pdf.pdftotext.out"); // the test's own reading of the pages
    EXPECT_EQ(names, (std::set<std::string>{"raport.pdf", "dowiązany.pdf", "kopia.pdf"}));
}

// The sheets of a long print go to the printer under a progress window whose Cancel stops the
// job: the file printed to stays as it was, and nothing is left beside it.
TEST(HtmlBrowserWeb, ACancelWhileTheSheetsArePrintedLeavesTheFileAsItWas) {
    TemporaryFolder folder("tavelon-print");
    const auto pdf = folder / "raport.pdf";
    tavelon::test::writeFile(pdf, "wcześniejszy");
    RecordingPrompter prompter;
    const ScopedPrompter prompterInstalled(prompter);
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    const wxString page = tablePage(300);
    ASSERT_TRUE(showPage(*browser, page));
    printToFile(browser->printData(), pdf);
    // The progress windows' clock moves a fifth of a second at each look, so that the sheets'
    // window comes after the first; its Cancel clicked at the second.
    RecordingProgress progress(std::chrono::milliseconds(200), [](const auto& run, long sheet) {
        return run.message == "Printing the pages" && sheet >= 2;
    });
    const tavelon::platform::ScopedProgressSink installed(progress);
    {
        const ReplaceConfirmed replace;
        ModalWatch dialogs(ModalWatch::Mode::answer);
        browser->print(page, true);
        ASSERT_TRUE(waitFor(
            [&] { return progress.run("Printing the pages") && progress.allEnded(); }, printMs));
    }
    const RecordingProgress::Run* sheets = progress.run("Printing the pages");
    EXPECT_EQ(sheets->title, "Report");
    EXPECT_GT(sheets->maximum, 2);
    EXPECT_EQ(sheets->values, std::vector<long>{2});
    EXPECT_TRUE(keepsHolding([&] { return readFile(pdf) == "wcześniejszy"; }, 1000));
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"raport.pdf"});
    EXPECT_TRUE(prompter.calls().empty());
}

TEST(HtmlBrowserWeb, PrintsTheEngineLayoutBelowTheHeader) {
    TemporaryFolder folder("tavelon-print");
    const auto pdf = folder / "printed.pdf";
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, longTablePage()));
    browser->setHeader("page &p of &P");
    printToFile(browser->printData(), pdf);
    {
        ModalWatch dialogs(ModalWatch::Mode::answer);
        browser->print(longTablePage(), true);
        ASSERT_TRUE(fileWritten(pdf));
        EXPECT_EQ(dialogs.answered(), std::vector<std::string>{"print"});
    }

    const std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("page 1 of 2"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("page 2 of 2"), std::string::npos) << pages[1];
    for (const std::string& page : pages)
        for (const char* column : longTableHeaders)
            EXPECT_NE(page.find(column), std::string::npos) << column << " in\n" << page;
    EXPECT_NE(pages[1].find("Środek trwały 120"), std::string::npos);
    // The page shown is the one given, one table under one header row.
    EXPECT_EQ(tableShape(*browser), "1 1 120 0");

    // The ruler keeps its size on paper.
    const std::string boxes = popplerOutput("pdftotext", {"-bbox", "-f", "1", "-l", "1"}, pdf);
    const double left = wordLeftMm(boxes, "RulerA");
    const double right = wordLeftMm(boxes, "RulerB");
    ASSERT_GE(left, 0) << boxes.substr(0, 2000);
    ASSERT_GE(right, 0);
    EXPECT_NEAR(right - left, 52.5, 0.5);
    // The engine laid the page out from the left margin on.
    EXPECT_NEAR(left, ReportPageMargins::marginMm, 1.0);
}

TEST(HtmlBrowserWeb, RepeatsTheTableHeaderOnEveryPrintedPage) {
    struct Case {
        const char* name;
        int rows;
        std::string before;
        // The first page the table is printed on (1-based) and the number of pages.
        std::size_t firstPage;
        std::size_t pageCount;
    };
    // Five rows of 60 mm: the fifth does not fit on the first page and begins the second.
    std::string tallRows = "<table>";
    for (int i = 1; i <= 5; ++i)
        tallRows += "<tr><td style=\"height: 60mm\">Pozycja " + std::to_string(i) + "</td></tr>";
    tallRows += "</table>";
    const Case cases[] = {
        {"a table over four pages", 250, "", 1, 4},
        {"after a forced page break", 100,
         "<p>Wstęp</p><div style=\"page-break-after: always\">Strona tytułowa</div>", 2, 3},
        // The first page ends early, before a row of a table without header rows.
        {"after a table without header rows", 100, tallRows, 2, 3},
        // The first page ends inside a line of text, which begins the second.
        {"after a line across the page end", 100,
         "<div style=\"height: 262mm\"></div><p style=\"font-size: 40pt; margin: 0\">Wielki</p>", 2,
         3},
        // The header row would fit at the foot of the first page, its first row would not.
        {"beginning at the foot of a page", 30, "<div style=\"height: 263mm\">Wstęp</div>", 2, 2},
        // A table of header rows alone runs past the end of the first page: nothing to split
        // there, and the table after it is split as any other.
        {"after a table of header rows alone", 100,
         "<div style=\"height: 200mm\"></div><table><thead><tr><th style=\"height: "
         "100mm\">Wstęp</th></tr></thead></table>",
         2, 3},
    };
    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString page = tablePage(c.rows, wxString::FromUTF8(c.before));
        ASSERT_TRUE(showPage(*browser, page));
        const wxString shown = script(*browser, "document.documentElement.outerHTML");
        const auto pdf = folder / (std::string(c.name) + ".pdf");
        ASSERT_TRUE(writePdf(*browser->webView(), pdf));

        const std::vector<std::string> pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), c.pageCount);
        std::vector<int> printed;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::vector<int> rows = rowsOn(pages[i]);
            const bool holdsTable = i + 1 >= c.firstPage;
            // Every page of the table starts with its header row, none holds the header alone.
            EXPECT_EQ(rows.empty(), !holdsTable) << pages[i];
            for (const char* column : longTableHeaders)
                EXPECT_EQ(pages[i].find(column) != std::string::npos, holdsTable)
                    << column << " on page " << i + 1 << "\n"
                    << pages[i];
            printed.insert(printed.end(), rows.begin(), rows.end());
        }
        // Every row once, in order.
        std::vector<int> expected(c.rows);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(printed, expected);
        // The page shown is left as it was.
        EXPECT_EQ(script(*browser, "document.documentElement.outerHTML"), shown);
    }
}

TEST(HtmlBrowserWeb, APrintedPageNeverEndsOnHeaderRows) {
    // Sections of a caption, a header row and five rows (7 x 3.8 mm), moved down the page in
    // steps of half a row, so that the end of a page falls on every kind of row.
    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    const int sections = 14;
    const int rowsPerSection = 5;
    int pagesEndingInASection = 0;
    for (int step = 0; step < 14; ++step) {
        SCOPED_TRACE("moved down " + std::to_string(step * 1.9) + " mm");
        const wxString before = wxString::Format("<div style=\"height: %smm\"></div>",
                                                 wxString::FromCDouble(step * 1.9, 1));
        ASSERT_TRUE(showPage(*browser, sectionedTablePage(sections, rowsPerSection, before)));
        const auto pdf = folder / ("sections-" + std::to_string(step) + ".pdf");
        ASSERT_TRUE(writePdf(*browser->webView(), pdf));
        const std::vector<std::string> pages = pdfPages(pdf);
        ASSERT_GE(pages.size(), 2u);
        std::vector<int> printed;
        for (const std::string& page : pages) {
            // The last line of every page is a row of figures, never a header or a caption.
            std::istringstream lines(page);
            std::string line, last;
            while (std::getline(lines, line))
                if (line.find_first_not_of(" \t") != std::string::npos)
                    last = line;
            EXPECT_NE(last.find("Środek trwały"), std::string::npos) << page;
            // Each page begins with header rows, never a copy of them over a section that
            // brings its own (header, caption, header).
            for (const char* column : longTableHeaders)
                EXPECT_NE(page.find(column), std::string::npos) << column << "\n" << page;
            std::istringstream again(page);
            std::string kinds;
            while (std::getline(again, line))
                if (line.find_first_not_of(" \t") != std::string::npos)
                    kinds += line.find("Nazwa środka") != std::string::npos ? 'H'
                             : line.find("Sekcja") != std::string::npos     ? 'C'
                                                                            : 'R';
            EXPECT_EQ(kinds.find("HCH"), std::string::npos) << page;
            const std::vector<int> rows = rowsOn(page);
            if (!rows.empty() && rows.back() % rowsPerSection != 0)
                ++pagesEndingInASection;
            printed.insert(printed.end(), rows.begin(), rows.end());
        }
        std::vector<int> expected(sections * rowsPerSection);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(printed, expected);
    }
    // The steps put page ends inside sections as well as between them.
    EXPECT_GT(pagesEndingInASection, 0);
}

TEST(HtmlBrowserWeb, PrintsWithoutScalingTrueToSizeWhateverTheWidth) {
    // A ruler 52.5 mm long, then a box as wide as given: within the paper's printable width
    // (190 mm), past it, and past the width the engine would lay out before shrinking.
    const struct {
        int boxMm;
        PrintScaling scaling;
        bool trueSize;
    } cases[] = {
        {150, PrintScaling::none, true},         {150, PrintScaling::shrinkToFit, true},
        {220, PrintScaling::none, true},         {320, PrintScaling::none, true},
        {320, PrintScaling::shrinkToFit, false},
    };
    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.boxMm) + " mm, " +
                     (c.scaling == PrintScaling::none ? "no scaling" : "shrinking to fit"));
        // A page of its own for each case: the browser does not load again the page it holds.
        const wxString page = wxString::Format(
            "<!-- %d %d --><html><body style=\"margin: 0\"><div style=\"position: relative; "
            "width: 52.5mm; "
            "height: 5mm\"><span style=\"position: absolute; left: 0; top: 0\">RulerA</span>"
            "<span style=\"position: absolute; left: 100%%; top: 0\">RulerB</span></div>"
            "<div style=\"width: %dmm; height: 10mm; background: black\"></div></body></html>",
            c.boxMm, static_cast<int>(c.scaling), c.boxMm);
        ASSERT_TRUE(showPage(*browser, page));
        const auto pdf = folder / (std::to_string(c.boxMm) + "-" +
                                   std::to_string(static_cast<int>(c.scaling)) + ".pdf");
        ASSERT_TRUE(writePdf(*browser->webView(), pdf, {.scaling = c.scaling}));
        const std::string boxes = popplerOutput("pdftotext", {"-bbox"}, pdf);
        const double left = wordLeftMm(boxes, "RulerA");
        const double right = wordLeftMm(boxes, "RulerB");
        ASSERT_GE(left, 0) << boxes.substr(0, 2000);
        ASSERT_GE(right, 0);
        // The engine's PDF is enlarged by webPdfEnlargement; printing draws it smaller again.
        const double length = (right - left) / webPdfEnlargement;
        if (c.trueSize)
            EXPECT_NEAR(length, 52.5, 0.3);
        else
            EXPECT_LT(length, 50.0);
        EXPECT_NEAR(left / webPdfEnlargement, ReportPageMargins::marginMm, 0.5);
        // The page shown is left as it was.
        EXPECT_EQ(script(*browser, "document.documentElement.getAttribute('style') === null && "
                                   "document.body.getAttribute('style') === 'margin: 0' ? 'kept' "
                                   ": 'changed'"),
                  "kept");
    }
}

// The size of the first page of the PDF in millimetres.
void firstPageSizeMm(const std::filesystem::path& pdf, double& width, double& height) {
    width = height = 0;
    const auto document = PdfDocument::load(pdf.string());
    if (!document)
        return;
    document->pageSize(1, width, height);
    width *= 25.4 / 72;
    height *= 25.4 / 72;
}

TEST(HtmlBrowserWeb, PrintsAWidePageTurnedAndSmallerButNeverCut) {
    // A ruler 52.5 mm long above a box as wide as given, "Koniec" at its right edge: on A4
    // (190 mm printable upright, 277 mm turned).
    const struct {
        int widthMm;
        bool landscape;
        double scale;
    } cases[] = {
        {150, false, 1}, {250, true, 1}, {400, true, 277.0 / 400}, {600, true, 277.0 / 600}};
    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.widthMm) + " mm wide");
        const wxString page = wxString::Format(
            "<html><body style=\"margin: 0\"><div style=\"position: relative; width: 52.5mm; "
            "height: 5mm\"><span style=\"position: absolute; left: 0; top: 0\">RulerA</span>"
            "<span style=\"position: absolute; left: 100%%; top: 0\">RulerB</span></div>"
            "<div style=\"position: relative; width: %dmm; height: 5mm\"><span>Start</span>"
            "<span style=\"position: absolute; right: 0; top: 0\">Koniec</span></div>"
            "</body></html>",
            c.widthMm);
        ASSERT_TRUE(showPage(*browser, page));
        const auto pdf = folder / (std::to_string(c.widthMm) + ".pdf");
        printToFile(browser->printData(), pdf);
        {
            ModalWatch dialogs(ModalWatch::Mode::answer);
            browser->print(page, true);
            ASSERT_TRUE(fileWritten(pdf));
        }
        double width = 0, height = 0;
        firstPageSizeMm(pdf, width, height);
        EXPECT_NEAR(width, c.landscape ? 297 : 210, 1);
        EXPECT_NEAR(height, c.landscape ? 210 : 297, 1);
        const std::string boxes = popplerOutput("pdftotext", {"-bbox", "-f", "1", "-l", "1"}, pdf);
        const double left = wordLeftMm(boxes, "RulerA");
        const double right = wordLeftMm(boxes, "RulerB");
        const double end = wordLeftMm(boxes, "Koniec");
        ASSERT_GE(left, 0) << boxes.substr(0, 2000);
        EXPECT_NEAR(right - left, 52.5 * c.scale, 0.5);
        // The box's right edge is on the paper, inside its right margin.
        ASSERT_GE(end, 0) << "the box was cut\n" << boxes.substr(0, 3000);
        EXPECT_LT(end, width - ReportPageMargins::marginMm);
        EXPECT_NEAR(left, ReportPageMargins::marginMm, 1.0);
    }
}

// Preview asked for just after a long report was set, while it still loads: the preview holds
// the whole page's pages, never those of the page shown before or of the part loaded so far.
TEST(HtmlBrowserWeb, AReportPreviewedWhileItLoadsShowsEveryPage) {
    const wxString page = tablePage(1200);
    TemporaryFolder folder("tavelon-print");
    const auto pdf = folder / "whole.pdf";
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, page));
    ASSERT_TRUE(writePdf(*browser->webView(), pdf));
    const auto document = PdfDocument::load(pdf.string());
    ASSERT_TRUE(document);
    ASSERT_GT(document->pageCount(), 10);

    ASSERT_TRUE(showPage(*browser, polishPage()));
    browser->setPage(page);
    browser->preview(page);
    const auto openPreview = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<wxPreviewFrame*>(window))
                return found;
        return static_cast<wxPreviewFrame*>(nullptr);
    };
    {
        // The preview waits for the page from the event loop itself, which a yield cannot
        // stand for: a loop of its own turns until the preview is up.
        wxGUIEventLoop loop;
        const WhenReady up([&] { return openPreview() && openPreview()->IsShownOnScreen(); },
                           [&] { loop.Exit(); }, std::chrono::seconds(120), [&] { loop.Exit(); });
        loop.Run();
    }
    wxPreviewFrame* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    const auto bars = controlsOf<wxPreviewControlBar>(preview);
    ASSERT_EQ(bars.size(), 1u);
    // The preview asks the printout for its pages when it first draws.
    wxPrintPreviewBase* shown = bars[0]->GetPrintPreview();
    waitFor([&] { return shown->GetMaxPage() == document->pageCount(); });
    EXPECT_EQ(shown->GetMaxPage(), document->pageCount());
    wxWeakRef<wxPreviewFrame> open(preview);
    preview->Close();
    EXPECT_TRUE(waitFor([&] { return !open; }));
}

TEST(HtmlBrowserWeb, ATableThatFitsAtItsLeastSizePrintsTogetherUnderASmallerNote) {
    // The report header's 8 pt note above a 10 pt table of ten columns, each as wide as given,
    // on A4: the table fits turned at 82 % (its text 8.2 pt), so it is printed whole on one
    // page though the note is then drawn below 7 pt; at 60 % its text would be 6 pt, so its
    // columns go on in groups, the first column on every page.
    const struct {
        int columnMm;
        bool together;
    } cases[] = {{33, true}, {46, false}};
    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columnMm) + " mm columns");
        wxString head, rows;
        for (int k = 1; k <= 10; ++k)
            head += wxString::Format("<th><div style=\"width: %dmm\">Kolumna%d</div></th>",
                                     c.columnMm, k);
        for (int r = 1; r <= 3; ++r) {
            rows += wxString::Format("<tr><td>Wiersz%d</td>", r);
            for (int k = 2; k <= 10; ++k)
                rows += wxString::Format("<td>%d,%02d</td>", r, k);
            rows += "</tr>";
        }
        const wxString page =
            wxString::FromUTF8("<html><body><p style=\"font-size: 8pt\">Ewidencja środków "
                               "trwałych</p><hr><table style=\"font-size: 10pt; "
                               "border-collapse: collapse\"><thead><tr>") +
            head + "</tr></thead><tbody>" + rows + "</tbody></table></body></html>";
        ASSERT_TRUE(showPage(*browser, page));
        const auto pdf = folder / (std::to_string(c.columnMm) + ".pdf");
        printToFile(browser->printData(), pdf);
        {
            ModalWatch dialogs(ModalWatch::Mode::answer);
            browser->print(page, true);
            ASSERT_TRUE(fileWritten(pdf));
        }
        const std::vector<std::string> pages = pdfPages(pdf);
        ASSERT_GE(pages.size(), 1u);
        const auto on = [](const std::string& text, const std::string& word) {
            return std::regex_search(text, std::regex(word + "\\b"));
        };
        if (c.together) {
            EXPECT_EQ(pages.size(), 1u) << pages.back();
            for (int k = 1; k <= 10; ++k)
                EXPECT_TRUE(on(pages[0], "Kolumna" + std::to_string(k))) << k << "\n" << pages[0];
            // Each row on one line with its last column.
            for (int r = 1; r <= 3; ++r)
                EXPECT_TRUE(
                    std::regex_search(pages[0], std::regex("Wiersz" + std::to_string(r) + "[^\n]*" +
                                                           std::to_string(r) + ",10")))
                    << pages[0];
        } else {
            ASSERT_GE(pages.size(), 2u);
            EXPECT_FALSE(on(pages[0], "Kolumna10")) << pages[0];
            EXPECT_TRUE(on(pages.back(), "Kolumna10")) << pages.back();
            for (const std::string& printed : pages)
                EXPECT_TRUE(on(printed, "Kolumna1")) << printed;
        }
    }
}

TEST(HtmlBrowserWx, PrintsWithItsHeaderAfterPageSetup) {
    TemporaryFolder folder("tavelon-print");
    const auto pdf = folder / "printed.pdf";
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_wx(frame.panel()));
    browser->setPage(longTablePage());
    browser->setHeader("page &p of &P");
    printToFile(*browser->printing()->GetPrintData(), pdf);
    {
        ModalWatch dialogs(ModalWatch::Mode::answer);
        browser->print(longTablePage(), true);
        ASSERT_TRUE(fileWritten(pdf));
        const std::vector<std::string> order{"page setup", "print"};
        EXPECT_EQ(dialogs.answered(), order);
    }
    const std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 1u);
    EXPECT_NE(pages[0].find("page 1 of"), std::string::npos) << pages[0];
}

TEST(HtmlBrowserWx, PrintsAWidePageTurnedAndSmallerButNeverCut) {
    // A table of so many unbroken words in a row, the last one "Koniec".
    const struct {
        int words;
        bool landscape;
    } cases[] = {{5, false}, {17, true}, {40, true}};
    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_wx(frame.panel()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.words) + " words");
        wxString cells;
        for (int i = 1; i < c.words; ++i)
            cells += wxString::Format("<td nowrap>Kolumna%02d</td>", i);
        const wxString page = "<html><body><table border=\"1\"><tr>" + cells +
                              "<td nowrap>Koniec</td></tr></table></body></html>";
        browser->setPage(page);
        const auto pdf = folder / (std::to_string(c.words) + ".pdf");
        printToFile(*browser->printing()->GetPrintData(), pdf);
        {
            // The page setup and print dialogs are confirmed; the toolkit's warning that the
            // page would be cut is not, which ends the printing without a file.
            ModalWatch dialogs(ModalWatch::Mode::answer);
            browser->print(page, true);
            ASSERT_TRUE(fileWritten(pdf));
        }
        double width = 0, height = 0;
        firstPageSizeMm(pdf, width, height);
        EXPECT_NEAR(width, c.landscape ? 297 : 210, 1);
        const std::string boxes = popplerOutput("pdftotext", {"-bbox", "-f", "1", "-l", "1"}, pdf);
        const double end = wordLeftMm(boxes, "Koniec");
        ASSERT_GE(end, 0) << "the table was cut\n" << boxes.substr(0, 3000);
        EXPECT_LT(end, width - 10);
        EXPECT_GE(wordLeftMm(boxes, "Kolumna01"), 0);
    }
}

TEST(HtmlBrowsers, PrintWithoutTheFlagShowsNoDialog) {
    TemporaryFolder folder("tavelon-print");
    BrowserFrame frame;
    auto* web = new HtmlBrowser_web(frame.panel());
    auto* html = new HtmlBrowser_wx(frame.panel());
    frame.panel()->GetSizer()->Add(html, 1, wxEXPAND);
    frame.hold(web);
    ASSERT_TRUE(showPage(*web, longTablePage()));
    html->setPage(longTablePage());
    printToFile(web->printData(), folder / "web.pdf");
    printToFile(*html->printing()->GetPrintData(), folder / "html.pdf");
    ModalWatch noDialog(ModalWatch::Mode::refuse);
    web->print(longTablePage(), false);
    // The engine writes the page from its events, the windows taking no input meanwhile; the
    // print follows once it has.
    EXPECT_FALSE(frame.panel()->IsEnabled());
    EXPECT_TRUE(waitFor([&] { return frame.panel()->IsEnabled(); }, printMs));
    html->print(longTablePage(), false);
}

// An environment variable set while it lives, then put back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name) {
        if (const char* was = std::getenv(name))
            was_ = was;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (was_)
            ::setenv(name_, was_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> was_;
};

// The print dialog's file printer, chosen and confirmed as it comes, writes into the user's
// documents folder (as the desktop names it in user-dirs.dirs), else into the home folder, never
// into the folder the program was started from; in both browsers.
TEST(HtmlBrowsers, ThePrintDialogsFileGoesToTheDocumentsFolderElseHome) {
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    const wxString filePrinter = wxString::FromUTF8(g_dgettext("gtk30", "Print to File"));
    const std::filesystem::path here = std::filesystem::current_path() / "output.pdf";
    const bool alreadyHere = std::filesystem::exists(here);
    for (const bool documentsNamed : {true, false}) {
        SCOPED_TRACE(documentsNamed ? "documents folder named" : "no documents folder");
        TemporaryFolder folder("tavelon-print");
        const std::filesystem::path home = folder / "dom";
        const std::filesystem::path documents = home / "Dokumenty";
        std::filesystem::create_directories(documents);
        std::filesystem::create_directories(folder / "config");
        if (documentsNamed)
            std::ofstream(folder / "config" / "user-dirs.dirs")
                << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
        const ScopedVariable config("XDG_CONFIG_HOME", (folder / "config").string());
        const ScopedVariable homeVariable("HOME", home.string());
        const std::filesystem::path written = (documentsNamed ? documents : home) / "output.pdf";

        BrowserFrame frame;
        auto* web = new HtmlBrowser_web(frame.panel());
        auto* html = new HtmlBrowser_wx(frame.panel());
        frame.panel()->GetSizer()->Add(html, 1, wxEXPAND);
        frame.hold(web);
        ASSERT_TRUE(showPage(*web, longTablePage()));
        html->setPage(longTablePage());
        {
            web->printData().SetPrinterName(filePrinter);
            ModalWatch dialogs(ModalWatch::Mode::answer);
            web->print(longTablePage(), true);
            EXPECT_TRUE(fileWritten(written)) << "the web browser's print";
        }
        std::filesystem::remove(written);
        {
            html->printing()->GetPrintData()->SetPrinterName(filePrinter);
            ModalWatch dialogs(ModalWatch::Mode::answer);
            html->print(longTablePage(), true);
            EXPECT_TRUE(fileWritten(written)) << "the HTML window's print";
        }
    }
    if (!alreadyHere && std::filesystem::exists(here)) {
        ADD_FAILURE() << "printed into the folder the test started from";
        std::filesystem::remove(here);
    }
}

// Printed to a file, each kind of output offers its own name in the folder that kind went to
// last: a label sheet never offers the report's file to replace. The folder the file went to
// is kept for its kind.
TEST(HtmlBrowsers, EachKindPrintedToAFileOffersItsOwnNameInItsOwnFolder) {
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    const wxString filePrinter = wxString::FromUTF8(g_dgettext("gtk30", "Print to File"));
    TemporaryFolder folder("tavelon-print");
    const std::filesystem::path home = folder / "dom";
    const std::filesystem::path labels = folder / "etykiety";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(labels);
    std::filesystem::create_directories(folder / "config");
    const ScopedVariable config("XDG_CONFIG_HOME", (folder / "config").string());
    const ScopedVariable homeVariable("HOME", home.string());
    tavelon::platform::rememberFolder(tavelon::platform::FileKind::Label, labels);

    BrowserFrame frame;
    auto* web = new HtmlBrowser_web(frame.panel());
    frame.hold(web);
    ASSERT_TRUE(showPage(*web, longTablePage()));
    struct Case {
        tavelon::platform::FileKind kind;
        std::filesystem::path written;
    };
    const Case cases[] = {
        {tavelon::platform::FileKind::Report, home / "raport.pdf"},
        {tavelon::platform::FileKind::Label, labels / "etykiety.pdf"},
        // The report's name again, after the label's print: each keeps its own.
        {tavelon::platform::FileKind::Report, home / "raport.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.string());
        std::filesystem::remove(c.written);
        web->setPrintedFileKind(c.kind);
        web->printData().SetPrinterName(filePrinter);
        ModalWatch dialogs(ModalWatch::Mode::answer);
        web->print(longTablePage(), true);
        EXPECT_TRUE(fileWritten(c.written));
    }
    EXPECT_FALSE(std::filesystem::exists(home / "output.pdf"));
    EXPECT_FALSE(std::filesystem::exists(labels / "raport.pdf"));
    EXPECT_EQ(tavelon::platform::rememberedFolder(tavelon::platform::FileKind::Report), home);
    EXPECT_EQ(tavelon::platform::rememberedFolder(tavelon::platform::FileKind::Label), labels);
}

TEST(HtmlBrowserWeb, PreviewShowsEveryPageOfThePdf) {
    TemporaryFolder folder("tavelon-print");
    const auto pdf = folder / "pages.pdf";
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, longTablePage()));
    ASSERT_TRUE(writePdf(*browser->webView(), pdf));
    const auto document = PdfDocument::load(pdf.string());
    ASSERT_TRUE(document);

    browser->setHeader("page &p of &P");
    browser->preview(longTablePage());
    wxPreviewFrame* preview = nullptr;
    // The preview opens once the engine has written the pages.
    waitFor([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<wxPreviewFrame*>(window))
                preview = found;
        return preview != nullptr;
    });
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(waitFor([&] { return preview->IsShownOnScreen(); }));
    const auto bars = controlsOf<wxPreviewControlBar>(preview);
    ASSERT_EQ(bars.size(), 1u);
    // The preview asks the printout for its pages when it first draws.
    wxPrintPreviewBase* shown = bars[0]->GetPrintPreview();
    waitFor([&] { return shown->GetMaxPage() == document->pageCount(); });
    EXPECT_EQ(shown->GetMaxPage(), document->pageCount());
    EXPECT_EQ(document->pageCount(), 2);
    // The other windows take no input while the preview is open.
    EXPECT_FALSE(frame.panel()->IsEnabled());

    wxWeakRef<wxPreviewFrame> open(preview);
    preview->Close();
    EXPECT_TRUE(waitFor([&] { return !open; }));
    EXPECT_TRUE(frame.panel()->IsEnabled());
}

TEST(HtmlBrowserWeb, APageThatCannotBePreparedOnlyLogs) {
    // A runtime folder that cannot be made safely leaves nowhere to write the PDF.
    TemporaryFolder runtime("tavelon-runtime");
    { std::ofstream(runtime / "tavelon") << "not a folder"; }
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, polishPage()));
    const wxString shown = browser->webView()->GetCurrentURL();

    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The runtime folder's own refusal is logged where the temporary name is asked for.
    ErrorLog logged;
    ToldErrors errors;
    {
        ModalWatch noDialog(ModalWatch::Mode::refuse);
        browser->preview(polishPage());
        browser->print(polishPage(), true);
    }
    if (saved)
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");

    const wxString message = "The page could not be prepared for printing.";
    const std::vector<wxString> told = errors.texts();
    EXPECT_EQ(std::count(told.begin(), told.end(), message), 2);
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<wxPreviewFrame*>(window), nullptr);
    EXPECT_EQ(browser->webView()->GetCurrentURL(), shown);
    EXPECT_EQ(script(*browser, "document.getElementById('text').textContent"),
              wxString::FromUTF8("Zażółć gęślą jaźń ŻÓŁW"));
}

// The PDF a page is printed through is a private file of the runtime folder, gone once read:
// also when the folder has no room for it, which is told, never a part of the pages printed;
// and the one a killed program left goes with the next.
TEST(HtmlBrowserWeb, ThePagesPrintedThroughLeaveNoFileBehind) {
    BrowserFrame frame;
    auto* browser = frame.hold(new HtmlBrowser_web(frame.panel()));
    ASSERT_TRUE(showPage(*browser, longTablePage()));
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    for (const bool roomy : {true, false}) {
        SCOPED_TRACE(roomy ? "room enough" : "no room");
        tavelon::test::FolderShortOfRoom runtime(roomy ? 64 * 1024 * 1024 : 16 * 1024);
        // A limit on each file's size would stop the engine's other files too.
        if (!runtime.mounted())
            continue;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        if (roomy) {
            ASSERT_TRUE(tavelon::test::killedMidway([](const std::function<void()>& midway) {
                tavelon::platform::ReplacingFile pages(tavelon::platform::runtimeFolder() /
                                                       "report.pdf");
                pages.write("%PDF-1.5 pół strony");
                midway();
            }));
        }
        ToldErrors errors;
        browser->preview(longTablePage());
        const auto previewShown = [] {
            for (wxWindow* window : wxTopLevelWindows)
                if (dynamic_cast<wxPreviewFrame*>(window))
                    return true;
            return false;
        };
        if (roomy) {
            ASSERT_TRUE(waitFor(previewShown));
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
                    preview->Close();
            EXPECT_TRUE(errors.texts().empty());
        } else {
            ASSERT_TRUE(waitFor([&] { return !errors.texts().empty(); }));
            EXPECT_EQ(errors.texts().back(), "The page could not be prepared for printing.");
            EXPECT_FALSE(previewShown());
        }
        for (const std::string& name : tavelon::test::namesIn(runtime / "tavelon"))
            EXPECT_FALSE(tavelon::platform::isPartFileName(name)) << name;
        if (saved)
            setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(MakeHtmlBrowser, GivesTheKindAskedFor) {
    BrowserFrame frame;
    ErrorLog warnings(wxLOG_Warning);
    EXPECT_NE(dynamic_cast<HtmlBrowser_wx*>(makeHtmlBrowser(frame.panel(), 1)), nullptr);
    EXPECT_NE(dynamic_cast<HtmlBrowser_web*>(makeHtmlBrowser(frame.panel(), 0, true)), nullptr);
    EXPECT_NE(dynamic_cast<HtmlBrowser_web*>(makeHtmlBrowser(frame.panel(), 2, true)), nullptr);
    EXPECT_TRUE(warnings.errors.empty());
}

TEST(MakeHtmlBrowser, FallsBackToTheHtmlWindowWithoutTheWebEngine) {
    BrowserFrame frame;
    ErrorLog warnings(wxLOG_Warning);
    EXPECT_NE(dynamic_cast<HtmlBrowser_wx*>(makeHtmlBrowser(frame.panel(), 0, false)), nullptr);
    ASSERT_EQ(warnings.errors.size(), 1u);
    EXPECT_TRUE(warnings.errors[0].Contains("web view"));
    // The HTML window kind asks nothing of the web engine.
    EXPECT_NE(dynamic_cast<HtmlBrowser_wx*>(makeHtmlBrowser(frame.panel(), 1, false)), nullptr);
    EXPECT_EQ(warnings.errors.size(), 1u);
}
