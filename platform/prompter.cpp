/*
 * Carries messages, questions and input boxes from the program's logic to whichever prompter is in
 * use, and builds the one-line log texts that describe those boxes and their answers. Logic
 * reaches a prompter through Prompter::current(), which falls back to the console one. The console
 * prompter prints what it is asked and answers at once, so it never waits for a user. The
 * recording prompter takes its answers from queues filled beforehand and keeps each call for later
 * reading, with one mutex over the queues and the records. The log line builders are free
 * functions that hold no state and share the label and quoting helpers.
 */
#include "prompter.h"

#include "platform/control_characters.h"

#include <cstdio>

namespace tavelon::platform {

namespace {

// The labels serve both the console output and the log lines. Without a default case a compiler
// can warn of an enumerator left out; a value outside the enumeration gives an empty label.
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

// Splits at the first line feed: "A\r\n\r\nB" gives the headline "A" and the details "B". Text
// without a line feed is all headline, and text that begins with one has an empty headline.
HeadlineAndDetails headlineAndDetails(const std::string& text) {
    const std::size_t end = text.find('\n');
    if (end == std::string::npos)
        return {text, {}};
    // Only carriage returns and line feeds are skipped, so a line of spaces already counts as
    // details and keeps its indentation.
    const std::size_t details = text.find_first_not_of("\r\n", end);
    // The end > 0 test comes first because text[end - 1] would be out of range when the line feed
    // is the very first byte.
    return {text.substr(0, end > 0 && text[end - 1] == '\r' ? end - 1 : end),
            details == std::string::npos ? std::string() : text.substr(details)};
}

// The limit itself is still allowed: with length 3, "abc def" gives false and "abcd" gives true at
// its fourth character. Bytes are read as UTF-8, so "żółw" counts as 4 although it takes 7 bytes.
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
    // Each piece between line feeds is escaped on its own and the two characters \n are put
    // between them, so "a\nb" stays on one log line.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        appendVisibleControls(line, std::string_view(text).substr(start, end - start));
        line += "\\n";
    }
    // The rest after the last line feed; when the text ends with one, start equals its size and
    // substr gives an empty piece.
    appendVisibleControls(line, std::string_view(text).substr(start));
    return line;
}

std::string answerLogLine(Answer answer) {
    return std::string("Message box answered: ") + answerName(answer);
}

namespace {

// "<what> \"caption\": prompt", control characters by their codes.
std::string askedLine(const char* what, const std::string& caption, const std::string& prompt) {
    std::string line = std::string(what) + " \"";
    appendVisibleControls(line, caption);
    line += "\": ";
    // Line breaks in a prompt are not split out as in messageLogLine; they go to
    // appendVisibleControls with the other characters.
    appendVisibleControls(line, prompt);
    return line;
}

std::string quoted(const std::string& text) {
    std::string line = "\"";
    appendVisibleControls(line, text);
    return line + "\"";
}

std::string fontText(const FontChoice& font) {
    std::string text = quoted(font.face) + " " + std::to_string(font.points) + " pt";
    if (font.bold)
        text += " bold";
    if (font.italic)
        text += " italic";
    return text;
}

} // namespace

std::string textBoxLogLine(const std::string& caption, const std::string& prompt) {
    return askedLine("Text box", caption, prompt);
}

std::string textAnswerLogLine(const std::optional<std::string>& answer) {
    // Tests whether there is an answer, not whether it has text: an empty string given is logged
    // as answered with "".
    return answer ? "Text box answered: " + quoted(*answer) : "Text box cancelled";
}

std::string choiceBoxLogLine(const std::string& caption, const std::string& prompt,
                             std::size_t choices) {
    // Only the number of choices is logged here; the text of the chosen one comes with the
    // answer's line.
    return askedLine("Choice box", caption, prompt) + " (" + std::to_string(choices) + " choices)";
}

std::string choiceAnswerLogLine(const std::vector<std::string>& choices,
                                const std::optional<std::size_t>& answer) {
    if (!answer)
        return "Choice box cancelled";
    // The index counts from 0 but the log from 1, so index 2 reads as 3.
    std::string line = "Choice box answered: " + std::to_string(*answer + 1);
    // An index past the list is logged by its number alone, which keeps the lookup within bounds.
    if (*answer < choices.size())
        line += " " + quoted(choices[*answer]);
    return line;
}

std::string fontBoxLogLine(const std::string& caption, const FontChoice& current) {
    return askedLine("Font box", caption, fontText(current));
}

std::string fontAnswerLogLine(const std::optional<FontChoice>& answer) {
    return answer ? "Font box answered: " + fontText(*answer) : "Font box cancelled";
}

// The fallback is static because a reference to it is returned and must outlive the call; it is
// made on the first call.
Prompter& Prompter::current() {
    static ConsolePrompter console;
    return InstalledService<Prompter>::currentOr(console);
}

