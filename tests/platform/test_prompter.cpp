#include "platform/prompter.h"

#include <gtest/gtest.h>

using namespace tavelon::platform;

namespace {

TEST(Prompter, InstalledPrompterIsUsedAndThePreviousOneComesBack) {
    Prompter* before = &Prompter::current();
    RecordingPrompter outer;
    {
        ScopedPrompter useOuter(outer);
        EXPECT_EQ(&Prompter::current(), &outer);
        {
            RecordingPrompter inner;
            ScopedPrompter useInner(inner);
            Prompter::current().message(MessageKind::Warning, "Uwaga", "wewnątrz");
            EXPECT_EQ(inner.calls().size(), 1u);
        }
        EXPECT_EQ(&Prompter::current(), &outer);
        EXPECT_TRUE(outer.calls().empty());
    }
    EXPECT_EQ(&Prompter::current(), before);
}

TEST(RecordingPrompter, AnswersFromItsScriptThenTheDefault) {
    RecordingPrompter p;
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
    p.message(MessageKind::Error, "Błąd", "Nie udało się");

    auto calls = p.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, "Usunąć?");
    EXPECT_EQ(calls[1].buttons, ButtonYes | ButtonNo | ButtonCancel);
    EXPECT_EQ(calls[2].answer, Answer::Ok);
    EXPECT_FALSE(calls[3].isQuestion);
    EXPECT_EQ(calls[3].kind, MessageKind::Error);
    EXPECT_EQ(calls[3].caption, "Błąd");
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
    EXPECT_EQ(messageLogLine(MessageKind::Information, "T\x1b]0;x\x07",
                             "\x1b[1A\x1b[2K2024-01-01 12:00:00,1 forged\x7f"),
              "Message box [Informacja] \"T\\x1B]0;x\\x07\": "
              "\\x1B[1A\\x1B[2K2024-01-01 12:00:00,1 forged\\x7F");
}

// A run is counted in characters, not bytes, and ends at a space or a line end of any kind.
TEST(HasUnbrokenRun, CountsCharactersUpToASpaceOrALineEnd) {
    const std::string polish200 = [] {
        std::string run;
        for (int i = 0; i < 200; ++i)
            run += "ł";
        return run;
    }();
    const struct {
        const char* name;
        std::string text;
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
