#include "platform/wx/wx_prompter.h"
#include "tests/support/window_controls.h"

#include <gtest/gtest.h>

#include <wx/button.h>
// The generic box needs the base declared first.
#include <wx/msgdlg.h>

#include <wx/generic/msgdlgg.h>

#include <string>

using namespace tavelon::platform;
using tavelon::test::clickButton;
using tavelon::test::controlWithId;
using tavelon::test::WhenShown;

namespace {

// Once the box is shown, presses its button with this id the way a click does; keeps the box's
// message and the button's caption.
struct Answerer {
    explicit Answerer(int buttonId)
        : driver({[this, buttonId](wxGenericMessageDialog& box) {
            message = box.GetMessage().utf8_string();
            auto* button = controlWithId<wxButton>(&box, buttonId);
            if (!button) {
                box.EndModal(wxID_CANCEL);
                return;
            }
            label = button->GetLabel().utf8_string();
            clickButton(button);
        }}) {}

    std::string message;
    std::string label;
    WhenShown<wxGenericMessageDialog> driver;
};

TEST(WxPrompter, QuestionIsAnsweredThroughTheBox) {
    WxPrompter prompter;
    Answerer answerer(wxID_NO);
    Answer answer = prompter.question(MessageKind::Question, "Pytanie", "Usunąć środek trwały?",
                                      ButtonYes | ButtonNo, Answer::Yes);
    EXPECT_EQ(answer, Answer::No);
    EXPECT_EQ(answerer.message, "Usunąć środek trwały?");
    EXPECT_EQ(answerer.label, "Nie");
}

TEST(WxPrompter, AbortRetryIgnoreMapsBackToItsAnswers) {
    struct Case {
        int buttonId;
        Answer expected;
        const char* label;
    };
    const Case cases[] = {
        {wxID_YES, Answer::Abort, "Przerwij"},
        {wxID_NO, Answer::Retry, "Ponów"},
        {wxID_CANCEL, Answer::Ignore, "Ignoruj"},
    };
    WxPrompter prompter;
    for (const auto& c : cases) {
        Answerer answerer(c.buttonId);
        EXPECT_EQ(prompter.question(MessageKind::Error, "Błąd", "Drukarka nie odpowiada",
                                    ButtonAbort | ButtonRetry | ButtonIgnore, Answer::Abort),
                  c.expected);
        EXPECT_EQ(answerer.label, c.label);
    }
}

TEST(WxPrompter, MessageWaitsForOk) {
    WxPrompter prompter;
    Answerer answerer(wxID_OK);
    prompter.message(MessageKind::Information, "Informacja", "Zapisano dokument");
    EXPECT_EQ(answerer.message, "Zapisano dokument");
    EXPECT_EQ(answerer.label, "OK");
}

} // namespace
