#pragma once

// A window of an operation on one asset titled with the operation, the asset's inventory number
// and its name, fitted to the room its title bar gives (platform/item_title.h) now and at every
// change of its size, and made wide enough for the number at least.

#include <string>

class wxTopLevelWindow;

namespace tavelon::platform {

void showItemTitle(wxTopLevelWindow& window, const std::string& caption,
                   const std::string& inventoryNumber, const std::string& name);

} // namespace tavelon::platform
