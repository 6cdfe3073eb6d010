#include "ui/transfer/query_exporters.h"

#include "platform/paths.h"
#include "platform/utf8_text.h"
#include "ui/core/file_helpers.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/export_escape.h"
#include "ui/transfer/workbook_check.h"

#include <wx/intl.h>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>

namespace tavelon::ui {

namespace {

wxString cannotCreate(const wxString& path, int error) {
    return wxString::Format(_("Cannot create the file \"%s\": %s"), path,
                            writeFailureReason(error));
}

wxString cannotWrite(const wxString& path, int error) {
    return wxString::Format(_("Cannot write the file \"%s\": %s"), path, writeFailureReason(error));
}

bool hexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text as a number, when it is one whole.
bool cellIsNumber(std::string_view text) {
    double number = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// The significant digits of a decimal number's text: "-0012.3400" has 4, "1e20" 1; -1 when the
// text is no decimal number.
int significantDigits(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    std::string digits;
    bool point = false;
    std::size_t fractionEnd = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            if (!digits.empty() || c != '0')
                digits += c;
            if (point && c != '0')
                fractionEnd = digits.size();
        } else if (c == '.' && !point) {
            point = true;
            fractionEnd = digits.size();
        } else if (c == 'e' || c == 'E') {
            break;
        } else {
            return -1;
        }
    }
    // Zeros that end a fraction say nothing; zeros that end a whole number do.
    if (point)
        digits.resize(fractionEnd);
    return static_cast<int>(digits.size());
}

// A number a spreadsheet holds exactly (as a double, shown with 15 digits): whole numbers up to
// 2^53 and decimals of at most 15 significant digits.
bool spreadsheetKeepsNumber(const odbc::CellView& value) {
    constexpr std::int64_t kExactWhole = std::int64_t{1} << 53;
    switch (value.type) {
    case odbc::CellType::Integer:
        return value.integer >= -kExactWhole && value.integer <= kExactWhole;
    case odbc::CellType::Double:
        return true;
    case odbc::CellType::Decimal:
    case odbc::CellType::Text: {
        const int digits = significantDigits(value.text);
        return digits >= 0 && digits <= 15;
    }
    default:
        return false;
    }
}

// The cell as a number, when it holds one.
bool cellNumber(const odbc::CellView& value, double& number) {
    switch (value.type) {
    case odbc::CellType::Integer:
        number = static_cast<double>(value.integer);
        return true;
    case odbc::CellType::Double:
        number = value.real;
        return true;
    case odbc::CellType::Decimal:
    case odbc::CellType::Text: {
        const char* begin = value.text.data();
        const char* end = begin + value.text.size();
        const auto parsed = std::from_chars(begin, end, number);
        return parsed.ec == std::errc() && parsed.ptr == end;
    }
    default:
        return false;
    }
}

// A number column's value, which keeps its sign in a text file.
bool isNumberCell(FieldType type, const odbc::CellView& value) {
    switch (value.type) {
    case odbc::CellType::Integer:
    case odbc::CellType::Double:
    case odbc::CellType::Decimal:
        return true;
    default:
        break;
    }
    switch (type) {
    case ftShort:
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
        return value.type != odbc::CellType::Text || cellIsNumber(value.text);
    default:
        return false;
    }
}

double dayFraction(const odbc::Time& t, unsigned nanoseconds = 0) {
    return (t.hour * 3600 + t.minute * 60 + t.second + nanoseconds / 1e9) / 86400.0;
}

// A time's text "HH:MM:SS" or "HH:MM:SS.fff" as a fraction of a day; false for any other text.
bool dayFraction(std::string_view text, double& fraction) {
    const auto twoDigits = [&text](std::size_t at, int& value) {
        if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
            text[at + 1] > '9')
            return false;
        value = (text[at] - '0') * 10 + (text[at + 1] - '0');
        return true;
    };
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() < 8 || text[2] != ':' || text[5] != ':' || !twoDigits(0, hour) ||
        !twoDigits(3, minute) || !twoDigits(6, second) || hour > 24 || minute > 59 || second > 60)
        return false;
    double seconds = hour * 3600 + minute * 60 + second;
    if (text.size() > 8) {
        double part = 0;
        const auto parsed = std::from_chars(text.data() + 8, text.data() + text.size(), part);
        if (text[8] != '.' || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
            return false;
        seconds += part;
    }
    fraction = seconds / 86400.0;
    return true;
}

} // namespace

