#include "stack_text.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace tavelon::test {

namespace {

struct Frame {
    std::string binary;
    std::uintptr_t offset = 0;
    std::string exported;
    std::string where;
};

// llvm-symbolizer reads the debugging data the build keeps beside its objects (.dwo files);
// addr2line only what is inside the binary, so it finds functions there but not lines.
bool haveSymbolizer() {
    static const bool have = std::system("command -v llvm-symbolizer >/dev/null 2>&1") == 0;
    return have;
}

// "function at file:line" for each offset into the binary, looked up in its debugging data by
// one call for all of them: a deep stack of the toolkit's calls is read at once.
void lookUp(const std::string& binary, const std::vector<Frame*>& frames) {
    if (binary.find('\'') != std::string::npos)
        return;
    const bool symbolizer = haveSymbolizer();
    // Without inlined frames each address answers two lines (the symbolizer adds an empty one).
    std::string command = symbolizer ? "llvm-symbolizer --no-inlines --obj='" + binary + "'"
                                     : "addr2line -f -C -e '" + binary + "'";
    for (const Frame* frame : frames) {
        char offset[32];
        std::snprintf(offset, sizeof offset, " 0x%jx", static_cast<std::uintmax_t>(frame->offset));
        command += offset;
    }
    command += " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return;
    for (Frame* frame : frames) {
        char function[4096] = {};
        char place[4096] = {};
        if (!std::fgets(function, sizeof function, pipe) || !std::fgets(place, sizeof place, pipe))
            break;
        function[std::strcspn(function, "\n")] = 0;
        place[std::strcspn(place, "\n")] = 0;
        frame->where = std::string(function) + " at " + place;
        char blank[8];
        if (symbolizer && !std::fgets(blank, sizeof blank, pipe))
            break;
    }
    ::pclose(pipe);
}

} // namespace

// The toolkit's own walker names only exported functions, so each address is looked up in its
// binary's debugging data.
std::string stackText(int skip) {
    void* addresses[128];
    const int count = ::backtrace(addresses, 128);
    std::vector<Frame> frames;
    for (int i = skip; i < count; ++i) {
        Frame frame;
        Dl_info info{};
        if (::dladdr(addresses[i], &info) && info.dli_fname) {
            frame.binary = info.dli_fname;
            // Return addresses point after the call: one byte back lands inside it.
            frame.offset = reinterpret_cast<std::uintptr_t>(addresses[i]) -
                           reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
            frame.exported = info.dli_sname ? info.dli_sname : "?";
        }
        frames.push_back(std::move(frame));
    }
    std::map<std::string, std::vector<Frame*>> byBinary;
    for (Frame& frame : frames)
        if (!frame.binary.empty())
            byBinary[frame.binary].push_back(&frame);
    for (const auto& [binary, inIt] : byBinary)
        lookUp(binary, inIt);
    std::string text;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        std::string where = frame.where;
        if (where.empty() || where.rfind("?? ", 0) == 0)
            where = frame.binary.empty() ? "?" : frame.exported + " in " + frame.binary;
        text += "    #" + std::to_string(i) + " " + where + "\n";
    }
    return text;
}

} // namespace tavelon::test
