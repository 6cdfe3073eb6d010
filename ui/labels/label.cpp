/*
 * Prints labels for asset rows by filling placeholders in a template file and sending the
 * resulting lines to one of three kinds of printer. runLabels drives it all: it reads the
 * settings, collects the item ids, opens the printer, sends the optional shared file once, and
 * then for each row found calls beginLabel, writeData for every filled line, and endLabel.
 * LabelRows supplies the rows in the order of the ids, and LabelFill carries the prefix, encoding
 * and barcode settings derived from the chosen device. Once the printer is open, a run ends in
 * either finish or cancel, never both.
 */
#include "ui/labels/label.h"

#include "platform/memory_return.h"
#include "platform/progress.h"
#include "platform/schema_names.h"
#include "platform/text_encoding.h"
#include "ui/core/collection_item.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/file_helpers.h"
#include "ui/core/html_escape.h"
#include "ui/core/query.h"
#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_ini.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/code_pages.h"
#include "ui/text/number_text.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavelon::ui {

namespace {

// Rows to label come from this table, and its definition also supplies the column types and
// lookups used by the placeholders.
const wxString assetTable = "Tavelon";
const char* const deviceCodePage = "CP1250";

wxString itemIdColumn() {
    return fromUtf8(schema::colItemId);
}

// The message is passed as an argument of "%s", so a percent sign in it is not taken as a format.
void logUtf8Error(const char* utf8) {
    wxLogError("%s", fromUtf8(utf8));
}

// A filled-in value as the line's device takes it.
std::string encodeValue(const LabelFill& fill, const wxString& value, bool escape) {
    // Escaping comes before the code page conversion because it works on the text, not on device
    // bytes. Callers pass escape as false for finished markup. A null code page leaves the value
    // in UTF-8.
    const std::string utf8 =
        (escape && fill.html ? escape_string_html(value) : value).utf8_string();
    return fill.codePage ? utf8ToCodePage(utf8, fill.codePage) : utf8;
}

// Text of the template inside a placeholder, read as every text file a user gives.
wxString templateText(std::string_view bytes) {
    return fromUtf8(platform::decodeUserTextLenient(bytes));
}

// The characters a sheet's text stands for, so that a barcode encodes what the label shows.
wxString unescapeHtml(wxString text) {
    // The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and replacing "&amp;"
    // first would let the next step turn it into "<".
    text.Replace("&lt;", "<");
    text.Replace("&gt;", ">");
    text.Replace("&quot;", "\"");
    text.Replace("&#39;", "'");
    text.Replace("&amp;", "&");
    return text;
}

// Unlike labelText this applies no label formatting, so the result can serve as a lookup key.
wxString variantText(const wxVariant& value) {
    return value.IsNull() ? wxString() : value.MakeString();
}

// A value as a label shows it: amounts of a currency column to the grosz, numbers with the
// decimal comma, dates as dd.mm.yyyy; anything else as its text.
wxString labelText(const wxVariant& value, const TableColumnDef* definition) {
    if (value.IsNull())
        return {};
    // Only values that arrive as doubles get the decimal comma and, in a currency column, two
    // decimals; whole numbers fall through to their plain text at the end.
    if (value.GetType() == "double") {
        const bool amount = definition && definition->type() == ftCurrency;
        wxString text = doubleToString(value.GetDouble(), amount ? 2 : -1);
        text.Replace(".", ",");
        return text;
    }
    if (value.GetType() == "datetime") {
        const wxDateTime moment = value.GetDateTime();
        if (!moment.IsValid())
            return {};
        // A time of exactly 00:00:00 is taken as a date without a time and prints the day alone;
        // 14:30 prints the day followed by 14:30:00.
        const bool midnight =
            moment.GetHour() == 0 && moment.GetMinute() == 0 && moment.GetSecond() == 0;
        return moment.Format(midnight ? "%d.%m.%Y" : "%d.%m.%Y %H:%M:%S");
    }
    return value.MakeString();
}

// The lookup table's value for the column's value; false when the lookup cannot be made.
bool lookUp(const TableDefinition& assets, const wxString& column, const wxString& lookupColumn,
            wxString& value) {
    // On entry value holds the key and on success it holds the text found. The column's definition
    // names the lookup table and, by position, the key column in it. False means that the
    // definition, the table, the position or the query was unusable.
    const TableColumnDef* definition = findByAlias(assets.columns(), column);
    if (!definition)
        return false;
    const wxString lookupTable = definition->lookupTable();
    if (lookupTable.empty())
        return false;
    Database& database = assets.database();
    const TableDefinition lookupDefinition(database, lookupTable);
    const unsigned position = definition->lookupField();
    // The position counts from 0 in the lookup table's own columns, so it has to be checked
    // against that table before it is used as an index.
    if (position >= lookupDefinition.columns().size())
        return false;
    const wxString keyColumn = lookupDefinition.columns()[position].displayName();
    // Table and column names are written into the statement through Literal, while the key is
    // bound as a parameter.
    Query lookup =
        database.openRowQuery("SELECT " + Literal(lookupColumn) + " FROM " + Literal(lookupTable) +
                                  " WHERE " + Literal(keyColumn) + " = ?",
                              {Database::QueryParam(value)});
    if (!lookup.isValid() || lookup.columnsCount() != 1)
        return false;
    // A key with no matching row is not an error: the label shows an empty text. No column
    // definition is passed, so a looked-up amount is not forced to two decimals.
    value = lookup.next() ? labelText(lookup[1u], nullptr) : wxString();
    return true;
}

// Replaces each placeholder that starts with tag, left to right, by what make gives for its
// text; what was put in is never searched again.
template <typename Make>
bool fillPhase(std::string& line, const std::string& tag, Make make) {
    // For "[###VAL name]" the tag is 8 characters long, the bracket is found at 12, make receives
    // "name" and 13 characters are replaced. When make returns false the line stays filled only up
    // to that placeholder.
    std::size_t at = 0;
    while ((at = line.find(tag, at)) != std::string::npos) {
        // The first bracket after the tag ends the placeholder. Without one, the rest of the line
        // is left as it stands and the phase still succeeds.
        const std::size_t close = line.find(']', at + tag.size());
        if (close == std::string::npos)
            return true;
        std::string replacement;
        // The view points into line itself, so make must finish with it before the replacement
        // changes the string.
        if (!make(std::string_view(line).substr(at + tag.size(), close - at - tag.size()),
                  replacement))
            return false;
        line.replace(at, close + 1 - at, replacement);
        at += replacement.size();
    }
    return true;
}

// Returns false, leaving id unchanged, for a null or for text that is not a whole number.
bool readItemId(const wxVariant& value, int& id) {
    if (value.IsNull())
        return false;
    if (value.GetType() == "long") {
        id = static_cast<int>(value.GetLong());
        return true;
    }
    // An id may also arrive as text: " 42 " is accepted after trimming, while "42a" and an empty
    // text are refused because ToLong needs the whole string to be a number.
    long number = 0;
    if (!value.MakeString().Trim(true).Trim(false).ToLong(&number))
        return false;
    id = static_cast<int>(number);
    return true;
}

} // namespace

