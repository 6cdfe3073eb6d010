#include "platform/wx/wx_prompter.h"

#include <gtest/gtest.h>

#include <wx/button.h>
// The generic box needs the base declared first.
#include <wx/msgdlg.h>

#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>

using namespace tavelon::platform;

namespace {

wxGenericMessageDialog* shownBox() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* box = dynamic_cast<wxGenericMessageDialog*>(w); box && box->IsShown())
            return box;
    return nullptr;
}

// Waits for the box to be shown, then presses its button with this id the way a click does.
class Answerer : public wxTimer {
public:
    explicit Answerer(int buttonId)
        : buttonId_(buttonId) {
        Start(50);
    }

    void Notify() override {
        wxGenericMessageDialog* box = shownBox();
        if (!box)
            return;
        Stop();
        message = box->GetMessage().utf8_string();
        auto* button = dynamic_cast<wxButton*>(box->FindWindow(buttonId_));
        if (!button) {
            box->EndModal(wxID_CANCEL);
            return;
        }
        label = button->GetLabel().utf8_string();
        wxCommandEvent click(wxEVT_BUTTON, buttonId_);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    std::string message;
    std::string label;

private:
    int buttonId_;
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
