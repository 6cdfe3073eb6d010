// file.read, file.write, file.append, file.exists, file.resources, file.runtime: files under
// the program's resources folder and the per-user runtime folder, nowhere else. A relative
// path is taken inside the resources folder.

#include "engine/extensions.h"

#include "engine/lua_support.h"
#include "platform/file_descriptor.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <linux/openat2.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zerva::ext {

namespace fs = std::filesystem;

namespace {

using tavelon::platform::FileDescriptor;
using tavelon::platform::ReplacingFile;

fs::path resourcesFolder() {
    return fs::weakly_canonical(tavelon::platform::resourcesFolder());
}

fs::path runtimeFolder() {
    return fs::weakly_canonical(tavelon::platform::runtimeFolder());
}

[[noreturn]] void fail(std::string_view path, const std::string& problem) {
    throw std::runtime_error("file: " + std::string(path) + ": " + problem);
}

[[noreturn]] void failOutside(std::string_view path) {
    fail(path, "outside the resources and runtime folders");
}

// The part of path after root, when root's parts begin it (by text: ".." and links in the
// rest are left for the kernel to resolve beneath the opened root).
std::optional<fs::path> restUnder(const fs::path& path, const fs::path& root) {
    auto meaningful = [](const fs::path& part) { return !part.empty() && part != "."; };
    std::vector<fs::path> parts;
    std::copy_if(path.begin(), path.end(), std::back_inserter(parts), meaningful);
    std::vector<fs::path> rootParts;
    std::copy_if(root.begin(), root.end(), std::back_inserter(rootParts), meaningful);
    if (rootParts.size() > parts.size() ||
        !std::equal(rootParts.begin(), rootParts.end(), parts.begin()))
        return std::nullopt;
    fs::path rest(".");
    for (auto part = parts.begin() + static_cast<std::ptrdiff_t>(rootParts.size());
         part != parts.end(); ++part)
        rest /= *part;
    return rest;
}

// The folder the path lies in (the resources folder for a relative path) and the path inside it.
// Refuses a path in neither folder by its text alone, before a missing part could hide where
// it leads.
fs::path splitPath(std::string_view text, fs::path& rest) {
    if (text.empty() || text.find('\0') != std::string_view::npos)
        fail(text, "not a path");
    fs::path path(text);
    std::optional<fs::path> inside;
    fs::path root;
    if (path.is_relative()) {
        root = resourcesFolder();
        inside = path;
    } else {
        // The folders as spelt and as resolved, so both spellings of a path are taken.
        const fs::path roots[] = {resourcesFolder(), runtimeFolder(),
                                  tavelon::platform::resourcesFolder(),
                                  tavelon::platform::runtimeFolder()};
        for (const fs::path& candidate : roots) {
            if ((inside = restUnder(path, candidate))) {
                root = candidate;
                break;
            }
        }
        if (!inside)
            failOutside(text);
    }
    const fs::path normal = inside->lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        failOutside(text);
    rest = std::move(*inside);
    return root;
}

// Opens the path beneath its folder: the kernel refuses any "..", link or link target that
// would leave it, also through parts that did not exist when the path was checked.
int openUnder(std::string_view text, const fs::path& root, const fs::path& rest, int flags,
              mode_t mode = 0) {
    FileDescriptor folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        fail(text, std::strerror(errno));
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        long fd = ::syscall(SYS_openat2, folder.get(), rest.c_str(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        if (errno == EINTR || errno == EAGAIN)
            continue;
        if (errno == EXDEV || errno == ELOOP)
            failOutside(text);
        return -1;
    }
}

int openBeneath(std::string_view text, int flags, mode_t mode = 0) {
    fs::path rest;
    const fs::path root = splitPath(text, rest);
    return openUnder(text, root, rest, flags, mode);
}

std::string readWhole(std::string_view text) {
    FileDescriptor file(openBeneath(text, O_RDONLY));
    if (file.get() < 0)
        fail(text, std::strerror(errno));
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        fail(text, "not a file");
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(text, std::strerror(errno));
        if (n == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

void writeAll(std::string_view text, int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(text, std::strerror(errno));
        content.remove_prefix(static_cast<std::size_t>(n));
    }
}

// An append adds to the file where it stands, and is on the disk when the call returns.
void appendWhole(std::string_view text, std::string_view content) {
    FileDescriptor file(openBeneath(text, O_WRONLY | O_CREAT | O_APPEND, 0600));
    if (file.get() < 0)
        fail(text, std::strerror(errno));
    writeAll(text, file.get(), content);
    if (::fsync(file.get()) != 0)
        fail(text, std::strerror(errno));
}

// The place a write replaces, reached beneath its folder: the opened folder's own path and the
// name in it, or for a name that is a link, where the link leads, which must be beneath too.
std::string replacedPlace(std::string_view text, FileDescriptor& held) {
    fs::path rest;
    const fs::path root = splitPath(text, rest);
    const fs::path name = rest.filename();
    if (name.empty() || name == "." || name == "..")
        fail(text, "not a file name");
    held.reset(openUnder(text, root, rest.parent_path(), O_PATH | O_DIRECTORY));
    if (held.get() < 0)
        fail(text, std::strerror(errno));
    struct stat status {};
    if (::fstatat(held.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(status.st_mode))
        return "/proc/self/fd/" + std::to_string(held.get()) + "/" + name.string();
    held.reset(openUnder(text, root, rest, O_PATH));
    if (held.get() < 0)
        fail(text, errno == ENOENT ? "a link that leads nowhere" : std::strerror(errno));
    std::string target(PATH_MAX, '\0');
    const std::string opened = "/proc/self/fd/" + std::to_string(held.get());
    const ssize_t length = ::readlink(opened.c_str(), target.data(), target.size());
    if (length < 0)
        fail(text, std::strerror(errno));
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// Written whole under a temporary name beside the file and put under its name only then, as
// every file the program writes: a full disk or a kill leaves the earlier file.
void writeWhole(std::string_view text, std::string_view content) {
    FileDescriptor held(-1);
    const std::string place = replacedPlace(text, held);
    ReplacingFile file(place, ReplacingFile::Access::asBeforeElseOwn);
    if (!file.write(content) || !file.commit())
        fail(text, tavelon::platform::writeFailureText(file.error()));
}

// A path that cannot be reached (a missing or non-folder part) does not exist; one that
// leads out is refused like any other use.
bool existsBeneath(std::string_view text) {
    FileDescriptor file(openBeneath(text, O_PATH));
    if (file.get() >= 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    fail(text, std::strerror(errno));
}

std::string_view stringArgument(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return std::string_view(text, length);
}

int fileRead(lua_State* L) {
    std::string_view path = stringArgument(L, 1);
    return guarded(L, [&](lua_State* L) {
        std::string content = readWhole(path);
        lua_pushlstring(L, content.data(), content.size());
        return 1;
    });
}

int writeOrAppend(lua_State* L, bool append) {
    std::string_view path = stringArgument(L, 1);
    std::string_view content = stringArgument(L, 2);
    return guarded(L, [&](lua_State* L) {
        if (append)
            appendWhole(path, content);
        else
            writeWhole(path, content);
        lua_pushboolean(L, 1);
        return 1;
    });
}

int fileWrite(lua_State* L) {
    return writeOrAppend(L, false);
}

int fileAppend(lua_State* L) {
    return writeOrAppend(L, true);
}

int fileExists(lua_State* L) {
    std::string_view path = stringArgument(L, 1);
    return guarded(L, [&](lua_State* L) {
        lua_pushboolean(L, existsBeneath(path));
        return 1;
    });
}

int folder(lua_State* L, fs::path (*which)()) {
    return guarded(L, [&](lua_State* L) {
        std::string text = which().string();
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    });
}

int resources(lua_State* L) {
    return folder(L, resourcesFolder);
}

int runtime(lua_State* L) {
    return folder(L, runtimeFolder);
}

int installFile(lua_State* L) {
    const luaL_Reg functions[] = {
        {"read", fileRead},     {"write", fileWrite},     {"append", fileAppend},
        {"exists", fileExists}, {"resources", resources}, {"runtime", runtime},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    lua_setglobal(L, "file");
    return 0;
}

int uninstallFile(lua_State* L) {
    lua_pushnil(L);
    lua_setglobal(L, "file");
    return 0;
}

} // namespace

int fileInit(lua_State* L) {
    if (protectedCall(L, installFile, nullptr, 0) != LUA_OK) {
        lua_pop(L, 1);
        return 1;
    }
    return 0;
}

void fileClose(lua_State* L) {
    if (protectedCall(L, uninstallFile, nullptr, 0) != LUA_OK)
        lua_pop(L, 1);
}

} // namespace zerva::ext
