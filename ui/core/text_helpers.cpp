/*
 * Turns values into text and back for SQL statements, escaped files, HTML, version numbers and
 * base64. Most of the work is done on UTF-8 bytes: toUtf8 takes a wxString there, a platform
 * function or a byte loop does the job, and fromUtf8 brings the result back. SQL constants depend
 * on shared state, namely the date format set for the whole program and the dialect of the global
 * connection, both looked up on each call. The escaping and base64 functions come in pairs, so a
 * change to what one writes has to be matched in what the other reads.
 */
#include "text_helpers.h"

#include "platform/sql_text.h"
#include "platform/utf8_text.h"
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"

#include <cstdio>
#include <cstdlib>

namespace tavelon::ui {

namespace {

// The length is passed along, so zero bytes inside the text survive. FromUTF8 gives an empty
// string for malformed input, so the bytes have to be valid UTF-8 by this point.
wxString fromUtf8(const std::string& s) {
    return wxString::FromUTF8(s.data(), s.size());
}

// Character by character: wxString may hold code points that UTF-8 cannot carry (above
// U+10FFFF, lone surrogates), and each of those alone becomes "?", where the toolkit's own
// conversion would give up on the whole text.
std::string toUtf8(const wxString& s) {
    std::string out;
    out.reserve(s.length());
    for (wxUniChar c : s)
        platform::appendUtf8(out, static_cast<char32_t>(c.GetValue()));
    return out;
}

// Built on first use, so it is ready even for a call made during static initialisation. Empty
// means that no format has been set.
wxString& sqlDateFormatSetting() {
    static wxString format;
    return format;
}

// In the global connection's dialect, which decides what a value that is not a finite number
// becomes; without a connection no server is known to read one.
wxString numberConstant(double value, int decimals) {
    const Database* db = Database::get();
    if (const SqlUnifier* unifier = db ? db->sqlUnifier() : nullptr)
        return unifier->numberConst(value, decimals);
    return fromUtf8(platform::numberConstant(value, decimals, platform::NonFiniteNumbers::Refused,
                                             std::string_view()));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

wxString sqlLiteral(const wxString& text) {
    return fromUtf8(platform::quoteText(toUtf8(text)));
}

wxString Literal(const wxString& name) {
    return fromUtf8(platform::quoteIdentifier(toUtf8(name)));
}

// Adds no parentheses, and an empty array gives an empty text, so a caller that builds an IN list
// has to handle that case itself.
wxString sqlLiteralList(const wxArrayString& items) {
    wxString out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ",";
        out += sqlLiteral(items[i]);
    }
    return out;
}

wxString sqlNumber(double value) {
    return numberConstant(value, 2);
}

// Setting an empty text goes back to the dialect's format.
void setSqlDateFormat(const wxString& format) {
    sqlDateFormatSetting() = format;
}

wxString sqlDateFormat() {
    if (!sqlDateFormatSetting().empty())
        return sqlDateFormatSetting();
    // The dialect's format, asked on each call: the global connection may change its server.
    const Database* db = Database::get();
    const SqlUnifier* unifier = db ? db->sqlUnifier() : nullptr;
    // Without a connection or a unifier, 5 March 2024 is written as 20240305.
    return unifier ? unifier->dateFormat() : wxString("%Y%m%d");
}

wxString sqlDate(const wxDateTime& date) {
    return sqlDate(date, sqlDateFormat());
}

wxString asSqlConst(const wxVariant& value, FieldType type) {
    return asSqlConst(value, type, sqlDateFormat());
}

wxString sqlDate(const wxDateTime& date, const wxString& format) {
    // Only numeric fields are used in SQL date formats: the result is the same in any locale.
    return date.Format(format);
}

wxString sqlTime(const wxDateTime& time) {
    return time.Format("%H:%M:%S");
}

// The field type, not the variant's own type, decides the form of the constant. A null value
// becomes the bare word null whatever the type; numbers stay unquoted, dates, times and everything
// else are quoted.
wxString asSqlConst(const wxVariant& value, FieldType type, const wxString& dateFormat) {
    if (value.IsNull())
        return "null";
    // Text goes through readNumber and counts as 0 when it cannot be read. Other variants are
    // converted to double, then to long if that fails, and stay 0 if neither works.
    auto number = [&]() -> double {
        if (value.GetType() == "string")
            return platform::readNumber(toUtf8(value.GetString()), false).value_or(0.0);
        double d = 0;
        if (!value.Convert(&d)) {
            long l = 0;
            if (value.Convert(&l))
                d = static_cast<double>(l);
        }
        return d;
    };
    auto dateTime = [&]() -> wxDateTime {
        if (value.GetType() == "datetime")
            return value.GetDateTime();
        wxDateTime parsed;
        // Tried from the fullest form to the shortest, stopping at the first that fits:
        // "2024-03-05 14:30:00", then the date alone, then the time alone.
        parsed.ParseISOCombined(value.GetString(), ' ') || parsed.ParseISODate(value.GetString()) ||
            parsed.ParseISOTime(value.GetString());
        return parsed;
    };
    switch (type) {
    case ftShort:
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
        // Whole numbers without decimals, floats with every digit they have.
        return numberConstant(number(), -1);
    case ftCurrency:
        return sqlNumber(number());
    case ftDate:
    case ftTime: {
        // An empty or unreadable text holds no date: formatting it would invent one.
        const wxDateTime at = dateTime();
        if (!at.IsValid())
            return "null";
        return sqlLiteral(type == ftDate ? sqlDate(at, dateFormat) : sqlTime(at));
    }
    default:
        return sqlLiteral(value.GetString());
    }
}

// The result holds no raw control characters, so a value with line breaks stays on one line. The
// backslash is doubled so that unescape_string can tell a typed \n from an escaped line break.
// Example: the bytes 41 09 01 become A\t\x01.
std::string escape_string(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        switch (b) {
        case '\t':
            out += "\\t";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        default:
            break;
        }
        if (b >= 0x20 && b <= 0x7E) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Printable letters beyond ASCII (Polish ones among them) stay readable in the file.
        char32_t cp = 0;
        std::size_t length = b >= 0x80 ? platform::utf8CharacterLength(bytes, i, &cp) : 0;
        // Control characters from U+0080 to U+009F fail this test and are written byte by byte:
        // U+0085, stored as C2 85, becomes \xc2\x85.
        if (length > 1 && cp >= 0xA0) {
            out.append(bytes, i, length);
            i += length;
            continue;
        }
        char hex[8];
        // Always two digits, because unescape_string reads exactly two. The unsigned b matters: a
        // negative char would be widened and print more digits.
        std::snprintf(hex, sizeof hex, "\\x%.2x", b);
        out += hex;
        ++i;
    }
    return out;
}

// A single pass from left to right, so the output of one escape is never read as the start of
// another: \\n gives a backslash and the letter n, not a line break. A backslash at the very end
// is copied as it is.
std::string unescape_string(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i++];
            continue;
        }
        switch (text[i + 1]) {
        case '\\':
            out += '\\';
            i += 2;
            continue;
        case 'n':
            out += '\n';
            i += 2;
            continue;
        case 'r':
            out += '\r';
            i += 2;
            continue;
        case 't':
            out += '\t';
            i += 2;
            continue;
        case 'x':
            // Both digits must be there before they are used: \x41 gives 4 * 16 + 1 = 65, the
            // letter A, while a text ending in \x4 is kept unchanged.
            if (i + 3 < text.size() && hexValue(text[i + 2]) >= 0 && hexValue(text[i + 3]) >= 0) {
                out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
                i += 4;
                continue;
            }
            break;
        default:
            break;
        }
        // Not an escape of ours: keep the backslash; what follows is copied as it comes.
        out += '\\';
        ++i;
    }
    return out;
}

