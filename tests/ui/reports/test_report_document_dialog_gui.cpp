// The report window and its style settings on a real display: the window's shape, the Settings
// button as the page's markers say, saving the page's bytes, the settings in column and
// font-only mode, and every character of the page kept through them. The toolkit's own dialogs
// (file, font, question) are answered through a modal hook without being shown.
#include "platform/process.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/wx/wx_prompter.h"
#include "tavelon/test/file_chooser.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/recording_progress.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tests/ui/reports/report_pages.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/core/file_helpers.h"
#include "ui/reports/html_browser_web.h"
#include "ui/reports/html_browser_wx.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/reports/report_paging.h"
#include "ui/reports/report_style_dialog.h"
#include "ui/widgets/button.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/grid.h>
#include <wx/html/htmlwin.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::controlWithId;
using tavelon::test::ExpectedModals;
using tavelon::test::readFile;
using tavelon::test::TemporaryFolder;
using tavelon::test::whenRunning;
using tavelon::ui::testing::waitFor;

namespace {

// The length is passed along, so the text is not cut at a zero byte. Bytes that are not valid
// UTF-8 give an empty string.
wxString u8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

// The file dialog's answer: the path typed into the toolkit's chooser and Save pressed there.
ExpectedModals::Step saveAs(const std::filesystem::path& path,
                            std::vector<std::string>* seen = nullptr) {
    // The path is copied into the step, but seen is only a pointer: the vector has to outlive the
    // ExpectedModals that holds the step.
    return [path, seen](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        EXPECT_NE(chooser, nullptr) << dialog->GetTitle();
        // EXPECT_NE notes the failure and goes on, so the null pointer needs its own way out.
        // Cancel ends the save without writing a file.
        if (!chooser)
            return int(wxID_CANCEL);
        // One line for each dialog: its message, its wildcard and, when it was opened for saving,
        // the word save. The whole line is compared at once, for example "Save report | Internet
        // page (*.html;*.htm)|*.html;*.htm | save".
        if (seen)
            seen->push_back(chooser->GetMessage().utf8_string() + " | " +
                            chooser->GetWildcard().utf8_string() +
                            (chooser->HasFlag(wxFD_SAVE) ? " | save" : ""));
        // The path is copied once more into the inner function, so it holds however late that
        // runs.
        return whenRunning(
            dialog, [path](wxDialog* shown) { tavelon::test::saveWithChooser(*shown, path); });
    };
}

// The questions the prompter was asked, their texts, the caption checked.
std::vector<std::string> questionsAsked(const tavelon::platform::RecordingPrompter& prompter) {
    // The prompter's list is read and not emptied, so the counts add up over a test: one question
    // after the first save, two after the second. An error box among the calls fails the
    // isQuestion check, so a caller also learns that nothing but questions was shown.
    std::vector<std::string> texts;
    for (const auto& call : prompter.calls()) {
        EXPECT_TRUE(call.isQuestion);
        EXPECT_EQ(call.caption, "Save report");
        EXPECT_EQ(call.buttons,
                  unsigned(tavelon::platform::ButtonYes | tavelon::platform::ButtonNo));
        texts.push_back(call.text);
    }
    return texts;
}

// The font dialog shows through the toolkit's prompter, as in the program.
struct ToolkitPrompter {
    // The order of these two members matters: installed is built from prompter and, being declared
    // later, is destroyed first, so the prompter outlives its installation.
    tavelon::platform::WxPrompter prompter;
    tavelon::platform::ScopedPrompter installed{prompter};
};

// The font dialog's answer: the font chosen, or cancelled when it is null. The font it started
// from is noted.
ExpectedModals::Step chooseFont(const wxFont& font, wxFont* initial = nullptr) {
    // The font is copied into the step, while initial is a pointer to the caller's variable and is
    // written only when the dialog comes up.
    return [font, initial](wxDialog* dialog) {
        auto* fonts = dynamic_cast<wxFontDialog*>(dialog);
        EXPECT_NE(fonts, nullptr) << dialog->GetTitle();
        if (!fonts)
            return int(wxID_CANCEL);
        EXPECT_TRUE(fonts->GetTitle().empty());
        // Noted before the answer is chosen, so a cancelled dialog tells its starting font as
        // well.
        if (initial)
            *initial = fonts->GetFontData().GetInitialFont();
        // wxNullFont is the font that is not Ok; it stands for the user's Cancel.
        if (!font.IsOk())
            return int(wxID_CANCEL);
        // The choice is put into the dialog's own data, where its caller looks for it after
        // wxID_OK, so the dialog need not be shown.
        fonts->GetFontData().SetChosenFont(font);
        return int(wxID_OK);
    };
}

// This page has both markers: column rules between the two comment lines, and a table of class
// global_font. The rules C1 and C2 give the settings grid its rows, the cells H1 and H2 their
// labels. The euro sign, the Cyrillic letter and the no-break space would be lost in a conversion
// to a narrow character set that lacks one of them.
const std::string columnPage =
    "<html><head><meta charset=\"utf-8\"><style>\n"
    "// Column styles begin\n"
    "td.C1 { text-align: left; white-space: normal }\n"
    "td.C2 { text-align: right; white-space: nowrap }\n"
    "// Column styles end\n"
    "</style></head><body>\n"
    "<table class=\"global_font\" style=\"font-family: serif; font-size: 12pt\">\n"
    "<tr><td class=\"header\" id=\"H1\">Nr &amp; data</td><td class=\"header\" "
    "id=\"H2\">Wartość</td></tr>\n"
    "<tr><td class=\"C1\">Cena € i Ж</td><td class=\"C2\">1\u00a0234,50</td></tr>\n"
    "</table></body></html>";

// Only the global_font marker is here, with no column rules. The "\r\n" after the heading is on
// purpose: the page is compared byte for byte, so changed line ends would be noticed.
const std::string fontPage =
    "<html><head><meta charset=\"utf-8\"></head><body><h3>Zestawienie € Ж</h3>\r\n"
    "<table class=\"global_font\" style=\"font-family: serif; font-size: 10pt; font-style: "
    "italic\"><tr><td>Środek</td></tr></table></body></html>";

const std::string plainPage = "<html><body><p>Bez stylów € Ж</p></body></html>";

// A window over the HTML window, which shows a page at once.
struct Window {
    // Kind 1 builds the window over HtmlBrowser_wx, kind 0 over HtmlBrowser_web; the first test
    // below checks both.
    explicit Window(int kind = 1)
        : dialog(new ReportDialog(nullptr, kind)) {}
    // The dialog belongs to this object and goes at the end of the block. Tests that open one
    // window after another count on the first being gone by then. A copy of this object would
    // delete the dialog twice.
    ~Window() { delete dialog; }
    ReportDialog* operator->() const { return dialog; }
    void click(int id) { clickButton(dialog, id); }
    ReportDialog* dialog;
};

} // namespace

