#pragma once

// Outside libraries that the database names (check and choice functions of table columns):
// loaded only from the program's own folder, by file name. A stored name cannot point anywhere
// else.

#include "platform/dynamic_library.h"

#include <filesystem>
#include <string_view>

namespace tavelon::platform {

// A stored library name that is not a plain file name.
class PluginNameRefused : public DynamicLibraryError {
public:
    using DynamicLibraryError::DynamicLibraryError;
};

// The folder the outside libraries are loaded from: the running program's own folder.
std::filesystem::path pluginFolder();

// A plain file name: not empty, no folder separator ("/" or "\"), no "..", no quote, no NUL.
bool isPluginFileName(std::string_view name);

// Loads the library of that file name from the folder (the plugin folder unless a test gives
// another). Throws PluginNameRefused for a name that is not a plain file name and
// DynamicLibraryError when the file cannot be loaded; the search path is never used.
DynamicLibrary loadPlugin(std::string_view name);
DynamicLibrary loadPlugin(std::string_view name, const std::filesystem::path& folder);

} // namespace tavelon::platform
