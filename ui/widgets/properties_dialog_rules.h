#pragma once

// The rules of the property form without its window: which row a unit gets, how many rows show
// and how wide they are, what colour each operation gives a row, the text a row starts with,
// and what OK does with the rows.

#include "ui/core/field_type.h"
#include "ui/widgets/properties_row_colour.h"

#include <wx/string.h>
#include <wx/variant.h>

#include <cstddef>
#include <vector>

namespace tavelon::ui {

class PropertiesDialogUnit;

enum class RowKind { None, String, FileName, Number, Date, Time, List };

// A list unit gets a list row whatever its type; none, automatic numbers, long texts and
// blobs get no row.
RowKind rowKindOf(bool list, FieldType type);
RowKind rowKindOf(const PropertiesDialogUnit& unit);

// The rows the form is sized for: 3 for up to two units, 10 above ten, else one per unit.
// Units without a row count as well.
int visibleRows(std::size_t units);
constexpr int emptyRowHeight = 30;
constexpr int minimumValueWidth = 180;
// The height of the rows the form is sized for: the first rows' own heights added, a row past
// the built ones (a unit without a row) as high as the first row, or 30 when there is none.
int rowsHeight(int rows, const std::vector<int>& rowHeights);
// The width all value areas share: the widest one's, at least 180.
int commonValueWidth(const std::vector<int>& valueWidths);
// The form's client height: its visible rows, or its button column where that is taller, at most
// the height the screen leaves for it (0: no limit known), beyond which the rows scroll.
int formClientHeight(int rowsHeight, int buttonsHeight, int availableHeight);

// The colour a row gets when it is built (required or nothing to do), after setRequired and
// after setEnabled.
RowColour colourWhenBuilt(bool required);
RowColour colourAfterSetRequired(bool required);
RowColour colourAfterSetEnabled(bool enabled, bool required);

// The text a row of that kind starts with for the unit's value, "" for none: a number in the
// Polish form (two decimals for float and currency), a date as "dd.mm.yyyy", a time as
// "HH:MM:SS", anything else as the value's text.
wxString initialText(RowKind kind, FieldType type, const wxVariant& value);

// What OK found in one row, in row order.
struct RowCheck {
    bool required = false;
    bool enabled = true;
    bool empty = false;
    // The row's validator accepts its text and the text reads as a value of the row's kind.
    bool valid = true;
};

struct OkOutcome {
    enum Kind { Accepted, MustFill, Invalid };
    Kind kind = Accepted;
    // The first refused row; the rows before it give their values to their units.
    std::size_t row = 0;
};

// Walks the rows in order: an enabled row that is required and empty refuses OK, and so does
// an enabled row whose text is invalid; disabled rows are never refused.
OkOutcome checkOk(const std::vector<RowCheck>& rows);

// The catalogue's text of a label, never the catalogue's header: the toolkit answers "" with
// the catalogue's description.
wxString translatedLabel(const wxString& text);

} // namespace tavelon::ui
