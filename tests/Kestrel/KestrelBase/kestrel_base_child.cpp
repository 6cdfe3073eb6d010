// A process for the tests of what ends the program and of the log from start to start.
//   kestrel_base_child <record file> log <message>   logs the message at depth 0 and 1, ends
//                                                      normally
//   kestrel_base_child <record file> assert          logs, then fails the check "q != NULL"
//   kestrel_base_child <record file> held            logs a line while the log is held, then
//                                                      opens it and logs another
// Every message box is appended to the record file; exit handlers and static destructors create
// "<record file>.exit", so the test sees whether they ran. Before the assertion, the line number
// of the check is printed on standard output.

#include "Kestrel/KestrelBase/idebug.h"
#include "platform/prompter.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using tavelon::platform::Answer;
using tavelon::platform::MessageKind;

std::string recordFile;

const char* kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return "Information";
    case MessageKind::Warning:
        return "Warning";
    case MessageKind::Error:
        return "Error";
    case MessageKind::Fatal:
        return "Fatal";
    case MessageKind::Question:
        return "Question";
    }
    return "?";
}

// Writes what it is shown to the record file before the program goes on (or ends).
class FilePrompter : public tavelon::platform::Prompter {
public:
    void message(MessageKind kind, const std::string& caption, const std::string& text) override {
        std::ofstream out(recordFile, std::ios::app | std::ios::binary);
        out << "kind=" << kindName(kind) << "\ncaption=" << caption << "\ntext=" << text
            << "\n\x1e\n";
    }
    Answer question(MessageKind kind, const std::string& caption, const std::string& text, unsigned,
                    Answer defaultAnswer) override {
        message(kind, caption, text);
        return defaultAnswer;
    }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string&) override {
        message(MessageKind::Question, caption, prompt);
        return std::nullopt;
    }
    std::optional<std::size_t> askChoice(const std::string& caption, const std::string& prompt,
                                         const std::vector<std::string>&,
                                         std::optional<std::size_t>) override {
        message(MessageKind::Question, caption, prompt);
        return std::nullopt;
    }
    std::optional<tavelon::platform::FontChoice>
    askFont(const std::string&, const tavelon::platform::FontChoice&) override {
        return std::nullopt;
    }
};

void markExit() {
    std::ofstream(recordFile + ".exit", std::ios::app) << "exit handler\n";
}

struct StaticObject {
    ~StaticObject() {
        if (!recordFile.empty())
            std::ofstream(recordFile + ".exit", std::ios::app) << "static destructor\n";
    }
} staticObject;

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc < 3)
        return 2;
    recordFile = argv[1];
    const std::string mode = argv[2];
    std::atexit(markExit);

    FilePrompter prompter;
    tavelon::platform::ScopedPrompter usePrompter(prompter);

    if (mode == "log" && argc > 3) {
        KESTREL_LOG(argv[3]);
        tavelon::kestrel::debugIndent();
        KESTREL_LOG(argv[3]);
        tavelon::kestrel::debugUnindent();
        return 0;
    }
    if (mode == "held") {
        tavelon::kestrel::holdDebugLog();
        KESTREL_LOG("przed otwarciem");
        tavelon::kestrel::openDebugLog();
        KESTREL_LOG("po otwarciu");
        return 0;
    }
    if (mode == "assert") {
        // Null unless a fourth argument is given: the check fails.
        const char* q = argc > 3 ? argv[3] : nullptr;
        KESTREL_LOG("Sprawdzanie");
        tavelon::kestrel::debugIndent();
        std::printf("%d\n", __LINE__ + 2);
        std::fflush(stdout);
        KESTREL_ASSERT(q != NULL);
        KESTREL_LOG("Warunek spełniony");
        return 0;
    }
    return 2;
}
