/*
 * Decides, without touching a window, what a table editor offers and which texts it shows.
 * Function bits go through protectedButtons into planDbEditor; applyDbEditorAccess then sets the
 * plan's enabled flags from an access check, and historyFunctions cuts down a history editor's
 * functions by its parent's plan. The rest turns a record into an HTML page and packs report
 * constants into null-terminated arrays. Masked columns and the totals row's order column are left
 * out of the page and named to the report.
 */
#include "Kestrel/KestrelSqlGui/dbeditorlogic.h"

#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/html_text.h"
#include "ui/tavelon_ui.h"

#include <charconv>
#include <cmath>
#include <fstream>

namespace tavelon::kestrel {

namespace {

// The order column of the totals row; it is never a column of the table.
constexpr const char* kUnionOrder = "union_order";

// A range test: any bit numbered between these two counts as a button bar function.
bool isBarFunc(int bit) {
    return bit >= dfAddingRecords && bit <= dfExportingData;
}

} // namespace

const std::array<TDbEditorButtonDef, kDbEditorButtonCount>& dbEditorButtons() {
    // The rows must stay in the order of the button values, because applyDbEditorAccess reads row
    // i for plan.visible[i].
    static const std::array<TDbEditorButtonDef, kDbEditorButtonCount> buttons{{
        {"&Dodaj", "Dodaj nowy rekord do tabeli", "kestrel/add_32.bmp", "_Dodaj",
         "kestrel/add_16.bmp", "Dodaj"},
        {"&Usuń", "Usuń zaznaczony rekord", "kestrel/del_32.bmp", "_Usuń", "kestrel/del_16.bmp",
         "Usuń"},
        {"&Edycja", "Edycja zaznaczonego rekordu", "kestrel/edit_32.bmp", "_Edycja",
         "kestrel/edit_16.bmp", "Edycja"},
        {"&Filtry", "Ustawienia mechanizmu filtrowania", "kestrel/filter_32.bmp", "_Filtry",
         "kestrel/filter_16.bmp", "Filtry"},
        {"Eksport / &Import", "Eksport / Import danych", "kestrel/export_32.bmp",
         "_Eksport / Import", "kestrel/export_16.bmp", "Eksport / Import"},
        {"&Historia", "Historia dokonanych zmian", "kestrel/history_32.bmp", "_Historia",
         "kestrel/history_16.bmp", "Historia"},
        {"D&rukuj", "Wydruk tabeli na drukarce", "kestrel/print_32.bmp", "_Drukuj",
         "kestrel/print_16.bmp", "Drukuj"},
    }};
    return buttons;
}

std::vector<TDbEditorButton> protectedButtons(TASDbEditorFuncs funcs, bool primaryKey,
                                              bool history) {
    std::vector<TDbEditorButton> result;
    if (hasFunc(funcs, dfAddingRecords))
        result.push_back(dbbAdd);
    // Deleting and editing need a primary key as well as their function bit; adding needs only the
    // bit.
    if (primaryKey && hasFunc(funcs, dfDeletingRecords))
        result.push_back(dbbDelete);
    if (primaryKey && hasFunc(funcs, dfEditingRecords))
        result.push_back(dbbEdit);
    if (hasFunc(funcs, dfFilteringRecords))
        result.push_back(dbbFilter);
    if (hasFunc(funcs, dfExportingData))
        result.push_back(dbbExport);
    // No function bit is asked for history; the caller's flag alone decides.
    if (history)
        result.push_back(dbbHistory);
    if (hasFunc(funcs, dfPrintingReport))
        result.push_back(dbbPrint);
    return result;
}

TDbEditorPlan planDbEditor(TASDbEditorFuncs funcs, bool primaryKey, bool history, int userButtons) {
    TDbEditorPlan plan;
    plan.contextMenu = hasFunc(funcs, dfContextMenu);
    for (TDbEditorButton button : protectedButtons(funcs, primaryKey, history)) {
        plan.visible[button] = true;
    }
    // The raw bits are tested, not the buttons that came through, so a bar function refused for
    // want of a primary key still shows the bar.
    bool anyFunc = false;
    for (int bit = 0; bit < 16; ++bit) {
        if (isBarFunc(bit) && (funcs & (1U << bit)) != 0)
            anyFunc = true;
    }
    plan.buttonBarVisible = anyFunc || plan.visible[dbbHistory] || userButtons > 0;
    // Bit 1 stands for saving views and bit 2 for deleting them; historyFunctions tests the same
    // two values.
    if (hasFunc(funcs, dfSavingViews))
        plan.viewPanelFunctions |= 1;
    if (hasFunc(funcs, dfDeletingViews))
        plan.viewPanelFunctions |= 2;
    plan.viewPanelVisible = hasFunc(funcs, dfSelectingView);
    plan.bottomStripVisible = plan.viewPanelVisible;
    // Until applyDbEditorAccess runs, every visible button counts as enabled.
    plan.enabled = plan.visible;
    return plan;
}

void applyDbEditorAccess(TDbEditorPlan& plan, const std::string& registeredName,
                         const TAccessCheck& checkAccess) {
    for (int i = 0; i < kDbEditorButtonCount; ++i) {
        // The name asked about is the registered name plus the button's suffix, so "Klienci" gives
        // "Klienci_Dodaj" for the first button. With no check supplied all buttons end up
        // disabled. visible is left alone, so a refused button stays on show.
        plan.enabled[i] = plan.visible[i] && checkAccess &&
                          checkAccess(registeredName + dbEditorButtons()[i].objectSuffix);
    }
}

TASDbEditorFuncs historyFunctions(TASDbEditorFuncs historyFuncs, const TDbEditorPlan& parent) {
    // Bits are only taken away from here on, so the history editor never gains a function that
    // historyFuncs lacks.
    TASDbEditorFuncs result = historyFuncs;
    auto drop = [&result](TASDbEditorFunc func) {
        result = static_cast<TASDbEditorFuncs>(result & ~funcBit(func));
    };
    // Changes to records are dropped whatever the parent allows; the later drops depend on its
    // plan.
    drop(dfAddingRecords);
    drop(dfDeletingRecords);
    drop(dfEditingRecords);
    if (!parent.visible[dbbFilter])
        drop(dfFilteringRecords);
    if (!parent.visible[dbbPrint])
        drop(dfPrintingReport);
    if (!parent.viewPanelVisible)
        drop(dfSelectingView);
    if ((parent.viewPanelFunctions & 1) == 0)
        drop(dfSavingViews);
    if ((parent.viewPanelFunctions & 2) == 0)
        drop(dfDeletingViews);
    return result;
}

std::optional<double> historyKeyBound(const std::string& keyText) {
    std::size_t begin = 0;
    std::size_t end = keyText.size();
    while (begin < end && keyText[begin] == ' ')
        ++begin;
    while (end > begin && keyText[end - 1] == ' ')
        --end;
    // Empty text and text of blanks alone give no bound. Only spaces are trimmed, so a tab makes
    // the parse below fail.
    if (begin == end)
        return std::nullopt;
    long long value = 0;
    const char* first = keyText.data() + begin;
    const char* last = keyText.data() + end;
    // from_chars stops at the first character that does not fit, and comparing ptr with last
    // refuses such a rest: " 42 " gives 42, while "42a" gives nothing. It takes no leading plus
    // sign, so "+42" is refused too.
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    // Whole numbers up to 2^53 are exact in a double.
    if (std::llabs(value) > (1LL << 53))
        return std::nullopt;
    return static_cast<double>(value);
}

std::string todayText(const TDateTime& date) {
    return "dzisiaj: " + FormatDateTime("dd/mm/yyyy", date, '.');
}

std::string recordTitle(int row) {
    // Rows count from 0 and titles from 1: row 0 is "Rekord Nr 1".
    return "Rekord Nr " + std::to_string(row + 1);
}

std::string recordValueText(TFieldType type, bool isNull, double number, const std::string& text) {
    // Null comes first, so a null float is shown empty and not as a zero amount.
    if (isNull)
        return std::string();
    if (type == ftFloat)
        return FormatFloat(",0.00", number);
    return text;
}

std::vector<TRecordField> recordFields(const TDataSet& query, const ISqlProducer& producer) {
    std::vector<TRecordField> fields;
    const auto& units = producer.Units();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TField& field = query.Fields(i);
        if (field.FieldName() == kUnionOrder)
            continue;
        bool masked = false;
        for (int u = 0; u < units.Count(); ++u) {
            // The first unit whose display name equals the field name decides. A field that
            // matches no unit is kept.
            if (units.Items(u)->DisplayName() == field.FieldName()) {
                masked = units.Items(u)->Masked;
                break;
            }
        }
        if (masked)
            continue;
        const bool isNull = field.IsNull();
        const TFieldType type = field.DataType();
        // The field is read as a number only when it is a float with a value; otherwise 0.0 stands
        // in, which recordValueText does not look at.
        fields.push_back(
            {field.FieldName(),
             recordValueText(type, isNull, isNull || type != ftFloat ? 0.0 : field.AsFloat(),
                             isNull ? std::string() : field.AsString())});
    }
    return fields;
}

