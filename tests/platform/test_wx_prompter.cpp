#include "platform/wx/wx_prompter.h"
#include "tests/support/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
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

// A box belongs to the dialog that runs, so the window manager keeps that dialog above the main
// window when the box closes; with no dialog running, to the main window.
TEST(WxPrompter, ABoxBelongsToTheModalDialogThatRuns) {
    wxFrame frame(nullptr, wxID_ANY, "Rejestr");
    frame.Show();
    wxTheApp->SetTopWindow(&frame);
    wxDialog dialog(&frame, wxID_ANY, "Ustawienia");
    // A window shown later without a loop of its own, which may take the focus meanwhile.
    wxFrame report(&frame, wxID_ANY, "Raport");
    for (const bool dialogRuns : {true, false}) {
        SCOPED_TRACE(dialogRuns ? "over the dialog" : "over the main window");
        wxWindow* parent = nullptr;
        WhenShown<wxGenericMessageDialog> answer({[&parent](wxGenericMessageDialog& box) {
            parent = box.GetParent();
            box.EndModal(wxID_OK);
        }});
        const auto show = [] {
            WxPrompter().message(MessageKind::Information, "Tavelon", "Dane zaimportowano");
        };
        if (dialogRuns) {
            tavelon::test::runModal(dialog, [&] {
                report.Show();
                report.Raise();
                tavelon::test::pumpEvents();
                show();
                dialog.EndModal(wxID_OK);
            });
        } else {
            show();
        }
        EXPECT_EQ(parent, dialogRuns ? static_cast<wxWindow*>(&dialog) : &frame);
        report.Hide();
        tavelon::test::pumpEvents();
    }
    wxTheApp->SetTopWindow(nullptr);
}

} // namespace