TEST(ReportWindow, IsBuiltWithItsButtonsHeaderAndBrowser) {
    Window window;
    EXPECT_EQ(window->GetTitle(), "Report");
    EXPECT_TRUE(window->HasFlag(wxRESIZE_BORDER));
    ASSERT_EQ(window->GetIcons().GetIconCount(), 1u);
    EXPECT_EQ(window->GetIcons().GetIconByIndex(0).GetSize(), wxSize(16, 16));
    // The order counts as well as the texts: the controls found are compared with this list one by
    // one, so moving a button in the window means moving it here.
    const std::vector<std::pair<int, const char*>> buttons = {{6000, "P&review"},
                                                              {6001, "&Print"},
                                                              {6002, "&Save report"},
                                                              {6003, "S&ettings"},
                                                              {6004, "&Close"}};
    const auto found = controlsOf<Button>(window.dialog);
    // This has to stop the test when it fails, because the loop reads found at each index of the
    // expected list.
    ASSERT_EQ(found.size(), buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(found[i]->GetId(), buttons[i].first);
        EXPECT_EQ(found[i]->GetLabel(), buttons[i].second);
        EXPECT_TRUE(found[i]->normalImage().IsOk());
    }
    EXPECT_EQ(window->pageHeader(), "page &p of &P, printed &d");
    window->setPageHeader("page &p of &P, printed &d, Tavelon v1.9.30");
    EXPECT_EQ(window->pageHeader(), "page &p of &P, printed &d, Tavelon v1.9.30");

    EXPECT_NE(dynamic_cast<HtmlBrowser_wx*>(window->browser()), nullptr);
    Window web(0);
    EXPECT_NE(dynamic_cast<HtmlBrowser_web*>(web->browser()), nullptr);
}

// The click is made from inside the running modal loop, and runModal hands back the code the loop
// ended with.
TEST(ReportWindow, CloseEndsTheModalLoopWithZero) {
    Window window;
    window->setPage(u8(plainPage));
    EXPECT_EQ(
        tavelon::test::runModal(*window.dialog, [&window] { window.click(ReportDialog::closeId); }),
        0);
}

// A later page can take the button away but not bring it back: a plain page followed by one with
// markers leaves it hidden, and a page with markers followed by a plain one hides it. Each case
// sets its pages on a window of its own, since the outcome depends on that history.
TEST(ReportWindow, TheSettingsButtonFollowsTheFirstPagesMarkers) {
    struct Case {
        const char* name;
        std::vector<std::string> pages;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"column rules and font", {columnPage}, true},
        {"font only", {fontPage}, true},
        {"no marker", {plainPage}, false},
        {"empty", {""}, false},
        {"no marker, then markers", {plainPage, columnPage}, false},
        {"markers, then none", {columnPage, plainPage}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        for (const std::string& page : c.pages)
            window->setPage(u8(page));
        EXPECT_EQ(controlWithId<Button>(window.dialog, ReportDialog::settingsId)->IsShown(),
                  c.shown);
        // Whatever the button does, the window's page is the last one set.
        EXPECT_EQ(window->page(), u8(c.pages.back()));
    }
}

TEST(ReportWindow, SettingsOpensTheModeThePageCalls) {
    // Has to be in place before the first click on Settings, because the font dialog of the second
    // block is shown through it.
    const ToolkitPrompter asks;
    {
        SCOPED_TRACE("both markers: the grid of columns");
        Window window;
        window->setPage(u8(columnPage));
        ExpectedModals answers;
        // -1 can't come from a grid, so a step that was never called is told apart from an empty
        // grid.
        int rows = -1;
        // The step answers without showing the dialog, so the grid must already be filled when the
        // dialog is about to open. The two rules of columnPage, C1 and C2, make two rows.
        answers.add([&rows](wxDialog* dialog) {
            auto* settings = dynamic_cast<ReportSettingsDialog*>(dialog);
            EXPECT_NE(settings, nullptr);
            if (settings)
                rows = settings->grid()->GetNumberRows();
            return int(wxID_CANCEL);
        });
        window.click(ReportDialog::settingsId);
        EXPECT_EQ(rows, 2);
    }
    {
        SCOPED_TRACE("only the global font: the font dialog alone");
        Window window;
        window->setPage(u8(fontPage));
        ExpectedModals answers;
        // One answer is queued and it accepts nothing but a wxFontDialog, so a settings window
        // opening first would fail inside the step.
        answers.add(chooseFont(wxNullFont));
        window.click(ReportDialog::settingsId);
    }
}