std::string recordPageStyle() {
    return "<style>\ttable\t{\t\tborder-collapse: collapse;\t}\ttd\t{\t\tborder-style: solid;"
           "\t\tborder-width: 0.5pt;\t\tborder-color: #000000;\t\tpadding: 0.2pt\t}</style>";
}

std::string recordPageHtml(const std::string& header, const std::string& title,
                           const std::vector<TRecordField>& fields) {
    // The header goes in as it stands, as markup, while the title and the field names and values
    // are escaped, so a value like "a<b" appears as text.
    std::string page = recordPageStyle() + header + "<center><h1>" + platform::escapeHtml(title) +
                       "</h1></center>" +
                       "<center><table><tr><td align=\"center\"><b>Nazwa Kolumny</b></td>"
                       "<td align=\"center\"><b>Wartość</b></td></tr>";
    for (const TRecordField& field : fields) {
        page += "<tr><td>" + platform::escapeHtml(field.name) + "</td><td align=\"right\">" +
                platform::escapeHtml(field.value) + "</td></tr>";
    }
    page += "</table></center>";
    return page;
}

std::optional<std::string> readReportHeader(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string header;
    std::string line;
    // Line ends are made uniform: "a\nb" becomes "a\r\nb\r\n", so a last line without a break gets
    // one. An empty file gives an empty header, not a failure.
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        header += line + "\r\n";
    }
    // Reaching the end of the file also sets the fail bit, so only bad tells a read error from a
    // normal end.
    if (file.bad())
        return std::nullopt;
    return header;
}