wxString escape_string(const wxString& text) {
    return fromUtf8(escape_string(toUtf8(text)));
}

wxString unescape_string(const wxString& text) {
    // A \x escape can produce any byte, such as a lone FF. Without the repair, fromUtf8 would lose
    // the whole text over it.
    return fromUtf8(platform::repairedUtf8(unescape_string(toUtf8(text))));
}

// Quotes pass through unchanged, so the result fits between tags but not inside an attribute
// value. Each character is replaced once, so the & of a new entity is not escaped again.
wxString escape_string_html(const wxString& text) {
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// Local text is itself taken to be UTF-8, so both directions only repair malformed bytes.
std::string local_to_utf8(std::string_view bytes) {
    return platform::repairedUtf8(bytes);
}

std::string utf8_to_local(std::string_view bytes) {
    return platform::repairedUtf8(bytes);
}

std::string utf8ToCodePage(std::string_view utf8, const char* codePage) {
    return platform::utf8ToCodePage(utf8, codePage);
}

std::string codePageToUtf8(std::string_view bytes, const char* codePage) {
    return platform::codePageToUtf8(bytes, codePage);
}

// A negative precision asks for the shortest form instead of a fixed number of decimals.
wxString doubleToString(double value, int precision) {
    return fromUtf8(precision >= 0 ? platform::fixedNumber(value, precision)
                                   : platform::shortestNumber(value));
}

// On failure value is left untouched, so a default put there beforehand survives.
bool stringToDouble(const wxString& text, double& value) {
    auto number = platform::readNumber(toUtf8(text), false);
    if (!number)
        return false;
    value = *number;
    return true;
}

// Splits at the first hyphen, then reads up to three numbers between dots. "2.5-beta" gives major
// 2, minor 5 and suffix "beta", and leaves the release at its initial value. A part that does not
// start with a number reads as 0, and a fourth part is ignored.
Version::Version(const wxString& text) {
    wxString numbers = text.BeforeFirst('-');
    if (text.Find('-') != wxNOT_FOUND)
        suffix_ = text.AfterFirst('-');
    long* fields[] = {&major_, &minor_, &release_};
    std::size_t field = 0;
    std::string all = toUtf8(numbers);
    std::size_t start = 0;
    while (field < 3) {
        std::size_t dot = all.find('.', start);
        std::string token =
            all.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        *fields[field++] = std::strtol(token.c_str(), nullptr, 10);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
}

wxString Version::toString() const {
    wxString text = wxString::Format("%ld.%ld.%ld", major_, minor_, release_);
    if (!suffix_.empty())
        text += "-" + suffix_;
    return text;
}

// Negative, zero or positive, as the first differing number decides: 1.10.0 against 1.9.0 gives 10
// - 9 = 1. The suffix takes no part, so 1.2.3-beta equals 1.2.3.
long Version::compare(const Version& other) const {
    if (major_ != other.major_)
        return major_ - other.major_;
    if (minor_ != other.minor_)
        return minor_ - other.minor_;
    return release_ - other.release_;
}

namespace {
constexpr char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    for (int i = 0; i < 64; ++i)
        if (base64Alphabet[i] == c)
            return i;
    return -1;
}
} // namespace

// Packs three bytes into 24 bits and writes them as four characters of 6 bits. The single byte 4D
// gives the indexes 19 and 16, then two pads: "TQ==".
std::string base64Encode(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    std::size_t lineLength = 0;
    auto put = [&](char c) {
        out += c;
        // The break follows every 72nd character, even the last one: 54 bytes give 72 characters
        // and a closing line break. As 72 is a multiple of 4, a break never splits a group.
        if (++lineLength == 72) {
            out += "\r\n";
            lineLength = 0;
        }
    };
    for (std::size_t i = 0; i < length; i += 3) {
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < length)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < length)
            group |= bytes[i + 2];
        put(base64Alphabet[(group >> 18) & 63]);
        put(base64Alphabet[(group >> 12) & 63]);
        put(i + 1 < length ? base64Alphabet[(group >> 6) & 63] : '=');
        put(i + 2 < length ? base64Alphabet[group & 63] : '=');
    }
    return out;
}

// Reads groups of four characters and skips line breaks only between groups. Bad input is not
// reported: the bytes decoded so far are returned.
std::vector<std::uint8_t> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++i;
            continue;
        }
        int values[4] = {-1, -1, -1, -1};
        int count = 0;
        bool end = false;
        while (count < 4 && i < text.size()) {
            if (text[i] == '=') {
                end = true;
                break;
            }
            values[count++] = base64Value(text[i++]);
        }
        for (int k = 0; k < count; ++k)
            if (values[k] < 0)
                return out;
        // Two characters carry one byte, three carry two and four carry three. For "TQ==", 19 * 4
        // + 16 / 16 = 77, the byte 4D.
        if (count >= 2)
            out.push_back(static_cast<std::uint8_t>((values[0] << 2) | (values[1] >> 4)));
        if (count >= 3)
            out.push_back(static_cast<std::uint8_t>(((values[1] & 15) << 4) | (values[2] >> 2)));
        if (count == 4)
            out.push_back(static_cast<std::uint8_t>(((values[2] & 3) << 6) | values[3]));
        // The pad character is not stepped over, so going on here would loop forever. Whatever
        // follows the padding is ignored.
        if (end || count < 4)
            break;
    }
    return out;
}

} // namespace tavelon::ui
