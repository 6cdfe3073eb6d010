#pragma once

// What the register's status bar says when a refresh took out the asset under the cursor
// because another user deleted it: the asset named as the grid showed it.

#include <string>
#include <utility>
#include <vector>

namespace tavelon::assets {

// The row's fields by name with their texts as shown; the asset is named by its inventory
// number and name, else by its number, as far as the view shows them.
std::string goneItemText(const std::vector<std::pair<std::string, std::string>>& row);

} // namespace tavelon::assets
