/*
 * Holds two fixed colour schemes and resolves a cell's look by stacking partial styles from the
 * chosen one. Title icons are placed separately, working inwards from the right edge.
 */
#include "Kestrel/KestrelSqlGui/gridappearance.h"

namespace tavelon::kestrel {

namespace {

constexpr TGridColour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TGridColour{r, g, b};
}

const TGridAppearance kNew3D{
    {gfNone, rgb(192, 192, 192), rgb(0, 0, 0)},
    {gfNone, rgb(128, 128, 128), rgb(192, 192, 192)},
    {gfRaised, std::nullopt, std::nullopt},
    {gfSunken, std::nullopt, std::nullopt},
    rgb(128, 128, 128),
};

const TGridAppearance kStandard{
    {gfNone, rgb(255, 255, 255), rgb(0, 0, 0)},
    {gfNone, rgb(128, 128, 128), rgb(192, 192, 192)},
    {gfNone, rgb(0, 128, 128), std::nullopt},
    {gfNone, rgb(0, 0, 128), rgb(255, 255, 255)},
    std::nullopt,
};

} // namespace

const TGridAppearance& gridAppearance(TGridAppearanceType type) {
    return type == gaNew3D ? kNew3D : kStandard;
}

// A layer can replace a frame but not remove one, because gfNone means "keep what is below".
TGridCellStyle layered(const TGridCellStyle& below, const TGridCellStyle& layer) {
    TGridCellStyle out = below;
    if (layer.frame != gfNone)
        out.frame = layer.frame;
    if (layer.brush)
        out.brush = layer.brush;
    if (layer.font)
        out.font = layer.font;
    return out;
}

TGridCellStyle cellStyle(TGridAppearanceType type, const TGridCellState& state) {
    const TGridAppearance& look = gridAppearance(type);
    TGridCellStyle style = look.base;
    // The order decides who wins: in the standard scheme a masked, selected cell ends up white on
    // dark blue, the grey being covered. In the 3D scheme selection carries only a frame, so the
    // colours from the earlier layers remain.
    style = layered(style, TGridCellStyle{gfNone, state.columnBrush, state.columnFont});
    if (state.masked)
        style = layered(style, look.masked);
    if (state.columnSelected)
        style = layered(style, look.selectedColumn);
    if (state.cellSelected)
        style = layered(style, look.selectedCell);
    return style;
}

std::vector<TTitleIconBox> titleIcons(int cellWidth, int sortType, bool filtered) {
    std::vector<TTitleIconBox> boxes;
    // The rightmost box spans from 13 to 2 pixels left of the right edge.
    int left = cellWidth - 13;
    // Other sort types add no box and leave the position free. In a cell 100 wide, a sort icon
    // sits at 87 and the filter at 75; without sorting, the filter takes 87.
    if (sortType == 1 || sortType == 2) {
        boxes.push_back({sortType == 1 ? tiSortDown : tiSortUp, left});
        left -= 12;
    }
    if (filtered)
        boxes.push_back({tiFilter, left});
    return boxes;
}

} // namespace tavelon::kestrel