TEST(ReportWindow, SavesAnEmptyPageAsAnEmptyDocument) {
    TemporaryFolder folder("tavelon-report");
    const auto path = folder / "pusty.html";
    Window window;
    // An empty page is still a page to save: the file gets the full frame of a document with an
    // empty body, not zero bytes.
    window->setPage(wxString());
    std::vector<std::string> seen;
    {
        // The answers live only for this block, so the hook is gone before the file and the notes
        // are looked at.
        ExpectedModals answers;
        answers.add(saveAs(path, &seen));
        window.click(ReportDialog::saveId);
    }
    EXPECT_EQ(readFile(path), "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                              "<title>Raport</title></head><body></body></html>");
    EXPECT_EQ(seen, std::vector<std::string>{
                        "Save report | Internet page (*.html;*.htm)|*.html;*.htm | save"});
}

TEST(ReportWindow, AsksBeforeReplacingAFileAndWritesThePageAsADocument) {
    TemporaryFolder folder("tavelon-report");
    const auto path = folder / "raport.html";
    { std::ofstream(path, std::ios::binary) << "stary raport"; }
    // The page has no head, a "\r\n" in its text, two no-break spaces and a line feed after the
    // closing tag. The document expected below differs from it only by the type and the head put
    // in.
    const std::string page = "<html><body>Zażółć € Ж\r\n\u00a01\u00a0234,50</body></html>\n";
    Window window;
    window->setPage(u8(page));

    // The question goes through the prompter: no box of the window's own opens.
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    // Two answers for three saves: No and Yes for the file that exists, and none for the new file,
    // which has to be written without a question.
    prompter.script({tavelon::platform::Answer::No, tavelon::platform::Answer::Yes});
    {
        ExpectedModals answers;
        answers.add(saveAs(path));
        window.click(ReportDialog::saveId);
    }
    // After No the old bytes are still there: the question comes before anything is written to the
    // file.
    EXPECT_EQ(readFile(path), "stary raport");
    std::vector<std::string> questions = questionsAsked(prompter);
    // Stops the test when it fails, as the next line reads the first question.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(path.string()), std::string::npos) << questions[0];
    {
        ExpectedModals answers;
        answers.add(saveAs(path));
        window.click(ReportDialog::saveId);
    }
    // The page as a complete document: UTF-8 without a byte-order mark, declared, line ends
    // as they were.
    const std::string document = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head>"
                                 "<body>Zażółć € Ж\r\n\u00a01\u00a0234,50</body></html>\n";
    EXPECT_EQ(readFile(path), document);

    const auto fresh = folder / "nowy.html";
    {
        ExpectedModals answers;
        answers.add(saveAs(fresh));
        window.click(ReportDialog::saveId);
    }
    // The new file gets the same bytes as the replaced one, so the way taken to the file makes no
    // difference to the document.
    EXPECT_EQ(readFile(fresh), document);
    // Still two, counted from the start of the test: the save to a new name added no question.
    EXPECT_EQ(questionsAsked(prompter).size(), 2u);

    {
        ExpectedModals answers;
        answers.add([](wxDialog*) { return int(wxID_CANCEL); });
        window.click(ReportDialog::saveId);
    }
}

// A save that lasts shows its pages in a progress window whose Cancel leaves the file as it
// was, no part of the new one beside it and nothing told; saved to the end, the file holds every
// row once.
TEST(ReportWindow, ALongSaveShowsItsPagesAndItsCancelLeavesTheFileAsItWas) {
    TemporaryFolder folder("tavelon-report");
    const auto path = folder / "raport.html";
    tavelon::test::writeFile(path, "stary raport");
    // At 400 rows a page this makes 5 pages, enough for a Cancel at page 4 to fall before the end.
    constexpr int rows = 2000;
    Window window;
    window->setPage(tavelon::test::tablePage(rows));
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    // Both saves go to the file that exists, so each asks once and gets Yes. What keeps the old
    // text in the first run is the Cancel, not the answer.
    prompter.script({tavelon::platform::Answer::Yes, tavelon::platform::Answer::Yes});
    // A save onto a slow disk: the progress window's clock moves a tenth of a second at each
    // look, so that its window comes after a few pages; Cancel clicked at the page given.
    const auto save = [&](long cancelAt) {
        // The second argument is asked with the page reached and returns true to cancel. Zero
        // stands for no Cancel, so save(4) stops once page 4 is reached and save(0) runs to the
        // end.
        tavelon::test::RecordingProgress progress(
            std::chrono::milliseconds(100),
            [cancelAt](const auto&, long page) { return cancelAt > 0 && page >= cancelAt; });
        const tavelon::platform::ScopedProgressSink shown(progress);
        ExpectedModals answers;
        answers.add(saveAs(path));
        window.click(ReportDialog::saveId);
        EXPECT_EQ(progress.runs.size(), 1u);
        EXPECT_TRUE(progress.allEnded());
        // An empty run instead of the front of an empty list: when no progress was shown, the
        // checks on the values fail in the test and nothing is read out of bounds.
        return progress.runs.empty() ? tavelon::test::RecordingProgress::Run{}
                                     : progress.runs.front();
    };

    const auto cancelled = save(4);
    // The whole report counted first, in pages of 400 rows.
    const std::size_t pages = window->pageCount();
    EXPECT_EQ(pages, 5u);
    const std::string of = " of " + std::to_string(pages);
    EXPECT_EQ(cancelled.title, "Save report");
    EXPECT_EQ(cancelled.message, "Saving the report");
    EXPECT_EQ(cancelled.maximum, long(pages));
    EXPECT_TRUE(cancelled.cancellable);
    // The calls to back below need at least one value, so an empty list ends the test here.
    ASSERT_FALSE(cancelled.values.empty());
    // The last value is the page of the Cancel: no later page was reported after it.
    EXPECT_EQ(cancelled.values.back(), 4);
    EXPECT_EQ(cancelled.messages.back(), "Page 4" + of);
    EXPECT_EQ(readFile(path), "stary raport");
    // The folder is listed whole, since a part file could have a name the test does not know. Only
    // the old report may be there.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"raport.html"});

    // The same window saves again after the Cancel, so this also shows that a save given up leaves
    // nothing behind that stops the next one.
    const auto whole = save(0);
    ASSERT_FALSE(whole.values.empty());
    EXPECT_EQ(whole.values.back(), long(pages));
    EXPECT_EQ(whole.messages.back(), "Page " + std::to_string(pages) + of);
    const std::string saved = readFile(path);
    // Counts each place where the row text begins, moving on by one byte after each hit. A block
    // written twice at a page boundary would give more than 2000, a block left out fewer.
    std::size_t found = 0;
    for (std::size_t at = saved.find("Środek trwały "); at != std::string::npos;
         at = saved.find("Środek trwały ", at + 1))
        ++found;
    EXPECT_EQ(found, std::size_t(rows));
    // The "<" closes the cell, so this finds the number 2000 itself and not the start of a longer
    // one.
    EXPECT_NE(saved.find("Środek trwały 2000<"), std::string::npos);
    // Two questions before replacing the file, no error.
    EXPECT_EQ(questionsAsked(prompter).size(), 2u);
}

// A save that fails is told in a box while the click is handled (through the prompter), not
// left in the log for the window's next idle turn.
TEST(ReportWindow, ASaveThatFailsIsToldAtOnce) {
    Window window;
    window->setPage(u8("<html><body>Zażółć</body></html>"));
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    // A folder where no file can be made, not even by the superuser.
    const std::filesystem::path path = "/proc/tavelon-raport.html";
    {
        ExpectedModals answers;
        answers.add(saveAs(path));
        window.click(ReportDialog::saveId);
    }
    // No event loop runs between the click and this look at the calls, so a message put off until
    // the window is idle would be missing. Only errors are picked out, and there must be exactly
    // one: the same failure told twice is wrong too.
    std::vector<std::string> told;
    for (const auto& call : prompter.calls())
        if (call.kind == tavelon::platform::MessageKind::Error)
            told.push_back(call.text);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Cannot create the file \"" + path.string() + "\""), std::string::npos)
        << told[0];
}

