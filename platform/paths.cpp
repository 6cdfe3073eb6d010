#include "paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavelon::platform {

namespace {

// Makes a private folder, or checks that the one already there is ours and private.
void ensurePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + folder.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        throw std::runtime_error("cannot read " + folder.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        throw std::runtime_error(folder.string() + " is not a folder");
    if (st.st_uid != ::geteuid())
        throw std::runtime_error(folder.string() + " belongs to another user");
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + folder.string() + " private");
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    throw std::runtime_error("no home folder");
}

} // namespace

std::filesystem::path userConfigFolder() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else
        base = std::filesystem::path(homeFolder()) / ".config";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    const std::filesystem::path folder = base / "tavelon";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + folder.string() + ": " + std::strerror(errno));
    return folder;
}

std::filesystem::path userDataFolder(const std::string& name) {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else
        base = std::filesystem::path(homeFolder()) / ".local" / "share";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // The program's folder may hold what others reach (the database's socket): made private
    // when new, left as it is otherwise; the named folder in it is private in any case.
    const std::filesystem::path program = base / "tavelon";
    if (::mkdir(program.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + program.string() + ": " + std::strerror(errno));
    const std::filesystem::path folder = program / name;
    ensurePrivateFolder(folder);
    return folder;
}

std::filesystem::path userStateFolder() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else
        base = std::filesystem::path(homeFolder()) / ".local" / "state";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    const std::filesystem::path folder = base / "tavelon";
    ensurePrivateFolder(folder);
    return folder;
}

std::filesystem::path runtimeFolder() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        struct stat st {};
        if (::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
            base = xdg;
    }
    std::filesystem::path folder =
        base.empty() ? std::filesystem::path("/tmp") / ("tavelon-" + std::to_string(::geteuid()))
                     : base / "tavelon";
    ensurePrivateFolder(folder);
    return folder;
}

std::filesystem::path programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("the program's folder is unknown: " + ec.message());
    return exe.parent_path();
}

std::filesystem::path shippedFileIn(const std::filesystem::path& folder,
                                    const std::filesystem::path& name) {
    if (folder.empty() || name.empty() || name.has_root_path())
        return {};
    for (const std::filesystem::path& part : name)
        if (part == "..")
            return {};
    return folder / name;
}

std::filesystem::path resourcesFolder() {
    return programFolder() / "resources";
}

std::filesystem::path resourceFile(const std::filesystem::path& name) {
    return shippedFileIn(resourcesFolder(), name);
}

std::string programFileName() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("tavelon") : exe.filename().string();
}

} // namespace tavelon::platform
