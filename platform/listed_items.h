#pragma once

// How many items of a long list a message shows: a box of thousands of lines helps nobody and
// does not fit on the screen. The rest are counted in one line after them; the debug log keeps
// every item.

#include <cstddef>

namespace tavelon::platform {

inline constexpr std::size_t kListedItems = 20;

// How many of total items are shown: all of them up to one more than kListedItems (a count
// would only take the place of the last one), else kListedItems.
std::size_t listedItems(std::size_t total);

} // namespace tavelon::platform
