/*
 * Turns a variant into the text the details view lists and works out, from the current row and the
 * row count, which record buttons lead anywhere; neither function keeps state, and updateDetails
 * in the grid window calls both.
 */
#include "ui/grids/db_grid_details.h"

#include "platform/polish_number.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid.h"

#include <string>

namespace tavelon::ui {

namespace {

// "-1234.500" as "-1234,5"; any text that is no plain decimal number comes back as it is.
std::string plainDecimal(const std::string& text) {
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    const std::size_t wholeStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == wholeStart || i == text.size() || text[i] != '.')
        return text;
    const std::size_t point = i++;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i != text.size())
        return text;
    // For "-1234.500" point is 5 and end moves from 9 to 7, which leaves "-1234" and "5" to be
    // joined by the comma.
    std::size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0')
        --end;
    if (end == point + 1) {
        const std::string whole = text.substr(0, point);
        return whole == "-0" ? "0" : whole;
    }
    return text.substr(0, point) + "," + text.substr(point + 1, end - point - 1);
}

} // namespace

wxString detailsValueText(const wxVariant& value, FieldType type, bool number) {
    if (!number || value.IsNull())
        return gridCellText(value, type, number, 0);
    const wxString kind = value.GetType();
    if (kind == "double")
        return fromUtf8(platform::FloatToStr(value.GetDouble()));
    if (kind == "long" || kind == "longlong")
        return value.MakeString();
    // A decimal that arrives as text is trimmed as text, since a trip through double could lose
    // digits.
    if (kind == "string")
        return fromUtf8(plainDecimal(toUtf8(value.GetString())));
    return gridCellText(value, type, number, 0);
}

// With current -1 of 3 rows only next leads anywhere; with no rows neither does.
DetailsSteps detailsSteps(int current, int rows) {
    DetailsSteps steps;
    steps.previous = current > 0;
    steps.next = current < rows - 1;
    return steps;
}

} // namespace tavelon::ui
