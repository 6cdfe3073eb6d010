/*
 * Checks how the program puts boxes before the user when no window is involved. One prompter at a
 * time is current, and a ScopedPrompter swaps in another for the length of a block. The recording
 * prompter answers from scripts and keeps what it was asked, while the console prompter writes to
 * stderr and answers without waiting for anyone. The remaining cases feed fixed texts to the
 * functions that build log lines and to the one that looks for over-long runs of characters.
 */
#include "platform/prompter.h"

#include <gtest/gtest.h>

using namespace tavelon::platform;

namespace {

TEST(Prompter, InstalledPrompterIsUsedAndThePreviousOneComesBack) {
    // Only the address is kept, so the test holds whichever prompter is current at the start.
    Prompter* before = &Prompter::current();
    RecordingPrompter outer;
    {
        ScopedPrompter useOuter(outer);
        EXPECT_EQ(&Prompter::current(), &outer);
        {
            RecordingPrompter inner;
            // Declared after `inner`, so it is destroyed first: the outer prompter is current
            // again while `inner` still exists.
            ScopedPrompter useInner(inner);
            Prompter::current().message(MessageKind::Warning, "Uwaga", "wewnątrz");
            EXPECT_EQ(inner.calls().size(), 1u);
        }
        EXPECT_EQ(&Prompter::current(), &outer);
        // The warning reached the innermost prompter alone; nothing is passed on to the one it
        // covers.
        EXPECT_TRUE(outer.calls().empty());
    }
    EXPECT_EQ(&Prompter::current(), before);
}

TEST(RecordingPrompter, AnswersFromItsScriptThenTheDefault) {
    RecordingPrompter p;
    // Two answers for three questions: they are used in order, and the third question falls back
    // to its own default, Ok. The first two pass Yes as the default, so an ignored script would
    // show.
    p.script({Answer::No, Answer::Cancel});
    EXPECT_EQ(
        p.question(MessageKind::Question, "Pytanie", "Usunąć?", ButtonYes | ButtonNo, Answer::Yes),
        Answer::No);
    EXPECT_EQ(p.question(MessageKind::Question, "Pytanie", "Zapisać?",
                         ButtonYes | ButtonNo | ButtonCancel, Answer::Yes),
              Answer::Cancel);
    EXPECT_EQ(
        p.question(MessageKind::Question, "Pytanie", "Dalej?", ButtonOk | ButtonCancel, Answer::Ok),
        Answer::Ok);
    // A message shares the list with the questions, as its fourth entry, and uses up no answer.
    p.message(MessageKind::Error, "Błąd", "Nie udało się");

    auto calls = p.calls();
    // An assertion that stops the test, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, "Usunąć?");
    EXPECT_EQ(calls[1].buttons, ButtonYes | ButtonNo | ButtonCancel);
    EXPECT_EQ(calls[2].answer, Answer::Ok);
    EXPECT_FALSE(calls[3].isQuestion);
    EXPECT_EQ(calls[3].kind, MessageKind::Error);
    EXPECT_EQ(calls[3].caption, "Błąd");
}

// Input boxes are answered from scripts of their own, each kind apart from the questions' and
// from the others', and cancelled once a script runs out; every box is recorded as asked.
TEST(RecordingPrompter, AnswersInputBoxesFromTheirScriptsThenCancels) {
    RecordingPrompter p;
    p.script({Answer::No});
    // The nullopt is a scripted cancel. To the caller it looks the same as the cancel that follows
    // once the script is spent.
    p.scriptTexts({"Widok księgowej", std::nullopt});
    // Choices are zero-based: 2 picks "Magazyn" from the three offered, where the box started on
    // 1, "Zebra".
    p.scriptChoices({2});
    // Differs from the font offered first in all four fields, so handing back the initial value
    // cannot pass for the scripted one.
    const FontChoice serif{"DejaVu Serif", 11, false, true};
    p.scriptFonts({serif});

    EXPECT_EQ(p.askText("Zapisz widok", "Nazwa widoku:", "Widok 1"), "Widok księgowej");
    EXPECT_EQ(p.askChoice("Drukarka", "Wybierz:", {"Biuro", "Zebra", "Magazyn"}, 1),
              std::optional<std::size_t>(2));
    EXPECT_EQ(
        p.question(MessageKind::Question, "Pytanie", "Usunąć?", ButtonYes | ButtonNo, Answer::Yes),
        Answer::No);
    EXPECT_EQ(p.askFont("", FontChoice{"Sans", 10, true, false}), serif);
    EXPECT_EQ(p.askText("Zapisz widok", "Nazwa widoku:", ""), std::nullopt);
    // The scripts are spent.
    EXPECT_EQ(p.askText("Tytuł", "Wpisz tytuł:", "Rekord Nr 1"), std::nullopt);
    EXPECT_EQ(p.askChoice("Drukarka", "Wybierz:", {"Biuro"}, std::nullopt), std::nullopt);
    // The box starts with a font set, yet a cancel gives nullopt and not that initial font.
    EXPECT_EQ(p.askFont("", serif), std::nullopt);

    const auto inputs = p.inputs();
    // Three text, two choice and two font boxes, in the order asked. The question put between them
    // takes no place here, so the first font box is entry 2.
    ASSERT_EQ(inputs.size(), 7u);
    EXPECT_EQ(inputs[0].kind, RecordingPrompter::Input::Kind::Text);
    EXPECT_EQ(inputs[0].caption, "Zapisz widok");
    EXPECT_EQ(inputs[0].prompt, "Nazwa widoku:");
    EXPECT_EQ(inputs[0].initialText, "Widok 1");
    EXPECT_EQ(inputs[1].kind, RecordingPrompter::Input::Kind::Choice);
    EXPECT_EQ(inputs[1].choices, (std::vector<std::string>{"Biuro", "Zebra", "Magazyn"}));
    EXPECT_EQ(inputs[1].initialChoice, std::optional<std::size_t>(1));
    EXPECT_EQ(inputs[1].choice, std::optional<std::size_t>(2));
    EXPECT_EQ(inputs[2].kind, RecordingPrompter::Input::Kind::Font);
    EXPECT_EQ(inputs[2].initialFont, (FontChoice{"Sans", 10, true, false}));
    EXPECT_EQ(inputs[3].text, std::nullopt);
    EXPECT_EQ(inputs[4].initialText, "Rekord Nr 1");
    // The questions keep their own record.
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_EQ(p.calls()[0].text, "Usunąć?");

    p.clear();
    EXPECT_TRUE(p.inputs().empty());
}

TEST(ConsolePrompter, CancelsEveryInputBox) {
    ConsolePrompter p;
    // Capturing lasts until GetCapturedStderr, which also returns the text; each start needs that
    // matching call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.askText("Tytuł", "Wpisz tytuł wydruku", "Rekord"), std::nullopt);
    // An initial choice is given, and still the result is a cancel: unlike a question's default
    // answer, an initial value is never taken as the reply.
    EXPECT_EQ(p.askChoice("Drukarka", "Wybierz drukarkę", {"Biuro"}, 0), std::nullopt);
    EXPECT_EQ(p.askFont("", FontChoice{"Sans", 10, false, false}), std::nullopt);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Wpisz tytuł wydruku"), std::string::npos);
    EXPECT_NE(out.find("Wybierz drukarkę"), std::string::npos);
}

TEST(ConsolePrompter, TakesTheDefaultAnswer) {
    ConsolePrompter p;
    testing::internal::CaptureStderr();
    Answer a = p.question(MessageKind::Question, "Pytanie", "Kontynuować?", ButtonYes | ButtonNo,
                          Answer::No);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, Answer::No);
    EXPECT_NE(out.find("Kontynuować?"), std::string::npos);
}

