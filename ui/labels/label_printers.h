#pragma once

// The devices that labels go to: an XHTML sheet for an ordinary page printer, a serial or
// parallel port, and a print queue taking one raw job per label. Lines are bytes with their own
// line ends; no printer adds or removes any.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

namespace tavelon::platform {
class PrintDestination;
struct PrintProblem;
} // namespace tavelon::platform

namespace tavelon::ui {

class Communicator;

// What the label run calls, in this order: open; writeSharedData per shared line; per label
// beginLabel, writeData per line, endLabel; finish. After a false result only finish follows
// (nothing after a false open).
class LabelPrinter {
public:
    virtual ~LabelPrinter() = default;

    // False when the device cannot be prepared, after its own message.
    virtual bool open() = 0;
    virtual bool writeSharedData(const std::string& line) = 0;
    virtual bool beginLabel() = 0;
    virtual bool writeData(const std::string& line) = 0;
    virtual bool endLabel() = 0;
    // Ends the run towards the device. Only a run that went through without a failure tells the
    // user it was delivered.
    virtual void finish(bool completed) = 0;
    // Ends a run the user cancelled, in place of finish: nothing more goes out, and a sheet
    // is not shown at all.
    virtual void cancel() { finish(false); }
};

// The sheet: labels per row and rows per sheet, sizes in millimetres, and the position (from
// 1) of the first label on the first sheet.
struct LabelSheetLayout {
    int labelsInRow = 3;
    int rowsInPage = 6;
    double labelWidth = 52.5;
    double labelHeight = 29.7;
    double horizontalSpace = 10;
    double verticalSpace = 5;
    bool border = true;
    int firstRow = 1;
    int firstColumn = 1;
};

// Labels as cells of an XHTML table, handed whole to showPage at the end (as UTF-8).
class InkLaserLabelPrinter : public LabelPrinter {
public:
    using ShowPage = std::function<void(const wxString& page)>;

    InkLaserLabelPrinter(const LabelSheetLayout& layout, ShowPage showPage);

    bool open() override;
    bool writeSharedData(const std::string& line) override;
    bool beginLabel() override;
    bool writeData(const std::string& line) override;
    bool endLabel() override;
    // Shows the sheet so far, also after a failure.
    void finish(bool completed) override;
    void cancel() override { page_.clear(); }

    const std::string& page() const { return page_; }

private:
    LabelSheetLayout layout_;
    ShowPage showPage_;
    int column_ = 0;
    int row_ = 0;
    std::string page_;
};

// The lines sent as they are to a COM or LPT port, opened with a stored settings text.
class ComLptLabelPrinter : public LabelPrinter {
public:
    explicit ComLptLabelPrinter(const wxString& settingsText);
    ~ComLptLabelPrinter() override;

    bool open() override;
    bool writeSharedData(const std::string& line) override;
    bool beginLabel() override;
    bool writeData(const std::string& line) override;
    bool endLabel() override;
    void finish(bool completed) override;

private:
    wxString settingsText_;
    std::unique_ptr<Communicator> communicator_;
};

// Every label one raw job "Etykieta" of the named print queue destination.
class PrinterDriverLabelPrinter : public LabelPrinter {
public:
    explicit PrinterDriverLabelPrinter(const wxString& printerName);
    ~PrinterDriverLabelPrinter() override;

    bool open() override;
    bool writeSharedData(const std::string& line) override;
    bool beginLabel() override;
    bool writeData(const std::string& line) override;
    bool endLabel() override;
    void finish(bool completed) override;

private:
    // Gives the destination up after a failure; it is closed once.
    void fail(const char* message);

    wxString printerName_;
    std::unique_ptr<platform::PrintDestination> destination_;
    int job_ = 0;
};

// The print queue's destinations, for the label settings; false, with the list empty, when the
// scheduler cannot be asked.
bool enum_printers(wxArrayString& names);
// The same, with the reason for the user in problem when the scheduler cannot be asked.
bool listPrinters(wxArrayString& names, wxString& problem);

// What the user needs after a print service's failure: the queue (when there is one) and
// whether the service answered. Empty for no failure.
wxString printProblemText(const wxString& queue, const platform::PrintProblem& problem);

} // namespace tavelon::ui
