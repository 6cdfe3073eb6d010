#include "platform/plugin_library.h"

#include "platform/paths.h"

#include <string>

namespace tavelon::platform {

std::filesystem::path pluginFolder() {
    return programFolder();
}

bool isPluginFileName(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("/\\\"'\0", 5)) == name.npos &&
           name.find("..") == name.npos;
}

DynamicLibrary loadPlugin(std::string_view name) {
    return loadPlugin(name, pluginFolder());
}

DynamicLibrary loadPlugin(std::string_view name, const std::filesystem::path& folder) {
    if (!isPluginFileName(name))
        throw PluginNameRefused("Refused library name " + std::string(name) +
                                ": outside libraries are loaded by file name from " +
                                folder.string());
    return DynamicLibrary(folder / std::filesystem::path(std::string(name)));
}

} // namespace tavelon::platform
