/*
 * Turns the label run's calls into output for three kinds of device, and puts print service
 * failures into words for the user. The sheet printer collects cells in one XHTML string and hands
 * it over in finish; the port printer sends each line at once; the queue printer wraps each label
 * in a job of its own. In the two device printers a failure is logged where it happens and
 * reported as false, which tells the run to go on to finish. The port or queue destination is held
 * from open until finish or a failure gives it up, and the writing methods check that it is still
 * there.
 */
#include "label_printers.h"

#include "platform/print_queue.h"
#include "platform/prompter.h"
#include "ui/core/wx_utf8.h"
#include "ui/ports/comm_settings.h"
#include "ui/ports/communicator.h"
#include "ui/text/code_pages.h"
#include "ui/text/number_text.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui {

namespace {

// Two decimals are enough for label sizes and gaps; the frame in endLabel needs four, as half its
// line is only about 0.13 mm.
std::string millimetres(double value) {
    return doubleToString(value, 2).utf8_string();
}

// Leaves the div and the table open. They are closed by beginLabel when a sheet is full, or by
// finish for the last sheet, so the closing tags there must match these.
const std::string sheetOpening =
    "<div><table class=\"sheet\" cellspacing=\"0px\" cellpadding=\"0px\">";
// A sheet after the first begins a printed page. The engine breaks before a block, not before a
// table row, and paints a table broken before over the page before.
const std::string newSheetOpening = "<div style=\"page-break-before: always\"><table "
                                    "class=\"sheet\" cellspacing=\"0px\" cellpadding=\"0px\">";

void logError(const char* utf8) {
    // The text goes in as an argument and not as the format, so a percent sign in it is printed as
    // it stands.
    wxLogError("%s", fromUtf8(utf8));
}

// The run's own message, then what the user needs to put it right.
void logError(const char* utf8, const wxString& queue, const platform::PrintProblem& problem) {
    // Empty when the problem carries no failure, for example when the destination was already
    // gone; the run's own message then stands alone.
    const wxString why = printProblemText(queue, problem);
    wxLogError("%s", why.empty() ? fromUtf8(utf8) : fromUtf8(utf8) + "\n" + why);
}

// The toolkit's own caption of a message box, as the other finishing messages have it.
std::string messageCaption() {
    return wxGetTranslation("Message").utf8_string();
}

void tellDelivered(const char* text) {
    platform::Prompter::current().message(platform::MessageKind::Information, messageCaption(),
                                          text);
}

} // namespace

InkLaserLabelPrinter::InkLaserLabelPrinter(const LabelSheetLayout& layout, ShowPage showPage)
    : layout_(layout)
    , showPage_(std::move(showPage)) {}

bool InkLaserLabelPrinter::open() {
    // The counters and the page start afresh, so nothing of an earlier run is left. column_ counts
    // the cells already put into the current row, row_ the full rows above it on the current
    // sheet.
    column_ = 0;
    row_ = 0;
    // The gaps are padding of the cells after the first column and below the first row, so they
    // lie between labels and never before the first one.
    const std::string paddingTop =
        "\t\tpadding-top: " + millimetres(layout_.verticalSpace) + "mm;\n";
    const std::string paddingLeft =
        "\t\tpadding-left: " + millimetres(layout_.horizontalSpace) + "mm;\n";
    // The frame is a picture over the label (see endLabel): a border of the box would be drawn
    // on whole pixels, a box up to one pixel (0.26 mm) larger or smaller than its size.
    const std::string border = "\t\tborder: none;\n\t\tposition: relative;\n";
    // Each sheet a table of its own, laid out from the page's top left corner; a label box is its
    // size with the frame inside it, and a row never breaks across printed pages.
    page_ = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\">"
            "\n<head>\n<title>Etykiety</title>\n"
            "<meta http-equiv=\"Content-type\" content=\"text/html;charset=UTF-8\" />\n"
            "<style type=\"text/css\">\n\tbody\n\t{\n\t\tmargin: 0;\n\t}\n"
            "\t.sheet > tbody > tr\n\t{\n\t\tpage-break-inside: avoid;\n\t}\n"
            "\t.sheet > tbody > tr > td\n\t{\n\t\tvertical-align: top;\n\t}\n"
            "\t.label\n\t{\n\t\toverflow: hidden;\n\t\tbox-sizing: border-box;\n" +
            border + "\t}\n\t.first_col\n\t{\n\t\tpadding-left: 0mm;\n\t}\n\t.next_col\n\t{\n" +
            paddingLeft + "\t}\n\t.first_row\n\t{\n\t\tpadding-top: 0mm;\n\t}\n\t.next_row\n\t{\n" +
            paddingTop + "\t}\n</style>\n</head>\n<body>\n" + sheetOpening + "<tr>\n";
    // Empty cells up to the first label's position.
    const int skipped = layout_.firstColumn + (layout_.firstRow - 1) * layout_.labelsInRow - 1;
    // With 3 labels in a row and a start at row 2, column 2, skipped is 2 + 1 * 3 - 1 = 4: three
    // cells fill the first row and one begins the second. The next beginLabel then makes the cell
    // at row 2, column 2. A start at 1, 1 skips none. Going through beginLabel keeps the counters
    // right.
    for (int i = 0; i < skipped; ++i) {
        beginLabel();
        endLabel();
    }
    return true;
}

