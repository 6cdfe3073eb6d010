// Label sheets as the user gets them: the label dialog's run shows the sheet in the report
// window, whose Print (the toolkit's print dialog, the file printer chosen) writes a PDF; the
// pages rendered at 300 and 600 dpi, every label frame is measured and every label read by
// zbarimg on its own.
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/labels/printed_label_sheet.h"
#include "tests/ui/reports/browser_support.h"
#include "ui/core/database.h"
#include "ui/labels/label_dialog.h"
#include "ui/reports/html_browser_web.h"
#include "ui/reports/report_document_dialog.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/evtloop.h>
#include <wx/radiobut.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::PrintedLabel;
using tavelon::test::PrintedSheet;
using tavelon::test::readPrintedSheet;
using tavelon::test::runModal;
using tavelon::test::TemporaryFolder;
using tavelon::test::waitFor;
using tavelon::test::Watch;
using tavelon::test::WhenReady;
using tavelon::test::WhenShown;
using tavelon::ui::Database;
using tavelon::ui::HtmlBrowser_web;
using tavelon::ui::LabelDialog;
using tavelon::ui::ReportDialog;

namespace {

constexpr double tolerance = 0.2;

// How far inside a label's outer edges its printed text keeps: the frame's line is 0.26 mm.
constexpr double textMarginMm = 0.45;

// A word of the PDF's text, its box in millimetres from the page's top left corner.
struct PrintedWord {
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
};

std::vector<PrintedWord> printedWords(const std::filesystem::path& pdf) {
    const std::string boxes = tavelon::test::popplerOutput("pdftotext", {"-bbox"}, pdf);
    static const std::regex item("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                 "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    constexpr double mm = 25.4 / 72;
    std::vector<PrintedWord> words;
    int page = 0;
    for (std::sregex_iterator i(boxes.begin(), boxes.end(), item), end; i != end; ++i) {
        if (!(*i)[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, std::stod((*i)[1].str()) * mm, std::stod((*i)[2].str()) * mm,
                         std::stod((*i)[3].str()) * mm, std::stod((*i)[4].str()) * mm,
                         (*i)[5].str()});
    }
    return words;
}

// Nothing printed outside the labels: every word of the PDF lies inside a label's frame, clear
// of its line; and each label's human-readable code is printed inside it.
void expectEverythingInsideTheLabels(const std::filesystem::path& pdf, const PrintedSheet& sheet) {
    const std::vector<PrintedWord> words = printedWords(pdf);
    EXPECT_FALSE(words.empty());
    std::vector<bool> captioned(sheet.labels.size(), false);
    for (const PrintedWord& word : words) {
        bool inside = false;
        for (std::size_t i = 0; i < sheet.labels.size(); ++i) {
            const PrintedLabel& label = sheet.labels[i];
            if (label.page != word.page || word.left < label.left || word.top < label.top ||
                word.right > label.left + label.width || word.bottom > label.top + label.height)
                continue;
            inside = true;
            EXPECT_GE(word.left - label.left, textMarginMm) << word.text;
            EXPECT_GE(word.top - label.top, textMarginMm) << word.text;
            EXPECT_GE(label.left + label.width - word.right, textMarginMm) << word.text;
            EXPECT_GE(label.top + label.height - word.bottom, textMarginMm)
                << word.text << " on label " << i + 1;
            if (word.text == label.code)
                captioned[i] = true;
        }
        EXPECT_TRUE(inside) << "\"" << word.text << "\" on page " << word.page << " at "
                            << word.left << ", " << word.top << " mm lies outside every label";
    }
    for (std::size_t i = 0; i < sheet.labels.size(); ++i)
        EXPECT_TRUE(captioned[i]) << "label " << i + 1 << " does not show its code "
                                  << sheet.labels[i].code;
}

// The dialog's three runs, in the order of its radio buttons.
enum LabelRun { singleItem = 0, viewItems = 1, singleLocation = 2 };

struct Layout {
    int labelsInRow = 3;
    int rowsInPage = 6;
    double width = 52.5;
    double height = 29.7;
    double horizontalSpace = 10;
    double verticalSpace = 5;
    double module = 0.3;
};

class LabelSheetPrintBase : public tavelon::test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
    }
    void TearDown() override {
        database_.reset();
        DatabaseTest::TearDown();
    }