// Every kind other than location uses the item settings. Only the fields belonging to the chosen
// device type are read and the others keep their defaults. An unknown device type is returned as
// it is, for runLabels to refuse. A failed read is not reported here either, so the caller has to
// check the session.
LabelSettings readLabelSettings(Database& database, LabelRunKind kind) {
    TableIni ini(database, "_SETTINGS");
    LabelSettings s;
    const bool location = kind == LabelRunKind::location;
    s.labelType = ini.Read(location ? "/Labels/Place label type" : "/Labels/Item label type",
                           "Ink or laser default");
    s.folder = location ? "labels/place" : "labels/item";
    s.prefix = location ? ini.Read("/Scanner/PlaceCodePrefix", "pl")
                        : ini.Read("/Scanner/ItemCodePrefix", "it");
    s.commType = ini.Read("/Labels/Label comm type", "ink_laser");
    if (s.commType == "ink_laser") {
        LabelSheetLayout& l = s.layout;
        // With these defaults a page holds 3 times 6, that is 18 labels.
        l.labelsInRow = ini.ReadLong("/Labels/Labels in row", 3);
        l.rowsInPage = ini.ReadLong("/Labels/Rows in page", 6);
        l.labelWidth = ini.ReadDouble("/Labels/Label width", 52.5);
        l.labelHeight = ini.ReadDouble("/Labels/Label height", 29.7);
        l.horizontalSpace = ini.ReadDouble("/Labels/Horizontal space", 10.0);
        l.verticalSpace = ini.ReadDouble("/Labels/Vertical space", 5.0);
        l.border = ini.ReadLong("/Labels/Label border", 1) != 0;
        s.moduleWidth = ini.ReadDouble("/Labels/Barcode module width", 0.3);
        s.barcodeHeight = ini.ReadDouble("/Labels/Barcode height", 15.0);
        s.humanReadable = ini.ReadLong("/Labels/Barcode human readable", 1) != 0;
        s.sysPrintDialog = ini.ReadLong("/Reports/SysPrintDialog", 1) != 0;
    } else if (s.commType == "com_lpt") {
        s.commSettings = ini.Read("/Labels/CommSettings", "");
    } else if (s.commType == "printer_driver") {
        s.printerName = ini.Read("/Labels/Labels printer name", "");
    }
    return s;
}