// A name typed without an extension is saved as an internet page, as desktop file dialogs
// save it, and the question before replacing a file names the file that would be replaced; a
// name the user gave with an extension is kept.
TEST(ReportWindow, ANameTypedWithoutAnExtensionIsSavedAsAnInternetPage) {
    TemporaryFolder folder("tavelon-report");
    { std::ofstream(folder / "stary.html", std::ios::binary) << "stary raport"; }
    const std::string page = "<html><body>Zażółć</body></html>";
    Window window;
    window->setPage(u8(page));
    // "Raport 31.12.2024" is the case to watch: by the usual path rules its extension is ".2024",
    // yet the date belongs to the name and ".html" is added after it.
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"zestawienie", "zestawienie.html"},
        {"Raport 31.12.2024", "Raport 31.12.2024.html"},
        {"inny.htm", "inny.htm"},
        {"notatka.txt", "notatka.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        {
            ExpectedModals answers;
            // Each name is new in this folder, so no question about replacing comes up; the
            // prompter is installed only after the loop.
            answers.add(saveAs(folder / c.typed));
            window.click(ReportDialog::saveId);
        }
        EXPECT_NE(readFile(folder / c.saved).find("Zażółć"), std::string::npos);
        // Compared as strings and not as pointers. Where the name was changed, no second file may
        // lie under the name as typed.
        if (std::string(c.typed) != c.saved) {
            EXPECT_FALSE(std::filesystem::exists(folder / c.typed));
        }
    }
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    prompter.script({tavelon::platform::Answer::No});
    {
        ExpectedModals answers;
        // "stary" does not exist but "stary.html" does. The question comes up only if the
        // extension is added before the window looks for an existing file; looked for as typed,
        // the old report would be overwritten without a word.
        answers.add(saveAs(folder / "stary"));
        window.click(ReportDialog::saveId);
    }
    const std::vector<std::string> questions = questionsAsked(prompter);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find((folder / "stary.html").string()), std::string::npos)
        << questions[0];
    EXPECT_EQ(readFile(folder / "stary.html"), "stary raport");
    EXPECT_FALSE(std::filesystem::exists(folder / "stary"));
}

namespace {

// What python3's HTML parser reads in a saved file: the character set it declares (the bytes
// then decoded in that set) and the text of its body, blanks run together.
struct ParsedDocument {
    // The name of the set as the file declares it, or a note in brackets when the parser could not
    // be run, so that the comparison with "utf-8" fails with its reason in sight.
    std::string charset;
    std::string text;
};

// The file is read twice. Latin-1 gives every byte a character, so the first pass cannot fail and
// serves to find the declared set; the second decodes strictly in that set, and bytes that do not
// fit it end the script with an error. Text inside style, script and title is left out. The blanks
// are listed one by one because Python's own idea of white space includes the no-break space,
// which must stay in the text.
const char* const parserScript = R"PY(
import html.parser, re, sys
class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.charset, self.parts, self.body, self.skip = None, [], False, 0
    def handle_starttag(self, tag, attrs):
        values = dict(attrs)
        if tag == 'meta' and self.charset is None and values.get('charset'):
            self.charset = values['charset']
        if tag == 'body':
            self.body = True
        if tag in ('style', 'script', 'title'):
            self.skip += 1
    def handle_endtag(self, tag):
        if tag in ('style', 'script', 'title'):
            self.skip -= 1
    def handle_data(self, data):
        if self.body and not self.skip:
            self.parts.append(data)
raw = open(sys.argv[1], 'rb').read()
first = Reader()
first.feed(raw.decode('latin-1'))
reader = Reader()
reader.feed(raw.decode(first.charset or 'latin-1'))
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    text = ''.join(reader.parts).strip(' \t\r\n\f')
    out.write(str(first.charset) + '\n' + ' '.join(re.split('[ \t\r\n\f]+', text)))
)PY";

// The script and its result are put beside the saved file under longer names, such as
// raport1.html.py and raport1.html.txt, so they go with the test's folder.
ParsedDocument parseSaved(const std::filesystem::path& file) {
    const auto script = file.string() + ".py";
    const auto out = file.string() + ".txt";
    { std::ofstream(script) << parserScript; }
    const auto python = tavelon::platform::findProgram("python3", "/usr/bin");
    if (!python)
        return {"(no python3)", ""};
    // Waits for the parser to end, since the result file is complete only then. Any exit code but
    // zero counts as a failure to read the document.
    if (tavelon::platform::startProgram(*python, {script, file.string(), out}).wait() != 0)
        return {"(parser failed)", ""};
    const std::string text = readFile(out);
    const auto newline = text.find('\n');
    // The first line is the character set and the rest is the text. The script has already turned
    // line ends within the text into blanks, so the first line feed is the only divider.
    return {text.substr(0, newline), newline == std::string::npos ? "" : text.substr(newline + 1)};
}

// Makes the browser's text comparable with what the script writes: " a\n  b " becomes "a b". In
// the classic locale the bytes of a no-break space are not blanks, so "1 414" written with one
// stays a single word, as it does in the script.
std::string blanksJoined(const std::string& text) {
    std::istringstream words(text);
    std::string word, out;
    while (words >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// Points the per-user configuration folder at a folder of the test's own while it lives.
class ConfigFolder {
public:
    // Has to be made before the window whose remembered size or folder is under test, as it
    // affects only what is looked up afterwards.
    ConfigFolder()
        : folder_("tavelon-config") {
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        // Copied out before setenv can overwrite it. The optional keeps a variable that was not
        // set apart from an empty one, so the destructor can remove it again.
        saved_ = saved ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
    }
    // The body runs before the members are destroyed, so the variable stops naming the folder
    // while folder_ still exists.
    ~ConfigFolder() {
        if (saved_)
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    TemporaryFolder folder_;
    std::optional<std::string> saved_;
};

} // namespace

// The page takes the keys as the window opens, run as the program runs it: Page Down typed
// through the X server scrolls a long report at once, no Tab first. Both display engines.
TEST(ReportWindow, PageDownScrollsThePageFromTheStart) {
    std::string page;
    // Three hundred paragraphs are far more than one window shows, so there is something to
    // scroll.
    for (int line = 1; line <= 300; ++line)
        page += "<p>Wiersz " + std::to_string(line) + "</p>";
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "web view" : "HTML window");
        Window window(kind);
        window->setPage(u8(page));
        auto* web = dynamic_cast<HtmlBrowser_web*>(window->browser());
        auto* html = dynamic_cast<HtmlBrowser_wx*>(window->browser());
        // One of the two must be there: the lambda below uses web without a check whenever html is
        // null.
        ASSERT_TRUE(web || html);
        // How far the page is scrolled down, in pixels; empty while it cannot be told.
        const auto scrolled = [&]() -> std::string {
            if (html)
                return std::to_string(html->htmlWindow()->GetViewStart().y);
            wxString y;
            return web->webView()->RunScript("String(window.scrollY)", &y) ? y.utf8_string()
                                                                           : std::string();
        };
        std::string before;
        std::string after;
        std::string back;
        std::string typed;
        tavelon::test::runModal(*window.dialog, [&] {
            // The page shown whole and at its top, as the user first sees it.
            waitFor([&] { return (!web || !web->webView()->IsBusy()) && scrolled() == "0"; });
            before = scrolled();
            // typeKey returns an empty text when the key was sent and otherwise what went wrong,
            // which the check after the loop prints.
            typed = tavelon::test::typeKey(*window.dialog, WXK_PAGEDOWN);
            // Two conditions, because an empty answer also differs from "0" and would end the wait
            // before the page has moved.
            waitFor([&] { return !scrolled().empty() && scrolled() != "0"; });
            after = scrolled();
            // And Page Up back to the top.
            if (!after.empty() && after != "0" &&
                tavelon::test::typeKey(*window.dialog, WXK_PAGEUP).empty())
                waitFor([&] { return scrolled() == "0"; });
            back = scrolled();
        });
        EXPECT_EQ(before, "0");
        EXPECT_EQ(typed, "");
        EXPECT_NE(after, "0") << "Page Down did not scroll the page";
        EXPECT_NE(after, "");
        EXPECT_EQ(back, "0") << "Page Up did not scroll back";
    }
}

