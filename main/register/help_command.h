#pragma once

// The help command: the user manual "Tavelon.pdf" of the program folder opened with the
// desktop's viewer through xdg-open, started without a shell. A manual that is missing, or a
// viewer that cannot be started, is told in Polish with the place the manual was looked for.

#include <chrono>
#include <filesystem>
#include <string>

namespace tavelon::assets {

inline constexpr const char* kManualFile = "Tavelon.pdf";
inline constexpr const char* kDesktopOpener = "xdg-open";

// How long the opener is watched for a quick failure (no viewer for PDF files); a viewer that
// runs on longer counts as started.
inline constexpr std::chrono::milliseconds kOpenerWatch{1500};

// The message of a manual that is not there.
std::string manualMissingText(const std::filesystem::path& manual);
// The message of a viewer that could not be started or refused the file.
std::string viewerFailedText(const std::filesystem::path& manual);

// Opens the manual of the folder; true when a viewer took it. Otherwise the message has been
// shown through the prompter.
bool openManual(const std::filesystem::path& programFolder,
                std::chrono::milliseconds watch = kOpenerWatch);

} // namespace tavelon::assets
