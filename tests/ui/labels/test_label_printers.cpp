// The label printers without the run: the sheet's XHTML, a port played by a pseudo-terminal and
// a print queue that records its calls.
#include "ui/labels/label_printers.h"

#include "platform/file_descriptor.h"
#include "platform/print_queue.h"
#include "platform/prompter.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/pseudo_terminal.h"
#include "ui/ports/port_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using tavelon::platform::PrintQueue;
using tavelon::platform::RecordingPrintQueue;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrintQueue;
using tavelon::platform::ScopedPrompter;
using tavelon::test::LogCapture;
using tavelon::ui::ComLptLabelPrinter;
using tavelon::ui::InkLaserLabelPrinter;
using tavelon::ui::LabelSheetLayout;
using tavelon::ui::MappedPortPaths;
using tavelon::ui::PrinterDriverLabelPrinter;
using tavelon::ui::ScopedPortPaths;

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The parts looked for here cannot overlap themselves.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Everything up to the first cell for the default layout, with gaps of 10.00mm between columns and
// 5.00mm between rows. It already opens the first table and its first row, so a cell can follow
// directly. A test that changes the gaps has to search for fragments instead of comparing with
// this text.
const std::string sheetHead =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<title>Etykiety</title>\n"
    "<meta http-equiv=\"Content-type\" content=\"text/html;charset=UTF-8\" />\n"
    "<style type=\"text/css\">\n\tbody\n\t{\n\t\tmargin: 0;\n\t}\n"
    "\t.sheet > tbody > tr\n\t{\n\t\tpage-break-inside: avoid;\n\t}\n"
    "\t.sheet > tbody > tr > td\n\t{\n\t\tvertical-align: top;\n\t}\n"
    "\t.label\n\t{\n\t\toverflow: hidden;\n\t\tbox-sizing: border-box;\n"
    "\t\tborder: none;\n\t\tposition: relative;\n\t}\n\t.first_col\n\t{\n\t\tpadding-left: "
    "0mm;\n\t}\n"
    "\t.next_col\n\t{\n\t\tpadding-left: 10.00mm;\n\t}\n\t.first_row\n\t{\n"
    "\t\tpadding-top: 0mm;\n\t}\n\t.next_row\n\t{\n\t\tpadding-top: 5.00mm;\n\t}\n"
    "</style>\n</head>\n<body>\n<div><table class=\"sheet\" cellspacing=\"0px\" "
    "cellpadding=\"0px\"><tr>\n";
// Closes the row that is still open, then the table and the page. The last label therefore never
// brings its own "</tr>".
const std::string sheetTail = "</tr></table></div>\n</body>\n</html>\n";

// The frame closing every label of the default layout: a line of 1 px inside the box's edges.
const std::string frame =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"frame\" width=\"52.50mm\" "
    "height=\"29.70mm\" viewBox=\"0 0 52.50 29.70\" preserveAspectRatio=\"none\" "
    "style=\"position: absolute; left: 0; top: 0\"><rect x=\"0.1323\" y=\"0.1323\" "
    "width=\"52.2354\" height=\"29.4354\" fill=\"none\" stroke=\"black\" "
    "stroke-width=\"0.2646\"/></svg>";

// Only the opening of a cell: the caller adds the label's text, the frame and "</div></td>". The
// column class comes before the row class, as in "next_col first_row".
std::string cell(const char* classes) {
    return std::string("<td align=\"center\" class=\"") + classes +
           "\"><div class=\"label\" style=\"width: 52.50mm; height: 29.70mm\">";
}

// The sheet a run shows: each label one line "L<n>", the page as showPage got it.
struct Sheet {
    // Drives a complete run in the order the printer expects: open, then begin, write and end for
    // each label, then finish. The printer is local, so its callback, which holds this object's
    // address, is gone when the constructor returns. The checks are EXPECT because googletest's
    // fatal assertions cannot be used in a constructor.
    explicit Sheet(const LabelSheetLayout& layout, int labels) {
        InkLaserLabelPrinter printer(layout, [this](const wxString& page) {
            shown = page.utf8_string();
            ++shows;
        });
        EXPECT_TRUE(printer.open());
        for (int i = 1; i <= labels; ++i) {
            EXPECT_TRUE(printer.beginLabel());
            EXPECT_TRUE(printer.writeData("L" + std::to_string(i)));
            EXPECT_TRUE(printer.endLabel());
        }
        printer.finish(true);
    }
    std::string shown;
    // Tells a page delivered once from one delivered again with the same text, which the string
    // alone would not show.
    int shows = 0;
};