bool spreadsheetDateSerial(const odbc::Date& date, long& serial) {
    // Spreadsheet programs count the days before 1900-03-01 apart (one takes 1900 for a leap
    // year, another does not) and end at 9999-12-31: such a date would read as another day.
    if (date.year > 9999 || date.year < 1900 || (date.year == 1900 && date.month < 3) ||
        date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    serial = dateSerial(date.year, date.month, date.day);
    // A day the month does not have.
    return serial < (date.month == 12 ? dateSerial(date.year + 1, 1, 1)
                                      : dateSerial(date.year, date.month + 1, 1));
}

long dateSerial(int year, int month, int day) {
    // Days from 1970-01-01 of the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
    const auto daysFromCivil = [](long y, long m, long d) {
        y -= m <= 2;
        const long era = (y >= 0 ? y : y - 399) / 400;
        const long yoe = y - era * 400;
        const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    };
    return daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
}

namespace {

// The value's last width digits at out; the end of them.
char* putDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + width;
}

bool plainDate(const odbc::Date& d) {
    return d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 &&
           d.day <= 99;
}

bool plainTime(const odbc::Time& t) {
    return t.hour >= 0 && t.hour <= 99 && t.minute >= 0 && t.minute <= 99 && t.second >= 0 &&
           t.second <= 99;
}

char* putDate(char* out, const odbc::Date& d) {
    out = putDigits(out, d.year, 4);
    *out++ = '-';
    out = putDigits(out, d.month, 2);
    *out++ = '-';
    return putDigits(out, d.day, 2);
}

char* putTime(char* out, const odbc::Time& t) {
    out = putDigits(out, t.hour, 2);
    *out++ = ':';
    out = putDigits(out, t.minute, 2);
    *out++ = ':';
    return putDigits(out, t.second, 2);
}

// Room for a whole number's or a plain date and time's text.
using PlainText = char[32];

// The cell's text as cellText gives it: in place for text, a whole number's and a plain date's
// or time's written into plain, any other into scratch.
std::string_view cellTextIn(const odbc::CellView& value, PlainText& plain, std::string& scratch) {
    const auto from = [&plain](const char* end) {
        return std::string_view(plain, static_cast<std::size_t>(end - plain));
    };
    switch (value.type) {
    case odbc::CellType::Decimal:
    case odbc::CellType::Text:
    case odbc::CellType::Binary:
        return value.text;
    case odbc::CellType::Integer:
        return from(std::to_chars(plain, plain + sizeof plain, value.integer).ptr);
    case odbc::CellType::Date:
        if (!plainDate(value.date))
            break;
        return from(putDate(plain, value.date));
    case odbc::CellType::Time:
        if (!plainTime(value.time))
            break;
        return from(putTime(plain, value.time));
    case odbc::CellType::Timestamp: {
        if (!plainDate(value.timestamp.date) || !plainTime(value.timestamp.time) ||
            value.timestamp.nanoseconds != 0)
            break;
        char* end = putDate(plain, value.timestamp.date);
        *end++ = ' ';
        return from(putTime(end, value.timestamp.time));
    }
    default:
        break;
    }
    scratch = cellText(value);
    return scratch;
}

} // namespace

std::string cellText(const odbc::CellView& value) {
    switch (value.type) {
    case odbc::CellType::Null:
        return {};
    case odbc::CellType::Decimal:
    case odbc::CellType::Text:
    case odbc::CellType::Binary:
        return std::string(value.text);
    default:
        break;
    }
    // The stored form: C numbers, ISO dates and times.
    std::string out = value.toValue().toString();
    if (value.type == odbc::CellType::Timestamp && value.timestamp.nanoseconds != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%09u", value.timestamp.nanoseconds);
        std::string digits(fraction);
        while (digits.back() == '0')
            digits.pop_back();
        out += digits;
    }
    return out;
}

std::string spreadsheetText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "_xHHHH_" is how the format writes a character: a text that holds one literally has
        // its underscore written the same way, "_x005F_".
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) &&
            hexDigit(text[i + 3]) && hexDigit(text[i + 4]) && hexDigit(text[i + 5]) &&
            text[i + 6] == '_')
            out += "_x005F";
        out += text[i];
    }
    return out;
}

bool isSpreadsheetPath(const wxString& path) {
    return path.Lower().EndsWith(".xlsx");
}

// Text file.