bool InkLaserLabelPrinter::writeSharedData(const std::string&) {
    // Lines shared by the labels have no place on a sheet, so a template that has them ends the
    // run here.
    logError("Obsługa plików lbd nie jest zaimplementowana dla wydruku etykiet na klasycznej "
             "drukarce atramentowej lub laserowej.");
    return false;
}

bool InkLaserLabelPrinter::beginLabel() {
    // The row is closed when the next label comes, not when the last one ends, so a run that
    // exactly fills a sheet does not open an empty one. On a sheet of 3 by 6 the 19th label finds
    // column_ at 3, raises row_ from 5 to 6, and so starts a new sheet with row_ back at 0.
    if (column_ == layout_.labelsInRow) {
        ++row_;
        column_ = 0;
        page_ += "</tr>";
        if (row_ == layout_.rowsInPage) {
            page_ += "</table></div>\n" + newSheetOpening + "<tr>";
            row_ = 0;
        } else {
            page_ += "<tr>";
        }
    }
    ++column_;
    page_ += std::string("<td align=\"center\" class=\"") +
             (column_ == 1 ? "first_col" : "next_col") + " " +
             (row_ == 0 ? "first_row" : "next_row") + "\">";
    page_ += "<div class=\"label\" style=\"width: " + millimetres(layout_.labelWidth) +
             "mm; height: " + millimetres(layout_.labelHeight) + "mm\">";
    return true;
}

bool InkLaserLabelPrinter::writeData(const std::string& line) {
    // Goes into the page unchanged, so the values in the line must already be escaped as HTML.
    page_ += line;
    return true;
}

bool InkLaserLabelPrinter::endLabel() {
    if (layout_.border) {
        // A line of 1 px (0.2646 mm) inside the box's edges, in millimetres.
        const double line = 25.4 / 96;
        const std::string width = millimetres(layout_.labelWidth);
        const std::string height = millimetres(layout_.labelHeight);
        // The viewBox has the label's size in millimetres, so one unit is one millimetre. A stroke
        // lies half on each side of its path, so the rectangle is moved in by half a line: for
        // 52.5 by 29.7 it starts at 0.1323 and measures 52.2354 by 29.4354, and the outer edge of
        // the line meets the edge of the box. Being positioned absolutely, the frame takes no room
        // from the label's content.
        page_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"frame\" width=\"" + width +
                 "mm\" height=\"" + height + "mm\" viewBox=\"0 0 " + width + " " + height +
                 "\" preserveAspectRatio=\"none\" style=\"position: absolute; left: 0; top: "
                 "0\"><rect x=\"" +
                 doubleToString(line / 2, 4).utf8_string() + "\" y=\"" +
                 doubleToString(line / 2, 4).utf8_string() + "\" width=\"" +
                 doubleToString(layout_.labelWidth - line, 4).utf8_string() + "\" height=\"" +
                 doubleToString(layout_.labelHeight - line, 4).utf8_string() +
                 "\" fill=\"none\" stroke=\"black\" stroke-width=\"" +
                 doubleToString(line, 4).utf8_string() + "\"/></svg>";
    }
    page_ += "</div></td>";
    return true;
}

