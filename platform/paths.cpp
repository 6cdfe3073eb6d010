/*
 * Works out the per-user folders from the XDG environment variables, with fallbacks under the home
 * folder or /tmp, and the program's own folder from /proc. The data, state and runtime folders end
 * in one routine that makes the folder or checks the one it finds, and reports a refusal as
 * PrivateFolderError. The configuration folder is handled by itself and more leniently: a link
 * there is followed. Nothing is cached, so each call reads the environment and the disk again.
 */
#include "paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavelon::platform {

namespace {

std::string describe(PrivateFolderError::Reason reason, const std::filesystem::path& folder,
                     int systemError, unsigned owner, unsigned mode) {
    using Reason = PrivateFolderError::Reason;
    switch (reason) {
    case Reason::CannotCreate:
        return "cannot create " + folder.string() + ": " + std::strerror(systemError);
    case Reason::Link:
        return folder.string() + " is a link, not a folder";
    case Reason::NotAFolder:
        return folder.string() + " is not a folder";
    case Reason::OtherOwner:
        return folder.string() + " belongs to another user (" + std::to_string(owner) + ")";
    case Reason::OpenToOthers: {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", mode);
        return folder.string() + " is open to other users (mode " + octal + ")";
    }
    }
    return folder.string() + " cannot be used";
}

// Where a private folder stands: open to others only where others cannot reach it anyway (the
// session's own folder), and then made private; refused where they can.
enum class Surroundings { Private, Shared };

// Makes a private folder, or checks that the one already there is ours and private.
void ensurePrivateFolder(const std::filesystem::path& folder,
                         Surroundings surroundings = Surroundings::Private) {
    using Reason = PrivateFolderError::Reason;
    // mkdir comes first and its answer is kept: a folder made here is known to be new, while
    // EEXIST sends whatever stands there through the checks below. Testing first and making later
    // would leave a gap in which another process could take the name.
    const bool made = ::mkdir(folder.c_str(), 0700) == 0;
    if (!made && errno != EEXIST)
        throw PrivateFolderError(Reason::CannotCreate, folder, errno);
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and report its target, so the link
    // test below could never be true.
    if (::lstat(folder.c_str(), &st) != 0)
        throw PrivateFolderError(Reason::CannotCreate, folder, errno);
    if (S_ISLNK(st.st_mode))
        throw PrivateFolderError(Reason::Link, folder);
    if (!S_ISDIR(st.st_mode))
        throw PrivateFolderError(Reason::NotAFolder, folder);
    if (st.st_uid != ::geteuid())
        throw PrivateFolderError(Reason::OtherOwner, folder, 0, st.st_uid);
    // Only the nine permission bits count, so 02700 passes as private. An existing folder with
    // 0755 is refused in a shared place and set to 0700 elsewhere.
    const unsigned mode = st.st_mode & 0777;
    if (mode == 0700)
        return;
    // A folder just made has at most 0700 (the umask may have taken more): nobody else is in it.
    if (!made && surroundings == Surroundings::Shared)
        throw PrivateFolderError(Reason::OpenToOthers, folder, 0, st.st_uid, mode);
    if (::chmod(folder.c_str(), 0700) != 0)
        throw PrivateFolderError(Reason::CannotCreate, folder, errno);
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // Reached when HOME is unset or empty. The entry is that of the effective user, the same
    // identity the owner checks compare with.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    throw std::runtime_error("no home folder");
}

} // namespace

// The base class is initialised before the members, so describe reads folder before it is moved
// into folder_.
PrivateFolderError::PrivateFolderError(Reason reason, std::filesystem::path folder, int systemError,
                                       unsigned owner, unsigned mode)
    : std::runtime_error(describe(reason, folder, systemError, owner, mode))
    , reason_(reason)
    , folder_(std::move(folder))
    , systemError_(systemError)
    , owner_(owner)
    , mode_(mode) {}

std::filesystem::path userConfigPath() {
    // A relative or empty value is ignored, as it would make the folder depend on the working
    // folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "tavelon";
    return std::filesystem::path(homeFolder()) / ".config" / "tavelon";
}

std::filesystem::path userConfigPathOrNone() {
    try {
        return userConfigPath();
    } catch (const std::runtime_error&) {
        return {};
    }
}

std::filesystem::path userConfigFolder() {
    const std::filesystem::path folder = userConfigPath();
    std::error_code ec;
    // A failure here is not reported at once: the mkdir below then fails for the missing parent,
    // and its errno goes into the message.
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + folder.string() + ": " + std::strerror(errno));
    // It holds the data source with its password and the machine's identifier: one made by
    // hand (0755 by the usual umask) is closed to others too, where it is the user's.
    struct stat st {};
    // stat follows a link, so a link to a folder of the user's own is accepted and the target's
    // mode is changed. The mask 07700 clears the group and other bits and keeps the owner's: 0755
    // becomes 0700, 0550 becomes 0500.
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), st.st_mode & 07700);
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
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        struct stat st {};
        // A session folder that is missing, not a folder or another user's is passed over for
        // /tmp. Once it is accepted, a refusal of the folder inside it is thrown and /tmp is not
        // tried.
        if (::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
            const std::filesystem::path folder = std::filesystem::path(xdg) / "tavelon";
            ensurePrivateFolder(folder);
            return folder;
        }
    }
    return sharedFolderOwnFolder("/tmp", "tavelon-" + std::to_string(::geteuid()));
}

std::filesystem::path sharedFolderOwnFolder(const std::filesystem::path& shared,
                                            const std::string& name) {
    const std::filesystem::path folder = shared / name;
    ensurePrivateFolder(folder, Surroundings::Shared);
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
    // An absolute name must be stopped here because operator/ would drop the folder and return the
    // name alone.
    if (folder.empty() || name.empty() || name.has_root_path())
        return {};
    // Whole parts are compared, so "a..b" is accepted while "images/../x" is refused, even though
    // it would stay inside the folder.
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
    // Unlike in programFolder, a failed read gives a fixed name instead of an exception.
    return ec ? std::string("tavelon") : exe.filename().string();
}

} // namespace tavelon::platform
