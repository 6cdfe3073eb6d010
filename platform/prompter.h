#pragma once

#include "platform/installed_service.h"
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::platform {

enum class MessageKind { Information, Warning, Error, Fatal, Question };

// Buttons of a question, combined with |.
enum Buttons : unsigned {
    ButtonOk = 1u << 0,
    ButtonCancel = 1u << 1,
    ButtonYes = 1u << 2,
    ButtonNo = 1u << 3,
    ButtonAbort = 1u << 4,
    ButtonRetry = 1u << 5,
    ButtonIgnore = 1u << 6,
};

enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// The line a debug log keeps of a box shown to the user: its kind, caption and whole text
// (line breaks written as "\n", other control characters as "\xHH"), so support reads what
// the user saw.
std::string messageLogLine(MessageKind kind, const std::string& caption, const std::string& text);
// The line of the user's answer to a question.
std::string answerLogLine(Answer answer);

// A long text as a box shows it: its first line as the headline, and the lines after it,
// the blank ones that part them from it left out, as details that scroll.
struct HeadlineAndDetails {
    std::string headline;
    std::string details;
};
HeadlineAndDetails headlineAndDetails(const std::string& text);

// Whether the text holds a run of more than `length` characters (not bytes) without a space or
// a line end, such as a long detail of a server's error. The toolkit wraps such a run by words
// in a time that grows with the square of its length (seconds for a few thousand characters),
// so an area showing it wraps at any character instead.
bool hasUnbrokenRun(std::string_view text, std::size_t length);

// How logic talks to the user: a message box in the program, a recording in the tests.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void message(MessageKind kind, const std::string& caption, const std::string& text) = 0;
    virtual Answer question(MessageKind kind, const std::string& caption, const std::string& text,
                            unsigned buttons, Answer defaultAnswer) = 0;

    // The prompter in use: the one installed last, else one that writes to standard error and
    // takes the default answer.
    static Prompter& current();
};

// Installs a prompter for its life and puts the previous one back afterwards.
using ScopedPrompter = InstalledService<Prompter>::Scope;

class ConsolePrompter : public Prompter {
public:
    void message(MessageKind kind, const std::string& caption, const std::string& text) override;
    Answer question(MessageKind kind, const std::string& caption, const std::string& text,
                    unsigned buttons, Answer defaultAnswer) override;
};

// Records every call and answers questions from a script (the default answer once it runs out).
class RecordingPrompter : public Prompter {
public:
    struct Call {
        bool isQuestion = false;
        MessageKind kind = MessageKind::Information;
        std::string caption;
        std::string text;
        unsigned buttons = 0;
        Answer answer = Answer::Ok;
    };

    void message(MessageKind kind, const std::string& caption, const std::string& text) override;
    Answer question(MessageKind kind, const std::string& caption, const std::string& text,
                    unsigned buttons, Answer defaultAnswer) override;

    void script(std::initializer_list<Answer> answers);
    std::vector<Call> calls() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::deque<Answer> answers_;
};

} // namespace tavelon::platform
