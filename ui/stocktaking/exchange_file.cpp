/*
 * Turns the register's values into lines of the exchange file, and result lines back into records.
 * On the way out, items and results that are plain ASCII are joined directly, while the rest goes
 * through line, which checks the values that come back and converts the fields; a refused value
 * yields a message and no bytes. On the way in, readResultLines cuts the text into lines and
 * resultRecord makes each non-blank one a record or a reason. The code page table, built once, is
 * the only data shared between calls.
 */
#include "ui/stocktaking/exchange_file.h"

#include "platform/listed_items.h"
#include "platform/utf8_text.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/code_pages.h"

#include <wx/log.h>

#include <initializer_list>
#include <utility>

namespace tavelon::ui {

namespace {

// The table is built on the first call and reused afterwards, because checking, converting and
// reading each consult it for every line.
const platform::CodePageTable& exchangePage() {
    static const platform::CodePageTable page(exchangeCodePage);
    return page;
}

// Why a value that comes back from the collector cannot travel in the file; empty when it can.
wxString whyNotCarried(const std::string& utf8, bool commaRefused) {
    for (char c : utf8) {
        // These are tested before the code page, which holds TAB, CR and LF as ordinary bytes and
        // so would not report them, though they would break the line's fields.
        if (c == '\t')
            return fromUtf8("znak tabulacji");
        if (c == '\r' || c == '\n')
            return fromUtf8("znak końca wiersza");
        if (c == ',' && commaRefused)
            return fromUtf8("przecinek");
    }
    // Length receives the size of the character found, so the message can quote it whole. The
    // piece is repaired first because it may be bytes that form no valid UTF-8.
    std::size_t length = 0;
    const std::size_t at = exchangePage().firstNotHeld(utf8, &length);
    if (at != std::string::npos)
        return wxString::Format(
            fromUtf8("znak \"%s\" spoza strony kodowej Windows-1250"),
            fromUtf8(platform::repairedUtf8(std::string_view(utf8).substr(at, length))));
    return {};
}

// A value that comes back, or the refusal naming what holds it.
struct Field {
    std::string utf8;
    // True makes line check the value and refuse it if need be; false means the text may be
    // altered, so it is converted without a check.
    bool returned;
    bool commaRefused = false;
};

// A text only shown on the collector: TAB (unless kept), CR and LF become blanks; what the code
// page lacks becomes "?" in the conversion.
std::string shown(std::string utf8, bool keepTabs = false) {
    // Working byte by byte cannot damage a longer character, since in UTF-8 all bytes of such a
    // character are 0x80 or above.
    for (char& c : utf8)
        if (c == '\r' || c == '\n' || (c == '\t' && !keepTabs))
            c = ' ';
    return utf8;
}

std::string shown(const wxString& text, bool keepTabs = false) {
    return shown(toUtf8(text), keepTabs);
}

Field returned(std::string utf8, bool commaRefused = false) {
    return {std::move(utf8), true, commaRefused};
}

Field returned(const wxString& text, bool commaRefused = false) {
    return returned(toUtf8(text), commaRefused);
}

Field plain(std::string utf8) {
    return {std::move(utf8), false};
}

// The UTF-8 text in the exchange file's code page through the table made once ("?" for what
// it cannot hold and for a byte that is no part of a character), as platform::utf8ToCodePage
// converts it but without a converter per line.
void appendInPage(std::string& out, std::string_view utf8) {
    const platform::CodePageTable& page = exchangePage();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // ASCII that the page maps to itself is copied without decoding; everything else takes the
        // longer way below.
        if (byte < 0x80 && page.defines(byte) && page.characterOf(byte) == byte) {
            out += utf8[i++];
            continue;
        }
        char32_t character = 0;
        const std::size_t length = platform::utf8CharacterLength(utf8, i, &character);
        // No character starts here, so one "?" stands for this single byte and reading resumes at
        // the next one. The step of 1 also keeps the loop from standing still.
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        // A negative answer means the page lacks the character, which then costs one "?" however
        // many bytes it had. For example "ż", two bytes in UTF-8, becomes the single byte 0xBF.
        const int inPage = page.byteOf(character);
        out += inPage < 0 ? '?' : static_cast<char>(inPage);
        i += length;
    }
}

// The fields joined by the separator, converted and ended with CR LF; or the refusal of the
// first returned field that cannot travel, for the subject the message names (made only then).
template <class Subject>
ExchangeLine line(const Subject& subject, std::initializer_list<Field> fields,
                  char separator = '\t') {
    ExchangeLine out;
    bool first = true;
    for (const Field& field : fields) {
        if (field.returned) {
            const wxString why = whyNotCarried(field.utf8, field.commaRefused);
            // The refusal is returned with empty bytes, so the fields already gathered in out are
            // dropped and no half line can reach the file.
            if (!why.empty())
                return {{},
                        wxString::Format(fromUtf8("%s: wartości \"%s\" nie można "
                                                  "zapisać do pliku wymiany, bo "
                                                  "zawiera %s."),
                                         subject(), fromUtf8(platform::repairedUtf8(field.utf8)),
                                         why)};
        }
        if (!first)
            out.bytes += separator;
        first = false;
        appendInPage(out.bytes, field.utf8);
    }
    out.bytes += "\r\n";
    return out;
}

// The subject of a refusal, made when one is reported.
auto subject(const char* format, const wxString& name) {
    // The name is held by reference, so the result must be used while that name still exists, as
    // in the calls to line here, which use it up within one statement.
    return [format, &name] { return wxString::Format(fromUtf8(format), name); };
}

// Fills the subject's place for a section line, whose only field is never checked, so this text is
// never asked for.
wxString noSubject() {
    return {};
}

// Accepts only the ASCII digits, which twoDigits relies on when it subtracts '0'; digits of other
// scripts are turned down.
bool digit(wxUniChar c) {
    return c >= '0' && c <= '9';
}

// Both characters must exist and have passed digit before the call: "07" gives 0 * 10 + 7 = 7.
int twoDigits(const wxString& text, std::size_t at) {
    return (static_cast<int>(text[at].GetValue()) - '0') * 10 +
           (static_cast<int>(text[at + 1].GetValue()) - '0');
}

bool blank(std::string_view line) {
    // An empty line counts as blank too, and so does one of TABs alone, which is therefore skipped
    // and not reported for its empty key.
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The fields of a layout that hold a result's outputs, counted from 0.
struct FieldPlaces {
    std::size_t date, source, key, path, value;
};

FieldPlaces placesOf(ResultLayout layout) {
    if (layout == ResultLayout::transferFile)
        return {1, 2, 3, 5, 6};
    return {0, 1, 2, 3, 4};
}

// The record of one non-blank line, or the reason the line is bad.
std::optional<ResultRecord> resultRecord(std::string_view bytes, ResultLayout layout,
                                         wxString& reason) {
    const platform::CodePageTable& page = exchangePage();
    // The whole line is checked before it is split, so an undefined byte makes it bad even when it
    // stands in a field that is not read.
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!page.defines(byte)) {
            reason = wxString::Format(
                fromUtf8("bajt 0x%02X nieokreślony w stronie kodowej Windows-1250"),
                static_cast<unsigned>(byte));
            return std::nullopt;
        }
    }
    const FieldPlaces places = placesOf(layout);
    // The value field comes last; without it a line still counts, with an empty value.
    const std::size_t all = places.value + 1;
    // For the exchange file this gives 4 required fields out of 5, for the transfer file 6 out of
    // 7.
    const std::size_t least = places.path + 1;
    std::vector<wxString> fields;
    std::size_t start = 0;
    while (fields.size() < all) {
        const std::size_t tab = bytes.find('\t', start);
        // Without a further TAB the count is far too large and substr stops at the end of the
        // line. After a TAB that ends the line, start equals the size and the field is empty.
        const std::string_view field = bytes.substr(start, tab - start);
        fields.push_back(fromUtf8(codePageToUtf8(field, page)));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() < least) {
        reason = wxString::Format(fromUtf8("za mało pól (%zu, potrzeba co najmniej %zu)"),
                                  fields.size(), least);
        return std::nullopt;
    }
    // Adds the empty value when that field was absent, so the index places.value below is within
    // the vector.
    fields.resize(all);
    ResultRecord record{fields[places.date], fields[places.source], fields[places.key],
                        fields[places.path], fields[places.value]};
    if (record.key.empty()) {
        reason = fromUtf8("pusty kod przedmiotu");
        return std::nullopt;
    }
    // An empty date is accepted. The key was tested first, so a line with both faults is reported
    // for its key alone.
    if (!record.date.empty() && !resultDate(record.date)) {
        reason = wxString::Format(fromUtf8("data \"%s\" nie ma postaci rr-mm-dd"), record.date);
        return std::nullopt;
    }
    return record;
}

} // namespace

