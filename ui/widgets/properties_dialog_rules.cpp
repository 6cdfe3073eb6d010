/*
 * Decides everything about the property form that needs no window, so each rule works on plain
 * values and can be called on its own. The row kind comes first and steers initialText(), which
 * turns a unit's stored variant into the text its entry starts with. The size functions work on
 * heights and widths the window has measured. checkOk() judges row states the window has collected
 * and names the row to stop at. Nothing is kept between calls.
 */
#include "ui/widgets/properties_dialog_rules.h"

#include "platform/sql_text.h"
#include "ui/core/properties_dialog.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/date_text.h"
#include "ui/text/time_text.h"

#include <wx/translation.h>

#include <algorithm>
#include <cmath>

namespace tavelon::ui {

namespace {

// The number a value stands for: a number, or a text written with "," or ".".
bool numberOf(const wxVariant& value, double& number) {
    const wxString type = value.GetType();
    if (type == "long") {
        number = static_cast<double>(value.GetLong());
        return true;
    }
    if (type == "longlong") {
        number = static_cast<double>(value.GetLongLong().GetValue());
        return true;
    }
    if (type == "double") {
        number = value.GetDouble();
        // NaN and infinity are refused here, because llround() in initialText() has no usable
        // result for them; the row then shows the variant's own text.
        return std::isfinite(number);
    }
    if (type == "bool") {
        number = value.GetBool() ? 1 : 0;
        return true;
    }
    const auto read = platform::readNumber(toUtf8(value.MakeString()), true);
    if (!read)
        return false;
    number = *read;
    return true;
}

// Any kind but Date is read as a time, so this is called for Date and Time rows alone.
wxDateTime dateTimeOf(const wxVariant& value, RowKind kind) {
    if (value.GetType() == "datetime")
        return value.GetDateTime();
    const wxString text = value.MakeString();
    return kind == RowKind::Date ? parseDateText(text) : parseTimeText(text);
}

} // namespace

RowKind rowKindOf(bool list, FieldType type) {
    if (list)
        return RowKind::List;
    switch (type) {
    case ftString:
        return RowKind::String;
    case ftFileName:
        return RowKind::FileName;
    case ftShort:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
        return RowKind::Number;
    case ftDate:
        return RowKind::Date;
    case ftTime:
        return RowKind::Time;
    case ftNone:
    case ftAutoInc:
    case ftText:
    case ftBlob:
        break;
    }
    return RowKind::None;
}

RowKind rowKindOf(const PropertiesDialogUnit& unit) {
    return rowKindOf(unit.isList(), unit.type());
}

int visibleRows(std::size_t units) {
    if (units <= 2)
        return 3;
    if (units > 10)
        return 10;
    return static_cast<int>(units);
}

// With three rows asked for and heights {25, 40} the result is 25 + 40 + 25 = 90; with no heights
// it is 3 * 30 = 90.
int rowsHeight(int rows, const std::vector<int>& rowHeights) {
    int height = 0;
    for (int row = 0; row < rows; ++row)
        height += row < static_cast<int>(rowHeights.size())
                      ? rowHeights[row]
                      : (rowHeights.empty() ? emptyRowHeight : rowHeights.front());
    return height;
}

int formClientHeight(int rowsHeight, int buttonsHeight, int availableHeight) {
    const int height = std::max(rowsHeight, buttonsHeight);
    return availableHeight > 0 ? std::min(height, availableHeight) : height;
}

int commonValueWidth(const std::vector<int>& valueWidths) {
    int width = minimumValueWidth;
    for (int w : valueWidths)
        width = std::max(width, w);
    return width;
}

RowColour colourWhenBuilt(bool required) {
    return required ? RowColour::Required : RowColour::Normal;
}

RowColour colourAfterSetRequired(bool required) {
    return required ? RowColour::Required : RowColour::Normal;
}

// Disabled wins over required, so a required row shows its own colour again only once it is
// enabled.
RowColour colourAfterSetEnabled(bool enabled, bool required) {
    if (!enabled)
        return RowColour::Disabled;
    return required ? RowColour::Required : RowColour::Normal;
}

wxString initialText(RowKind kind, FieldType type, const wxVariant& value) {
    if (value.IsNull())
        return {};
    switch (kind) {
    case RowKind::Number: {
        double number = 0;
        if (!numberOf(value, number))
            return value.MakeString();
        // Whole-number types are rounded, halves away from zero: 2.5 starts as "3" and -2.5 as
        // "-3".
        if (type == ftShort || type == ftInteger)
            return wxString::Format("%lld", std::llround(number));
        wxString text = fromUtf8(platform::fixedNumber(number, 2));
        text.Replace(".", ",");
        return text;
    }
    case RowKind::Date:
        return dateText(dateTimeOf(value, kind));
    case RowKind::Time:
        return timeText(dateTimeOf(value, kind));
    case RowKind::String:
    case RowKind::FileName:
    case RowKind::List:
    case RowKind::None:
        break;
    }
    return value.MakeString();
}

// Emptiness is tested before validity, so a required empty row reports MustFill even if its text
// is invalid too. With three enabled rows, the second required and empty, the result is {MustFill,
// 1}.
OkOutcome checkOk(const std::vector<RowCheck>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowCheck& row = rows[i];
        if (!row.enabled)
            continue;
        if (row.required && row.empty)
            return {OkOutcome::MustFill, i};
        if (!row.valid)
            return {OkOutcome::Invalid, i};
    }
    // The row index is one past the end, so a caller that handles the rows before it handles them
    // all.
    return {OkOutcome::Accepted, rows.size()};
}

wxString translatedLabel(const wxString& text) {
    return text.empty() ? text : wxGetTranslation(text);
}

} // namespace tavelon::ui
