/*
 * Turns typed settings into text and back on top of the two string operations that a derived store
 * supplies. A typed read asks ReadString with "" as its default, so a missing key and an empty
 * value take the same path: the text does not parse and the caller's default is returned. A write
 * formats the value and hands it to WriteString. No state is kept here between calls.
 */
#include "tinifile.h"

#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/sql_text.h"

#include <charconv>

namespace tavelon::kestrel {

namespace {

// Accepts the text when the whole of it is one integer that fits an int: "0x1F" gives 31, while
// "12 kg" and "0xFFFFFFFF" are refused, the last for overflow.
bool readInteger(const std::string& text, int& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    } else if (!text.empty() && text[0] == '+') {
        // std::from_chars takes a minus sign but no plus, so the plus is stepped over here.
        ++first;
    }
    if (first == last)
        return false;
    auto [end, error] = std::from_chars(first, last, out, base);
    // from_chars stops at the first character it cannot use, so an end short of last means
    // trailing text.
    return error == std::errc() && end == last;
}

} // namespace

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& key,
                                int defaultValue) {
    int value = 0;
    return readInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key,
                              bool defaultValue) {
    // The default travels as 1 or 0, so it survives the comparison when the text is no integer, as
    // with "true".
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& key,
                                 double defaultValue) {
    return platform::readNumber(ReadString(section, key, "")).value_or(defaultValue);
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    WriteString(section, key, platform::shortestNumber(value));
}

TDateTime TCustomIniFile::ReadDate(const std::string& section, const std::string& key,
                                   const TDateTime& defaultValue) {
    // A date alone: a text with a time of day is no date.
    const std::string text = ReadString(section, key, "");
    const TDateTime value = readStoredDateTime(text);
    return value.isValid() && text.find(':') == std::string::npos ? value : defaultValue;
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& key,
                                       const TDateTime& defaultValue) {
    const TDateTime value = readStoredDateTime(ReadString(section, key, ""));
    // A date alone is accepted as midnight, and a time alone as that time on 30 December 1899.
    return value.isValid() ? value : defaultValue;
}

TDateTime TCustomIniFile::ReadTime(const std::string& section, const std::string& key,
                                   const TDateTime& defaultValue) {
    // A time of day alone: a text with a date is no time.
    const std::string text = ReadString(section, key, "");
    const TDateTime value = readStoredDateTime(text);
    return value.isValid() && text.find('-') == std::string::npos ? value : defaultValue;
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& key,
                               const TDateTime& value) {
    // A value that is not valid is stored as "", which ReadDate later answers with its default.
    WriteString(section, key, storedDate(value));
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& key,
                                   const TDateTime& value) {
    WriteString(section, key, storedDateTime(value));
}

void TCustomIniFile::WriteTime(const std::string& section, const std::string& key,
                               const TDateTime& value) {
    WriteString(section, key, storedTime(value));
}

} // namespace tavelon::kestrel