LabelFill labelFillFor(const LabelSettings& settings) {
    LabelFill fill;
    fill.prefix = settings.prefix;
    // Only the sheet printer takes HTML. This one flag decides whether values are escaped, which
    // encoding they get, and whether barcode text is unescaped first.
    fill.html = settings.commType == "ink_laser";
    fill.codePage = fill.html ? nullptr : deviceCodePage;
    fill.barcode.setRenderMode(Code128Settings::rmImage);
    // Bars as pictures: a page printer leaves out background colours, never images.
    fill.barcode.setBarImage(wxFileName::FileNameToURL(wxFileName(imagePath("black_1.png"))));
    fill.barcode.setModuleWidth(static_cast<float>(settings.moduleWidth));
    fill.barcode.setHeight(static_cast<float>(settings.barcodeHeight));
    fill.barcode.setHumanReadable(settings.humanReadable ? 1 : 0);
    return fill;
}

// The order of the phases lets placeholders nest inside a barcode. With the prefix "it" and the id
// 42, "[###CODE128 [###PREFIX][###VAL id]]" becomes "[###CODE128 it[###VAL id]]", then
// "[###CODE128 it42]", and finally the barcode of "it42". Running the barcode phase earlier would
// encode the placeholders themselves. False means a lookup failed and the line is only partly
// filled.
bool fillLabelTemplate(const TableDefinition& assets, const Query& item, const LabelFill& fill,
                       std::string& line) {
    const std::string prefixTag = "[###PREFIX]";
    const std::string prefix = encodeValue(fill, fill.prefix, true);
    // The search goes on after the inserted prefix, so a prefix that contained the tag could not
    // make the loop endless. An empty prefix just removes the tag.
    for (std::size_t at = 0; (at = line.find(prefixTag, at)) != std::string::npos;
         at += prefix.size())
        line.replace(at, prefixTag.size(), prefix);
    const bool filled =
        fillPhase(line, "[###VAL ", [&](std::string_view reference, std::string& out) {
            const wxString text = templateText(reference);
            // The reference is either "column" or "column/lookupColumn". With nothing after the
            // slash it counts as a plain column.
            const wxString column = text.BeforeFirst('/');
            const wxString lookupColumn =
                text.Find('/') == wxNOT_FOUND ? wxString() : text.AfterFirst('/');
            // A column the row does not have counts as null, so without a lookup it prints as
            // nothing instead of stopping the run.
            const wxVariant raw = item.hasColumn(column) ? item[column] : wxVariant();
            // With a lookup the value is still a key and must stay unformatted: a decimal comma or
            // a reordered date would no longer match the key column.
            wxString value = lookupColumn.empty()
                                 ? labelText(raw, findByAlias(assets.columns(), column))
                                 : variantText(raw);
            if (!lookupColumn.empty() && !lookUp(assets, column, lookupColumn, value)) {
                logUtf8Error("Problem z odczytem wartości kolumny.");
                return false;
            }
            out = encodeValue(fill, value, true);
            return true;
        });
    if (!filled)
        return false;
    // The result can be ignored because this callback always returns true.
    fillPhase(line, "[###CODE128 ", [&](std::string_view text, std::string& out) {
        wxString barcodeText = templateText(text);
        // The value phase has already escaped what it inserted, so "A&B" stands here as "A&amp;B"
        // and would otherwise be encoded with the extra characters.
        if (fill.html)
            barcodeText = unescapeHtml(barcodeText);
        // The barcode is already markup, so escaping it would print its tags as text.
        out = encodeValue(fill, code128Html(fill.barcode, barcodeText), false);
        return true;
    });
    return true;
}

