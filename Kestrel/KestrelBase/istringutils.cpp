#include "istringutils.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/sql_text.h"

namespace tavelon::kestrel {

namespace {

std::string& dateFormatSetting() {
    static std::string format;
    return format;
}

// ISO-8859-2 from 0xA0 on, as Unicode code points.
const char16_t kIso88592High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

} // namespace

bool replaceFirst(std::string& text, const std::string& searched, const std::string& replacement) {
    const auto at = text.find(searched);
    if (searched.empty() || at == std::string::npos)
        return false;
    text.replace(at, searched.size(), replacement);
    return true;
}

bool replaceAll(std::string& text, const std::string& searched, const std::string& replacement) {
    // Each pass searches from the start again, as the callers expect; a replacement that
    // holds the searched text would never end, so it goes on after the replacement instead.
    if (searched.empty())
        return false;
    bool replaced = false;
    std::size_t from = 0;
    for (;;) {
        const auto at =
            text.find(searched, replacement.find(searched) == std::string::npos ? 0 : from);
        if (at == std::string::npos)
            return replaced;
        text.replace(at, searched.size(), replacement);
        from = at + replacement.size();
        replaced = true;
    }
}

bool removeAll(std::string& text, const std::string& searched) {
    return replaceAll(text, searched, "");
}

std::string splitAtFirst(std::string& text, char separator) {
    const auto at = text.find(separator);
    std::string head;
    if (at == std::string::npos) {
        head = std::move(text);
        text.clear();
    } else {
        head = text.substr(0, at);
        text.erase(0, at + 1);
    }
    return head;
}

std::string Literal(const std::string& identifier) {
    return platform::quoteIdentifier(identifier);
}

std::string sqlLiteral(const std::string& text) {
    return platform::quoteText(text);
}

std::string sqlLiteralList(const TStringList& lines, bool upper) {
    std::string out;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            out += ",";
        out += sqlLiteral(upper ? AnsiUpperCase(lines[i]) : lines[i]);
    }
    return out;
}

bool isSafeName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '/' || c == '\\')
            return false;
    return true;
}

std::string sqlNumber(double value) {
    return platform::fixedNumber(value, 2);
}

std::string sqlFloat(double value) {
    return platform::shortestNumber(value);
}

void setSqlDateFormat(const std::string& format) {
    dateFormatSetting() = format;
}

const std::string& sqlDateFormat() {
    return dateFormatSetting();
}

std::string sqlDate(const TDateTime& date, const std::string& format) {
    return FormatDateTime(format, date.datePart(), '/');
}

std::string sqlDate(const TDateTime& date) {
    std::string format = dateFormatSetting();
    if (format.empty()) {
        const IDatabase* database = IDatabase::global();
        const ISqlUnifier* dialect = database ? database->sqlUnifier() : nullptr;
        // Before any connection: the form every server reads.
        format = dialect ? dialect->dateFormat() : "yyyymmdd";
    }
    return sqlDate(date, format);
}

std::string sqlTime(const TDateTime& time) {
    return FormatDateTime("hh:nn:ss", time.timePart(), '/', ':');
}

std::string sqlDateLiteral(const TDateTime& date) {
    return sqlLiteral(sqlDate(date));
}

std::string sqlTimeLiteral(const TDateTime& time) {
    return sqlLiteral(sqlTime(time));
}

std::string isoToWin1250(const std::string& text) {
    if (isValidUtf8(text))
        return text;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            appendCharacter(out, b); // control characters keep their code
        else
            appendCharacter(out, kIso88592High[b - 0xA0]);
    }
    return out;
}

void sortStrings(TStringList& lines) {
    TStringList sorted;
    for (int i = 0; i < lines.Count(); ++i)
        sorted.Add(lines[i]);
    sorted.Sort();
    lines.Clear();
    for (int i = 0; i < sorted.Count(); ++i)
        lines.Add(sorted[i]);
}

} // namespace tavelon::kestrel
