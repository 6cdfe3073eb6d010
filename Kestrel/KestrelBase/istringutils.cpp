#include "istringutils.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/sql_text.h"
#include "platform/utf8_text.h"

namespace tavelon::kestrel {

namespace {

std::string& dateFormatSetting() {
    static std::string format;
    return format;
}

// In the global connection's dialect, which decides what a value that is not a finite number
// becomes; before any connection no server is known to read one.
std::string numberConstant(double value, int decimals) {
    const IDatabase* database = IDatabase::global();
    if (const ISqlUnifier* dialect = database ? database->sqlUnifier() : nullptr)
        return dialect->numberConst(value, decimals);
    return platform::numberConstant(value, decimals, platform::NonFiniteNumbers::Refused, {});
}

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

std::string sqlNumber(double value) {
    return numberConstant(value, 2);
}

std::string sqlFloat(double value) {
    return numberConstant(value, -1);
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
    if (platform::isValidUtf8(text))
        return text;
    // Every byte is a character of ISO-8859-2 (0x80 to 0x9F the control characters).
    return platform::codePageToUtf8(text, "ISO-8859-2");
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
