// Stands in for the collector vendor's infrared link library in the tests. Its folder
// (simulator_folder.h) holds:
//   infrared-open      the answer of OpenIrCom; 1 when missing
//   infrared-answers   the texts ReadIrCom hands out, one a line, taken in order, with C escapes
//                      (\r, \0, \xNN); "<null>", or running out, answers null
//   infrared-log       every call: "open <port> <speed>", "write <escaped text>", "read", "close"
// A text handed out ends at the end of readable memory, so reading past its terminator faults.

#include "tests/ui/stocktaking/simulator_folder.h"
#include "ui/stocktaking/collector_libraries.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <type_traits>

using namespace tavelon::test;

namespace {

// The text last handed out, kept until the next read or the library's unloading.
class Answer {
public:
    ~Answer() { release(); }

    const char* hold(const std::string& text) {
        release();
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t size = text.size() + 1;
        const std::size_t pages = (size + page - 1) / page;
        length_ = (pages + 1) * page;
        void* memory =
            ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            memory_ = nullptr;
            return nullptr;
        }
        memory_ = static_cast<char*>(memory);
        ::mprotect(memory_ + pages * page, page, PROT_NONE);
        char* start = memory_ + pages * page - size;
        std::memcpy(start, text.c_str(), size);
        return start;
    }

private:
    void release() {
        if (memory_)
            ::munmap(memory_, length_);
        memory_ = nullptr;
    }

    char* memory_ = nullptr;
    std::size_t length_ = 0;
};

Answer answer;

void log(const std::string& line) {
    if (!simulatorFolder().empty())
        appendLine(simulatorFolder() / "infrared-log", line);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int OpenIrCom(int port, int speed) {
    log("open " + std::to_string(port) + " " + std::to_string(speed));
    const std::string text = fileBytes(simulatorFolder() / "infrared-open");
    return text.empty() ? 1 : std::stoi(text);
}

extern "C" __attribute__((visibility("default"))) void CloseIrCom() {
    log("close");
}

extern "C" __attribute__((visibility("default"))) void WriteIrCom(const char* text) {
    log("write " + escaped(text));
}

extern "C" __attribute__((visibility("default"))) const char* ReadIrCom() {
    log("read");
    std::string line;
    if (!takeScriptLine(simulatorFolder() / "infrared-answers", line) || line == "<null>")
        return nullptr;
    return answer.hold(unescaped(line));
}

static_assert(std::is_same_v<decltype(&OpenIrCom), tavelon::ui::InfraredOpenFunction>);
static_assert(std::is_same_v<decltype(&CloseIrCom), tavelon::ui::InfraredCloseFunction>);
static_assert(std::is_same_v<decltype(&WriteIrCom), tavelon::ui::InfraredWriteFunction>);
static_assert(std::is_same_v<decltype(&ReadIrCom), tavelon::ui::InfraredReadFunction>);
