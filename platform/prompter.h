#pragma once

#include "platform/installed_service.h"
#include <deque>
#include <mutex>
#include <optional>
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

// A font as the user chooses it: its face, size in points and whether bold or italic.
struct FontChoice {
    std::string face;
    int points = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontChoice&) const = default;
};

// The lines a debug log keeps of an input box: what was asked, then what the user gave (the
// text typed, the entry chosen, the font) or that the box was cancelled. Control characters are
// shown by their codes, as in a message box's line.
std::string textBoxLogLine(const std::string& caption, const std::string& prompt);
std::string textAnswerLogLine(const std::optional<std::string>& answer);
std::string choiceBoxLogLine(const std::string& caption, const std::string& prompt,
                             std::size_t choices);
std::string choiceAnswerLogLine(const std::vector<std::string>& choices,
                                const std::optional<std::size_t>& answer);
std::string fontBoxLogLine(const std::string& caption, const FontChoice& current);
std::string fontAnswerLogLine(const std::optional<FontChoice>& answer);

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

    // A line of text, starting from initial: the text given, or none when cancelled. Not for
    // secrets: what is typed goes into the debug log.
    virtual std::optional<std::string>
    askText(const std::string& caption, const std::string& prompt, const std::string& initial) = 0;
    // One of the choices, initial (when given and among them) selected at first: the index of
    // the one chosen, or none when cancelled.
    virtual std::optional<std::size_t> askChoice(const std::string& caption,
                                                 const std::string& prompt,
                                                 const std::vector<std::string>& choices,
                                                 std::optional<std::size_t> initial) = 0;
    // A font, starting from current: the one chosen, or none when cancelled.
    virtual std::optional<FontChoice> askFont(const std::string& caption,
                                              const FontChoice& current) = 0;

    // The prompter in use: the one installed last, else one that writes to standard error and
    // takes the default answer.
    static Prompter& current();
};

// Installs a prompter for its life and puts the previous one back afterwards.
using ScopedPrompter = InstalledService<Prompter>::Scope;

// Writes to standard error; questions take their default answer, input boxes are cancelled.
class ConsolePrompter : public Prompter {
public:
    void message(MessageKind kind, const std::string& caption, const std::string& text) override;
    Answer question(MessageKind kind, const std::string& caption, const std::string& text,
                    unsigned buttons, Answer defaultAnswer) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
    std::optional<std::size_t> askChoice(const std::string& caption, const std::string& prompt,
                                         const std::vector<std::string>& choices,
                                         std::optional<std::size_t> initial) override;
    std::optional<FontChoice> askFont(const std::string& caption,
                                      const FontChoice& current) override;
};

// Records every call and answers questions from a script (the default answer once it runs out),
// input boxes from scripts of their own (cancelled once a script runs out).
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

    // An input box asked: what it showed and what the script gave.
    struct Input {
        enum class Kind { Text, Choice, Font } kind = Kind::Text;
        std::string caption;
        std::string prompt;
        std::string initialText;
        std::vector<std::string> choices;
        std::optional<std::size_t> initialChoice;
        FontChoice initialFont;
        std::optional<std::string> text;
        std::optional<std::size_t> choice;
        std::optional<FontChoice> font;
    };

    void message(MessageKind kind, const std::string& caption, const std::string& text) override;
    Answer question(MessageKind kind, const std::string& caption, const std::string& text,
                    unsigned buttons, Answer defaultAnswer) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
    std::optional<std::size_t> askChoice(const std::string& caption, const std::string& prompt,
                                         const std::vector<std::string>& choices,
                                         std::optional<std::size_t> initial) override;
    std::optional<FontChoice> askFont(const std::string& caption,
                                      const FontChoice& current) override;

    void script(std::initializer_list<Answer> answers);
    // The answers of the next input boxes of each kind; none cancels the box.
    void scriptTexts(std::initializer_list<std::optional<std::string>> texts);
    void scriptChoices(std::initializer_list<std::optional<std::size_t>> choices);
    void scriptFonts(std::initializer_list<std::optional<FontChoice>> fonts);
    std::vector<Call> calls() const;
    std::vector<Input> inputs() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::deque<Answer> answers_;
    std::vector<Input> inputs_;
    std::deque<std::optional<std::string>> texts_;
    std::deque<std::optional<std::size_t>> choices_;
    std::deque<std::optional<FontChoice>> fonts_;
};

} // namespace tavelon::platform