ExchangeLine itemLine(const wxString& code, const wxString& mark, const wxString& name,
                      const wxString& path, const wxString& value) {
    // The converted texts are temporaries that live until the call returns, long enough for the
    // views passed on, and the line returned owns its bytes.
    return itemLineUtf8(toUtf8(code), toUtf8(mark), toUtf8(name), toUtf8(path), toUtf8(value));
}

namespace {

// Printable ASCII only: such a text travels as it is, whether returned or shown, since the code
// page holds it unchanged.
bool printableAscii(std::string_view utf8) {
    // Bytes of 0x80 and above fail whether char is signed (below 0x20) or unsigned (above 0x7E).
    // TAB, CR and LF fail as well, which is why a text that passes needs no further check.
    for (const char c : utf8)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

} // namespace

bool appendPlainItemLine(std::string& out, std::string_view code, std::string_view mark,
                         std::string_view name, std::string_view path, std::string_view value) {
    // All five fields are tested before the first is appended, which is what leaves out untouched
    // when the answer is false.
    if (!printableAscii(code) || !printableAscii(mark) || !printableAscii(name) ||
        !printableAscii(path) || !printableAscii(value))
        return false;
    for (const std::string_view field : {code, mark, name, path}) {
        out += field;
        out += '\t';
    }
    out += value;
    out += "\r\n";
    return true;
}

ExchangeLine itemLineUtf8(std::string_view code, std::string_view mark, std::string_view name,
                          std::string_view path, std::string_view value) {
    // The usual item: nothing to check or convert, the fields joined as they are.
    ExchangeLine out;
    // The 6 extra bytes are the four TABs and the CR LF.
    out.bytes.reserve(code.size() + mark.size() + name.size() + path.size() + value.size() + 6);
    if (appendPlainItemLine(out.bytes, code, mark, name, path, value))
        return out;
    return line([code] { return wxString::Format(fromUtf8("Składnik \"%s\""), fromUtf8(code)); },
                {returned(std::string(code)), plain(shown(std::string(mark))),
                 plain(shown(std::string(name))), returned(std::string(path)),
                 returned(std::string(value))});
}

bool appendItemLine(std::string& out, std::string_view code, std::string_view mark,
                    std::string_view name, std::string_view path, std::string_view value,
                    wxString& refusal) {
    if (appendPlainItemLine(out, code, mark, name, path, value))
        return true;
    // The line is built apart from out, so a refusal leaves the lines already gathered there
    // unchanged.
    ExchangeLine line = itemLineUtf8(code, mark, name, path, value);
    if (line.refused()) {
        refusal = std::move(line.refusal);
        return false;
    }
    out += line.bytes;
    return true;
}

ExchangeLine sectionLine(const wxString& name) {
    // The name and its brackets form one field that is not checked, so a section line is never
    // refused.
    std::string text = "[";
    text += shown(name);
    text += ']';
    return line(noSubject, {plain(std::move(text))});
}

ExchangeLine pairLine(const wxString& section, const wxString& code, const wxString& value) {
    // The comma is refused in the code only: "A1" with value "x,y" gives "A1,x,y", which the
    // collector cuts into the same two parts, while a code "A,1" would be cut after "A".
    return line(
        [&] {
            return wxString::Format(fromUtf8("Lokalizacja \"%s\" listy \"%s\""), code, section);
        },
        {returned(code, true), plain(shown(value))}, ',');
}

ExchangeLine tripleLine(const wxString& password, const wxString& name, const wxString& members) {
    // The members come last, so the TABs kept in them cannot shift the password or the name.
    return line(subject("Komisja \"%s\"", name),
                {returned(password), returned(name), plain(shown(members, true))});
}

ExchangeLine resultLine(const ResultRecord& record) {
    std::string date = toUtf8(record.date), source = toUtf8(record.source),
                key = toUtf8(record.key), path = toUtf8(record.path), value = toUtf8(record.value);
    // The usual record: nothing to check or convert, the fields joined as they are.
    if (printableAscii(date) && printableAscii(source) && printableAscii(key) &&
        printableAscii(path) && printableAscii(value)) {
        ExchangeLine out;
        out.bytes.reserve(date.size() + source.size() + key.size() + path.size() + value.size() +
                          6);
        for (const std::string* field : {&date, &source, &key, &path}) {
            out.bytes += *field;
            out.bytes += '\t';
        }
        out.bytes += value;
        out.bytes += "\r\n";
        return out;
    }
    // All five values count as returned, so a result is refused rather than altered. The subject
    // takes record.key because the local key is moved away in this same call.
    return line(subject("Wynik spisu przedmiotu \"%s\"", record.key),
                {returned(std::move(date)), returned(std::move(source)), returned(std::move(key)),
                 returned(std::move(path)), returned(std::move(value))});
}

std::optional<ResultDate> resultDate(const wxString& date) {
    // Text after the eighth character is ignored, so a time may follow the date.
    if (date.length() < 8)
        return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4, 6, 7})
        if (!digit(date[i]))
            return std::nullopt;
    if (date[2] != '-' || date[5] != '-')
        return std::nullopt;
    const ResultDate out{2000 + twoDigits(date, 0), twoDigits(date, 3), twoDigits(date, 6)};
    // The month has to be in range before it is used as an index into days.
    if (out.month < 1 || out.month > 12 || out.day < 1)
        return std::nullopt;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = out.year % 4 == 0; // 2000 is one, 2100 is beyond two digits
    // "24-02-29" passes, as 2024 is divisible by 4 and February then ends on 29; "23-02-29" is
    // turned down because its last day is 28.
    const int last = days[out.month - 1] + (out.month == 2 && leap ? 1 : 0);
    if (out.day > last)
        return std::nullopt;
    return out;
}

