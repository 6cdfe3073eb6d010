#pragma once

// The help command: the user manual "Tavelon.pdf" of the program folder opened with the
// desktop's viewer through xdg-open, started without a shell. A manual that is missing, or a
// viewer that cannot be started, is told in Polish with the place the manual was looked for:
// at once, or as soon as the opener gives up, however long it looks for a viewer.

#include <filesystem>
#include <string>

namespace tavelon::assets {

inline constexpr const char* kManualFile = "Tavelon.pdf";
inline constexpr const char* kDesktopOpener = "xdg-open";

// The message of a manual that is not there.
std::string manualMissingText(const std::filesystem::path& manual);
// The message of a viewer that could not be started or refused the file.
std::string viewerFailedText(const std::filesystem::path& manual);

// Opens the manual of the folder without waiting: true when the opener was started; its failure
// (no viewer for PDF files, found out after seconds) is posted to the window thread and told
// there. False when the message has been shown already.
bool openManual(const std::filesystem::path& programFolder);

} // namespace tavelon::assets
