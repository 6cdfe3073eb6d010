#include "platform/record_text.h"

#include <array>

namespace tavelon::platform {

namespace {

// The characters that end a plain run of a field: the separators, a quote and a backslash.
constexpr std::array<bool, 256> specialCharacters() {
    std::array<bool, 256> special{};
    for (const unsigned char c : {',', ')', '"', '\\'})
        special[c] = true;
    return special;
}

constexpr std::array<bool, 256> kSpecial = specialCharacters();

// Inside quotes only a quote and a backslash end a plain run.
constexpr std::array<bool, 256> quotedSpecialCharacters() {
    std::array<bool, 256> special{};
    special['"'] = true;
    special['\\'] = true;
    return special;
}

constexpr std::array<bool, 256> kQuotedSpecial = quotedSpecialCharacters();

// The first character at or after at that the table marks; the record's size when there is
// none.
std::size_t nextOf(const std::array<bool, 256>& special, std::string_view record, std::size_t at) {
    while (at < record.size() && !special[static_cast<unsigned char>(record[at])])
        ++at;
    return at;
}

bool endsField(std::string_view record, std::size_t at) {
    return at < record.size() && (record[at] == ',' || record[at] == ')');
}

} // namespace

bool RecordSplitter::split(std::string_view record, std::vector<RecordField>& fields) {
    fields.clear();
    if (record.size() < 2 || record.front() != '(')
        return false;
    // Unquoted text is never longer than the record: the buffer does not move while fields
    // point into it.
    buffer_.clear();
    buffer_.reserve(record.size());
    const std::size_t size = record.size();
    std::size_t at = 1;
    for (;;) {
        if (at >= size)
            return false;
        RecordField field;
        if (endsField(record, at)) {
            field.null = true;
        } else {
            // Most fields are a plain run, or a quoted one without escapes (separators inside
            // it included): seen in place.
            const std::size_t start = at;
            const bool quoted = record[at] == '"';
            const std::size_t stop =
                quoted ? nextOf(kQuotedSpecial, record, at + 1) : nextOf(kSpecial, record, at);
            if (!quoted && endsField(record, stop)) {
                field.text = record.substr(start, stop - start);
                at = stop;
            } else if (quoted && stop < size && record[stop] == '"' &&
                       endsField(record, stop + 1)) {
                field.text = record.substr(start + 1, stop - start - 1);
                at = stop + 1;
            } else {
                const std::size_t from = buffer_.size();
                bool inQuotes = false;
                while (inQuotes || !endsField(record, at)) {
                    if (at >= size)
                        return false;
                    const char c = record[at];
                    if (c == '\\') {
                        if (++at >= size)
                            return false;
                        buffer_ += record[at++];
                    } else if (c == '"') {
                        if (inQuotes && at + 1 < size && record[at + 1] == '"') {
                            buffer_ += '"';
                            ++at;
                        } else {
                            inQuotes = !inQuotes;
                        }
                        ++at;
                    } else {
                        buffer_ += c;
                        ++at;
                    }
                }
                field.text = std::string_view(buffer_).substr(from);
            }
        }
        fields.push_back(field);
        if (record[at] == ')')
            return at + 1 == size;
        ++at;
    }
}

} // namespace tavelon::platform