    void setting(const std::string& section, const std::string& key, const std::string& value) {
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = ? AND \"Key\" = ?",
                     {section, key});
        db().execute("INSERT INTO \"_SETTINGS\" (\"Section\", \"Key\", \"Value\") VALUES (?, ?, ?)",
                     {section, key, value});
    }

    static std::string number(double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    void useLayout(const Layout& layout) {
        setting("Labels", "Labels in row", std::to_string(layout.labelsInRow));
        setting("Labels", "Rows in page", std::to_string(layout.rowsInPage));
        setting("Labels", "Label width", number(layout.width));
        setting("Labels", "Label height", number(layout.height));
        setting("Labels", "Horizontal space", number(layout.horizontalSpace));
        setting("Labels", "Vertical space", number(layout.verticalSpace));
        setting("Labels", "Barcode module width", number(layout.module));
        setting("Labels", "Label border", "1");
        setting("Reports", "SysPrintDialog", "1");
    }

    // Runs the labels through the dialog and prints the sheet with the report window's Print,
    // the print dialog answered with the file printer; the PDF written. Print is pressed once
    // the sheet has loaded, or with atOnce as soon as the window shows, as a user may.
    std::filesystem::path printLabels(const std::string& name, LabelRun run,
                                      const wxString& viewSql, int currentItem,
                                      bool atOnce = false) {
        const std::filesystem::path pdf = folder_ / (name + ".pdf");
        g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
        int printDialogs = 0;
        const Watch answerPrintDialog([&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item; item = item->next) {
                auto* window = GTK_WINDOW(item->data);
                if (!gtk_widget_get_visible(GTK_WIDGET(window)) ||
                    !GTK_IS_PRINT_UNIX_DIALOG(window))
                    continue;
                GtkPrinter* printer =
                    gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(window));
                if (printer && gtk_printer_is_virtual(printer)) {
                    ++printDialogs;
                    gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
                }
            }
            g_list_free(windows);
        });
        bool written = false;
        WhenShown<ReportDialog> report(
            {[&](ReportDialog& window) {
                auto* browser = dynamic_cast<HtmlBrowser_web*>(window.browser());
                ASSERT_NE(browser, nullptr);
                // The sheet loaded, as it is by the time a user can press Print.
                EXPECT_TRUE(atOnce ||
                            waitFor(
                                [&] {
                                    wxString found;
                                    return browser->webView()->RunScript(
                                               "document.querySelector('.sheet') ? 'yes' : 'no'",
                                               &found) &&
                                           found == "yes" && !browser->webView()->IsBusy();
                                },
                                30000));
                tavelon::test::printToFile(browser->printData(), pdf);
                clickButton(&window, ReportDialog::printId);
                // Print waits for the sheet from the window's own event loop, which a yield
                // cannot stand for: a loop of its own turns until the PDF is whole.
                wxGUIEventLoop loop;
                const WhenReady whole([&] { return tavelon::test::pdfComplete(pdf); },
                                      [&] {
                                          written = true;
                                          loop.Exit();
                                      },
                                      std::chrono::seconds(180), [&] { loop.Exit(); });
                loop.Run();
            }},
            std::chrono::seconds(200), 0);
        LabelDialog dialog(nullptr, viewSql, currentItem);
        runModal(
            dialog,
            [&] {
                controlsOf<wxRadioButton>(&dialog)[static_cast<std::size_t>(run)]->SetValue(true);
                clickButton(&dialog, wxID_OK);
            },
            std::chrono::seconds(240));
        EXPECT_FALSE(report.timedOut);
        EXPECT_TRUE(written) << name;
        EXPECT_EQ(printDialogs, 1) << name;
        return pdf;
    }

    // The labels' frames at the layout's sizes and spaces, rowsInPage rows to a page, the rows
    // below the page header and the left margin; the codes read in order.
    static void expectSheet(const PrintedSheet& sheet, const Layout& layout,
                            const std::vector<std::string>& codes, int pages) {
        ASSERT_EQ(sheet.error, "");
        EXPECT_EQ(sheet.pages, pages);
        ASSERT_EQ(sheet.labels.size(), codes.size());
        std::vector<std::string> read;
        for (std::size_t i = 0; i < sheet.labels.size(); ++i) {
            const PrintedLabel& label = sheet.labels[i];
            SCOPED_TRACE("label " + std::to_string(i + 1) + " on page " +
                         std::to_string(label.page));
            read.push_back(label.code);
            EXPECT_NEAR(label.width, layout.width, tolerance);
            EXPECT_NEAR(label.height, layout.height, tolerance);
            const int onPage = static_cast<int>(i) % (layout.labelsInRow * layout.rowsInPage);
            const int row = onPage / layout.labelsInRow;
            const int column = onPage % layout.labelsInRow;
            EXPECT_EQ(label.page,
                      static_cast<int>(i) / (layout.labelsInRow * layout.rowsInPage) + 1);
            // The report margin of 10 mm and, at the top, the header's band of 8 mm.
            EXPECT_NEAR(label.left, 10 + column * (layout.width + layout.horizontalSpace),
                        tolerance);
            EXPECT_NEAR(label.top, 18 + row * (layout.height + layout.verticalSpace), tolerance);
        }
        EXPECT_EQ(read, codes);
    }

    std::unique_ptr<Database> database_;
    TemporaryFolder folder_{"tavelon-label-sheet"};
};

