#pragma once

// The record browser as data: which of its seven buttons a window shows and enables for the
// browser's functions, the table and the user's rights, what its history window may offer,
// the protected objects it registers, the history window's key bounds, and the texts it hands
// to the report functions (the record page and the table print's arguments).

#include "Kestrel/KestrelBase/fieldtype.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct tavelon_report_constant;
struct tavelon_report_array_constant;

namespace tavelon::kestrel {

class TDataSet;
class ISqlProducer;

enum TASDbEditorFunc : std::uint8_t {
    dfContextMenu = 0,
    dfAddingRecords = 1,
    dfDeletingRecords = 2,
    dfEditingRecords = 3,
    dfFilteringRecords = 4,
    dfPrintingReport = 5,
    dfExportingData = 6,
    dfSelectingView = 7,
    dfSavingViews = 8,
    dfDeletingViews = 9,
};
// Bit n stands for member n.
using TASDbEditorFuncs = std::uint16_t;
inline constexpr TASDbEditorFuncs kAllDbEditorFuncs = 1023;

constexpr TASDbEditorFuncs funcBit(TASDbEditorFunc func) {
    return static_cast<TASDbEditorFuncs>(1U << func);
}
constexpr bool hasFunc(TASDbEditorFuncs funcs, TASDbEditorFunc func) {
    return (funcs & funcBit(func)) != 0;
}

// The seven standard buttons in bar order.
enum TDbEditorButton : std::uint8_t {
    dbbAdd,
    dbbDelete,
    dbbEdit,
    dbbFilter,
    dbbExport,
    dbbHistory,
    dbbPrint,
};
inline constexpr int kDbEditorButtonCount = 7;

struct TDbEditorButtonDef {
    const char* caption;
    const char* hint;
    const char* glyph;
    // The protected object is the registered name followed by this suffix.
    const char* objectSuffix;
    const char* objectGlyph;
    const char* objectCaption;
};
const std::array<TDbEditorButtonDef, kDbEditorButtonCount>& dbEditorButtons();

struct TDbEditorPlan {
    std::array<bool, kDbEditorButtonCount> visible{};
    std::array<bool, kDbEditorButtonCount> enabled{};
    bool buttonBarVisible = false;
    bool contextMenu = false;
    // vfSaving and vfDeleting of the view panel.
    std::uint8_t viewPanelFunctions = 0;
    bool viewPanelVisible = false;
    // The view panel, refresh button, date and lamps go together.
    bool bottomStripVisible = false;
};

// Without rights every visible button is enabled.
TDbEditorPlan planDbEditor(TASDbEditorFuncs funcs, bool primaryKey, bool history, int userButtons);

// Each button enabled exactly when it is visible and the user may use name + its suffix.
using TAccessCheck = std::function<bool(const std::string& object)>;
void applyDbEditorAccess(TDbEditorPlan& plan, const std::string& registeredName,
                         const TAccessCheck& checkAccess);

// The buttons registered as protected objects, in bar order.
std::vector<TDbEditorButton> protectedButtons(TASDbEditorFuncs funcs, bool primaryKey,
                                              bool history);

// The functions of a history window opened from a parent window: never adding, editing or
// deleting, and filtering, printing and views only as far as the parent offers them.
TASDbEditorFuncs historyFunctions(TASDbEditorFuncs historyFuncs, const TDbEditorPlan& parent);

// A key value as the range of the history window's filter; none when it is not a whole number.
std::optional<double> historyKeyBound(const std::string& keyText);

class TDateTime;
// "dzisiaj: " and the date in the Polish display form (dd.mm.yyyy).
std::string todayText(const TDateTime& date);

// "Rekord Nr " and the record number counted from 1 (row is the data set's 0-based row).
std::string recordTitle(int row);

// A cell of the record page: floats with thousands separators and two decimals, every other
// type as its own text, null as an empty cell.
std::string recordValueText(TFieldType type, bool isNull, double number, const std::string& text);

struct TRecordField {
    std::string name;
    std::string value;
};

// The fields of the current row that the record page shows: fields are paired with the
// producer's columns by name, masked columns and the totals row's order column left out.
std::vector<TRecordField> recordFields(const TDataSet& query, const ISqlProducer& producer);

std::string recordPageStyle();
// The header is the installation's own HTML and goes in as it is; title, names and values are
// escaped.
std::string recordPageHtml(const std::string& header, const std::string& title,
                           const std::vector<TRecordField>& fields);

// The header file read as lines, each followed by CR LF; none when it cannot be read.
std::optional<std::string> readReportHeader(const std::string& path);

// The constants and array constants of the table print, each array ended by nulls; the
// pointers stay valid as long as the object.
class TTablePrintArguments {
public:
    TTablePrintArguments(const std::string& header, const ISqlProducer& producer);
    TTablePrintArguments(const std::string& header, const std::vector<std::string>& masked);
    ~TTablePrintArguments();
    TTablePrintArguments(const TTablePrintArguments&) = delete;
    TTablePrintArguments& operator=(const TTablePrintArguments&) = delete;

    const tavelon_report_constant* constants() const;
    const tavelon_report_array_constant* arrayConstants() const;

    // Stored texts, for tests: (name, value) and (array, key, value).
    std::vector<std::array<std::string, 2>> constantTexts() const;
    std::vector<std::array<std::string, 3>> arrayConstantTexts() const;

private:
    void build(const std::string& header, const std::vector<std::string>& masked);

    std::vector<std::string> texts_;
    std::vector<tavelon_report_constant> constants_;
    std::vector<tavelon_report_array_constant> arrays_;
};

// The status bar's words when a refresh took out the row under the cursor because another
// user deleted it: a browser of any table says it of the row; the register names its asset.
std::string goneRowText(const std::vector<std::pair<std::string, std::string>>& row);

} // namespace tavelon::kestrel
