#pragma once

// The attachments command: the outside attachments program started for the selected item with
// the logged-in user's credentials, the password on its standard input only.

#include "Kestrel/KestrelBase/tdataset.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavelon::assets {

// The attachments program, looked for in the program folder first, then along PATH.
inline constexpr const char* kAttachmentsProgram = "archivon";

// What the program gets on its command line for the item; the password is not among it.
std::vector<std::string> attachmentsArguments(const std::string& itemId,
                                              const std::string& userName);

// Starts the program for the item; true when it was started. The password goes to its
// standard input, which is then closed.
bool openAttachments(const std::string& itemId, const std::string& userName,
                     const std::string& password, const std::filesystem::path& programFolder);

// The attachments command over the main window's query: the refusals of an empty table, a
// view without "ID Przedmiotu" and a row without one; then the program, or the information
// text when it cannot be started. True when it was started.
bool runAttachmentsCommand(const kestrel::TDataSet* rows, const std::string& userName,
                           const std::string& password, const std::filesystem::path& programFolder);

// Shown when the program cannot be started: what the attachments program adds to the register.
extern const char* const kAttachmentsInformation;

} // namespace tavelon::assets
