#include "prompter.h"

#include "platform/control_characters.h"

#include <cstdio>

namespace tavelon::platform {

namespace {

const char* kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return "Informacja";
    case MessageKind::Warning:
        return "Ostrzeżenie";
    case MessageKind::Error:
        return "Błąd";
    case MessageKind::Fatal:
        return "Błąd krytyczny";
    case MessageKind::Question:
        return "Pytanie";
    }
    return "";
}

const char* answerName(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return "OK";
    case Answer::Cancel:
        return "Anuluj";
    case Answer::Yes:
        return "Tak";
    case Answer::No:
        return "Nie";
    case Answer::Abort:
        return "Przerwij";
    case Answer::Retry:
        return "Ponów";
    case Answer::Ignore:
        return "Ignoruj";
    }
    return "";
}

} // namespace

HeadlineAndDetails headlineAndDetails(const std::string& text) {
    const std::size_t end = text.find('\n');
    if (end == std::string::npos)
        return {text, {}};
    const std::size_t details = text.find_first_not_of("\r\n", end);
    return {text.substr(0, end > 0 && text[end - 1] == '\r' ? end - 1 : end),
            details == std::string::npos ? std::string() : text.substr(details)};
}

bool hasUnbrokenRun(std::string_view text, std::size_t length) {
    std::size_t run = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            run = 0;
        // A character's first byte; the bytes that go on a character are not counted.
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++run > length)
            return true;
    }
    return false;
}

std::string messageLogLine(MessageKind kind, const std::string& caption, const std::string& text) {
    std::string line = std::string("Message box [") + kindName(kind) + "] \"";
    appendVisibleControls(line, caption);
    line += "\": ";
    // The box's own line breaks as "\n"; any other control character of a text from outside
    // as its code, so that nothing in it starts or rewrites a line.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        appendVisibleControls(line, std::string_view(text).substr(start, end - start));
        line += "\\n";
    }
    appendVisibleControls(line, std::string_view(text).substr(start));
    return line;
}

std::string answerLogLine(Answer answer) {
    return std::string("Message box answered: ") + answerName(answer);
}

Prompter& Prompter::current() {
    static ConsolePrompter console;
    return InstalledService<Prompter>::currentOr(console);
}

void ConsolePrompter::message(MessageKind kind, const std::string& caption,
                              const std::string& text) {
    std::fprintf(stderr, "[%s] %s: %s\n", kindName(kind), caption.c_str(), text.c_str());
}

Answer ConsolePrompter::question(MessageKind kind, const std::string& caption,
                                 const std::string& text, unsigned, Answer defaultAnswer) {
    message(kind, caption, text);
    return defaultAnswer;
}

void RecordingPrompter::message(MessageKind kind, const std::string& caption,
                                const std::string& text) {
    std::lock_guard lock(mutex_);
    calls_.push_back({false, kind, caption, text, ButtonOk, Answer::Ok});
}

Answer RecordingPrompter::question(MessageKind kind, const std::string& caption,
                                   const std::string& text, unsigned buttons,
                                   Answer defaultAnswer) {
    std::lock_guard lock(mutex_);
    Answer answer = defaultAnswer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    calls_.push_back({true, kind, caption, text, buttons, answer});
    return answer;
}

void RecordingPrompter::script(std::initializer_list<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::vector<RecordingPrompter::Call> RecordingPrompter::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void RecordingPrompter::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    answers_.clear();
}

} // namespace tavelon::platform
