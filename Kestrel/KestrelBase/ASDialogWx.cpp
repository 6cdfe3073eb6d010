/*
 * Gives the picture its own shared wxBitmap object, made from the caller's.
 */
#include "ASDialogWx.h"

#include <memory>

namespace tavelon::kestrel {

TBitmap bitmapFromWx(const wxBitmap& bitmap) {
    if (!bitmap.IsOk())
        return TBitmap();
    return TBitmap(std::make_shared<const wxBitmap>(bitmap));
}

} // namespace tavelon::kestrel
