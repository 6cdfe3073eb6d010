#pragma once

// The label run: the label settings, the filling of a template line with an item's values, a
// prefix and barcodes, and the run that feeds a label printer label by label.

#include "ui/labels/code128.h"
#include "ui/labels/label_printers.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tavelon::ui {

class Database;
class Query;
class TableDefinition;

enum class LabelRunKind {
    // The current item's label.
    item,
    // The labels of every item of the view, in its order and with its repetitions.
    view,
    // The location label, filled from the current item's row.
    location,
};

// What the run reads from the settings table. The sheet's layout and the barcode's size are
// read for the ink or laser printer only; the other printers fill barcodes of size 0.
struct LabelSettings {
    wxString labelType;
    // "labels/item" or "labels/place".
    wxString folder;
    wxString prefix;
    wxString commType;
    wxString commSettings;
    wxString printerName;
    LabelSheetLayout layout;
    double moduleWidth = 0;
    double barcodeHeight = 0;
    bool humanReadable = false;
    bool sysPrintDialog = true;
};

LabelSettings readLabelSettings(Database& database, LabelRunKind kind);

// How filled values are written into a template line: on a sheet as escaped HTML in UTF-8, to
// a device as they are in its code page. The template's own bytes never change.
struct LabelFill {
    wxString prefix;
    bool html = true;
    // Null for UTF-8, else an iconv name such as "CP1250".
    const char* codePage = nullptr;
    Code128Settings barcode;
};

// The fill for the settings' printer and barcode size.
LabelFill labelFillFor(const LabelSettings& settings);

// Fills the placeholders of one line: "[###PREFIX]", then "[###VAL column]" and
// "[###VAL column/lookup column]", then "[###CODE128 text]", each kind in one pass from left to
// right that never looks into what it put in; a placeholder without its "]" leaves the rest of
// the line as it is. False after "Problem z odczytem wartości kolumny." for a lookup that
// cannot be made.
bool fillLabelTemplate(const TableDefinition& assets, const Query& item, const LabelFill& fill,
                       std::string& line);

// The lines of a file, each with its own end ("\n", "\r\n" or "\r"); false when it cannot be
// read.
bool readLabelLines(const wxString& path, std::vector<std::string>& lines);

// Whether a label type can name a file of the labels' folder: a base name.
bool isLabelTypeName(const wxString& type);

struct LabelRunRequest {
    LabelRunKind kind = LabelRunKind::item;
    wxString viewSql;
    int itemId = 0;
    int firstRow = 1;
    int firstColumn = 1;
    // The folder the label folders are looked for from (resourcePathIn).
    wxString programDir;
};

// Makes the printer of the settings' kind, which the run has checked.
using LabelPrinterFactory = std::function<std::unique_ptr<LabelPrinter>(const LabelSettings&)>;

// The printers of the three kinds, the sheet shown by showPage.
std::unique_ptr<LabelPrinter> makeLabelPrinter(const LabelSettings& settings,
                                               InkLaserLabelPrinter::ShowPage showPage);

// Labels whose asset rows are read together, at most.
inline constexpr std::size_t labelChunkRows = 500;
// A run of this many labels or more shows a progress window the user may cancel.
inline constexpr std::size_t labelProgressFrom = 20;

struct LabelRunOutcome {
    // Labels the printer took; none for a cancelled sheet, which is not shown.
    std::size_t printed = 0;
    // Every label printed and every item found.
    bool completed = false;
    bool cancelled = false;
    // The most asset rows held at once.
    std::size_t mostRowsHeld = 0;
};

// The whole run on the database's settings and asset table; errors go to the log.
LabelRunOutcome runLabels(Database& database, const LabelRunRequest& request,
                          const LabelPrinterFactory& makePrinter);

} // namespace tavelon::ui
