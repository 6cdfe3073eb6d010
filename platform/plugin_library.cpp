/*
 * Turns a library name into a file path and loads that file. The name is checked first, then its
 * ending is replaced and the folder put in front, so a name that fails the check never reaches
 * DynamicLibrary. The variants without a folder try the dialog library beside the program first,
 * then the plugin folder.
 */
#include "platform/plugin_library.h"

#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tavelon::platform {

namespace {

bool endsWithNoCase(std::string_view text, std::string_view ending) {
    // Strictly longer, so that something is left when the ending is cut: the name ".so" does not
    // match and becomes ".so.so".
    return text.size() > ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::filesystem::path pluginFolder() {
    return programFolder() / "plugins";
}

bool isPluginFileName(std::string_view name) {
    if (name.empty() || name.find("..") != name.npos)
        return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as control characters
    // where char is signed.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == '"' || c == '\'' ||
               static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::optional<std::filesystem::path> pluginPath(std::string_view name) {
    // Comparing the finished file name lets "libtavelon_ui.DLL" match too; the base must match in
    // letter case.
    if (std::optional<std::filesystem::path> beside = pluginPath(name, programFolder());
        beside && beside->filename() == dialogLibraryFileName)
        return beside;
    return pluginPath(name, pluginFolder());
}

std::optional<std::filesystem::path> pluginPath(std::string_view name,
                                                const std::filesystem::path& folder) {
    if (!isPluginFileName(name))
        return std::nullopt;
    std::string base(name);
    // One ending at most is cut: "gus.DLL" gives "gus.so", while "gus.so.dll" gives "gus.so.so".
    if (endsWithNoCase(base, ".dll"))
        base.resize(base.size() - 4);
    else if (endsWithNoCase(base, ".so"))
        base.resize(base.size() - 3);
    return folder / (base + ".so");
}

DynamicLibrary loadPlugin(std::string_view name) {
    if (const std::optional<std::filesystem::path> file = pluginPath(name))
        return DynamicLibrary(*file);
    // Refuses the name.
    return loadPlugin(name, pluginFolder());
}

DynamicLibrary loadPlugin(std::string_view name, const std::filesystem::path& folder) {
    const std::optional<std::filesystem::path> file = pluginPath(name, folder);
    if (!file)
        throw PluginNameRefused("Refused library name " + std::string(name) +
                                ": outside libraries are loaded by file name from " +
                                folder.string());
    return DynamicLibrary(*file);
}

} // namespace tavelon::platform
