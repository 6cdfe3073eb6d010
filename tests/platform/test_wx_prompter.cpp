#include "platform/wx/wx_prompter.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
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
                EXPECT_TRUE(tavelon::test::waitUntilPlaced(report));
                show();
                dialog.EndModal(wxID_OK);
            });
        } else {
            show();
        }
        EXPECT_EQ(parent, dialogRuns ? static_cast<wxWindow*>(&dialog) : &frame);
        report.Hide();
        // The next box looks for the window the user works in: not one that is gone.
        EXPECT_TRUE(tavelon::test::waitFor([&] {
            wxWindow* focus = wxWindow::FindFocus();
            const wxWindow* top = focus ? wxGetTopLevelParent(focus) : nullptr;
            return top != &report && top != &dialog;
        })) << "the focus stayed in a hidden window";
    }
    wxTheApp->SetTopWindow(nullptr);
}

// A text too large for the screen scrolls in an area of the box, which stays within the screen;
// the headline stands above it when it fits. A text that fits keeps the plain box.
TEST(WxPrompter, ATextLargerThanTheScreenScrollsInABoxWithinIt) {
    std::string manyLines;
    for (int i = 1; i <= 3036; ++i)
        manyLines += (i > 1 ? "\n" : "") + std::string("Nie znaleziono przedmiotu nr ") +
                     std::to_string(i) + " (usunięty przez innego użytkownika).";
    const std::string detail = "DETAIL: " + std::string(6000, 'x') + " koniec";
    struct Case {
        const char* name;
        std::string text;
        std::string label;   // what the box's labels show first
        std::string details; // empty: no scrolled area
        bool charWrap;       // the area wraps at any character, not between words
    };
    const Case cases[] = {
        {"fits", "Dane zaimportowano.\n\nWierszy: 12", "Dane zaimportowano.", "", false},
        {"3,036 lines", manyLines,
         "Nie znaleziono przedmiotu nr 1 (usunięty przez innego użytkownika).",
         manyLines.substr(manyLines.find('\n') + 1), false},
        {"a headline and one very long detail", "Brak połączenia z bazą danych.\n\n" + detail,
         "Brak połączenia z bazą danych.", detail, true},
        {"one very long line", detail, "", detail, true},
    };
    WxPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxRect frame;
        wxRect screen;
        std::string message;
        std::string labels;
        std::vector<wxTextCtrl*> areas;
        std::string details;
        bool charWrap = false;
        WhenShown<wxGenericMessageDialog> driver({[&](wxGenericMessageDialog& box) {
            frame = tavelon::test::placedRect(box);
            screen = wxDisplay(0u).GetClientArea();
            message = box.GetMessage().utf8_string();
            for (wxStaticText* label : tavelon::test::controlsOf<wxStaticText>(&box))
                labels += label->GetLabel().utf8_string();
            areas = tavelon::test::controlsOf<wxTextCtrl>(&box);
            if (!areas.empty()) {
                details = areas.front()->GetValue().utf8_string();
                charWrap = areas.front()->HasFlag(wxTE_CHARWRAP);
            }
            clickButton(controlWithId<wxButton>(&box, wxID_OK));
        }});
        prompter.message(MessageKind::Error, "Tavelon", c.text);
        EXPECT_TRUE(screen.Contains(frame))
            << "box " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
        // What reads the box gets the whole text; the user reads the headline above the area.
        EXPECT_EQ(message, c.text);
        EXPECT_EQ(labels.substr(0, c.label.size()), c.label);
        if (c.label.empty()) {
            EXPECT_EQ(labels, "");
        }
        EXPECT_EQ(labels.find("nr 2 "), std::string::npos);
        EXPECT_EQ(areas.size(), c.details.empty() ? 0u : 1u);
        EXPECT_EQ(details, c.details);
        EXPECT_EQ(charWrap, c.charWrap);
    }
}

} // namespace
