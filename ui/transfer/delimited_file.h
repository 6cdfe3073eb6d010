#pragma once

// Reading the delimited text files that the text exporter writes: lines, fields, and each
// field as a value of its column.

#include "platform/odbc/value.h"
#include "ui/core/field_type.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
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
    // The next line; false at the end of the file or when reading failed (failed() then).
    bool next(std::string& line);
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

// A column of the table an import writes.
struct ImportColumn {
    wxString name;
    FieldType type = ftNone;
    // The server's name of the column's type, as the set-based writer casts its values.
    std::string serverType;
};

// A field, escapes undone, as a value of its column: "NULL" (exactly) is SQL null; whole
// numbers, decimals ("," read as "."), dates (yyyy-mm-dd or dd.mm.yyyy), times (HH:MM:SS or
// HH:MM; HH:MM:SS.fff as checked text) and binary data are typed, everything else goes as text for
// the server to read. False when the text is no value of the column's type.
bool fieldValue(const ImportColumn& column, std::string_view field, odbc::Value& value);

} // namespace tavelon::ui