// Each line keeps its own ending, so the lines joined together give back the file's exact bytes.
// An empty file succeeds with no lines; false means the file could not be opened or read.
bool readLabelLines(const wxString& path, std::vector<std::string>& lines) {
    lines.clear();
    // Binary mode keeps the runtime from translating line endings, which are passed on to the
    // printer as they are.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A carriage return followed by a line feed is one ending, so i steps onto the line feed.
        // "a\r\nb\rc" gives the three lines "a\r\n", "b\r" and "c".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        else if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i + 1 - start));
        start = i + 1;
    }
    // Keeps a last line that has no ending.
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return true;
}

// The type becomes part of a path in labelFile, so it has to be a plain name: "Small 2" passes,
// while "../place/x", an empty name or one with a zero character does not.
bool isLabelTypeName(const wxString& type) {
    return !type.empty() && type.Find('/') == wxNOT_FOUND && type.Find("..") == wxNOT_FOUND &&
           type.Find(wxUniChar(0)) == wxNOT_FOUND;
}

// showPage is used only by the sheet printer. An unknown device type gives null, which runLabels
// treats like a printer that did not open.
std::unique_ptr<LabelPrinter> makeLabelPrinter(const LabelSettings& settings,
                                               InkLaserLabelPrinter::ShowPage showPage) {
    if (settings.commType == "ink_laser")
        return std::make_unique<InkLaserLabelPrinter>(settings.layout, std::move(showPage));
    if (settings.commType == "com_lpt")
        return std::make_unique<ComLptLabelPrinter>(settings.commSettings);
    if (settings.commType == "printer_driver")
        return std::make_unique<PrinterDriverLabelPrinter>(settings.printerName);
    return nullptr;
}

namespace {

// The label file of the type in its folder; empty when there is none.
wxString labelFile(const LabelRunRequest& request, const LabelSettings& settings,
                   const char* extension) {
    // A type "Small" for items with the extension ".lbt" is looked for as "labels/item/Small.lbt"
    // under the program folder.
    const wxString path =
        resourcePathIn(request.programDir, settings.folder + "/" + settings.labelType + extension);
    return !path.empty() && wxFileExists(path) ? path : wxString();
}

// The items to label; nothing, reported, when the view cannot be read: a failed read is not an
// empty view.
std::optional<std::vector<int>> itemIds(Database& database, const LabelRunRequest& request) {
    // Kinds other than view label the single item of the request.
    if (request.kind != LabelRunKind::view)
        return std::vector<int>{request.itemId};
    std::vector<int> ids;
    if (request.viewSql.empty())
        return ids;
    Query view = database.openQuery(request.viewSql);
    if (!view.isValid()) {
        reportDatabaseFailure(database,
                              fromUtf8("Nie udało się odczytać listy przedmiotów do "
                                       "wydruku etykiet."),
                              fromUtf8("Nie wydrukowano żadnej etykiety."));
        return std::nullopt;
    }
    // A view without an id column gives an empty list, not a failure.
    if (!view.hasColumn(itemIdColumn()))
        return ids;
    while (view.next()) {
        int id = 0;
        // Rows without a readable id are skipped. Repeated ids are kept, so an item listed twice
        // gets two labels.
        if (readItemId(view[itemIdColumn()], id))
            ids.push_back(id);
    }
    return ids;
}

// The asset rows of the labels, read a chunk of labels at a time in the labels' order: each
// chunk as large as the labels read before it, up to labelChunkRows, so that the first label
// goes out at once and a failed read stops the run where it stands.
class LabelRows {
public:
    // Only a reference to the ids is kept, so the list must outlive this object and stay
    // unchanged.
    LabelRows(Database& database, const std::vector<int>& ids)
        : database_(database)
        , ids_(ids) {}

