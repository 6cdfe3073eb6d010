#pragma once

// The files an export writes: delimited text and spreadsheets. The export run makes one
// exporter for one file, hands it the header cells when asked for, then the cells of every row,
// and finishes it.

#include "platform/odbc/cursor.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"
#include "ui/core/field_type.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tavelon::platform {
class CodePageTable;
}

namespace tavelon::ui {

// The code page of delimited export files, which import reads as it reads every user file.
inline constexpr const char* kDelimitedFileCodePage = platform::kUserTextCodePage;

class QueryExporter {
public:
    virtual ~QueryExporter() = default;

    virtual void addHeader(const wxString& name) = 0;
    virtual void endHeader() = 0;
    // One cell of the current row; type is the result column's type.
    virtual void addValue(FieldType type, const odbc::CellView& value) = 0;
    virtual void endRow() = 0;
    // Saves the file and puts it under its name. False when it could not be created, written or
    // saved, or when the rows passed a limit of the format: error() then says why, and the file
    // of that name stays as it was. The first failure stops every later operation. An exporter
    // gone without finish() (a cancelled run) leaves the file of that name as it was too.
    virtual bool finish() = 0;

    bool failed() const { return !error_.empty(); }
    const wxString& error() const { return error_; }

protected:
    void fail(const wxString& error) {
        if (error_.empty())
            error_ = error;
    }

private:
    wxString error_;
};

// Delimited text: Windows-1250 without a byte-order mark, every line ended by CR LF, values
// escaped by escape_string (a character the code page lacks as \uXXXX, the delimiter when it is
// a comma or a semicolon as \x2c or \x3b), SQL null as the bare word NULL and a text "NULL" as
// "\x4eULL", a value of a column that is not a number beginning with "=", "+", "-", "@", a tab,
// a carriage return or a double quote with that character as \xhh (no spreadsheet takes it for
// a formula, no CSV reader for a quoted field); numbers in C form, dates yyyy-mm-dd, times
// HH:MM:SS, timestamps with both. The header line holds the column names as the query reports
// them, unescaped.
class TextQueryExporter : public QueryExporter {
public:
    // Makes the file's temporary file at once; one that cannot be made fails the exporter.
    TextQueryExporter(const wxString& path, char delimiter);
    ~TextQueryExporter() override;

    void addHeader(const wxString& name) override;
    void endHeader() override;
    void addValue(FieldType type, const odbc::CellView& value) override;
    void endRow() override;
    bool finish() override;

private:
    // Room for bytes more at the end of the block, whose rows are written first when they would
    // not fit; the block grows for a row longer than it.
    char* room(std::size_t bytes);
    void used(const char* end) { used_ = static_cast<std::size_t>(end - block_.get()); }
    void endLine();
    void writeBlock();

    wxString path_;
    char delimiter_;
    std::unique_ptr<platform::CodePageTable> codePage_;
    platform::ReplacingFile file_;
    std::FILE* out_ = nullptr;
    // The lines not written yet: the file is written a block of many lines at a time.
    std::unique_ptr<char[]> block_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    // The text of a cell that is not text already, kept for the next one.
    std::string cell_;
    int cells_ = 0;
};

// One worksheet of an .xlsx workbook, named after the table: number cells with the built-in
// formats 3 (whole numbers), 4 (decimals), 7 (currency), 14 (dates as serials from 1899-12-30)
// and 21 (times as fractions of a day), timestamps as serials with their day fraction in
// kDateTimeFormat, text cells for the rest, for numbers a spreadsheet would change (whole
// numbers beyond 2^53, more than 15 significant digits) and for dates no spreadsheet reads as
// the same day (before 1900-03-01), texts written by spreadsheetText, a blank cell for SQL null, a
// bold header row that widens a column whose name is longer than 9 characters. The rows go to
// a temporary file as they come, and the workbook is saved by finish() (or the destructor).
class XlsQueryExporter : public QueryExporter {
public:
    XlsQueryExporter(const wxString& path, const wxString& sheetName);
    ~XlsQueryExporter() override;

    void addHeader(const wxString& name) override;
    void endHeader() override;
    void addValue(FieldType type, const odbc::CellView& value) override;
    void endRow() override;
    bool finish() override;

    // At most 31 characters, each of []:*?/\ as "_", no apostrophe at either end; empty gives
    // "Arkusz1".
    static wxString sheetName(const wxString& tableName);

private:
    struct Workbook;
    bool cellFits();
    void check(int result);
    void failWriting(int error);

    wxString path_;
    platform::ReplacingFile file_;
    std::unique_ptr<Workbook> workbook_;
    std::uint32_t row_ = 0;
    std::uint32_t column_ = 0;
    // Rows that have a cell written: the rows the sheet holds.
    std::uint32_t filledRows_ = 0;
    bool rowFilled_ = false;
};

// Days from 1899-12-30 to the date: the spreadsheet's date serial.
long dateSerial(int year, int month, int day);

// The serial of a date that every spreadsheet program reads as that day: from 1900-03-01 to
// 9999-12-31. False for any other date, which goes as text.
bool spreadsheetDateSerial(const odbc::Date& date, long& serial);

// The number format of a timestamp cell: the date with its time of day to the millisecond.
inline constexpr const char* kDateTimeFormat = "dd.mm.yyyy hh:mm:ss.000";

// A result cell as the text file writes it, before escaping: numbers in C form, dates
// yyyy-mm-dd, times HH:MM:SS, timestamps with both; binary data as its bytes.
std::string cellText(const odbc::CellView& value);

// A text as a spreadsheet cell holds it: a literal "_xHHHH_" has its underscore written
// "_x005F_", so that a spreadsheet program shows it as it is and not as the character HHHH.
std::string spreadsheetText(std::string_view text);

// True when the path names a spreadsheet: it ends in ".xlsx" in any letter case.
bool isSpreadsheetPath(const wxString& path);

} // namespace tavelon::ui
