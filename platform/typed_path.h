#pragma once

// Paths as users type them: "~" and "~/…" stand for the home folder, as the program's own
// messages write paths too.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavelon::platform {

// The user's home folder: $HOME, else the account's; empty when there is none.
std::filesystem::path homeFolderOrNone();

// "~" alone or "~/" and more with the home folder in its place; any other text (a "~user",
// a "~" inside the path) unchanged. Without a home folder the text stays as typed.
std::string expandTypedPath(std::string_view typed);

} // namespace tavelon::platform
