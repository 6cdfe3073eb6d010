#pragma once

// Runs a script file of the engine "zerva" once: both engine libraries are loaded by path from
// the program folder for the call and unloaded after it, the script is given array variables
// from a list of records, and its output is the result. Nothing of the engine stays loaded
// between calls.

#include "engine/zerva_host.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::assets {

// One item of an array variable of the script: variable[key] = value.
struct ZervaArrayConst {
    std::string variable;
    std::string key;
    std::string value;
};

// The engine's two libraries, as they lie in the program folder.
inline constexpr const char* kZervaEngineLibrary = zerva::host::engineFileName;
inline constexpr const char* kZervaExtensionsLibrary = zerva::host::extensionsFileName;
// The data source the extensions' sql() reaches.
inline constexpr const char* kZervaDataSource = "TAVELON";

// Compiles and runs the script at path with the records stored, in order, into their array
// variables (a later record with the same variable and key replaces the earlier one). Values
// reach the script as data, never as code. Returns the script's output ("" when it gave none),
// or null after telling the user why when a library or one of its functions is missing, the
// script does not compile or it fails while running. libraryFolder holds both libraries.
std::optional<std::string> runScriptFile(const std::filesystem::path& path,
                                         std::vector<ZervaArrayConst> records,
                                         const std::filesystem::path& libraryFolder);

} // namespace tavelon::assets