void InkLaserLabelPrinter::finish(bool) {
    page_ += "</tr></table></div>\n</body>\n</html>\n";
    // An empty std::function would throw when called, so a printer without one just builds the
    // page, which page() still gives.
    if (showPage_)
        showPage_(fromUtf8(local_to_utf8(page_)));
}

ComLptLabelPrinter::ComLptLabelPrinter(const wxString& settingsText)
    : settingsText_(settingsText) {}

// Defined here and not in the header, where Communicator is only declared: the unique_ptr needs
// the complete type to delete it.
ComLptLabelPrinter::~ComLptLabelPrinter() = default;

bool ComLptLabelPrinter::open() {
    CommSettings settings;
    // An empty text is not an error: the port is then opened with the settings as CommSettings
    // builds them.
    if (!settingsText_.empty() && !settings.fromString(settingsText_, false)) {
        logError("Problem z inicjalizacją ustawień portu COM/LPT.");
        return false;
    }
    communicator_ = std::make_unique<Communicator>(settings, 100);
    if (!communicator_->open()) {
        logError("Problem z otwarciem portu COM/LPT.");
        // After a failed open the run does not call finish, so the port object is given up here.
        communicator_.reset();
        return false;
    }
    return true;
}

bool ComLptLabelPrinter::writeSharedData(const std::string& line) {
    // Shared lines take the same way as label lines; being sent before the first label, they reach
    // the device ahead of it.
    return writeData(line);
}

bool ComLptLabelPrinter::beginLabel() {
    // The port has no notion of a label: the device sees one stream of bytes, and whatever starts
    // or ends a label must be in the template's lines.
    return true;
}

bool ComLptLabelPrinter::writeData(const std::string& line) {
    // A last line that fills to nothing has nothing to send.
    if (line.empty())
        return true;
    if (!communicator_ || !communicator_->send(line.data(), line.size())) {
        logError("Problem podczas wysyłania danych do portu COM/LPT.");
        return false;
    }
    return true;
}

bool ComLptLabelPrinter::endLabel() {
    return true;
}

void ComLptLabelPrinter::finish(bool completed) {
    // The port is closed before the message, which may wait for the user, so it is not held in the
    // meantime. A cancelled run comes here too, with completed false, and closes without a
    // message.
    if (communicator_) {
        communicator_->close();
        communicator_.reset();
    }
    if (completed)
        tellDelivered("Komunikacja z drukarką poprzez port COM/LPT zakończona poprawnie.");
}

PrinterDriverLabelPrinter::PrinterDriverLabelPrinter(const wxString& printerName)
    : printerName_(printerName) {}

// Here for the same reason as the port printer's destructor: the header only declares
// PrintDestination.
PrinterDriverLabelPrinter::~PrinterDriverLabelPrinter() = default;

bool PrinterDriverLabelPrinter::open() {
    platform::PrintProblem problem;
    destination_ = platform::PrintQueue::current().open(printerName_.utf8_string(), problem);
    if (!destination_) {
        logError("Problem z otwarciem drukarki", printerName_, problem);
        return false;
    }
    return true;
}

bool PrinterDriverLabelPrinter::writeSharedData(const std::string&) {
    logError("Obsługa plików lbd nie jest zaimplementowana dla wydruku etykiet za pośrednictwem "
             "sterownika drukarki.");
    return false;
}

bool PrinterDriverLabelPrinter::beginLabel() {
    // Job number 0 stands for no job, both when the destination is gone and when the queue would
    // not create one.
    job_ = destination_ ? destination_->createJob("Etykieta") : 0;
    if (job_ == 0) {
        fail("Problem z rozpoczęciem dokumentu");
        return false;
    }
    if (!destination_->startDocument(job_, "Etykieta")) {
        // job_ is already set at this point, so fail also cancels the job that was created but
        // could not be started.
        fail("Problem z rozpoczęciem strony");
        return false;
    }
    return true;
}

