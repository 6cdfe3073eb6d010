// file.read, file.write, file.append, file.exists, file.resources, file.runtime: files under
// the program's resources folder and the per-user runtime folder, nowhere else. A relative
// path is taken inside the resources folder.

#include "engine/extensions.h"

#include "engine/lua_support.h"
#include "platform/file_descriptor.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zerva::ext {

namespace fs = std::filesystem;

namespace {

using tavelon::platform::FileDescriptor;

fs::path resourcesFolder() {
    return fs::weakly_canonical(tavelon::platform::resourcesFolder());
}

fs::path runtimeFolder() {
    return fs::weakly_canonical(tavelon::platform::runtimeFolder());
}

bool within(const fs::path& path, const fs::path& root) {
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

[[noreturn]] void fail(std::string_view path, const std::string& problem) {
    throw std::runtime_error("file: " + std::string(path) + ": " + problem);
}

// The path with links and ".." resolved, when it lies in one of the two folders.
fs::path checkedPath(std::string_view text) {
    if (text.empty() || text.find('\0') != std::string_view::npos)
        fail(text, "not a path");
    fs::path resources = resourcesFolder();
    fs::path path(text);
    if (path.is_relative())
        path = resources / path;
    fs::path resolved = fs::weakly_canonical(path);
    if (!within(resolved, resources) && !within(resolved, runtimeFolder()))
        fail(text, "outside the resources and runtime folders");
    return resolved;
}

// The resolved path is opened without following a link in its last part, so a link made
// after the check still cannot lead outside.
std::string readWhole(std::string_view text) {
    fs::path path = checkedPath(text);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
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

void writeWhole(std::string_view text, std::string_view content, bool append) {
    fs::path path = checkedPath(text);
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
    FileDescriptor file(::open(path.c_str(), flags, 0600));
    if (file.get() < 0)
        fail(text, std::strerror(errno));
    while (!content.empty()) {
        ssize_t n = ::write(file.get(), content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(text, std::strerror(errno));
        content.remove_prefix(static_cast<std::size_t>(n));
    }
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
        writeWhole(path, content, append);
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
        lua_pushboolean(L, fs::exists(checkedPath(path)));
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