// With no labels the callback still runs, exactly once, and the page has an open row with nothing
// in it.
TEST(InkLaserLabelPrinter, AnEmptyRunShowsTheWholeSheetWithoutCells) {
    const Sheet sheet(LabelSheetLayout{}, 0);
    EXPECT_EQ(sheet.shows, 1);
    EXPECT_EQ(sheet.shown, sheetHead + sheetTail);
}

// With three columns, row 2 and column 3 leave (2 - 1) * 3 + (3 - 1) = 5 cells to skip, so the
// label lands in the sixth. The row closes after the third cell, and the classes change from
// first_row to next_row there.
TEST(InkLaserLabelPrinter, TheFirstPositionIsReachedThroughEmptyCells) {
    LabelSheetLayout layout;
    layout.firstRow = 2;
    layout.firstColumn = 3;
    const Sheet sheet(layout, 1);
    // A skipped cell has no text but keeps its frame. The frame's rectangle is inset by half its
    // line, 0.2646 / 2 = 0.1323, and is one line narrower than the label, 52.50 - 0.2646 =
    // 52.2354, so the stroke stays within the box.
    const std::string empty = frame + "</div></td>";
    EXPECT_EQ(sheet.shown, sheetHead + cell("first_col first_row") + empty +
                               cell("next_col first_row") + empty + cell("next_col first_row") +
                               empty + "</tr><tr>" + cell("first_col next_row") + empty +
                               cell("next_col next_row") + empty + cell("next_col next_row") +
                               "L1" + frame + "</div></td>" + sheetTail);
    // Five skipped cells and the label's own; the row is not padded after the last label.
    EXPECT_EQ(count(sheet.shown, "<td"), 6u);
}

// The default sheet holds 3 columns by 6 rows, 18 labels, so 19 is the smallest run that needs a
// second sheet.
TEST(InkLaserLabelPrinter, RowsCloseAndTheSeventhRowStartsANewSheetTable) {
    const Sheet sheet(LabelSheetLayout{}, 19);
    const auto label = [](int n, const char* classes) {
        return cell(classes) + "L" + std::to_string(n) + frame + "</div></td>";
    };
    // Label 4 is the first of the second row: the row break comes before it and its row class
    // becomes next_row.
    EXPECT_NE(sheet.shown.find(sheetHead + label(1, "first_col first_row") +
                               label(2, "next_col first_row") + label(3, "next_col first_row") +
                               "</tr><tr>" + label(4, "first_col next_row")),
              std::string::npos);
    // After label 18 the table closes without opening a seventh row. Label 19 starts again with
    // first_col and first_row, so the gaps between labels are not added at the top of the new
    // sheet.
    EXPECT_NE(sheet.shown.find(label(18, "next_col next_row") +
                               "</tr></table></div>\n<div style=\"page-break-before: "
                               "always\"><table class=\"sheet\" cellspacing=\"0px\" "
                               "cellpadding=\"0px\"><tr>" +
                               label(19, "first_col first_row") + sheetTail),
              std::string::npos);
    // The first sheet has no break before it; one there would push it off the first page.
    EXPECT_EQ(count(sheet.shown, "page-break-before"), 1u);
}

