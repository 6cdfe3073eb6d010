#pragma once

// The lines of the collector exchange file, without the file: Windows-1250 bytes ending in
// CR LF for what the register sends and for stocktaking results, and the reading of result
// lines with every bad line found before any record is handed out.
//
// The file escapes nothing, so a value that comes back from the collector (item code, location
// code and path, U value, a commission's password and name) must not hold a TAB, a line end or
// a character Windows-1250 lacks: its line is refused. In texts only shown on the collector
// those become blanks and "?".

#include <wx/string.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

// The code page of the exchange file, as platform::utf8ToCodePage names it.
inline constexpr const char* exchangeCodePage = "CP1250";

// One line in the file's bytes with its CR LF, or the message saying why it cannot be written.
struct ExchangeLine {
    std::string bytes;
    wxString refusal;

    bool refused() const { return !refusal.empty(); }
};

// code TAB mark TAB name TAB path TAB value.
ExchangeLine itemLine(const wxString& code, const wxString& mark, const wxString& name,
                      const wxString& path, const wxString& value);
// The same from texts in UTF-8, as the database gives them.
ExchangeLine itemLineUtf8(std::string_view code, std::string_view mark, std::string_view name,
                          std::string_view path, std::string_view value);
// Appends the line itemLineUtf8 gives where every field is printable ASCII (the usual item,
// which needs no conversion and is never refused); false, with nothing appended, otherwise.
bool appendPlainItemLine(std::string& out, std::string_view code, std::string_view mark,
                         std::string_view name, std::string_view path, std::string_view value);
// Appends the line itemLineUtf8 gives, the usual one without a line of its own; false, with
// nothing appended and why in refusal, when the file cannot carry the item.
bool appendItemLine(std::string& out, std::string_view code, std::string_view mark,
                    std::string_view name, std::string_view path, std::string_view value,
                    wxString& refusal);
// "[" name "]".
ExchangeLine sectionLine(const wxString& name);
// code "," value; section (the list the location belongs to) only names it in a refusal. A
// comma in the value stays: the collector cuts at the first one.
ExchangeLine pairLine(const wxString& section, const wxString& code, const wxString& value);
// password TAB name TAB members, the members' own TABs kept.
ExchangeLine tripleLine(const wxString& password, const wxString& name, const wxString& members);

// One stocktaking result, in the order of its fields.
struct ResultRecord {
    wxString date;
    wxString source;
    wxString key;
    wxString path;
    wxString value;

    bool operator==(const ResultRecord&) const = default;
};

// date TAB source TAB key TAB path TAB value: a result as a collector gives it.
ExchangeLine resultLine(const ResultRecord& record);

struct ResultDate {
    int year;
    int month;
    int day;
};
// The date in the first eight characters of a result's date field, read as yy-mm-dd with the
// year in 2000 to 2099; none when they are not such a date.
std::optional<ResultDate> resultDate(const wxString& date);

struct BadResultLine {
    int number; // from 1, counting every line end
    wxString reason;
};

struct ResultLines {
    std::vector<ResultRecord> records;
    std::vector<BadResultLine> bad;
};

// Where a result's fields stand in its line.
enum class ResultLayout {
    // date, source, key, path, value: the exchange file.
    exchangeFile,
    // a field not read, date, source, key, a field not read, path, value: the file the
    // collector's transfer library receives.
    transferFile,
};

// Reads result lines from the file's bytes. Lines end at LF, CR or CR LF, the last one also at
// the end; blank lines are skipped. A line is bad when it ends before its path field (a line
// without its value field gives an empty value; fields after the value are ignored), with an
// empty key, a non-empty date that resultDate does not read, or a byte Windows-1250 leaves
// undefined.
ResultLines readResultLines(std::string_view bytes,
                            ResultLayout layout = ResultLayout::exchangeFile);

// Logs every bad line as an error naming its number and the file; the first ones only when
// there are very many, with their count.
void reportBadResultLines(const std::vector<BadResultLine>& bad, const wxString& path);

} // namespace tavelon::ui