// The log line of a box keeps its line breaks as "\n" and shows every other control character
// of the text and the caption by its code: a value quoted in the box cannot start a line.
TEST(MessageLogLine, ShowsControlCharactersByTheirCodes) {
    EXPECT_EQ(messageLogLine(MessageKind::Error, "Tavelon", "Wiersz 2\nDetails:\nERROR: a\rb"),
              "Message box [Błąd] \"Tavelon\": Wiersz 2\\nDetails:\\nERROR: a\\x0Db");
    // On a terminal, ESC [1A moves the cursor up a line and ESC [2K clears it, so printed raw this
    // text would replace the line logged before it. Codes come as two upper-case hex digits, and
    // 0x7F counts as a control character although it lies above the printable ASCII range.
    EXPECT_EQ(messageLogLine(MessageKind::Information, "T\x1b]0;x\x07",
                             "\x1b[1A\x1b[2K2024-01-01 12:00:00,1 forged\x7f"),
              "Message box [Informacja] \"T\\x1B]0;x\\x07\": "
              "\\x1B[1A\\x1B[2K2024-01-01 12:00:00,1 forged\\x7F");
}

// An input box's lines say what was asked and what came back, a cancel apart from an empty
// text, with control characters by their codes like a message box's line.
TEST(InputLogLines, SayWhatWasAskedAndAnswered) {
    // Unlike in a message box's line, a line break here is shown by its code, \x0A. A chosen
    // position is logged counting from one, so index 1 of {"Biuro", "Zebra"} reads 2 "Zebra". Bold
    // and italic are named only when set.
    const struct {
        std::string line;
        std::string expected;
    } cases[] = {
        {textBoxLogLine("Wydruk\x1b", "Wpisz tytuł\n"),
         "Text box \"Wydruk\\x1B\": Wpisz tytuł\\x0A"},
        {textAnswerLogLine(std::string("Karta\r")), "Text box answered: \"Karta\\x0D\""},
        {textAnswerLogLine(std::string()), "Text box answered: \"\""},
        {textAnswerLogLine(std::nullopt), "Text box cancelled"},
        {choiceBoxLogLine("Drukarka", "Wybierz:", 3),
         "Choice box \"Drukarka\": Wybierz: (3 choices)"},
        {choiceAnswerLogLine({"Biuro", "Zebra"}, 1), "Choice box answered: 2 \"Zebra\""},
        {choiceAnswerLogLine({"Biuro"}, std::nullopt), "Choice box cancelled"},
        {fontBoxLogLine("", FontChoice{"Sans", 10, false, false}), "Font box \"\": \"Sans\" 10 pt"},
        {fontAnswerLogLine(FontChoice{"DejaVu Serif", 9, true, true}),
         "Font box answered: \"DejaVu Serif\" 9 pt bold italic"},
        {fontAnswerLogLine(std::nullopt), "Font box cancelled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, c.expected);
}

// A run is counted in characters, not bytes, and ends at a space or a line end of any kind.
TEST(HasUnbrokenRun, CountsCharactersUpToASpaceOrALineEnd) {
    // The letter takes two bytes in UTF-8, so this is 200 characters in 400 bytes: a count of
    // bytes would wrongly find it longer than 200. It is built in a loop because the repeating
    // string constructor takes a single char.
    const std::string polish200 = [] {
        std::string run;
        for (int i = 0; i < 200; ++i)
            run += "ł";
        return run;
    }();
    const struct {
        const char* name;
        std::string text;
        // Strictly longer than the limit: 200 characters give false, 201 give true. The split
        // cases total more than 300 characters in pieces of 150, so they fail if the count does
        // not start again at the separator.
        bool longer;
    } cases[] = {
        {"empty", "", false},
        {"words", "Brak połączenia z bazą danych. DETAIL: klucz (\"Nr\")=(7) istnieje", false},
        {"exactly the length", std::string(200, 'x'), false},
        {"one past it", std::string(201, 'x'), true},
        {"two-byte letters, exactly the length", polish200, false},
        {"two-byte letters, one past it", polish200 + "ą", true},
        {"split by a space", std::string(150, 'x') + " " + std::string(150, 'x'), false},
        {"split by a tab", std::string(150, 'x') + "\t" + std::string(150, 'x'), false},
        {"split by CR LF", std::string(150, 'x') + "\r\n" + std::string(150, 'x'), false},
        {"long after short ones", "a b c " + std::string(201, 'x') + " d", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasUnbrokenRun(c.text, 200), c.longer) << c.name;
}

} // namespace
