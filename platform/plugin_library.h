#pragma once

// Outside libraries that the database names (check and choice functions of table columns):
// loaded only from the "plugins" folder beside the program, by base name, and the dialog
// library beside the program (its classification picker is a choice function). A stored name
// cannot point anywhere else.

#include "platform/dynamic_library.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavelon::platform {

// A stored library name that is not a plain file name.
class PluginNameRefused : public DynamicLibraryError {
public:
    using DynamicLibraryError::DynamicLibraryError;
};

// The dialog library's file, beside the program.
inline constexpr std::string_view dialogLibraryFileName = "libtavelon_ui.so";

// The folder the outside libraries are loaded from: "plugins" beside the running program.
std::filesystem::path pluginFolder();

// A plain file name: not empty, no folder separator ("/" or "\"), no "..", no quote, no
// control character.
bool isPluginFileName(std::string_view name);

// The file a stored name stands for: "<base>.so" in the folder, a ".dll" or ".so" ending
// (any letter case) replaced, so names written for the Windows system keep working. Empty for
// a name that is not a plain file name. Without a folder, the dialog library's name stands for
// that library beside the program.
std::optional<std::filesystem::path> pluginPath(std::string_view name);
std::optional<std::filesystem::path> pluginPath(std::string_view name,
                                                const std::filesystem::path& folder);

// Loads the library a stored name stands for. Throws PluginNameRefused for a name that is not
// a plain file name and DynamicLibraryError when the file cannot be loaded; the search path is
// never used.
DynamicLibrary loadPlugin(std::string_view name);
DynamicLibrary loadPlugin(std::string_view name, const std::filesystem::path& folder);

} // namespace tavelon::platform
