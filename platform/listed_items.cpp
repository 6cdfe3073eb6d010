/*
 * Caps how many items are shown: 21 stay 21, 22 become 20.
 */
#include "platform/listed_items.h"

namespace tavelon::platform {

std::size_t listedItems(std::size_t total) {
    return total <= kListedItems + 1 ? total : kListedItems;
}

} // namespace tavelon::platform
