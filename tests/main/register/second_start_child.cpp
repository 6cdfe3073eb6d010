// The program started once more while a copy with the same command line runs: the start-up
// with a fixed command line, its message boxes logged as the program's prompter logs them and
// written to a record file for the test.
//   second_start_child <record file> <argument>...

#include "Kestrel/KestrelBase/idebug.h"
#include "main/register/Tavelon.h"
#include "platform/prompter.h"

#include <clocale>
#include <fstream>
#include <string>

namespace {

class RecordingLoggingPrompter : public tavelon::platform::Prompter {
public:
    explicit RecordingLoggingPrompter(std::string file)
        : file_(std::move(file)) {}

    void message(tavelon::platform::MessageKind kind, const std::string& caption,
                 const std::string& text) override {
        KESTREL_LOG(tavelon::platform::messageLogLine(kind, caption, text));
        std::ofstream(file_, std::ios::app | std::ios::binary) << text << "\n";
    }
    tavelon::platform::Answer question(tavelon::platform::MessageKind kind,
                                       const std::string& caption, const std::string& text,
                                       unsigned, tavelon::platform::Answer defaultAnswer) override {
        message(kind, caption, text);
        return defaultAnswer;
    }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string&) override {
        message(tavelon::platform::MessageKind::Question, caption, prompt);
        return std::nullopt;
    }
    std::optional<std::size_t> askChoice(const std::string& caption, const std::string& prompt,
                                         const std::vector<std::string>&,
                                         std::optional<std::size_t>) override {
        message(tavelon::platform::MessageKind::Question, caption, prompt);
        return std::nullopt;
    }
    std::optional<tavelon::platform::FontChoice>
    askFont(const std::string&, const tavelon::platform::FontChoice&) override {
        return std::nullopt;
    }

private:
    std::string file_;
};

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc < 3)
        return 2;
    RecordingLoggingPrompter prompter(argv[1]);
    tavelon::platform::ScopedPrompter installed(prompter);
    tavelon::assets::StartupOptions options;
    options.arguments.assign(argv + 2, argv + argc);
    return tavelon::assets::runTavelon(options);
}