    enum class Next { row, missing, done, failed };
    // The next label's row, positioned on it in rows(); missing when its item is not in the
    // register, failed when the read failed.
    Next next() {
        // After failed the caller must stop: the chunk's end has already moved on, so a further
        // call would report the unread items as missing.
        if (label_ == ids_.size())
            return Next::done;
        if (label_ == chunkEnd_ && !readChunk())
            return Next::failed;
        // The counter moves on before the row is looked up, so id() and label() refer to the
        // current label even when its item is missing.
        const auto found = rowOf_.find(ids_[label_++]);
        return found != rowOf_.end() && rows_.gotoRow(found->second) ? Next::row : Next::missing;
    }
    const Query& rows() const { return rows_; }
    // Valid only once next() has returned row or missing; before that there is no current label.
    int id() const { return ids_[label_ - 1]; }
    // The label whose row next() gave last (from 1).
    std::size_t label() const { return label_; }
    // The largest number of rows fetched by one read, reported in the outcome.
    std::size_t mostHeld() const { return mostHeld_; }

private:
    bool readChunk() {
        // label_ is the number of labels already taken, so the reads cover 1, 1, 2, 4, 8 labels
        // and so on until labelChunkRows caps them. The clamp needs that limit to be at least 1.
        const std::size_t size = std::clamp<std::size_t>(label_, 1, labelChunkRows);
        chunkEnd_ = std::min(ids_.size(), label_ + size);
        std::vector<int> distinct(ids_.begin() + static_cast<std::ptrdiff_t>(label_),
                                  ids_.begin() + static_cast<std::ptrdiff_t>(chunkEnd_));
        // An id repeated within the chunk is asked for once; its labels then share the same row.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // Whole numbers read from the view: written into the statement as they are.
        wxString list;
        for (const int id : distinct)
            list += wxString::Format(list.empty() ? "%d" : ",%d", id);
        rows_ = database_.fetchQuery("SELECT * FROM " + Literal(assetTable) + " WHERE " +
                                     Literal(itemIdColumn()) + " IN (" + list + ")");
        // Cleared before the validity check, so that positions from the previous chunk are never
        // used with the new result.
        rowOf_.clear();
        if (!rows_.isValid())
            return false;
        mostHeld_ = std::max(mostHeld_, rows_.fetchedRowCount());
        // The statement sets no order, so the rows are indexed by id and next() can still follow
        // the order of the labels.
        for (unsigned r = 0; r < rows_.fetchedRowCount(); ++r) {
            int id = 0;
            if (rows_.gotoRow(r) && readItemId(rows_[itemIdColumn()], id))
                rowOf_.emplace(id, r);
        }
        return true;
    }

    Database& database_;
    const std::vector<int>& ids_;
    std::size_t label_ = 0;
    std::size_t chunkEnd_ = 0;
    Query rows_;
    // The first row of each item in the chunk.
    std::unordered_map<int, unsigned> rowOf_;
    std::size_t mostHeld_ = 0;
};

} // namespace

