#pragma once

// The single-instance rule: one running program per command line. The lock file's name is made
// from the complete argument vector, so the same command line meets the same lock and one more
// argument gives another.

#include <filesystem>
#include <string>
#include <vector>

namespace tavelon::platform {
class PrivateFolderError;
}

namespace tavelon::assets {

// "tavelon-" + sixteen hex digits of a hash over every argument, the program's own included;
// arguments are kept apart, so {"a b"} and {"a", "b"} differ.
std::string instanceLockName(const std::vector<std::string>& arguments);

// That name in the per-user runtime folder; throws platform::PrivateFolderError when the folder
// cannot be used.
std::filesystem::path instanceLockFile(const std::vector<std::string>& arguments);

// What the user reads, below the start's own message, when the runtime folder is refused: the
// folder, what is wrong with it and what to do.
std::string runtimeFolderRefusalText(const platform::PrivateFolderError& error);

} // namespace tavelon::assets
