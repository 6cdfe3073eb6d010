/*
 * Splits a table too wide for the page into groups of columns, filling each group from left to
 * right and never reordering. The text function wraps this for the page's script: it parses the
 * measured line, runs the split and writes the groups back as text, with an empty string for
 * "leave the table whole".
 */
#include "ui/reports/column_pages.h"

#include <cmath>
#include <locale>
#include <numeric>
#include <sstream>

namespace tavelon::ui {

namespace {

// Measured widths are fractional: a table that fits to within this does fit.
constexpr double slack = 0.5;

} // namespace

ColumnPages splitColumns(const std::vector<double>& widths, double pageWidth) {
    ColumnPages pages;
    const int count = static_cast<int>(widths.size());
    if (count == 0)
        return pages;
    // A single column has nothing to be parted from, however wide it is.
    if (std::accumulate(widths.begin(), widths.end(), 0.0) <= pageWidth + slack || count == 1) {
        pages.groups.emplace_back(count);
        std::iota(pages.groups.back().begin(), pages.groups.back().end(), 0);
        return pages;
    }
    // The key columns leave at least one column of the rest to every group.
    double keysWidth = 0;
    // With a page of 200 and widths 60 40 100 100 100, the limit is about 66.7: column 0 is a key,
    // and 60 + 40 is too much for a second.
    while (pages.keyColumns < mostKeyColumns && pages.keyColumns < count - 1 &&
           keysWidth + widths[pages.keyColumns] <= pageWidth * mostKeyShare) {
        keysWidth += widths[pages.keyColumns];
        ++pages.keyColumns;
    }
    const double room = pageWidth - keysWidth;
    double used = 0;
    for (int column = pages.keyColumns; column < count; ++column) {
        const double width = widths[column];
        // In that example the room is 140, so the groups are {1,2}, {3} and {4}, written as
        // "1:1,2;3;4". The test for no groups opens the first one even for a column wider than the
        // room.
        if (pages.groups.empty() || used + width > room + slack) {
            pages.groups.emplace_back();
            used = 0;
        }
        pages.groups.back().push_back(column);
        used += width;
    }
    return pages;
}

std::string columnGroupsText(const std::string& measured) {
    // The script's notation, whatever the program's locale.
    std::istringstream in(measured);
    in.imbue(std::locale::classic());
    std::vector<double> numbers;
    for (double value = 0; in >> value;) {
        // Written as a negation so that NaN is refused too.
        if (!(value >= 0) || !std::isfinite(value))
            return {};
        numbers.push_back(value);
    }
    if (!in.eof() || numbers.size() < 2)
        return {};
    const ColumnPages pages =
        splitColumns(std::vector<double>(numbers.begin() + 1, numbers.end()), numbers[0]);
    // One group can also mean that the keys left a single column over, where splitting gains
    // nothing.
    if (pages.groups.size() < 2)
        return {};
    std::ostringstream text;
    text << pages.keyColumns << ':';
    for (std::size_t g = 0; g < pages.groups.size(); ++g) {
        for (std::size_t i = 0; i < pages.groups[g].size(); ++i)
            text << (i ? "," : "") << pages.groups[g][i];
        if (g + 1 < pages.groups.size())
            text << ';';
    }
    return text.str();
}

} // namespace tavelon::ui