// A report window opens the first time at two thirds of the work area, which shows a page
// whole (not at 700 x 500 on a screen twice as wide), then where and as large as the user
// left the last one.
TEST(ReportWindow, OpensAtTwoThirdsOfTheWorkAreaThenWhereTheUserLeftIt) {
    // An empty configuration folder makes this the first opening: a size remembered from elsewhere
    // would take the place of the two thirds.
    const ConfigFolder config;
    const wxRect area = wxDisplay(0u).GetClientArea();
    wxSize first;
    {
        Window window;
        window->setPage(u8(plainPage));
        tavelon::test::runModal(*window.dialog, [&window, &first, &area] {
            // The size is read only after the window has been placed, as it may change until then.
            waitUntilPlaced(*window.dialog);
            first = window->GetSize();
            // The user moves and sizes it.
            window->SetSize(wxRect(area.x + 50, area.y + 40, 900, 600));
            // The window system applies a new size in its own time. Closing before it has arrived
            // could leave the old size to be remembered.
            waitFor([&window] { return window->GetSize() == wxSize(900, 600); });
            window.click(ReportDialog::closeId);
        });
    }
    wxRect again;
    {
        Window window;
        window->setPage(u8(plainPage));
        tavelon::test::runModal(*window.dialog, [&window, &again] {
            // Read before the click on Close, while the window is still on the screen in the place
            // it chose for itself.
            again = placedRect(*window.dialog);
            window.click(ReportDialog::closeId);
        });
    }
    // On a work area 1920 wide this asks for at least 1280. The height is allowed to fall 4 pixels
    // short, so at 1080 high it asks for 716, and it may not go beyond the area.
    EXPECT_GE(first.x, area.width * 2 / 3);
    EXPECT_GE(first.y, area.height * 2 / 3 - 4);
    EXPECT_LE(first.y, area.height);
    EXPECT_EQ(again.GetSize(), wxSize(900, 600));
    // The size has to come back exactly, the position within 4 pixels.
    EXPECT_NEAR(again.x, area.x + 50, 4);
    EXPECT_NEAR(again.y, area.y + 40, 4);
}

TEST(ReportWindow, SavesADocumentABrowserReadsAsTheWindowShowedIt) {
    const struct {
        const char* name;
        std::string page;
        // A word of the page, shown once it is loaded.
        const char* word;
    } cases[] = {
        {"a balance report's fragment",
         "<p style=\"font-size: 8pt\">Ewidencja środków trwałych</p><hr><br><h3>Środki trwałe "
         "według grup, 01.01.2026 - 31.12.2026</h3><table class=\"global_font\" "
         "style=\"font-family: "
         "serif; font-size: 10pt\"><thead><tr><td><b>Wartość<br>netto</b></td></tr></thead><tbody>"
         "<tr><td align=\"right\">1\u00a0414\u00a0475,00</td></tr></tbody></table>",
         "Ewidencja"},
        {"documents under an old declaration",
         "<html><head><meta http-equiv=\"Content-type\" content=\"text/html;charset=UTF-8\" />"
         "<title>Wydruk dokumentów</title><style>p { color: #333 }</style></head><body><p>Zmiana "
         "miejsca użytkowania: Magazyn → Biurowiec</p></body></html>",
         "Zmiana"},
        {"a scripted report", columnPage, "Cena"},
    };
    // Comes before the window, so that no folder is remembered from an earlier run and the first
    // save has to choose one by itself.
    ConfigFolder config;
    TemporaryFolder folder("tavelon-report");
    const std::filesystem::path documents = wxStandardPaths::Get().GetDocumentsDir().utf8_string();
    // The expected start follows the same fallback as the program: the documents folder when it
    // exists, otherwise home. It is worked out here because it differs from one machine to the
    // next.
    const std::filesystem::path firstFolder =
        std::filesystem::is_directory(documents)
            ? documents
            : std::filesystem::path(wxGetHomeDir().utf8_string());
    std::vector<std::string> startedIn;
    // Wraps another step: the folder the chooser opens in is noted first, before the step types a
    // path that may change it. The inner step is copied, while startedIn is shared with the checks
    // at the end.
    const auto noteFolder = [&startedIn](ExpectedModals::Step step) {
        return [&startedIn, step](wxDialog* dialog) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog))
                startedIn.push_back(chooser->GetDirectory().utf8_string());
            return step(dialog);
        };
    };

    Window window(0);
    auto* browser = dynamic_cast<HtmlBrowser_web*>(window->browser());
    ASSERT_NE(browser, nullptr);
    window->Show();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setPage(u8(c.page));
        wxString shown;
        // The web view loads after setPage has returned. Not being busy could also mean that
        // loading has not begun, or that the page before is still there, so the new page's own
        // word is waited for too. The same script leaves in shown the text compared below.
        ASSERT_TRUE(waitFor([&] {
            return !browser->webView()->IsBusy() &&
                   browser->webView()->RunScript("document.body ? document.body.textContent : ''",
                                                 &shown) &&
                   shown.Contains(wxString::FromUTF8(c.word));
        }));
        // A new name for each case, so no save asks about replacing a file.
        const auto path = folder / ("raport" + std::to_string(++n) + ".html");
        {
            ExpectedModals answers;
            answers.add(noteFolder(saveAs(path)));
            window.click(ReportDialog::saveId);
        }
        const ParsedDocument parsed = parseSaved(path);
        EXPECT_EQ(parsed.charset, "utf-8");
        // Both sides join pieces of text without a blank: "Wartość<br>netto" is "Wartośćnetto" in
        // textContent and in the script alike. Only blanks written in the page count.
        EXPECT_EQ(parsed.text, blanksJoined(shown.utf8_string()));
        // rfind with position 0 looks at the start alone, so this says that the file begins with
        // its type, with no byte-order mark before it.
        EXPECT_EQ(readFile(path).rfind("<!DOCTYPE", 0), 0u);
    }
    // The first save starts in the user's documents, every later one where the last went.
    ASSERT_EQ(startedIn.size(), 3u);
    EXPECT_EQ(startedIn[0], firstFolder.string());
    EXPECT_EQ(startedIn[1], folder.path().string());
    EXPECT_EQ(startedIn[2], folder.path().string());
    // A new window remembers it too.
    Window another(1);
    another->setPage("<p>x</p>");
    startedIn.clear();
    {
        ExpectedModals answers;
        // The folder is noted by the wrapper before the Cancel, so no third file needs to be saved
        // to see it.
        answers.add(noteFolder([](wxDialog*) { return int(wxID_CANCEL); }));
        another.click(ReportDialog::saveId);
    }
    EXPECT_EQ(startedIn, std::vector<std::string>{folder.path().string()});
}

