#pragma once

// Reading the delimited text files that the text exporter writes: lines, fields, and each
// field as a value of its column.

#include "platform/odbc/value.h"
#include "ui/core/field_type.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

// The lines of a file, read in blocks: a line ends at a line feed, a carriage return with a
// line feed, or a lone carriage return, and the end is not part of it.
class LineReader {
public:
    explicit LineReader(const wxString& path);
    ~LineReader();

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False when the file could not be opened; error() is then the system's errno.
    bool isOpen() const { return file_ != nullptr; }
    int error() const { return error_; }
    // The next line; false at the end of the file or when reading failed (failed() then). end,
    // when given, gets the line end that followed it: "\r\n", "\n", "\r", or "" for a last line
    // without one.
    bool next(std::string& line, std::string_view* end = nullptr);
    bool failed() const { return failed_; }
    // Bytes read up to the end of the last line; the file's size, -1 when unknown.
    std::int64_t position() const { return position_; }
    std::int64_t size() const { return size_; }

private:
    bool fill();

    std::FILE* file_ = nullptr;
    int error_ = 0;
    bool failed_ = false;
    bool atEnd_ = false;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t position_ = 0;
    std::int64_t size_ = -1;
};

// The fields of a line split at the delimiter, empty ones kept (also after a closing
// delimiter); there is no quoting. The views point into the line.
void splitFields(std::string_view line, char delimiter, std::vector<std::string_view>& fields);

// A line of a file as RecordReader takes it: its text and the line end that followed it.
struct TextLine {
    std::string text;
    std::string_view end;
};

// The records of a delimited file, each split into its fields. A field wholly enclosed in double
// quotes, from its start to a closing quote right before the delimiter or the end of the line,
// is read as a spreadsheet program writes it: the text inside, "" for one quote, delimiters and
// line breaks included, so that such a record may take several lines. Any other field is the
// text up to the next delimiter as it stands, one that only starts with a quote too (the
// program's own files hold no field that starts with a quote, older ones may). A quote that no
// closing quote follows within kMostQuotedBytes is taken as it stands.
class RecordReader {
public:
    // Replaces the line's text and end with the file's next line; false when there is none (or
    // it cannot be given).
    using NextLine = std::function<bool(TextLine& line)>;

    static constexpr std::size_t kMostQuotedBytes = std::size_t{4} << 20;

    RecordReader(char delimiter, NextLine nextLine);

    // The next record's fields, which stay valid until the next call; false after the last.
    bool next(std::vector<std::string_view>& fields);
    // The record's first line and its number of lines, the file's lines counted from 1.
    long firstLine() const { return firstLine_; }
    long lines() const { return static_cast<long>(used_); }
    // The record is an empty line.
    bool emptyLine() const { return used_ == 1 && lines_.front().text.empty(); }

private:
    struct Span {
        std::size_t begin = 0;
        std::size_t length = 0;
        // Enclosed in quotes with "" inside: the text is made, not viewed.
        bool doubled = false;
    };
    // The next line into lines_[used_]; false when there is none.
    bool take();
    void giveBack(std::size_t from);
    // Goes on splitting record_; false while an enclosed field is still open at its end (and
    // atEnd is false).
    bool scan(bool atEnd);
    void restart();
    void finish(std::vector<std::string_view>& fields);

    char delimiter_;
    NextLine nextLine_;
    // Lines read on beyond the last record, and the number of lines taken from nextLine_.
    std::deque<TextLine> ahead_;
    long taken_ = 0;
    long firstLine_ = 0;
    // The record's lines (the first used_ of them; the others keep their room for later lines)
    // and, for a line with a quote, their text joined with their line ends.
    std::vector<TextLine> lines_;
    std::size_t used_ = 0;
    std::vector<std::size_t> starts_;
    std::string record_;
    // Where the split stands: the fields so far, the field being read, and for an enclosed
    // field still open where the search for its closing quote goes on.
    std::vector<Span> spans_;
    std::size_t field_ = 0;
    bool open_ = false;
    bool doubled_ = false;
    std::size_t searchFrom_ = 0;
    // The end of the record in record_.
    std::size_t end_ = 0;
    std::string unquoted_;
};

// A column of the table an import writes.
struct ImportColumn {
    wxString name;
    FieldType type = ftNone;
    // The server's name of the column's type, as the set-based writer casts its values.
    std::string serverType;
};

// A field, escapes undone, as a value of its column: "NULL" (exactly) is SQL null, and so is an
// empty field of a number, date, time, timestamp, interval, boolean or uuid column (a
// spreadsheet's empty cell); whole
// numbers, decimals ("," read as "."), dates (yyyy-mm-dd or dd.mm.yyyy), times (HH:MM:SS or
// HH:MM; HH:MM:SS.fff as checked text) and binary data are typed, everything else goes as text for
// the server to read. False when the text is no value of the column's type.
bool fieldValue(const ImportColumn& column, std::string_view field, odbc::Value& value);

} // namespace tavelon::ui
