#pragma once

// The identifier the update check sends for this user's machine: a random 128-bit number in
// hexadecimal, made at the first check and kept in the per-user configuration folder.

#include <filesystem>
#include <string>

namespace tavelon::ui {

// The identifier kept in the file "machine_id" of the folder: its first line without blanks
// around it. A missing file is made (mode 0600) with a new identifier; an existing empty file
// stays empty, which turns the check off. "" when the file can be neither read nor made.
std::string machineIdentifier(const std::filesystem::path& folder);

// The identifier in the user's configuration folder (platform::userConfigFolder).
std::string machineIdentifier();

} // namespace tavelon::ui
