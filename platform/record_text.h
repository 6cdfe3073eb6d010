#pragma once

// The text PostgreSQL gives for a row value (a record), "(1,,\"a,b\",\"\")": the fields in
// parentheses, separated by commas; a null field is empty, a field holding an empty text, a
// comma, a parenthesis, a quote, a backslash or a blank is quoted, with every quote and
// backslash inside it doubled. Reading each row of a large result as one such text spares the
// driver its work on every value.

#include <string>
#include <string_view>
#include <vector>

namespace tavelon::platform {

// One field of a record: its text with the quoting taken off, or SQL null.
struct RecordField {
    std::string_view text;
    bool null = false;

    friend bool operator==(const RecordField&, const RecordField&) = default;
};

// Splits record texts into their fields. A field's text lies in the record itself or, when its
// quoting had escapes to take off, in the splitter's own buffer: valid until the next split
// and as long as the record's text.
class RecordSplitter {
public:
    // False when the text is no record: not in parentheses, a quote left open, an escape at
    // the end, or text after the closing parenthesis. "()" is one null field, as the server
    // reads it back.
    bool split(std::string_view record, std::vector<RecordField>& fields);

private:
    std::string buffer_;
};

} // namespace tavelon::platform
