/*
 * Finds a picture's file from its name: the name is checked as text first, then the exact file is
 * tried, then its ".png" twin, and "" stands for every failure.
 */
#include "iimages.h"

#include "Kestrel/KestrelBase/ifileutils.h"

#include <filesystem>
#include <system_error>

namespace tavelon::kestrel {

namespace {

namespace fs = std::filesystem;

// Names come from the program, but a picture is never looked for outside its folder.
bool staysInFolder(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    // Whole path parts are compared, so "kestrel/../x.bmp" is refused while "a..b.bmp" passes.
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

bool isFile(const fs::path& path) {
    std::error_code error;
    // With the error code overload, a path that cannot be examined counts as no file instead of
    // throwing.
    return fs::is_regular_file(path, error);
}

} // namespace

std::string imageFileIn(const std::string& folder, const std::string& name) {
    if (!staysInFolder(name))
        return "";
    const fs::path exact = filePathIn(folder, name);
    if (isFile(exact))
        return exact.string();
    fs::path png = exact;
    // Any extension is swapped, "ok_32.bmp" to "ok_32.png"; a name without one gains ".png".
    png.replace_extension(".png");
    if (isFile(png))
        return png.string();
    return "";
}

std::string imageFile(const std::string& name) {
    return imageFileIn(imagesFolder(), name);
}

} // namespace tavelon::kestrel