// Sizes are written with two decimals, so 21.2 becomes 21.20mm and 38 becomes 38.00mm.
TEST(InkLaserLabelPrinter, SizesAndBorderComeFromTheLayout) {
    LabelSheetLayout layout;
    layout.border = false;
    layout.labelWidth = 38;
    layout.labelHeight = 21.2;
    layout.horizontalSpace = 2.5;
    layout.verticalSpace = 0;
    const Sheet sheet(layout, 1);
    EXPECT_EQ(sheet.shown.find("class=\"frame\""), std::string::npos);
    EXPECT_NE(sheet.shown.find("\t\tpadding-left: 2.50mm;\n"), std::string::npos);
    // A row gap of zero is written as 0.00mm, which tells it apart from the fixed 0mm of the
    // first_row rule.
    EXPECT_NE(sheet.shown.find("\t\tpadding-top: 0.00mm;\n"), std::string::npos);
    EXPECT_NE(sheet.shown.find("style=\"width: 38.00mm; height: 21.20mm\""), std::string::npos);
}

// Refusing shared data returns false and logs an error, but finish(false) still delivers the page.
// No label was begun, so that page equals the one of an empty run.
TEST(InkLaserLabelPrinter, SharedDataIsRefusedAndTheSheetSoFarStillShows) {
    LogCapture log;
    std::string shown;
    InkLaserLabelPrinter printer(LabelSheetLayout{},
                                 [&](const wxString& page) { shown = page.utf8_string(); });
    ASSERT_TRUE(printer.open());
    EXPECT_FALSE(printer.writeSharedData("^XA\n"));
    EXPECT_TRUE(log.contains(wxLOG_Error, wxString::FromUTF8("Obsługa plików lbd nie jest "
                                                             "zaimplementowana dla wydruku "
                                                             "etykiet na klasycznej drukarce")));
    printer.finish(false);
    EXPECT_EQ(shown, sheetHead + sheetTail);
}

// The port COM1 is the slave of a pseudo-terminal the test reads on its master side; COM3
// names no device.
class ComLptLabelPrinterTest : public ::testing::Test {
protected:
    ComLptLabelPrinterTest() {
        // COM1 leads to the terminal's slave side, whose name is available because device_ is
        // declared first and so already exists. A port left out of this map, such as COM9, is a
        // different case from COM3, which is mapped to a path that does not exist.
        paths_ = std::make_unique<MappedPortPaths>(std::map<wxString, wxString>{
            {"COM1", wxString::FromUTF8(device_.slaveName())}, {"COM3", "/nonexistent/ttyS2"}});
        installed_ = std::make_unique<ScopedPortPaths>(*paths_);
    }

    std::string deviceReceived(std::size_t expected) {
        return device_.received(expected, std::chrono::seconds(2));
    }

    tavelon::test::PseudoTerminal device_;
    std::unique_ptr<MappedPortPaths> paths_;
    // Declared after paths_, so it is destroyed first and the mapping is uninstalled while the
    // object it refers to still exists.
    std::unique_ptr<ScopedPortPaths> installed_;
    RecordingPrompter prompter_;
    ScopedPrompter prompterInstalled_{prompter_};
    LogCapture log_;
};

TEST_F(ComLptLabelPrinterTest, SharedAndLabelLinesReachThePortAsTheyAre) {
    ComLptLabelPrinter printer("COM1,9600,N,8,1,Brak,RS");
    ASSERT_TRUE(printer.open());
    const std::string shared = "~JA\r\n";
    const std::string first = "^XA\n";
    // These bytes are not valid UTF-8, so a conversion to text on the way would damage them. The
    // three parts end in "\r\n", "\n" and "\r", so a translation of line endings would show as
    // well.
    const std::string second = "^FD\xA3\xF3\x64\x9F^FS\r";
    EXPECT_TRUE(printer.writeSharedData(shared));
    EXPECT_TRUE(printer.beginLabel());
    EXPECT_TRUE(printer.writeData(first));
    EXPECT_TRUE(printer.writeData(second));
    // A last line that filled to nothing.
    EXPECT_TRUE(printer.writeData(""));
    EXPECT_TRUE(printer.endLabel());
    printer.finish(true);
    // The expected size counts only the three parts. Bytes added between them by beginLabel, or by
    // the empty write, would shift the text and fail the comparison.
    EXPECT_EQ(deviceReceived(shared.size() + first.size() + second.size()),
              shared + first + second);
    const auto calls = prompter_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Komunikacja z drukarką poprzez port COM/LPT zakończona poprawnie.");
}