ResultLines readResultLines(std::string_view bytes, ResultLayout layout) {
    ResultLines out;
    int number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        ++number;
        std::size_t end = bytes.find_first_of("\r\n", start);
        const std::string_view text = bytes.substr(start, end - start);
        // Moves past the line end, taking CR LF as one end of two bytes; otherwise the LF would
        // count as a further line and spoil the numbering.
        if (end == std::string_view::npos)
            start = bytes.size();
        else
            start =
                end +
                (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        if (blank(text))
            continue;
        wxString reason;
        if (std::optional<ResultRecord> record = resultRecord(text, layout, reason))
            out.records.push_back(std::move(*record));
        else
            out.bad.push_back({number, reason});
    }
    return out;
}

void reportBadResultLines(const std::vector<BadResultLine>& bad, const wxString& path) {
    // Lines beyond the listed ones are summed up in one closing message, which keeps a file of the
    // wrong kind from flooding the log.
    const std::size_t listed = platform::listedItems(bad.size());
    for (std::size_t i = 0; i < listed; ++i)
        wxLogError(fromUtf8("Błędny wiersz %d pliku \"%s\": %s."), bad[i].number, path,
                   bad[i].reason);
    if (listed < bad.size())
        wxLogError(fromUtf8("Pominięto opis %zu dalszych błędnych wierszy pliku \"%s\"."),
                   bad.size() - listed, path);
}

} // namespace tavelon::ui