TTablePrintArguments::TTablePrintArguments(const std::string& header,
                                           const ISqlProducer& producer) {
    std::vector<std::string> masked;
    const auto& units = producer.Units();
    for (int u = 0; u < units.Count(); ++u) {
        if (units.Items(u)->Masked)
            masked.push_back(units.Items(u)->DisplayName());
    }
    build(header, masked);
}

TTablePrintArguments::TTablePrintArguments(const std::string& header,
                                           const std::vector<std::string>& masked) {
    build(header, masked);
}

TTablePrintArguments::~TTablePrintArguments() = default;

void TTablePrintArguments::build(const std::string& header,
                                 const std::vector<std::string>& masked) {
    // Reserved up front: the arrays point into these texts.
    texts_.reserve(4 + masked.size() * 3 + 3);
    // Each call fills one reserved place; two masked columns use 11 of 13. Growing past the
    // reserve would move the strings, and pointers already handed out would dangle. Code that
    // keeps more texts must raise the reserve too.
    auto keep = [this](const std::string& text) {
        texts_.push_back(text);
        return texts_.back().c_str();
    };
    const char* headerName = keep("HEADER");
    const char* headerValue = keep(header);
    constants_.push_back({headerName, headerValue});
    // The null entry ends the array for readers that get only a pointer; constantTexts stops at it
    // as well.
    constants_.push_back({nullptr, nullptr});
    for (const std::string& name : masked) {
        const char* array = keep("masked");
        const char* key = keep(name);
        arrays_.push_back({array, key, keep("1")});
    }
    // The order column is added even when no unit is masked, so this array holds at least one
    // entry before its end mark.
    const char* array = keep("masked");
    const char* key = keep(kUnionOrder);
    arrays_.push_back({array, key, keep("1")});
    arrays_.push_back({nullptr, nullptr, nullptr});
}

// The pointer belongs to this object and must not be used after it is gone.
const tavelon_report_constant* TTablePrintArguments::constants() const {
    return constants_.data();
}

const tavelon_report_array_constant* TTablePrintArguments::arrayConstants() const {
    return arrays_.data();
}

std::vector<std::array<std::string, 2>> TTablePrintArguments::constantTexts() const {
    std::vector<std::array<std::string, 2>> result;
    for (const auto& c : constants_) {
        // The end mark must be caught before the copy, since a std::string cannot be made from a
        // null pointer.
        if (c.name == nullptr)
            break;
        result.push_back({c.name, c.value});
    }
    return result;
}

std::vector<std::array<std::string, 3>> TTablePrintArguments::arrayConstantTexts() const {
    // The texts are copied, so the result can outlive this object, unlike what arrayConstants
    // returns.
    std::vector<std::array<std::string, 3>> result;
    for (const auto& a : arrays_) {
        if (a.array == nullptr)
            break;
        result.push_back({a.array, a.key, a.value});
    }
    return result;
}

std::string goneRowText(const std::vector<std::pair<std::string, std::string>>&) {
    return "Inny użytkownik usunął wiersz, na którym stał kursor; kursor stoi teraz na "
           "sąsiednim wierszu.";
}

} // namespace tavelon::kestrel