class LabelSheetPrintTest : public LabelSheetPrintBase {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "Budynki", "Pomieszczenia", "_SETTINGS"});
    }
    void SetUp() override {
        LabelSheetPrintBase::SetUp();
        db().execute("INSERT INTO \"Budynki\" VALUES ('Główny', 'B1')");
        db().execute("INSERT INTO \"Pomieszczenia\" VALUES ('Sala żółta', 'P12')");
        db().execute(
            "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Ozn Inwent\", \"Nazwa\", \"Kategoria\", "
            "\"Budynek\", \"Pomieszczenie\") VALUES "
            "(7, 'INW/7', 'Stół', 'tavelon', 'Główny', 'Sala żółta'), "
            "(9123, 'INW/9123', 'Szafa aktowa dwudrzwiowa z półkami regulowanymi i zamkiem "
            "patentowym, kolor orzech', 'tavelon', "
            "NULL, NULL), "
            "(94567, 'INW/94567', 'Źródło zasilania łączności gęślą jaźń', 'tavelon', NULL, NULL)");
    }

    // The three items, in turn, as often as it takes to make n labels.
    static wxString viewOf(int n) {
        return wxString::Format("SELECT t.* FROM \"Tavelon\" t CROSS JOIN generate_series(1, %d) g "
                                "ORDER BY g, t.\"ID Przedmiotu\" LIMIT %d",
                                n / 3 + 1, n);
    }
    static std::vector<std::string> codesOf(int n) {
        static const char* const ids[] = {"it7", "it9123", "it94567"};
        std::vector<std::string> codes;
        for (int i = 0; i < n; ++i)
            codes.push_back(ids[i % 3]);
        return codes;
    }
};

