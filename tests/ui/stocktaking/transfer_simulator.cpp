// Stands in for the collector vendor's transfer library in the tests. Its folder
// (simulator_folder.h) holds:
//   transfer-answers   the answers of the calls, one a line, taken in order; 1 when none is left
//   transfer-calls     one line a call: "<n> <section> settings=<mode> data=<mode>", a mode "-"
//                      for a file that is not there
//   call-<n>.ini       the settings file as call n found it
//   collector/         the data files sent, sent-<n>.txt for call n
//   results.txt        the file a receive delivers when it answers 1; nothing without it

#include "tests/ui/stocktaking/simulator_folder.h"
#include "ui/stocktaking/collector_libraries.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>

namespace fs = std::filesystem;
using namespace tavelon::test;

namespace {

std::string mode(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::lstat(path.c_str(), &status) != 0)
        return "-";
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(status.st_mode & 0777));
    return text;
}

// The value of the settings line that starts with the key (Windows-1250 bytes).
std::string value(const std::string& settings, const std::string& key) {
    std::size_t start = 0;
    while (start < settings.size()) {
        std::size_t end = settings.find("\r\n", start);
        if (end == std::string::npos)
            end = settings.size();
        if (settings.compare(start, key.size(), key) == 0)
            return settings.substr(start + key.size(), end - start - key.size());
        start = end + 2;
    }
    return {};
}

int calls(const fs::path& folder) {
    std::ifstream in(folder / "transfer-calls");
    int count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int XferFile_GUI(const char* settingsPath,
                                                                   const char* section) {
    const fs::path folder = simulatorFolder();
    if (folder.empty())
        return 0;
    const int call = calls(folder) + 1;
    const std::string settings = fileBytes(settingsPath);
    std::ofstream(folder / ("call-" + std::to_string(call) + ".ini"), std::ios::binary) << settings;

    const std::string direction = value(settings, "Kierunek=");
    const std::string sent = value(settings, "Plik wysy\xB3"
                                             "any z PC=");
    const std::string received = value(settings, "Plik odbierany do PC=");
    const std::string dataFile = direction == "Receive" ? received : sent;
    appendLine(folder / "transfer-calls", std::to_string(call) + " " + section + " settings=" +
                                              mode(settingsPath) + " data=" + mode(dataFile));

    std::string answerLine;
    const int answer =
        takeScriptLine(folder / "transfer-answers", answerLine) ? std::stoi(answerLine) : 1;
    if (answer != 1)
        return answer;
    std::error_code ignored;
    if (direction == "Send" && !sent.empty()) {
        fs::create_directories(folder / "collector", ignored);
        fs::copy_file(sent, folder / "collector" / ("sent-" + std::to_string(call) + ".txt"),
                      fs::copy_options::overwrite_existing, ignored);
    } else if (direction == "Receive" && fs::exists(folder / "results.txt")) {
        fs::copy_file(folder / "results.txt", received, fs::copy_options::overwrite_existing,
                      ignored);
    }
    return answer;
}

static_assert(std::is_same_v<decltype(&XferFile_GUI), tavelon::ui::TransferFunction>);
