#pragma once

// What the table updater's units (itableupdater.cpp, itableupdater_dialog.cpp and
// itableupdater_outside.cpp) share and nothing else needs.

#include "Kestrel/KestrelBase/itableupdater.h"

namespace tavelon::kestrel::updater_detail {

// Units whose values come from the properties dialog.
inline bool inDialog(TUpdaterModifyType type) {
    return type == mtWithDialog || type == mtFromTable;
}

} // namespace tavelon::kestrel::updater_detail