bool PrinterDriverLabelPrinter::writeData(const std::string& line) {
    // A line that fills to nothing is a success without a call to the queue.
    if (line.empty())
        return true;
    if (!destination_ || !destination_->write(line)) {
        fail("Problem z przesyłem danych do drukarki");
        return false;
    }
    return true;
}

bool PrinterDriverLabelPrinter::endLabel() {
    if (!destination_ || !destination_->finishDocument(job_)) {
        fail("Problem z zakończeniem dokumentu");
        return false;
    }
    // The finished job is forgotten, so a later failure cannot cancel a label that was already
    // handed over.
    job_ = 0;
    return true;
}

void PrinterDriverLabelPrinter::fail(const char* message) {
    // The problem is copied first, because cancelling could replace it and the destination is gone
    // by the time it is logged.
    const platform::PrintProblem problem =
        destination_ ? destination_->problem() : platform::PrintProblem{};
    // A job left half-sent would print a broken label or hold the queue.
    if (destination_ && job_ != 0)
        destination_->cancelJob(job_);
    job_ = 0;
    // With the destination dropped, a further call fails its own check instead of writing to a
    // queue in an unknown state.
    destination_.reset();
    logError(message, printerName_, problem);
}

void PrinterDriverLabelPrinter::finish(bool completed) {
    // After fail there is nothing left to drop and this does nothing; otherwise the destination is
    // given up before the user is told.
    destination_.reset();
    if (completed)
        tellDelivered("Zadanie wydruku etykiet wysłane do drukarki.");
}

wxString printProblemText(const wxString& queue, const platform::PrintProblem& problem) {
    using platform::PrintFailure;
    // No failure leaves the switch and gives the empty text at the end, which the logging above
    // relies on to leave out the second line.
    switch (problem.failure) {
    case PrintFailure::None:
        break;
    case PrintFailure::Unreachable:
        // The queue is empty when the service was asked for its list of printers and not for one
        // of them, so the wording leaves the name out.
        return queue.empty()
                   ? _("The print service cannot be reached: it does not answer.")
                   : wxString::Format(
                         _("The print service cannot be reached: it does not answer (queue "
                           "\"%s\")."),
                         queue);
    case PrintFailure::NoAnswer:
        return queue.empty()
                   ? wxString::Format(_("The print service did not answer within %d seconds."),
                                      platform::printServiceAnswerSeconds)
                   : wxString::Format(
                         _("The print service did not answer within %d seconds (queue \"%s\")."),
                         platform::printServiceAnswerSeconds, queue);
    case PrintFailure::NoQueue:
        return wxString::Format(_("The print service has no queue named \"%s\": choose the label "
                                  "printer again in the program's settings."),
                                queue);
    case PrintFailure::Refused:
        // The service's own words are passed on as they came, with the queue named when there is
        // one.
        if (queue.empty())
            return wxString::Format(_("The print service answered with an error: %s"),
                                    fromUtf8(problem.serviceText));
        return wxString::Format(_("The print service answered the queue \"%s\" with an error: %s"),
                                queue, fromUtf8(problem.serviceText));
    }
    return wxString();
}

bool listPrinters(wxArrayString& names, wxString& problem) {
    // Cleared before asking, so a failure leaves no names from an earlier call. problem is written
    // on failure only; after a success it still holds what the caller put in.
    names.clear();
    std::vector<std::string> found;
    platform::PrintProblem failure;
    if (!platform::PrintQueue::current().destinations(found, failure)) {
        problem = printProblemText(wxString(), failure);
        return false;
    }
    for (const std::string& name : found)
        names.push_back(fromUtf8(name));
    return true;
}

bool enum_printers(wxArrayString& names) {
    // For callers that need just the list: the reason for a failure is dropped, and the result
    // alone tells an unanswered question from a service without printers.
    wxString ignored;
    return listPrinters(names, ignored);
}

} // namespace tavelon::ui
