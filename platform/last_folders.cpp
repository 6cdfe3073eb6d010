/*
 * Keeps one folder path per kind of file, each in a one-line file of its own, and reads it back
 * when a chooser is about to open. Exceptions on either side are swallowed, so remembering never
 * stops the caller's work and a failed read counts as nothing kept. The folder's existence is
 * checked when a chooser asks for it, not when it is stored or read.
 */
#include "platform/last_folders.h"

#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/typed_path.h"

#include <fstream>

namespace tavelon::platform {

namespace {

// The report's keeps the name it always had.
const char* fileOf(FileKind kind) {
    switch (kind) {
    case FileKind::Report:
        return "report_folder";
    case FileKind::Label:
        return "label_folder";
    case FileKind::Export:
        return "export_folder";
    case FileKind::Import:
        return "import_folder";
    case FileKind::Stocktaking:
        return "stocktaking_folder";
    }
    return "report_folder";
}

// The error code overload does not throw for a folder that cannot be examined: it counts as none.
bool isFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

} // namespace

std::filesystem::path rememberedFolder(FileKind kind) {
    try {
        std::ifstream in(userConfigPath() / fileOf(kind));
        std::string line;
        // Only the first line counts, and one that does not start with "/" is dropped as if
        // nothing were kept.
        if (in && std::getline(in, line) && !line.empty() && line.front() == '/')
            return line;
    } catch (const std::exception&) {
        // No configuration folder: nothing was kept.
    }
    return {};
}

void rememberFolder(FileKind kind, const std::filesystem::path& folder) {
    if (folder.empty() || !folder.is_absolute())
        return;
    try {
        ReplacingFile file(userConfigFolder() / fileOf(kind));
        if (file.write(folder.string() + "\n"))
            file.commit();
    } catch (const std::exception&) {
        // No configuration folder: the next chooser starts in the home folder again.
    }
}

void rememberFolderOf(FileKind kind, const std::filesystem::path& file) {
    std::error_code error;
    // Made absolute first: a bare "spis.csv" has an empty parent, which rememberFolder would
    // ignore.
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (!error)
        rememberFolder(kind, absolute.parent_path());
}

std::filesystem::path chooserFolder(FileKind kind, const std::filesystem::path& fallback) {
    // The kept folder may have been removed since it was stored.
    if (const std::filesystem::path kept = rememberedFolder(kind); isFolder(kept))
        return kept;
    if (isFolder(fallback))
        return fallback;
    return homeFolderOrNone();
}

std::string suggestedFileName(FileKind kind) {
    switch (kind) {
    case FileKind::Report:
        return "raport";
    case FileKind::Label:
        return "etykiety";
    case FileKind::Export:
        return "eksport";
    case FileKind::Import:
        return "import";
    case FileKind::Stocktaking:
        return "spis";
    }
    return "plik";
}

} // namespace tavelon::platform
