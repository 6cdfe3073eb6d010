#pragma once

// Where each kind of file the user writes or reads went last, kept in the user's configuration
// folder (one small file per kind), so that every chooser opens there; and the name each kind
// of output suggests, so that a label sheet never offers a report's file to replace.

#include <filesystem>
#include <string>

namespace tavelon::platform {

enum class FileKind { Report, Label, Export, Import, Stocktaking };

// The folder kept for the kind; empty when none was kept, or it is no absolute path.
std::filesystem::path rememberedFolder(FileKind kind);
// Keeps the folder for the kind; a configuration folder that cannot be written keeps nothing.
void rememberFolder(FileKind kind, const std::filesystem::path& folder);
// Keeps the folder of the file (made absolute) for the kind.
void rememberFolderOf(FileKind kind, const std::filesystem::path& file);
// Where a chooser of the kind opens: the folder kept for it while it exists, else the
// fallback while it exists, else the home folder.
std::filesystem::path chooserFolder(FileKind kind, const std::filesystem::path& fallback = {});
// The file name (without a folder or an extension) the kind suggests.
std::string suggestedFileName(FileKind kind);

} // namespace tavelon::platform
