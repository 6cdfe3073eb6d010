#pragma once

// What the table updater's units (itableupdater.cpp, itableupdater_dialog.cpp and
// itableupdater_outside.cpp) share and nothing else needs.

#include "Kestrel/KestrelBase/itableupdater.h"

namespace tavelon::kestrel::updater_detail {

// Units whose values come from the properties dialog.
inline bool inDialog(TUpdaterModifyType type) {
    return type == mtWithDialog || type == mtFromTable;
}

// Whether two values of a column are the same value, whatever form each came in: a number read
// as text and the number a form gave back, a date read and a date typed.
bool sameValue(const TASValue& a, const TASValue& b, TFieldType type);

} // namespace tavelon::kestrel::updater_detail
