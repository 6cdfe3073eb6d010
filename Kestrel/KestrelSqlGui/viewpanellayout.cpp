/*
 * Places the strip's parts from the right edge inwards; the combo takes the width left over.
 */
#include "Kestrel/KestrelSqlGui/viewpanellayout.h"

namespace tavelon::kestrel {

TViewPanelLayout viewPanelLayout(int width, int height, int labelLeft, int labelWidth,
                                 int labelHeight) {
    TViewPanelLayout out;
    out.remove = {width - height, 0, height, height};
    out.save = {out.remove.left - height - 3, 0, height, height};
    // With width 300, height 21 and labelWidth 50, save starts at 255 and combo spans 53 to 252.
    out.combo = {labelWidth + 3, 0, out.save.left - labelWidth - 6, height};
    out.label = {labelLeft, (height - labelHeight) / 2, labelWidth, labelHeight};
    out.fits = height >= viewPanelDrawnHeight && out.combo.width >= 0;
    return out;
}

} // namespace tavelon::kestrel
