/*
 * Turns the platform layer's folders into strings that end in "/", so that a file name can be
 * appended directly.
 */
#include "ifileutils.h"

#include "platform/paths.h"

namespace tavelon::kestrel {

namespace {

std::string withTrailingSeparator(std::string folder) {
    // "/run/x" becomes "/run/x/" and "/run/x/" stays as it is; an empty folder becomes "/", the
    // root.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string tempFolder() {
    return withTrailingSeparator(platform::runtimeFolder().string());
}

std::string tempFilePath(const std::string& fileName) {
    return filePathIn(tempFolder(), fileName);
}

std::string filePathIn(const std::string& folder, const std::string& fileName) {
    // An empty folder takes the other path and gives "/" + fileName, which is absolute, not
    // relative to the working directory.
    if (!folder.empty() && folder.back() == '/')
        return folder + fileName;
    return folder + '/' + fileName;
}

std::string programFolder() {
    return withTrailingSeparator(platform::programFolder().string());
}

std::string imagesFolder() {
    // The build and the installation put the pictures with the other resources.
    return withTrailingSeparator(platform::resourceFile("images").string());
}

} // namespace tavelon::kestrel
