#pragma once

// The single-instance rule: one running program per command line. The lock file's name is made
// from the complete argument vector, so the same command line meets the same lock and one more
// argument gives another.

#include <filesystem>
#include <string>
#include <vector>

namespace tavelon::assets {

// "tavelon-" + sixteen hex digits of a hash over every argument, the program's own included;
// arguments are kept apart, so {"a b"} and {"a", "b"} differ.
std::string instanceLockName(const std::vector<std::string>& arguments);

// That name in the per-user runtime folder; throws std::runtime_error when the folder cannot be
// used.
std::filesystem::path instanceLockFile(const std::vector<std::string>& arguments);

} // namespace tavelon::assets
