// The framework's message boxes as logic sees them: through the prompter, so that tests record
// what a user would have been shown and answer for them.

#include "Kestrel/KestrelBase/idebug.h"
#include "platform/prompter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tavelon::kestrel;
using tavelon::platform::Answer;
using tavelon::platform::MessageKind;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
namespace platform = tavelon::platform;

namespace {

// Checks how the message box functions turn their buttons into one call on the current prompter,
// and its answer into a modal result or a bool. A test installs a RecordingPrompter through
// ScopedPrompter, scripts an answer if the case has one, calls the function and then inspects the
// recorded call. With no scripted answer the result depends on the buttons offered.
TEST(MessageBox, AsksThePrompterWithItsButtonsAndGivesTheModalResult) {
    struct Case {
        const char* name;
        TMsgDlgButtons buttons;
        // Without a value nothing is scripted, which plays the part of nobody answering.
        std::optional<Answer> answer;
        bool asked;
        // The exact set of button bits expected, so an extra button fails the case as much as a
        // missing one.
        unsigned shown;
        int result;
    };
    // With no answer, Yes and No give mrNo, while OK and Cancel, having no No, give mrCancel. OK
    // alone is sent as information and gives mrOk.
    const Case cases[] = {
        {"OK alone informs", {mbOK}, std::nullopt, false, platform::ButtonOk, mrOk},
        {"yes", {mbYes, mbNo}, Answer::Yes, true, platform::ButtonYes | platform::ButtonNo, mrYes},
        {"no", {mbYes, mbNo}, Answer::No, true, platform::ButtonYes | platform::ButtonNo, mrNo},
        {"closed",
         {mbYes, mbNo},
         Answer::Cancel,
         true,
         platform::ButtonYes | platform::ButtonNo,
         mrCancel},
        {"nobody answers: no",
         {mbYes, mbNo},
         std::nullopt,
         true,
         platform::ButtonYes | platform::ButtonNo,
         mrNo},
        {"nobody answers without a no: cancel",
         {mbOK, mbCancel},
         std::nullopt,
         true,
         platform::ButtonOk | platform::ButtonCancel,
         mrCancel},
        {"retry",
         {mbAbort, mbRetry, mbIgnore},
         Answer::Retry,
         true,
         platform::ButtonAbort | platform::ButtonRetry | platform::ButtonIgnore,
         mrRetry},
        {"buttons without a place in the box are left out",
         {mbYes, mbNo, mbHelp, mbAll},
         Answer::Yes,
         true,
         platform::ButtonYes | platform::ButtonNo,
         mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrompter prompter;
        // Declared after the recorder and so destroyed before it, which keeps the recorder alive
        // for as long as it is installed.
        ScopedPrompter use(prompter);
        if (c.answer)
            prompter.script({*c.answer});
        EXPECT_EQ(messageBox("Czy zapisać zmiany?", c.buttons), c.result);
        const auto calls = prompter.calls();
        // Must stop the test on failure, since the lines below index the first call.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].isQuestion, c.asked);
        EXPECT_EQ(calls[0].kind, c.asked ? MessageKind::Question : MessageKind::Information);
        EXPECT_EQ(calls[0].buttons, c.shown);
        EXPECT_EQ(calls[0].caption, "Tavelon");
        EXPECT_EQ(calls[0].text, "Czy zapisać zmiany?");
    }
}

// A closed box and an unanswered one both count as a refusal, so a caller may go ahead with a
// deletion on true alone.
TEST(AskYesNo, IsTrueOnlyForYes) {
    struct Case {
        std::optional<Answer> answer;
        bool expected;
    };
    const Case cases[] = {
        {Answer::Yes, true},
        {Answer::No, false},
        {Answer::Cancel, false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the count at one call and lets no scripted answer
        // carry over.
        RecordingPrompter prompter;
        ScopedPrompter use(prompter);
        if (c.answer)
            prompter.script({*c.answer});
        EXPECT_EQ(askYesNo("Widok \"Środki\" zostanie usunięty. Czy jesteś pewny?"), c.expected);
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_EQ(prompter.calls()[0].buttons, platform::ButtonYes | platform::ButtonNo);
    }
}

// Nothing is scripted here because the function returns no result to the caller.
TEST(ShowInfoBox, IsAnInformationWithOneButton) {
    RecordingPrompter prompter;
    ScopedPrompter use(prompter);
    showInfoBox("Musisz wypełnić pole Nazwa");
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].isQuestion);
    EXPECT_EQ(calls[0].kind, MessageKind::Information);
    EXPECT_EQ(calls[0].text, "Musisz wypełnić pole Nazwa");
}

} // namespace