TEST(ReportWindow, SettingsKeepEveryCharacterOfThePage) {
    const ToolkitPrompter asks;
    {
        SCOPED_TRACE("column mode, Cancel and then OK without a change");
        Window window;
        window->setPage(u8(columnPage));
        // Cancel comes first and OK second on the same window. OK writes the column choices back
        // into the page, and the text is equal only if each choice returns to the wording it was
        // read from, such as "nowrap".
        for (const int button : {ReportSettingsDialog::cancelId, ReportSettingsDialog::okId}) {
            ExpectedModals answers;
            answers.add([button](wxDialog* dialog) {
                return whenRunning(dialog,
                                   [button](wxDialog* settings) { clickButton(settings, button); });
            });
            window.click(ReportDialog::settingsId);
            EXPECT_EQ(window->page().utf8_string(), columnPage);
        }
        auto* browser = dynamic_cast<HtmlBrowser_wx*>(window->browser());
        ASSERT_NE(browser, nullptr);
        // The page on the screen is checked apart from the stored text, because the stored text
        // could be whole while the display had lost characters.
        EXPECT_TRUE(browser->htmlWindow()->ToText().Contains(wxString::FromUTF8("Cena € i Ж")));
    }
    {
        SCOPED_TRACE("font only, cancelled and then chosen");
        Window window;
        window->setPage(u8(fontPage));
        {
            ExpectedModals answers;
            answers.add(chooseFont(wxNullFont));
            window.click(ReportDialog::settingsId);
        }
        // The comparison covers the whole page, its "\r\n" included, so a cancelled font dialog
        // may not even rewrite the style with equal values.
        EXPECT_EQ(window->page().utf8_string(), fontPage);
        {
            ExpectedModals answers;
            answers.add(chooseFont(wxFontInfo(10).FaceName("Arial").Bold()));
            window.click(ReportDialog::settingsId);
        }
        std::string expected = fontPage;
        const std::string old = "font-family: serif; font-size: 10pt; font-style: italic";
        // The whole style is replaced and not merged: italic goes because the chosen font is
        // upright, and no entry is written for a property that is normal. The old text must occur
        // in the page, otherwise find gives npos and replace throws.
        expected.replace(expected.find(old), old.size(),
                         "font-family: Arial; font-size: 10pt; font-weight: bold");
        EXPECT_EQ(window->page().utf8_string(), expected);
        auto* browser = dynamic_cast<HtmlBrowser_wx*>(window->browser());
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(
            browser->htmlWindow()->ToText().Contains(wxString::FromUTF8("Zestawienie € Ж")));
    }
}

TEST(ReportSettings, TheGridShowsTheColumnsAndWritesTheChoices) {
    wxString page = u8(columnPage);
    ReportSettingsDialog settings(nullptr);
    ExpectedModals answers;
    struct Row {
        std::string label, align, wrap;
    };
    std::vector<Row> shown;
    bool choiceEditors = true;
    // The step refers to the local variables. That holds because execute returns only after the
    // dialog has ended, while they are all still alive.
    answers.add([&](wxDialog* dialog) {
        return whenRunning(dialog, [&](wxDialog*) {
            wxGrid* grid = settings.grid();
            for (int r = 0; r < grid->GetNumberRows(); ++r) {
                shown.push_back({grid->GetRowLabelValue(r).utf8_string(),
                                 grid->GetCellValue(r, 0).utf8_string(),
                                 grid->GetCellValue(r, 1).utf8_string()});
                for (int c = 0; c < 2; ++c) {
                    wxGridCellEditor* editor = grid->GetCellEditor(r, c);
                    choiceEditors &= dynamic_cast<wxGridCellChoiceEditor*>(editor) != nullptr;
                    // GetCellEditor adds a reference for its caller, who has to give it back;
                    // without this the editors would never be freed.
                    editor->DecRef();
                }
            }
            EXPECT_EQ(grid->GetColLabelValue(0), "Align");
            EXPECT_EQ(grid->GetColLabelValue(1), "Wrap");
            // Only the second row is changed, so the rule of C1 has to come out exactly as it went
            // in.
            grid->SetCellValue(1, 0, "center");
            grid->SetCellValue(1, 1, "wrap");
            clickButton(&settings, ReportSettingsDialog::okId);
        });
    });
    // The page is changed in place, and true means that the dialog ended with OK.
    EXPECT_TRUE(settings.execute(page, true));
    ASSERT_EQ(shown.size(), 2u);
    // The label is the cell's HTML as it stands, so the "&amp;" is not turned into a plain
    // character.
    EXPECT_EQ(shown[0].label, "Nr &amp; data");
    EXPECT_EQ(shown[0].align, "left");
    // The grid uses words of its own: "wrap" stands for the rule's normal, "no wrap" for nowrap.
    // The expected page at the end shows the way back, with "wrap" written as normal.
    EXPECT_EQ(shown[0].wrap, "wrap");
    EXPECT_EQ(shown[1].label, "Wartość");
    EXPECT_EQ(shown[1].align, "right");
    EXPECT_EQ(shown[1].wrap, "no wrap");
    EXPECT_TRUE(choiceEditors);
    EXPECT_EQ(ReportSettingsDialog::alignChoices(),
              wxArrayString(3, std::vector<wxString>{"left", "right", "center"}.data()));

    std::string expected = columnPage;
    const std::string old = "td.C2 { text-align: right; white-space: nowrap }";
    expected.replace(expected.find(old), old.size(),
                     "td.C2 { text-align: center; white-space: normal }");
    EXPECT_EQ(page.utf8_string(), expected);
}