LabelRunOutcome runLabels(Database& database, const LabelRunRequest& request,
                          const LabelPrinterFactory& makePrinter) {
    // Declared first so that it is destroyed last, after the rows, the template and the printer
    // have been released.
    const platform::FreedMemoryReturn atEnd;
    LabelRunOutcome outcome;
    LabelSettings settings = readLabelSettings(database, request.kind);
    // Settings the server could not give are not settings left empty by the user.
    if (database.sessionFailure() != odbc::SessionFailure::None) {
        reportDatabaseFailure(database, fromUtf8("Nie udało się odczytać ustawień etykiet."),
                              fromUtf8("Nie wydrukowano żadnej etykiety."));
        return outcome;
    }
    const char* const changeSettings =
        "\nZmień ustawienia dotyczące drukarki etykiet w oknie konfiguracji programu.";
    if (settings.labelType.empty()) {
        wxLogError("%s",
                   fromUtf8("Rodzaj etykiety nie został wybrany.") + fromUtf8(changeSettings));
        return outcome;
    }
    if (!isLabelTypeName(settings.labelType)) {
        wxLogError("%s", fromUtf8("Nieprawidłowy rodzaj etykiety „") + settings.labelType +
                             fromUtf8("”.") + fromUtf8(changeSettings));
        return outcome;
    }
    if (settings.commType == "printer_driver" && settings.printerName.empty()) {
        wxLogError("%s", fromUtf8("Drukarka dla wydruku etykiet nie została wybrana.") +
                             fromUtf8(changeSettings));
        return outcome;
    }
    if (settings.commType != "ink_laser" && settings.commType != "com_lpt" &&
        settings.commType != "printer_driver") {
        logUtf8Error("Nieznany typ urządzenia do wydruku etykiet.\nZmień ustawienia dotyczące "
                     "wydruku etykiet w oknie konfiguracji programu.");
        return outcome;
    }
    // The starting place on the sheet comes with each request and is not among the stored
    // settings.
    settings.layout.firstRow = request.firstRow;
    settings.layout.firstColumn = request.firstColumn;

    // Read before the printer is opened, so a view that cannot be read never starts a print job.
    // An empty list does not stop here: the printer is opened, gets the shared data and is
    // finished as completed.
    const std::optional<std::vector<int>> found = itemIds(database, request);
    if (!found)
        return outcome;
    const std::vector<int>& ids = *found;
    const wxString device = settings.commType == "com_lpt"          ? settings.commSettings
                            : settings.commType == "printer_driver" ? settings.printerName
                                                                    : wxString("sheet");
    wxLogGeneric(wxLOG_Debug, "Labels \"%s\" on %s \"%s\": %zu items", settings.labelType,
                 settings.commType, device, ids.size());
    std::size_t printed = 0;
    std::unique_ptr<LabelPrinter> printer = makePrinter(settings);
    if (!printer || !printer->open()) {
        wxLogGeneric(wxLOG_Debug, "Labels: the printer did not open");
        return outcome;
    }
    LabelRows rows(database, ids);
    std::optional<platform::ProgressScope> shown;
    // The common exit for failures after the printer has opened. It closes the progress display
    // before finish and reports the labels printed so far; completed is left unset.
    const auto stop = [&] {
        shown.reset();
        wxLogGeneric(wxLOG_Debug, "Labels: stopped after %zu labels", printed);
        printer->finish(false);
        outcome.printed = printed;
        outcome.mostRowsHeld = rows.mostHeld();
        return outcome;
    };

    // The shared file is optional and goes out once, unfilled, before the first label. A missing
    // file is passed over, but one that exists and cannot be read stops the run.
    const wxString sharedPath = labelFile(request, settings, ".lbd");
    if (!sharedPath.empty()) {
        std::vector<std::string> lines;
        if (!readLabelLines(sharedPath, lines)) {
            logUtf8Error("Problem z otwarciem pliku z danymi wspólnymi etykiet.");
            return stop();
        }
        for (const std::string& line : lines)
            if (!printer->writeSharedData(line))
                return stop();
    }

    const TableDefinition assets(database, assetTable);
    const LabelFill fill = labelFillFor(settings);
    // A run of many labels shows how far it has come and may be cancelled.
    const std::string title = "Drukowanie etykiet";
    if (ids.size() >= labelProgressFrom)
        shown.emplace(platform::ProgressSink::current(), title,
                      title + " (" + std::to_string(ids.size()) + ") ...",
                      static_cast<long>(ids.size()), true);
    if (shown)
        shown->countWith(
            [title](long label) { return title + " (" + std::to_string(label) + ") ..."; });
    // Read at the first label, once for the run.
    std::optional<std::vector<std::string>> templateLines;
    bool completed = true;
    for (;;) {
        // The count covers labels already taken, including those whose item was missing, so the
        // display can run ahead of printed. It is checked before the next row is read, so a label
        // is never cut off halfway by a cancellation.
        if (shown && !shown->update(static_cast<long>(rows.label()))) {
            shown.reset();
            printer->cancel();
            wxLogGeneric(wxLOG_Debug, "Labels: cancelled after %zu labels", printed);
            // A sheet is dropped whole; a device has printed what it was sent.
            if (printed == 0 || settings.commType == "ink_laser")
                logUtf8Error("Wydruk etykiet przerwano: nie wydrukowano żadnej etykiety.");
            else
                wxLogError(fromUtf8("Wydruk etykiet przerwano: wysłano %zu z %zu etykiet."),
                           printed, ids.size());
            outcome.cancelled = true;
            outcome.mostRowsHeld = rows.mostHeld();
            // For a sheet the count stays at its default, since none of the labels filled so far
            // are printed.
            if (settings.commType != "ink_laser")
                outcome.printed = printed;
            return outcome;
        }
        const LabelRows::Next next = rows.next();
        if (next == LabelRows::Next::done)
            break;
        // A failed read stops the run: the items left are not missing.
        if (next == LabelRows::Next::failed) {
            shown.reset();
            reportDatabaseFailure(
                database, fromUtf8("Nie udało się odczytać przedmiotów do wydruku etykiet."),
                wxString::Format(fromUtf8("Wydrukowano %zu z %zu etykiet; pozostałych nie "
                                          "wydrukowano."),
                                 printed, ids.size()));
            return stop();
        }
        // A label of empty values would pass for the item's own.
        if (next == LabelRows::Next::missing) {
            wxLogError(fromUtf8("Nie znaleziono przedmiotu o ID %d."), rows.id());
            // The run goes on with the other items, but its outcome will not count as completed.
            completed = false;
            continue;
        }
        if (!printer->beginLabel())
            return stop();
        // The optional tells a template not yet read from one that is empty. If no item is found,
        // the template is never opened and its absence is not reported.
        if (!templateLines) {
            const wxString templatePath = labelFile(request, settings, ".lbt");
            templateLines.emplace();
            if (templatePath.empty() || !readLabelLines(templatePath, *templateLines)) {
                logUtf8Error("Problem z otwarciem pliku wzorca");
                return stop();
            }
        }
        // The line is taken by value because filling changes it; the stored template must keep its
        // placeholders for the next label.
        for (std::string line : *templateLines)
            if (!fillLabelTemplate(assets, rows.rows(), fill, line) || !printer->writeData(line))
                return stop();
        if (!printer->endLabel())
            return stop();
        // Counted only after endLabel succeeds, so a label that failed partway is not reported as
        // printed.
        ++printed;
    }
    shown.reset();
    wxLogGeneric(wxLOG_Debug, "Labels: %zu printed%s", printed,
                 completed ? "" : ", some items not found");
    // Missing items make this false even though every label found was sent.
    printer->finish(completed);
    outcome.printed = printed;
    outcome.completed = completed;
    outcome.mostRowsHeld = rows.mostHeld();
    return outcome;
}

} // namespace tavelon::ui
