#pragma once

// The colour schemes of the data grid: cell styles laid over each other (base, the column's
// own colours, masked unit, selected column, selected cell), and where the sort and filter
// icons go in a column title.

#include <cstdint>
#include <optional>
#include <vector>

namespace tavelon::kestrel {

struct TGridColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const TGridColour&) const = default;
};

// No value: a layer with it leaves the colour of the layers below unchanged.
using TOptionalColour = std::optional<TGridColour>;

enum TGridFrame : std::uint8_t { gfNone = 0, gfSunken = 1, gfRaised = 2 };

struct TGridCellStyle {
    TGridFrame frame = gfNone;
    TOptionalColour brush;
    TOptionalColour font;
    bool operator==(const TGridCellStyle&) const = default;
};

struct TGridAppearance {
    TGridCellStyle base;
    TGridCellStyle masked;
    TGridCellStyle selectedColumn;
    TGridCellStyle selectedCell;
    TOptionalColour gridLine;
};

enum TGridAppearanceType : std::uint8_t { gaStandard = 0, gaNew3D = 1 };

const TGridAppearance& gridAppearance(TGridAppearanceType type);

// The layer over the style: its colours where it has them, its frame unless it has none.
TGridCellStyle layered(const TGridCellStyle& below, const TGridCellStyle& layer);

// What one data cell looks like. The column's own colours are none when the column keeps
// the window's default colours.
struct TGridCellState {
    TOptionalColour columnBrush;
    TOptionalColour columnFont;
    bool masked = false;
    bool columnSelected = false;
    bool cellSelected = false;
};
TGridCellStyle cellStyle(TGridAppearanceType type, const TGridCellState& state);

// The icons of a column title, right to left: "kestrel/grid_sort_d_12.bmp" (ascending),
// "kestrel/grid_sort_u_12.bmp" (descending), "kestrel/grid_filter_12.bmp".
enum TTitleIcon : std::uint8_t { tiSortDown, tiSortUp, tiFilter };
struct TTitleIconBox {
    TTitleIcon icon;
    // Left edge, relative to the cell's left; 11 pixels wide, from top + 2 to bottom - 2.
    int left;
};
// sortType as TSqlSortType (0 none, 1 ascending, 2 descending).
std::vector<TTitleIconBox> titleIcons(int cellWidth, int sortType, bool filtered);

} // namespace tavelon::kestrel