TEST_F(ComLptLabelPrinterTest, APortThatDoesNotOpenIsReportedAndNothingIsDelivered) {
    struct Case {
        const char* settings;
        const char* message;
    };
    // COM3 fails when its device is opened, COM9 earlier, when its settings are prepared. The log
    // is shared by both rounds, but the messages differ, so the first round cannot satisfy the
    // second.
    for (const Case& c :
         {Case{"COM3,9600,N,8,1,Brak,RS", "Problem z otwarciem portu COM/LPT."},
          Case{"COM9,9600,N,8,1,Brak,RS", "Problem z inicjalizacją ustawień portu COM/LPT."}}) {
        ComLptLabelPrinter printer(c.settings);
        EXPECT_FALSE(printer.open()) << c.settings;
        EXPECT_TRUE(log_.contains(wxLOG_Error, wxString::FromUTF8(c.message))) << c.settings;
    }
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(ComLptLabelPrinterTest, AFailedRunClosesThePortWithoutTheSuccessMessage) {
    {
        // The block ends the first printer's life before the port is opened again below.
        ComLptLabelPrinter printer("COM1,9600,N,8,1,Brak,RS");
        ASSERT_TRUE(printer.open());
        EXPECT_TRUE(printer.writeData("A\n"));
        printer.finish(false);
    }
    EXPECT_TRUE(prompter_.calls().empty());
    // Closed: the port opens again at once.
    ComLptLabelPrinter again("COM1,9600,N,8,1,Brak,RS");
    EXPECT_TRUE(again.open());
    again.finish(true);
    // The single message belongs to the second run, which finished with true; the failed run left
    // none.
    EXPECT_EQ(prompter_.calls().size(), 1u);
}

class PrinterDriverLabelPrinterTest : public ::testing::Test {
protected:
    RecordingPrintQueue queue_{{"Biuro", "Zebra"}};
    // Declared after queue_, so the installation ends before the recorder is destroyed. The
    // prompter's pair below is ordered the same way.
    ScopedPrintQueue queueInstalled_{queue_};
    RecordingPrompter prompter_;
    ScopedPrompter prompterInstalled_{prompter_};
    LogCapture log_;

    // Three labels of two lines; false at the first refused call.
    static bool printThree(PrinterDriverLabelPrinter& printer) {
        for (int i = 1; i <= 3; ++i) {
            // The || chain stops at the first refusal, so the printer gets no further call for
            // that label, not even endLabel. Whatever the queue records after it comes from the
            // printer's own handling or from finish.
            if (!printer.beginLabel() || !printer.writeData("N" + std::to_string(i) + "\n") ||
                !printer.writeData("P1\n") || !printer.endLabel())
                return false;
        }
        return true;
    }
};

TEST_F(PrinterDriverLabelPrinterTest, EveryLabelIsOneRawJob) {
    PrinterDriverLabelPrinter printer("Zebra");
    ASSERT_TRUE(printer.open());
    EXPECT_TRUE(printThree(printer));
    printer.finish(true);
    using Lines = std::vector<std::string>;
    // One open and one close enclose three jobs of five calls each, 17 in all. Each writeData
    // reaches the queue as its own write, with nothing joined or added.
    EXPECT_EQ(queue_.calls(),
              (Lines{"open Zebra", "create 1 Etykieta", "start 1 Etykieta", "write N1\n",
                     "write P1\n", "finish 1", "create 2 Etykieta", "start 2 Etykieta",
                     "write N2\n", "write P1\n", "finish 2", "create 3 Etykieta",
                     "start 3 Etykieta", "write N3\n", "write P1\n", "finish 3", "close Zebra"}));
    const auto calls = prompter_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Zadanie wydruku etykiet wysłane do drukarki.");
}

TEST_F(PrinterDriverLabelPrinterTest, AFailureCancelsItsJobAndClosesTheDestinationOnce) {
    struct Case {
        const char* kind;
        // Counts calls of this kind only, starting at 1.
        int at;
        const char* message;
        std::vector<std::string> tail;
    };
    // All four cases fail in the second label. A label makes two writes, so the third write is N2,
    // while the second create, start or finish belongs to label 2 directly. When create fails
    // there is no job yet, so that tail alone has no cancel.
    const Case cases[] = {
        {"write",
         3,
         "Problem z przesyłem danych do drukarki",
         {"write failed N2\n", "cancel 2", "close Zebra"}},
        {"create",
         2,
         "Problem z rozpoczęciem dokumentu",
         {"create failed Etykieta", "close Zebra"}},
        {"start",
         2,
         "Problem z rozpoczęciem strony",
         {"start failed 2 Etykieta", "cancel 2", "close Zebra"}},
        {"finish",
         2,
         "Problem z zakończeniem dokumentu",
         {"finish failed 2", "cancel 2", "close Zebra"}},
    };
    for (const Case& c : cases) {
        // A new queue and log for each case keep job numbers, failure counts and messages from
        // carrying over. The installation covers the fixture's queue until the end of the round.
        RecordingPrintQueue queue({"Zebra"});
        queue.failAt(c.kind, c.at);
        const ScopedPrintQueue installed(queue);
        LogCapture log;
        {
            PrinterDriverLabelPrinter printer("Zebra");
            ASSERT_TRUE(printer.open());
            EXPECT_FALSE(printThree(printer)) << c.kind;
            printer.finish(false);
        }
        const std::vector<std::string> calls = queue.calls();
        // Fatal, because the iterator arithmetic below would otherwise start before the beginning
        // of the list.
        ASSERT_GE(calls.size(), c.tail.size());
        EXPECT_EQ(
            std::vector<std::string>(calls.end() - static_cast<long>(c.tail.size()), calls.end()),
            c.tail)
            << c.kind;
        // Counted after the printer's block has ended, so a second close from its destructor would
        // be seen here.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "close Zebra"), 1) << c.kind;
        EXPECT_TRUE(log.contains(wxLOG_Error, wxString::FromUTF8(c.message))) << c.kind;
    }
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(PrinterDriverLabelPrinterTest, AnUnknownDestinationOrSharedDataIsRefused) {
    PrinterDriverLabelPrinter missing("Magazyn");
    EXPECT_FALSE(missing.open());
    EXPECT_TRUE(log_.contains(wxLOG_Error, "Problem z otwarciem drukarki"));

    PrinterDriverLabelPrinter printer("Zebra");
    ASSERT_TRUE(printer.open());
    // The refusal sends nothing to the destination: the calls listed below have no create or write
    // between open and close.
    EXPECT_FALSE(printer.writeSharedData("~JA\n"));
    EXPECT_TRUE(log_.contains(wxLOG_Error, wxString::FromUTF8("Obsługa plików lbd nie jest "
                                                              "zaimplementowana dla wydruku "
                                                              "etykiet za pośrednictwem")));
    printer.finish(false);
    // A failed open leaves nothing to close, so the list has no close for Magazyn.
    EXPECT_EQ(queue_.calls(),
              (std::vector<std::string>{"open failed Magazyn", "open Zebra", "close Zebra"}));
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(PrinterDriverLabelPrinterTest, PrintersAreListedInTheQueuesOrder) {
    wxArrayString names;
    // An entry from before, to show that the list is replaced and not extended: two names are
    // expected, not three.
    names.push_back("stale");
    EXPECT_TRUE(tavelon::ui::enum_printers(names));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Biuro");
    EXPECT_EQ(names[1], "Zebra");

    RecordingPrintQueue none({});
    const ScopedPrintQueue noneInstalled(none);
    // A queue without printers is a success with an empty list, unlike the unreachable one below,
    // which returns false. Here names still holds the two printers from the first call, so the
    // clearing is visible.
    EXPECT_TRUE(tavelon::ui::enum_printers(names));
    EXPECT_TRUE(names.empty());

    RecordingPrintQueue unreachable({"Zebra"}, false);
    const ScopedPrintQueue unreachableInstalled(unreachable);
    // The previous call left the list empty, so an entry is put back; otherwise the last check
    // would hold even if a failing call did not touch the list.
    names.push_back("stale");
    EXPECT_FALSE(tavelon::ui::enum_printers(names));
    EXPECT_TRUE(names.empty());
}

} // namespace
