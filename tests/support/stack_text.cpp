#include "stack_text.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavelon::test {

// The toolkit's own walker names only exported functions, so each address is looked up in its
// binary's debugging data with addr2line.
std::string stackText(int skip) {
    void* frames[48];
    const int count = ::backtrace(frames, 48);
    std::string text;
    for (int i = skip; i < count; ++i) {
        Dl_info info{};
        std::string where;
        if (::dladdr(frames[i], &info) && info.dli_fname) {
            // Return addresses point after the call: one byte back lands inside it.
            const auto offset = reinterpret_cast<std::uintptr_t>(frames[i]) -
                                reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
            char command[1024];
            std::snprintf(command, sizeof command, "addr2line -f -C -e '%s' 0x%jx 2>/dev/null",
                          info.dli_fname, static_cast<std::uintmax_t>(offset));
            if (FILE* pipe = ::popen(command, "r")) {
                char function[4096] = {};
                char place[4096] = {};
                if (std::fgets(function, sizeof function, pipe) &&
                    std::fgets(place, sizeof place, pipe)) {
                    function[std::strcspn(function, "\n")] = 0;
                    place[std::strcspn(place, "\n")] = 0;
                    where = std::string(function) + " at " + place;
                }
                ::pclose(pipe);
            }
            if (where.empty() || where.rfind("?? ", 0) == 0)
                where =
                    std::string(info.dli_sname ? info.dli_sname : "?") + " in " + info.dli_fname;
        }
        text += "    #" + std::to_string(i - skip) + " " + where + "\n";
    }
    return text;
}

} // namespace tavelon::test
