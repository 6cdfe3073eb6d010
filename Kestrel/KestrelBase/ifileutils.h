#pragma once

// The folders the main program works with, as texts ending in "/".

#include <string>

namespace tavelon::kestrel {

// The user's temporary folder: the per-user runtime folder (private to the user), with a
// trailing "/". Throws std::runtime_error when that folder cannot be made or is not safe.
std::string tempFolder();

// A file in the temporary folder.
std::string tempFilePath(const std::string& fileName);

// The folder, then "/" unless it already ends in one, then the file name.
std::string filePathIn(const std::string& folder, const std::string& fileName);

// The folder of the running executable, with a trailing "/".
std::string programFolder();

// The program's pictures: programFolder() followed by "resources/images/".
std::string imagesFolder();

} // namespace tavelon::kestrel
