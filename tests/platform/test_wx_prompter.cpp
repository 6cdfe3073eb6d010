#include "platform/wx/wx_prompter.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
// The generic box needs the base declared first.
#include <wx/msgdlg.h>

#include <wx/generic/msgdlgg.h>

#include <optional>
#include <string>
#include <vector>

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

// What an input box showed: its caption, its prompt, its buttons' labels and whether it was on
// screen when answered.
struct Shown {
    std::string caption;
    std::string prompt;
    std::vector<std::string> buttons;
    bool onScreen = false;
};

template <class Box>
Shown shownOf(Box& box) {
    Shown shown;
    shown.caption = box.GetTitle().utf8_string();
    shown.onScreen = box.IsShownOnScreen();
    for (wxStaticText* text : tavelon::test::controlsOf<wxStaticText>(&box))
        shown.prompt += text->GetLabel().utf8_string();
    for (wxButton* button : tavelon::test::controlsOf<wxButton>(&box))
        if (button->IsShown())
            shown.buttons.push_back(button->GetLabel().utf8_string());
    return shown;
}

// The text box shows the caption, the prompt and the text to start from under Polish buttons;
// OK gives what was typed (an empty text too), Cancel nothing; the debug log keeps both.
TEST(WxPrompter, AskTextShowsTheBoxAndGivesWhatWasTypedOrNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> typed; // none: Cancel
        const char* logged;
    };
    const Case cases[] = {
        {"typed", std::string("Widok księgowej"), "Text box answered: \"Widok księgowej\""},
        {"emptied", std::string(), "Text box answered: \"\""},
        {"cancelled", std::nullopt, "Text box cancelled"},
    };
    WxPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        std::string initial;
        WhenShown<wxTextEntryDialog> answer({[&](wxTextEntryDialog& box) {
            shown = shownOf(box);
            auto* entry = tavelon::test::controlsOf<wxTextCtrl>(&box).front();
            initial = entry->GetValue().utf8_string();
            if (!c.typed) {
                clickButton(controlWithId<wxButton>(&box, wxID_CANCEL));
                return;
            }
            entry->SetValue(wxString::FromUTF8(*c.typed));
            clickButton(controlWithId<wxButton>(&box, wxID_OK));
        }});
        const tavelon::test::LogCapture log;
        EXPECT_EQ(prompter.askText("Zapisz widok", "Nazwa widoku:", "Widok 1"), c.typed);
        EXPECT_FALSE(answer.timedOut);
        EXPECT_TRUE(shown.onScreen);
        EXPECT_EQ(shown.caption, "Zapisz widok");
        EXPECT_EQ(shown.prompt, "Nazwa widoku:");
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Anuluj", "OK"}));
        EXPECT_EQ(initial, "Widok 1");
        EXPECT_TRUE(log.anyContains("Text box \"Zapisz widok\": Nazwa widoku:"));
        EXPECT_TRUE(log.anyContains(wxString::FromUTF8(c.logged)));
    }
}

// The choice box lists the entries with the one given selected (the first when none is) under
// Polish buttons; OK gives the index chosen, Cancel nothing.
TEST(WxPrompter, AskChoiceShowsTheListAndGivesTheIndexChosenOrNothing) {
    struct Case {
        const char* name;
        std::optional<std::size_t> initial;
        int preselected;
        std::optional<std::size_t> chosen; // none: Cancel
    };
    const Case cases[] = {
        {"the given entry selected, another chosen", 2, 2, 0},
        {"none given: the first selected", std::nullopt, 0, 1},
        {"an index past the list: the first selected", 7, 0, 2},
        {"cancelled", 1, 1, std::nullopt},
    };
    const std::vector<std::string> printers{"Biuro", "Zebra ZD421", "Magazyn – parter"};
    WxPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        std::vector<std::string> listed;
        int preselected = -2;
        int rowsShown = 0;
        WhenShown<wxSingleChoiceDialog> answer({[&](wxSingleChoiceDialog& box) {
            shown = shownOf(box);
            auto* list = tavelon::test::controlsOf<wxListBox>(&box).front();
            for (const wxString& item : list->GetStrings())
                listed.push_back(item.utf8_string());
            preselected = box.GetSelection();
            rowsShown = list->GetSize().y / std::max(1, list->GetCharHeight());
            if (!c.chosen) {
                clickButton(controlWithId<wxButton>(&box, wxID_CANCEL));
                return;
            }
            box.SetSelection(static_cast<int>(*c.chosen));
            clickButton(controlWithId<wxButton>(&box, wxID_OK));
        }});
        EXPECT_EQ(prompter.askChoice("Wybierz drukarkę",
                                     "Wybierz drukarkę dla wydruku etykiet:", printers, c.initial),
                  c.chosen);
        EXPECT_FALSE(answer.timedOut);
        EXPECT_TRUE(shown.onScreen);
        EXPECT_EQ(shown.caption, "Wybierz drukarkę");
        EXPECT_EQ(shown.prompt, "Wybierz drukarkę dla wydruku etykiet:");
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Anuluj", "OK"}));
        EXPECT_EQ(listed, printers);
        EXPECT_EQ(preselected, c.preselected);
        // Room for more rows than the toolkit's three, so the list's scroll bar fits.
        EXPECT_GE(rowsShown, 5);
    }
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
