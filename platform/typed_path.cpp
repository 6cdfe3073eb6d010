/*
 * Puts the home folder in place of a leading "~", working on the text alone without checking that
 * the path exists.
 */
#include "platform/typed_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tavelon::platform {

std::filesystem::path homeFolderOrNone() {
    // An empty HOME counts as unset; the fallback is the effective user's account.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string expandTypedPath(std::string_view typed) {
    if (typed.empty() || typed.front() != '~' || (typed.size() > 1 && typed[1] != '/'))
        return std::string(typed);
    const std::filesystem::path home = homeFolderOrNone();
    if (home.empty())
        return std::string(typed);
    std::string expanded = home.string();
    if (typed.size() > 1) {
        // With HOME "/home/u/", "~/a" gives "/home/u/a" rather than a doubled slash.
        while (expanded.size() > 1 && expanded.back() == '/')
            expanded.pop_back();
        expanded += typed.substr(1);
    }
    return expanded;
}

} // namespace tavelon::platform
