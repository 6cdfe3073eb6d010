#pragma once

// The data grid's rules for its columns, apart from any window: which units become columns,
// what a new column may be called, and the SQL expressions of the columns the user builds
// (aggregates, linked columns, substrings, constant texts, counts).

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"
#include "platform/column_width.h"

#include <functional>
#include <string>
#include <vector>

namespace tavelon::kestrel {

// Widest a column grows to fit its header and values when its unit has no width stored.
constexpr int kMeasuredColumnWidthCap = platform::measuredColumnWidthCap;
// Room a cell keeps beside its text: the renderer's margins and the grid line.
constexpr int kCellTextMargin = platform::cellTextMargin;

struct TGridColumnSpec {
    // The unit's name; "" for the one empty column of a view with nothing to show.
    std::string fieldName;
    // The unit's stored Width; 0 when it has none.
    int width = 0;
    bool operator==(const TGridColumnSpec&) const = default;
};

// One column per unit in order, masked units only when they are shown; a single empty
// column when no unit is.
std::vector<TGridColumnSpec> gridColumns(const TtASCollection<TSqlUnitDef>& units, bool showMasked);

// Width of a column whose unit has none stored (the rule the table editor's grid shares).
using platform::measuredColumnWidth;

// What a cell shows of its text in the given width, measure giving a text's width: the text
// when it fits; a number that does not fit shows "###" (never a number with digits cut off);
// any other text keeps its end behind an ellipsis.
std::string fittedCellText(const std::string& text, bool number, int width,
                           const std::function<int(const std::string&)>& measure);

// The unit a column stands for: the first whose alias, else whose name, is the column's name.
// Null for none. Not logged: painting asks for every cell.
TSqlUnitDef* unitNamed(const TtASCollection<TSqlUnitDef>& units, const std::string& name);

// Whether the text's first character is a letter; Polish letters are letters.
bool startsWithLetter(const std::string& name);

// A name for a new or renamed column: not empty, begins with a letter, at most 30
// characters, and no unit of the view has it already, masked ones included (two units of one
// name would make saved views and actions hit the wrong one). The first rule broken is shown
// in the information box and the result is false.
bool checkColumnName(const std::string& name, const TtASCollection<TSqlUnitDef>& units);

// --- Expressions of built columns ---

// F + "(" + the base's expression + ")".
std::string aggregateSql(const std::string& function, const TSqlUnitDef& base);
// F + ": " + the base's name.
std::string aggregateName(const std::string& function, const TSqlUnitDef& base);

// The length a unit takes as text when columns are linked as texts: its maximum length for a
// text, 10 for a date or a time, 19 for a date with its time, otherwise the longer of its
// number restrictions' bounds as whole numbers plus its decimals and the separator.
int textModeLength(const TSqlUnitDef& unit);

struct TLinkedColumn {
    std::string sql;
    // Text mode only: the sum of the parts' lengths, and whether every part is constant.
    int totalLength = 0;
    bool isConst = true;
};
// The units joined in order: by " op " between parenthesised parts, or, in text mode, by the
// dialect's concatenation with every part that is not a text cast to VARCHAR of its length.
TLinkedColumn linkExpression(const std::vector<const TSqlUnitDef*>& units, const std::string& op,
                             bool textMode, const ISqlUnifier& unifier);

// The last position a substring of the unit may reach: its maximum length for a text that
// has one, else 21. Starts run from 1 to this less 1, lengths from 1 to this less the start.
int substringLimit(const TSqlUnitDef& unit);

// The constant text as the expression of a column: quoted as an SQL literal (inner quotes
// doubled), then as the dialect writes a constant.
std::string constantTextSql(const std::string& text, const ISqlUnifier& unifier);

} // namespace tavelon::kestrel