TEST_F(LabelSheetPrintTest, EveryPrintedLabelScansAndMeetsItsStock) {
    const struct {
        const char* name;
        Layout layout;
        int labels;
        int pages;
    } cases[] = {
        {"defaults, seven labels in three rows", Layout{}, 7, 1},
        {"narrow modules", Layout{3, 6, 52.5, 29.7, 10, 5, 0.25}, 7, 1},
        {"wide modules on wide labels", Layout{2, 6, 70, 32, 12, 4, 0.5}, 5, 1},
        {"nineteen labels on two pages", Layout{}, 19, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useLayout(c.layout);
        const auto pdf = printLabels(c.name, viewItems, viewOf(c.labels), 7);
        for (const int dpi : {300, 600}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi");
            const PrintedSheet sheet =
                readPrintedSheet(pdf, dpi, c.layout.width, c.layout.height, folder_.path());
            expectSheet(sheet, c.layout, codesOf(c.labels), c.pages);
            if (dpi == 300)
                expectEverythingInsideTheLabels(pdf, sheet);
        }
    }
}

// Print pressed while a large sheet still loads: the PDF is written once the whole sheet has
// loaded, never from the part loaded so far.
TEST_F(LabelSheetPrintTest, AThousandLabelsPrintedAtOnceAllScan) {
    const Layout layout;
    useLayout(layout);
    constexpr int labels = 1000;
    const auto pdf = printLabels("a thousand at once", viewItems, viewOf(labels), 7, true);
    const PrintedSheet sheet =
        readPrintedSheet(pdf, 300, layout.width, layout.height, folder_.path());
    expectSheet(sheet, layout, codesOf(labels), (labels + 17) / 18);
}

TEST_F(LabelSheetPrintTest, ASheetWiderThanThePaperIsCutOffNotShrunk) {
    // Four labels across need 240 mm; the paper holds 190 mm between its margins.
    const Layout layout{4, 6, 52.5, 29.7, 10, 5, 0.3};
    useLayout(layout);
    const auto pdf = printLabels("wider than the paper", viewItems, viewOf(4), 7);
    const PrintedSheet sheet =
        readPrintedSheet(pdf, 300, layout.width, layout.height, folder_.path());
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.pages, 1);
    // The three labels that fit, true to size where they belong; the fourth is not on paper.
    ASSERT_EQ(sheet.labels.size(), 3u);
    const char* const codes[] = {"it7", "it9123", "it94567"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NEAR(sheet.labels[i].width, layout.width, tolerance);
        EXPECT_NEAR(sheet.labels[i].height, layout.height, tolerance);
        EXPECT_NEAR(sheet.labels[i].left, 10 + i * (layout.width + layout.horizontalSpace),
                    tolerance);
        EXPECT_EQ(sheet.labels[i].code, codes[i]);
    }
}

TEST_F(LabelSheetPrintTest, ALocationLabelScansAsItsBuildingAndRoom) {
    const Layout layout;
    useLayout(layout);
    const auto pdf = printLabels("location", singleLocation, "", 7);
    for (const int dpi : {300, 600}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const PrintedSheet sheet =
            readPrintedSheet(pdf, dpi, layout.width, layout.height, folder_.path());
        expectSheet(sheet, layout, {"plB1/P12"}, 1);
        if (dpi == 300)
            expectEverythingInsideTheLabels(pdf, sheet);
    }
}

// The demonstration data as scripts/run gives it: the view of all its items.
class DemonstrationLabelsTest : public LabelSheetPrintBase {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadSampleData();
        keepTables({"Tavelon", "_SETTINGS"});
    }
};

TEST_F(DemonstrationLabelsTest, EveryItemsLabelScansOnSheetsOfTheStock) {
    const Layout layout;
    useLayout(layout);
    const auto ids = db().query("SELECT \"ID Przedmiotu\" FROM \"Tavelon\" ORDER BY 1");
    ASSERT_EQ(ids.rowCount(), 40u);
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < ids.rowCount(); ++i)
        codes.push_back("it" + ids.at(i, 0).toString());
    const auto pdf = printLabels("demonstration", viewItems,
                                 "SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"", 1);
    const PrintedSheet sheet =
        readPrintedSheet(pdf, 300, layout.width, layout.height, folder_.path());
    expectSheet(sheet, layout, codes, 3);
    expectEverythingInsideTheLabels(pdf, sheet);
    // What the closing note reports.
    double widest = 0;
    double highest = 0;
    for (const PrintedLabel& label : sheet.labels) {
        widest = std::max(widest, std::abs(label.width - layout.width));
        highest = std::max(highest, std::abs(label.height - layout.height));
    }
    std::cout << "demonstration: " << sheet.pages << " pages, " << sheet.labels.size()
              << " labels read, largest deviation " << widest << " mm across, " << highest
              << " mm down\n";
}

} // namespace