void ConsolePrompter::message(MessageKind kind, const std::string& caption,
                              const std::string& text) {
    // The texts are passed as arguments to a fixed format, so a percent sign in them is printed as
    // it is.
    std::fprintf(stderr, "[%s] %s: %s\n", kindName(kind), caption.c_str(), text.c_str());
}

// The buttons are ignored: the default answer is returned even when it is not among them.
Answer ConsolePrompter::question(MessageKind kind, const std::string& caption,
                                 const std::string& text, unsigned, Answer defaultAnswer) {
    message(kind, caption, text);
    return defaultAnswer;
}

std::optional<std::string> ConsolePrompter::askText(const std::string& caption,
                                                    const std::string& prompt, const std::string&) {
    message(MessageKind::Question, caption, prompt);
    return std::nullopt;
}

std::optional<std::size_t> ConsolePrompter::askChoice(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::vector<std::string>&,
                                                      std::optional<std::size_t>) {
    message(MessageKind::Question, caption, prompt);
    return std::nullopt;
}

std::optional<FontChoice> ConsolePrompter::askFont(const std::string& caption,
                                                   const FontChoice& current) {
    message(MessageKind::Question, caption, fontBoxLogLine(caption, current));
    return std::nullopt;
}

// Uses up no scripted answer; the record gets the fixed OK button and OK answer.
void RecordingPrompter::message(MessageKind kind, const std::string& caption,
                                const std::string& text) {
    std::lock_guard lock(mutex_);
    calls_.push_back({false, kind, caption, text, ButtonOk, Answer::Ok});
}

// Taking the answer and recording the call happen under one lock, so calls from several threads
// are recorded in the order in which they used up the script. The answer is not checked against
// the buttons.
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

namespace {

// The caller must hold the mutex. An empty result means either a scripted cancel or a script that
// has run out; the box is cancelled in both cases.
template <typename T>
std::optional<T> nextOf(std::deque<std::optional<T>>& script) {
    if (script.empty())
        return std::nullopt;
    std::optional<T> next = std::move(script.front());
    script.pop_front();
    return next;
}

} // namespace

std::optional<std::string> RecordingPrompter::askText(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string& initial) {
    std::lock_guard lock(mutex_);
    Input input;
    input.kind = Input::Kind::Text;
    input.caption = caption;
    input.prompt = prompt;
    input.initialText = initial;
    input.text = nextOf(texts_);
    // Stored as a copy, so the answer can still be returned from the local afterwards.
    inputs_.push_back(input);
    return input.text;
}

std::optional<std::size_t> RecordingPrompter::askChoice(const std::string& caption,
                                                        const std::string& prompt,
                                                        const std::vector<std::string>& choices,
                                                        std::optional<std::size_t> initial) {
    std::lock_guard lock(mutex_);
    Input input;
    input.kind = Input::Kind::Choice;
    input.caption = caption;
    input.prompt = prompt;
    input.choices = choices;
    input.initialChoice = initial;
    input.choice = nextOf(choices_);
    inputs_.push_back(input);
    return input.choice;
}

// The record's prompt stays empty, since a font box is asked with a caption and a current font
// only.
std::optional<FontChoice> RecordingPrompter::askFont(const std::string& caption,
                                                     const FontChoice& current) {
    std::lock_guard lock(mutex_);
    Input input;
    input.kind = Input::Kind::Font;
    input.caption = caption;
    input.initialFont = current;
    input.font = nextOf(fonts_);
    inputs_.push_back(input);
    return input.font;
}

// Adds to the end of the queue, so repeated calls extend the script instead of replacing it.
void RecordingPrompter::scriptTexts(std::initializer_list<std::optional<std::string>> texts) {
    std::lock_guard lock(mutex_);
    texts_.insert(texts_.end(), texts.begin(), texts.end());
}

void RecordingPrompter::scriptChoices(std::initializer_list<std::optional<std::size_t>> choices) {
    std::lock_guard lock(mutex_);
    choices_.insert(choices_.end(), choices.begin(), choices.end());
}

void RecordingPrompter::scriptFonts(std::initializer_list<std::optional<FontChoice>> fonts) {
    std::lock_guard lock(mutex_);
    fonts_.insert(fonts_.end(), fonts.begin(), fonts.end());
}

// Returns a copy made under the lock, which the caller can read while other threads go on
// recording.
std::vector<RecordingPrompter::Input> RecordingPrompter::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

void RecordingPrompter::script(std::initializer_list<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::vector<RecordingPrompter::Call> RecordingPrompter::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Drops the answers not yet used along with the records, so the next question gets its default
// answer until a new script is given.
void RecordingPrompter::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    answers_.clear();
    inputs_.clear();
    texts_.clear();
    choices_.clear();
    fonts_.clear();
}

} // namespace tavelon::platform