namespace {

// Bytes of lines gathered before they are written.
constexpr std::size_t kWriteBlockBytes = std::size_t{1} << 20;

} // namespace

TextQueryExporter::TextQueryExporter(const wxString& path, char delimiter)
    : path_(path)
    , delimiter_(delimiter)
    , codePage_(std::make_unique<platform::CodePageTable>(kDelimitedFileCodePage))
    , file_(toUtf8(path)) {
    out_ = file_.stream();
    if (!out_)
        fail(cannotCreate(path, file_.error()));
}

TextQueryExporter::~TextQueryExporter() = default;

void TextQueryExporter::addHeader(const wxString& name) {
    EscapeOptions names;
    names.codePage = codePage_.get();
    names.charactersOnly = true;
    const std::string text = toUtf8(name);
    char* at = room(1 + escapedSizeBound(text.size()));
    if (cells_++ > 0)
        *at++ = delimiter_;
    used(write_escaped(at, text, names));
}

void TextQueryExporter::endHeader() {
    endLine();
}

void TextQueryExporter::addValue(FieldType type, const odbc::CellView& value) {
    static constexpr std::string_view kNull = "NULL";
    // Only SQL null is the bare word.
    static constexpr std::string_view kNullText = "\\x4eULL";
    if (value.isNull()) {
        char* at = room(1 + kNull.size());
        if (cells_++ > 0)
            *at++ = delimiter_;
        used(std::copy(kNull.begin(), kNull.end(), at));
        return;
    }
    EscapeOptions options;
    options.delimiter = delimiter_;
    options.codePage = codePage_.get();
    options.binary = value.type == odbc::CellType::Binary;
    options.guardFormula = !isNumberCell(type, value);
    PlainText plain;
    const std::string_view text = cellTextIn(value, plain, cell_);
    char* at = room(1 + std::max(kNullText.size(), escapedSizeBound(text.size())));
    if (cells_++ > 0)
        *at++ = delimiter_;
    if (text == kNull)
        used(std::copy(kNullText.begin(), kNullText.end(), at));
    else
        used(write_escaped(at, text, options));
}

void TextQueryExporter::endRow() {
    endLine();
}

void TextQueryExporter::endLine() {
    char* at = room(2);
    at[0] = '\r';
    at[1] = '\n';
    used(at + 2);
    cells_ = 0;
}

char* TextQueryExporter::room(std::size_t bytes) {
    if (capacity_ - used_ < bytes) {
        writeBlock();
        if (capacity_ < bytes) {
            capacity_ = std::max(bytes, kWriteBlockBytes);
            block_ = std::make_unique_for_overwrite<char[]>(capacity_);
        }
    }
    return block_.get() + used_;
}

void TextQueryExporter::writeBlock() {
    if (used_ > 0 && out_ && !failed() && std::fwrite(block_.get(), 1, used_, out_) != used_)
        fail(cannotWrite(path_, file_.error()));
    used_ = 0;
}

bool TextQueryExporter::finish() {
    if (out_) {
        writeBlock();
        out_ = nullptr;
        if (failed())
            file_.discard();
        else if (!file_.commit())
            fail(cannotWrite(path_, file_.error()));
    }
    return !failed();
}

// Spreadsheet.

struct XlsQueryExporter::Workbook {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* whole = nullptr;    // 3
    lxw_format* decimal = nullptr;  // 4
    lxw_format* currency = nullptr; // 7
    lxw_format* date = nullptr;     // 14
    lxw_format* time = nullptr;     // 21
    lxw_format* dateTime = nullptr; // a date with its time of day to the millisecond
    // Where the rows wait until the workbook is saved.
    std::string tmpdir;

    ~Workbook() {
        // Not saved: nothing of it is written.
        if (book)
            lxw_workbook_free(book);
    }
};

wxString XlsQueryExporter::sheetName(const wxString& tableName) {
    wxString name;
    for (wxUniChar c : tableName) {
        if (name.length() == 31)
            break;
        name += wxString("[]:*?/\\").Find(c) != wxNOT_FOUND ? wxUniChar('_') : c;
    }
    if (name.empty())
        return "Arkusz1";
    if (name[0] == '\'')
        name[0] = '_';
    if (name.Last() == '\'')
        name.Last() = '_';
    return name;
}