TEST(ReportSettings, TheFontButtonRewritesTheFontOnlyWhenAFontIsChosen) {
    const ToolkitPrompter asks;
    struct Case {
        const char* name;
        wxFont chosen;
        std::string style;
    };
    const std::vector<Case> cases = {
        {"cancelled", wxNullFont, "font-family: serif; font-size: 12pt"},
        {"Arial 10 bold", wxFontInfo(10).FaceName("Arial").Bold(),
         "font-family: Arial; font-size: 10pt; font-weight: bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxString page = u8(columnPage);
        ReportSettingsDialog settings(nullptr);
        wxFont initial;
        ExpectedModals answers;
        // The order of the two answers is the order in which the dialogs open: the settings window
        // first, then the font dialog opened from inside it by the click on the font button.
        answers.add([&](wxDialog* dialog) {
            return whenRunning(dialog, [&](wxDialog*) {
                clickButton(&settings, ReportSettingsDialog::fontId);
                // Reached only when the font dialog has been answered, so OK takes the font chosen
                // there.
                clickButton(&settings, ReportSettingsDialog::okId);
            });
        });
        answers.add(chooseFont(c.chosen, &initial));
        // True in the cancelled case as well: Cancel ended only the font dialog, and the settings
        // window was closed with OK.
        EXPECT_TRUE(settings.execute(page, true));
        EXPECT_EQ(initial.GetFaceName(), "serif");
        EXPECT_EQ(initial.GetPointSize(), 12);
        // The closing quote is part of the text looked for, so a leftover at the end of the old
        // style would be found out.
        EXPECT_NE(page.utf8_string().find("style=\"" + c.style + "\""), std::string::npos)
            << page.utf8_string();
    }
}

TEST(ReportSettings, FontOnlyModeStartsFromThePagesFont) {
    const ToolkitPrompter asks;
    wxString page = u8(fontPage);
    ReportSettingsDialog settings(nullptr);
    wxFont initial;
    ExpectedModals answers;
    answers.add(chooseFont(wxNullFont, &initial));
    // With false there is no grid, and the font dialog is the only one to open. Its Cancel is the
    // result of the whole call, so the page must stay as it was.
    EXPECT_FALSE(settings.execute(page, false));
    EXPECT_EQ(page.utf8_string(), fontPage);
    ASSERT_TRUE(initial.IsOk());
    EXPECT_EQ(initial.GetFaceName(), "serif");
    EXPECT_EQ(initial.GetPointSize(), 10);
    EXPECT_EQ(initial.GetStyle(), wxFONTSTYLE_ITALIC);
    // fontPage names no weight, and a weight that is not named is read as normal.
    EXPECT_EQ(initial.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(settings.IsShown());
}

TEST(ReportSettings, TheChosenFontIsNamedAsThePageNamesIt) {
    struct Case {
        wxFont font;
        const char* face;
        int points;
        bool bold;
        bool italic;
    };
    const std::vector<Case> cases = {
        {wxFontInfo(10).FaceName("Arial").Bold(), "Arial", 10, true, false},
        {wxFontInfo(9).FaceName("DejaVu Serif").Italic(), "DejaVu Serif", 9, false, true},
        // A slanted font counts as upright; a semi-bold one is not bold.
        {wxFontInfo(11).FaceName("Arial").Slant(), "Arial", 11, false, false},
        {wxFontInfo(11).FaceName("Arial").Weight(wxFONTWEIGHT_SEMIBOLD), "Arial", 11, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The page's style knows only bold or not and italic or not, so every other weight or
        // slant has to fall on one side.
        const PageFont page = pageFontOf(c.font);
        EXPECT_EQ(page.face, c.face);
        EXPECT_EQ(page.points, c.points);
        EXPECT_EQ(page.bold, c.bold);
        EXPECT_EQ(page.italic, c.italic);
    }
}

TEST(ReportWindow, SpeaksPolishAndFitsItsTexts) {
    // wxTranslations::Set takes over the object, so it is not deleted here; the call with nullptr
    // at the end of the test frees it.
    auto* translations = new wxTranslations;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(applicationDir() + "/translations");
    // The language has to be set before the catalog is added, as it decides which translation
    // AddCatalog loads.
    translations->SetLanguage("pl");
    wxTranslations::Set(translations);
    ASSERT_TRUE(translations->AddCatalog("fixed_assets"));
    {
        // The window takes its texts while it is built, so it comes after the catalog, and the
        // block ends it before the translations are removed.
        Window window;
        EXPECT_EQ(window->GetTitle(), "Raport");
        EXPECT_EQ(window->pageHeader(), "strona &p z &P, wydrukowano &d");
        std::vector<std::string> labels;
        for (Button* button : controlsOf<Button>(window.dialog)) {
            labels.push_back(button->GetLabel().utf8_string());
            // Polish texts can be longer than the English ones. A button narrower than its best
            // size would cut its label.
            EXPECT_GE(button->GetSize().x, button->GetBestSize().x);
        }
        const std::vector<std::string> polish = {"&Podgląd", "&Drukuj", "&Zapisz raport",
                                                 "&Ustawienia", "Za&mknij"};
        EXPECT_EQ(labels, polish);
        window->setPage(u8(columnPage));
        ExpectedModals answers;
        answers.add([](wxDialog* dialog) {
            return whenRunning(dialog, [](wxDialog* settings) {
                auto* grid = controlsOf<wxGrid>(settings).at(0);
                EXPECT_EQ(settings->GetTitle(), "Ustawienia raportu");
                EXPECT_EQ(grid->GetColLabelValue(0), wxString::FromUTF8("Wyrównanie"));
                // Row 1 is the rule of C2, right and nowrap, now shown in the translated words.
                EXPECT_EQ(grid->GetCellValue(1, 0), "do prawej");
                EXPECT_EQ(grid->GetCellValue(1, 1), "bez zawijania");
                // The longest choice and every header text fit their cells.
                const int widest = grid->GetTextExtent("bez zawijania").x;
                EXPECT_GT(grid->GetColSize(1), widest);
                EXPECT_GT(grid->GetRowLabelSize(), grid->GetTextExtent("Nr &amp; data").x);
                clickButton(settings, ReportSettingsDialog::cancelId);
            });
        });
        window.click(ReportDialog::settingsId);
    }
    // The translations are global to the process. Left in place, they would turn the English texts
    // that other tests expect into Polish.
    wxTranslations::Set(nullptr);
}

TEST(ReportSettings, ClosingTheWindowLeavesThePage) {
    wxString page = u8(columnPage);
    ReportSettingsDialog settings(nullptr);
    ExpectedModals answers;
    answers.add([&](wxDialog* dialog) {
        return whenRunning(dialog, [](wxDialog* shown) {
            auto* grid = controlsOf<wxGrid>(shown).at(0);
            // A changed cell is needed for the test to mean anything: closing by the window's own
            // button has to count as Cancel and drop the change.
            grid->SetCellValue(0, 0, "center");
            shown->Close();
        });
    });
    EXPECT_FALSE(settings.execute(page, true));
    EXPECT_EQ(page.utf8_string(), columnPage);
}

TEST(ReportSettings, APageWithoutRulesGivesAnEmptyGridAndOnlyTheFontChanges) {
    const ToolkitPrompter asks;
    // Both marker lines are there with nothing between them, so the page asks for the column mode
    // yet has no column to show.
    const std::string page = "<html><body>// Column styles begin\n// Column styles end\n"
                             "<table class=\"global_font\" style=\"font-family: serif; "
                             "font-size: 12pt\"><tr><td>Ж</td></tr></table></body></html>";
    wxString text = u8(page);
    ReportSettingsDialog settings(nullptr);
    int rows = -1;
    ExpectedModals answers;
    answers.add([&](wxDialog* dialog) {
        return whenRunning(dialog, [&](wxDialog*) {
            rows = settings.grid()->GetNumberRows();
            clickButton(&settings, ReportSettingsDialog::fontId);
            clickButton(&settings, ReportSettingsDialog::okId);
        });
    });
    answers.add(chooseFont(wxFontInfo(11).FaceName("Arial").Italic()));
    EXPECT_TRUE(settings.execute(text, true));
    // Exactly 0 and not the -1 it started from, so the step did run and found the grid empty.
    EXPECT_EQ(rows, 0);
    std::string expected = page;
    const std::string old = "font-family: serif; font-size: 12pt";
    expected.replace(expected.find(old), old.size(),
                     "font-family: Arial; font-size: 11pt; font-style: italic");
    EXPECT_EQ(text.utf8_string(), expected);
}

namespace {

// A report's bytes whose first read from holdFrom on waits until let go: the count stays behind
// it, the pages before it are read as they are wanted.
class HeldReport : public ReportBytes {
public:
    HeldReport(std::string bytes, std::uint64_t holdFrom)
        : bytes_(std::move(bytes))
        , holdFrom_(holdFrom) {}
    // Only the offset where a read begins is looked at, so a read that begins before holdFrom_ and
    // runs past it is not held. The wait gives up the lock, which lets other reads, held and letGo
    // go on while one read stands still. A read from beyond the end gives an empty string, where
    // substr could throw, and one across the end is cut short.
    std::string read(std::uint64_t offset, std::size_t length) const override {
        std::unique_lock guard(lock_);
        if (!letGo_ && offset >= holdFrom_) {
            held_ = true;
            changed_.wait(guard, [this] { return !held_; });
        }
        return offset >= bytes_.size() ? std::string()
                                       : bytes_.substr(static_cast<std::size_t>(offset), length);
    }
    bool held() const {
        std::lock_guard guard(lock_);
        return held_;
    }
    void letGo() {
        std::lock_guard guard(lock_);
        // Two flags, because two things have to happen: clearing held_ frees the read that waits
        // now, and letGo_ keeps later ones from stopping. It can therefore be called before any
        // read was held, and more than once.
        held_ = false;
        letGo_ = true;
        changed_.notify_all();
    }

private:
    std::string bytes_;
    std::uint64_t holdFrom_;
    // Mutable, as the lock, the condition and held_ are used from read and held, which are const.
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    mutable bool held_ = false;
    bool letGo_ = false;
};

} // namespace

// A report of many pages as the program shows it: its first page on the screen, and the window
// going to the next page at once, while the count behind them is still being read (held here).
TEST(ReportWindow, ShowsItsFirstPagesWhileTheCountGrows) {
    std::string document = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                           "<table><thead><tr><th>Nr</th><th>Nazwa</th></tr></thead><tbody>";
    // A hundred thousand rows come to more than 5.7 million bytes, so the hold at 3 << 20
    // (3,145,728) falls inside the rows with much still unread behind it.
    for (int i = 1; i <= 100000; ++i)
        document += "<tr><td>" + std::to_string(i) + "</td><td>Środek trwały nr " +
                    std::to_string(i) + ".</td></tr>\n";
    document += "</tbody></table></body></html>";
    // The same bytes read to the end without a hold give the page count that the window has to
    // reach.
    PagedReport alone(std::make_unique<ReportMemoryBytes>(document));
    alone.readAll();

    Window window(0);
    // Read up to its first page at once (a block of 2 MB), the count held a block after.
    auto held = std::make_unique<HeldReport>(document, 3 << 20);
    // Taken before the pointer is moved away. The window then owns the object, and the object
    // stays where it is, so the reference holds as long as the window keeps its source.
    HeldReport& bytes = *held;
    window->setPageSource(std::move(held));
    auto* web = dynamic_cast<HtmlBrowser_web*>(window->browser());
    ASSERT_NE(web, nullptr);
    const auto shows = [&](const std::string& text) {
        wxString body;
        return !web->webView()->IsBusy() &&
               web->webView()->RunScript("document.body ? document.body.textContent : ''", &body) &&
               body.utf8_string().find(text) != std::string::npos;
    };
    // Each of these starts at the value that fails its check, so a step given up early inside the
    // modal loop is seen afterwards as a failure.
    bool firstShown = false;
    bool completeAtFirst = true;
    bool secondShown = false;
    std::size_t countAtSecond = 0;
    bool completeAtSecond = true;
    wxString labelAtSecond;
    tavelon::test::runModal(
        *window.dialog,
        [&] {
            // Whatever happens, the count is let go before the window ends and waits for it.
            struct LetGo {
                HeldReport& bytes;
                ~LetGo() { bytes.letGo(); }
            } letGo{bytes};
            // The full stop belongs to the number: "nr 1." is not found in "nr 10." or "nr 100.".
            firstShown = waitFor([&] { return shows("Środek trwały nr 1."); });
            completeAtFirst = window->pagesComplete();
            // From here on the count stands still at the hold, so what is read next does not
            // depend on the speed of the machine.
            if (!waitFor([&] { return bytes.held(); }))
                return;
            window.click(ReportDialog::nextId);
            // Row 401 opens the second page, as a page takes 400 rows.
            secondShown = waitFor([&] { return shows("Środek trwały nr 401."); });
            countAtSecond = window->pageCount();
            completeAtSecond = window->pagesComplete();
            waitFor([&] {
                // The label is looked for by its beginning among the window's texts, and waited
                // for because it may be written later than the page is shown.
                for (wxWindow* control : window.dialog->GetChildren())
                    if (auto* label = dynamic_cast<wxStaticText*>(control);
                        label && label->GetLabel().StartsWith("of "))
                        labelAtSecond = label->GetLabel();
                return !labelAtSecond.empty();
            });
            // The wait that follows needs this first: while the read is held, the report cannot
            // become complete.
            bytes.letGo();
            waitFor([&] { return window->pagesComplete(); });
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(firstShown);
    EXPECT_FALSE(completeAtFirst);
    EXPECT_TRUE(secondShown);
    EXPECT_FALSE(completeAtSecond);
    EXPECT_GT(countAtSecond, 2u);
    // More than the two pages shown, yet fewer than the whole: the count runs ahead of the reader
    // without having reached the end.
    EXPECT_LT(countAtSecond, alone.pageCount());
    EXPECT_TRUE(labelAtSecond.EndsWith("so far")) << labelAtSecond;
    // Pages are numbered from 0 here, so 1 is the second page. The end of the count has not moved
    // the reader away from it.
    EXPECT_EQ(window->shownPage(), 1u);
    EXPECT_EQ(window->pageCount(), alone.pageCount());
    EXPECT_TRUE(window->pagesComplete());
}
