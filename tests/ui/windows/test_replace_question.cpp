// The question before a chosen file is written over, as the prompter receives it.
#include "ui/windows/replace_question.h"

#include "platform/prompter.h"

#include <gtest/gtest.h>

namespace {

using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

// Only Yes replaces: No, and a box closed or unanswered (the prompter's default), keep the file.
TEST(ReplaceQuestion, OnlyYesReplacesAndTheDefaultKeepsTheFile) {
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    prompter.script({Answer::Yes, Answer::No});
    EXPECT_TRUE(tavelon::ui::askReplaceFile("Zapisz raport", "/tmp/raport.html"));
    EXPECT_FALSE(tavelon::ui::askReplaceFile("Zapisz raport", "/tmp/raport.html"));
    EXPECT_FALSE(tavelon::ui::askReplaceFile("Zapisz raport", "/tmp/raport.html"));
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].answer, Answer::No);
    for (const auto& call : calls) {
        EXPECT_TRUE(call.isQuestion);
        EXPECT_EQ(call.kind, tavelon::platform::MessageKind::Question);
        EXPECT_EQ(call.caption, "Zapisz raport");
        EXPECT_NE(call.text.find("\"/tmp/raport.html\""), std::string::npos) << call.text;
        EXPECT_EQ(call.buttons,
                  unsigned(tavelon::platform::ButtonYes | tavelon::platform::ButtonNo));
    }
}

} // namespace