XlsQueryExporter::XlsQueryExporter(const wxString& path, const wxString& sheetName)
    : path_(path)
    , file_(toUtf8(path))
    , workbook_(std::make_unique<Workbook>()) {
    // The workbook is written at the end; its file is made now, so that a destination that
    // cannot be written fails before any row is read.
    if (file_.failed()) {
        fail(cannotCreate(path, file_.error()));
        return;
    }
    // Rows go to a temporary file as they are written, so memory does not grow with them: in
    // the per-user runtime folder, not in /tmp, which is often a small memory disk.
    try {
        workbook_->tmpdir = platform::runtimeFolder().string();
    } catch (const platform::PrivateFolderError& e) {
        fail(wxString::Format(_("Error saving XLS workbook \"%s\": %s."), path,
                              privateFolderProblem(e)));
        return;
    } catch (const std::exception& e) {
        fail(
            wxString::Format(_("Error saving XLS workbook \"%s\": %s."), path, fromUtf8(e.what())));
        return;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = workbook_->tmpdir.data();
    workbook_->book = workbook_new_opt(file_.writtenPath().c_str(), &options);
    if (workbook_->book)
        workbook_->sheet = workbook_add_worksheet(
            workbook_->book, toUtf8(XlsQueryExporter::sheetName(sheetName)).c_str());
    if (!workbook_->sheet) {
        failWriting(errno);
        return;
    }
    Workbook& w = *workbook_;
    w.bold = workbook_add_format(w.book);
    format_set_bold(w.bold);
    const auto numberFormat = [&](std::uint8_t index) {
        lxw_format* format = workbook_add_format(w.book);
        format_set_num_format_index(format, index);
        return format;
    };
    w.whole = numberFormat(3);
    w.decimal = numberFormat(4);
    w.currency = numberFormat(7);
    w.date = numberFormat(14);
    w.time = numberFormat(21);
    w.dateTime = workbook_add_format(w.book);
    format_set_num_format(w.dateTime, kDateTimeFormat);
}

XlsQueryExporter::~XlsQueryExporter() = default;

void XlsQueryExporter::failWriting(int error) {
    fail(wxString::Format(_("Error saving XLS workbook \"%s\": %s."), path_,
                          writeFailureReason(error != 0 ? error : EIO)));
}

bool XlsQueryExporter::cellFits() {
    if (failed() || !workbook_->sheet)
        return false;
    if (row_ < LXW_ROW_MAX && column_ < LXW_COL_MAX)
        return true;
    fail(wxString::Format(_("A worksheet holds at most %u rows and %u columns: the data do not "
                            "fit in \"%s\"."),
                          static_cast<unsigned>(LXW_ROW_MAX), static_cast<unsigned>(LXW_COL_MAX),
                          path_));
    return false;
}

void XlsQueryExporter::check(int result) {
    rowFilled_ = true;
    // The spreadsheet library does not check its writes of the rows to their temporary file:
    // a write the system refused shows only in the file's error flag.
    if (std::FILE* rows = workbook_->sheet ? workbook_->sheet->optimize_tmpfile : nullptr;
        result == LXW_NO_ERROR && rows && ::ferror_unlocked(rows)) {
        failWriting(errno);
        return;
    }
    if (result != LXW_NO_ERROR)
        fail(wxString::Format(_("The worksheet cell in row %u, column %u could not be written: "
                                "%s"),
                              row_ + 1, column_ + 1,
                              fromUtf8(lxw_strerror(static_cast<lxw_error>(result)))));
}

void XlsQueryExporter::addHeader(const wxString& name) {
    if (cellFits()) {
        const std::string text = toUtf8(name);
        check(worksheet_write_string(workbook_->sheet, row_, static_cast<lxw_col_t>(column_),
                                     spreadsheetText(text).c_str(), workbook_->bold));
        const std::size_t characters = platform::characterCount(text);
        if (characters > 9)
            check(worksheet_set_column(workbook_->sheet, static_cast<lxw_col_t>(column_),
                                       static_cast<lxw_col_t>(column_),
                                       static_cast<double>(characters + 1), nullptr));
    }
    ++column_;
}

void XlsQueryExporter::endHeader() {
    endRow();
}

void XlsQueryExporter::addValue(FieldType type, const odbc::CellView& value) {
    if (!cellFits() || value.isNull()) {
        // A null is a blank cell: nothing is written there.
        ++column_;
        return;
    }
    Workbook& w = *workbook_;
    const auto col = static_cast<lxw_col_t>(column_);
    // A typed column's value as a number in its format; anything else as text.
    double number = 0;
    lxw_format* format = nullptr;
    bool typed = false;
    switch (type) {
    case ftShort:
    case ftInteger:
    case ftAutoInc:
        // A number the spreadsheet would change goes as text, every digit kept.
        typed = cellNumber(value, number) && spreadsheetKeepsNumber(value);
        format = w.whole;
        break;
    case ftFloat:
    case ftCurrency:
        typed = cellNumber(value, number) && spreadsheetKeepsNumber(value);
        format = type == ftFloat ? w.decimal : w.currency;
        break;
    case ftDate:
        if (value.type == odbc::CellType::Date || value.type == odbc::CellType::Timestamp) {
            const odbc::Date& d =
                value.type == odbc::CellType::Date ? value.date : value.timestamp.date;
            long serial = 0;
            typed = spreadsheetDateSerial(d, serial);
            number = static_cast<double>(serial);
            format = w.date;
        }
        break;
    case ftTime:
        if (value.type == odbc::CellType::Time || value.type == odbc::CellType::Timestamp) {
            number =
                dayFraction(value.type == odbc::CellType::Time ? value.time : value.timestamp.time);
            format = w.time;
            typed = true;
        } else if (value.type == odbc::CellType::Text && dayFraction(value.text, number)) {
            // A time read as its text, fraction of a second and all.
            format = w.time;
            typed = true;
        }
        break;
    default:
        break;
    }
    // A timestamp keeps its time of day, to the millisecond and beyond, whatever its column:
    // only a date column's midnight is a date alone.
    if (const odbc::Timestamp& t = value.timestamp;
        value.type == odbc::CellType::Timestamp && type != ftTime &&
        (type != ftDate || t.time.hour != 0 || t.time.minute != 0 || t.time.second != 0 ||
         t.nanoseconds != 0)) {
        long serial = 0;
        typed = spreadsheetDateSerial(t.date, serial) && t.time.hour >= 0 && t.time.hour < 24 &&
                t.time.minute >= 0 && t.time.minute < 60 && t.time.second >= 0 &&
                t.time.second < 60 && t.nanoseconds < 1000000000;
        number = static_cast<double>(serial) + dayFraction(t.time, t.nanoseconds);
        format = w.dateTime;
    }
    if (typed) {
        check(worksheet_write_number(w.sheet, row_, col, number, format));
    } else {
        std::string text = cellText(value);
        if (value.type == odbc::CellType::Binary) {
            EscapeOptions binary;
            binary.binary = true;
            text = escape_string(text, binary);
        }
        check(worksheet_write_string(w.sheet, row_, col, spreadsheetText(text).c_str(), nullptr));
    }
    ++column_;
}

void XlsQueryExporter::endRow() {
    if (rowFilled_)
        ++filledRows_;
    rowFilled_ = false;
    column_ = 0;
    ++row_;
}

bool XlsQueryExporter::finish() {
    Workbook& w = *workbook_;
    if (w.book && !failed()) {
        errno = 0;
        const lxw_error saved = workbook_close(w.book);
        const int error = errno;
        w.book = nullptr;
        w.sheet = nullptr;
        if (saved != LXW_NO_ERROR) {
            // The library's words, unless the system said why (a full disk, a folder gone).
            wxString words = fromUtf8(lxw_strerror(saved));
            if (words.EndsWith("."))
                words.RemoveLast();
            fail(wxString::Format(_("Error saving XLS workbook \"%s\": %s."), path_,
                                  error != 0 ? writeFailureReason(error) : words));
        } else {
            // Nor does it check its writes of the sheet while it saves: the workbook is read
            // back, and holds every row written or is no workbook.
            const WorkbookSheetCheck sheet = checkWorkbookSheet(file_.writtenPath(), 1);
            if (!sheet.readable)
                failWriting(sheet.error);
            else if (!sheet.whole || sheet.rows != filledRows_)
                fail(wxString::Format(_("Error saving XLS workbook \"%s\": only %lu of its %lu "
                                        "rows reached the file (no room left for the temporary "
                                        "files in %s?)."),
                                      path_, static_cast<unsigned long>(sheet.rows),
                                      static_cast<unsigned long>(filledRows_), fromUtf8(w.tmpdir)));
        }
    }
    if (!file_.failed() && !failed() && !file_.commit())
        failWriting(file_.error());
    if (failed())
        file_.discard();
    return !failed();
}

} // namespace tavelon::ui
