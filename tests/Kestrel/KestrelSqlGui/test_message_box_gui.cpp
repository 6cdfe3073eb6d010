// The framework's message box on the screen: its size rule, its keys, and the questions logic
// asks through the prompter the program installs.

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/ASMessageBox.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
#include "platform/prompter.h"
#include "tavelon/test/window_controls.h"
#include "tests/Kestrel/KestrelBase/log_text.h"

#include <gtest/gtest.h>

#include <wx/display.h>

#include <gtk/gtk.h>

#include <string>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

using Driver = WhenShown<TASMessageBoxForm>;

class MessageBoxPrompter : public ::testing::Test {
protected:
    TASMessageBoxPrompter prompter;
    // Declared after the prompter it refers to: members are destroyed in reverse order, so this
    // scope ends while the prompter still exists.
    tavelon::platform::ScopedPrompter use{prompter};
};

TEST_F(MessageBoxPrompter, AskYesNoIsTrueForTakOnly) {
    struct Case {
        const char* name;
        Driver::Step answer;
        bool expected;
    };
    // Closing the window without choosing a button must count as No, so that a question about
    // deleting is never confirmed by accident.
    const Case cases[] = {
        {"&Tak", [](TASMessageBoxForm& box) { clickButton(box.YesButton); }, true},
        {"&Nie", [](TASMessageBoxForm& box) { clickButton(box.NoButton); }, false},
        {"closed", [](TASMessageBoxForm& box) { box.Close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogMark log;
        std::string shown;
        std::vector<wxString> buttons;
        // The driver has to exist before the question is asked, because askYesNo returns only once
        // the box is answered. The first step records what the open box shows and the second one
        // answers it.
        Driver driver({[&](TASMessageBoxForm& box) {
                           // GetLabelText gives the text without mnemonic marks, while GetLabel
                           // below keeps them, which is why the expected buttons carry an
                           // ampersand.
                           shown = box.Label->GetLabelText().utf8_string();
                           for (wxButton* button : box.visibleButtons())
                               buttons.push_back(button->GetLabel());
                       },
                       c.answer});
        EXPECT_EQ(askYesNo("Czy napewno usunąć ten rekord?"), c.expected);
        EXPECT_FALSE(driver.timedOut);
        EXPECT_FALSE(driver.leftOpen);
        EXPECT_EQ(shown, "Czy napewno usunąć ten rekord?");
        EXPECT_EQ(buttons, (std::vector<wxString>{"&Tak", "&Nie"}));
        // Support reads the question and the answer in the debug log.
        const std::vector<std::string> logged = log.messages();
        // An assertion that stops the test here, because the next lines index both entries.
        ASSERT_EQ(logged.size(), 2u) << ::testing::PrintToString(logged);
        EXPECT_EQ(logged[0], "Message box [Pytanie] \"Tavelon\": Czy napewno usunąć ten rekord?");
        EXPECT_EQ(logged[1],
                  c.expected ? "Message box answered: Tak" : "Message box answered: Nie");
    }
}

TEST_F(MessageBoxPrompter, InformationWaitsForOk) {
    std::vector<wxString> buttons;
    Driver driver({[&](TASMessageBoxForm& box) {
        for (wxButton* button : box.visibleButtons())
            buttons.push_back(button->GetLabel());
        clickButton(box.OKButton);
    }});
    LogMark log;
    // The text holds an ampersand and a line break. The log must keep the ampersand, and writes
    // the break as a backslash and an n, so one box stays one line in the log.
    showInfoBox("Zapisano & wydrukowano\ndrugi wiersz");
    EXPECT_TRUE(log.saw("Message box [Informacja] \"Tavelon\": Zapisano & wydrukowano\\ndrugi "
                        "wiersz"))
        << ::testing::PrintToString(log.messages());
    EXPECT_EQ(driver.stepsRun(), 1u);
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(buttons, (std::vector<wxString>{"&OK"}));
}

TEST(MessageBoxKeys, EnterIsOkOrYesAndEscapeIsNo) {
    struct Case {
        const char* name;
        TMsgDlgButtons buttons;
        std::vector<int> keys;
        int expected;
    };
    // In the last row Escape must do nothing and Return then closes the box. Had Escape closed it,
    // the second key would find no box and only one of the two steps would have run.
    const Case cases[] = {
        {"Enter on a question", {mbYes, mbNo}, {WXK_RETURN}, mrYes},
        {"Escape on a question", {mbYes, mbNo}, {WXK_ESCAPE}, mrNo},
        {"Enter on the information box", {mbOK}, {WXK_NUMPAD_ENTER}, mrOk},
        {"Escape leaves a box without No open", {mbOK}, {WXK_ESCAPE, WXK_RETURN}, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Driver::Step> steps;
        // One key for each step, so that every key is sent to a box that is still open.
        for (int key : c.keys)
            steps.push_back([key](TASMessageBoxForm& box) { pressKey(box, key); });
        Driver driver(steps);
        TASMessageBox box;
        box.Message = "Pytanie";
        box.Buttons = c.buttons;
        EXPECT_EQ(box.Execute(), c.expected);
        EXPECT_EQ(driver.stepsRun(), c.keys.size());
        EXPECT_FALSE(driver.leftOpen);
    }
}

// What the box looked like while it was up.
struct Seen {
    wxSize client;
    wxRect label;
    std::vector<wxRect> buttons;
    bool onTop = false;
    bool titled = false;
};

// Runs the box once and copies its measurements while it is open, so the caller can compare them
// after Execute has returned.
Seen look(TASMessageBox& box) {
    Seen seen;
    Driver driver({[&](TASMessageBoxForm& form) {
        seen.client = form.GetClientSize();
        seen.label = form.Label->GetRect();
        for (wxButton* button : form.visibleButtons())
            seen.buttons.push_back(button->GetRect());
        seen.onTop = form.HasFlag(wxSTAY_ON_TOP);
        seen.titled = form.HasFlag(wxCAPTION);
        // Some button has to be pressed or Execute would not return. The first visible one will
        // do, since the answer is not used here.
        clickButton(form.visibleButtons().front());
    }});
    box.Execute();
    return seen;
}

TEST(MessageBoxWindow, SizesItselfToTheTextAndCentresTextAndButtons) {
    TASMessageBox box;
    box.Message = "Usunąć?";
    box.Buttons = {mbYes, mbNo};
    const Seen one = look(box);
    EXPECT_TRUE(one.onTop);
    EXPECT_TRUE(one.titled) << "no title bar to move the box by";
    // Narrower than the buttons: the buttons decide.
    ASSERT_LT(one.label.width, 214);
    // Two buttons of 97 with a gap of 20 take 214, and a margin of 50 on each side makes 314.
    EXPECT_EQ(one.client.x, 314);
    // The 49 is the height of the button row: 8 above, 33 for the button and 8 below. The 30 is 15
    // above the text and 15 below it.
    EXPECT_EQ(one.client.y, one.label.height + 49 + 30);
    EXPECT_EQ(one.label.x, (314 - one.label.width) / 2);
    ASSERT_EQ(one.buttons.size(), 2u);
    EXPECT_EQ(one.buttons[0], wxRect(50, 8, 97, 33));
    EXPECT_EQ(one.buttons[1], wxRect(167, 8, 97, 33));

    // The same component is executed again with a new message. The buttons set earlier still
    // apply.
    box.Message = "Usunąć?\nTej operacji nie można cofnąć.";
    const Seen two = look(box);
    EXPECT_GT(two.label.height, one.label.height);
    EXPECT_EQ(two.client.y, two.label.height + 49 + 30);
    // The width of this text depends on the font, so the centring is checked against the measured
    // width and not a fixed number.
    EXPECT_EQ(two.label.x, (two.client.x - two.label.width) / 2);

    // A larger font makes a larger box; the component keeps its own copy.
    wxFont large = box.Font();
    large.SetPointSize(large.GetPointSize() * 3);
    box.SetFont(large);
    large.SetPointSize(5);
    EXPECT_NE(box.Font().GetPointSize(), 5);
    const Seen big = look(box);
    EXPECT_GT(big.label.height, two.label.height);
    // The width grows only when the text and not the buttons decides it, which is why the font is
    // made three times as large.
    EXPECT_GT(big.client.x, two.client.x);
}

// A text too large for the screen scrolls inside a box that stays within it: every line is
// there to read, none is cut or pushed off the screen, the scroll bar shows without the
// pointer over it and the last line is reached by it. The box has a title bar to move it by.
TEST(MessageBoxWindow, ATextLargerThanTheScreenScrollsInsideIt) {
    std::string manyLines;
    // The line break goes before each line but the first, so the text ends with the last numbered
    // line and not with an empty one.
    for (int i = 1; i <= 3036; ++i)
        manyLines += (i > 1 ? "\n" : "") + std::string("Nie znaleziono przedmiotu nr ") +
                     std::to_string(i) + " (usunięty przez innego użytkownika).";
    // The run of 6000 letters has no space to break at, so wrapping between words alone cannot
    // make it fit. The closing word shows whether the end of the text was kept.
    const std::string wide = "Brak połączenia z bazą danych.\n\n" + std::string("DETAIL: ") +
                             std::string(6000, 'x') + " koniec";
    struct Case {
        const char* name;
        std::string text;
        std::string first;
        std::string last;
    };
    const Case cases[] = {
        {"3,036 lines", manyLines, "Nie znaleziono przedmiotu nr 1 ",
         "nr 3036 (usunięty przez innego użytkownika)."},
        {"a headline and one very long detail", wide, "Brak połączenia z bazą danych.", "x koniec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxRect frame;
        wxRect screen;
        // These start with the opposite of what is expected, so a step that never ran fails the
        // checks instead of passing them.
        bool labelShown = true;
        bool detailsShown = false;
        wxString details;
        bool titleBar = false;
        wxString title;
        bool barShown = false;
        bool lastLineReached = false;
        Driver driver({[&](TASMessageBoxForm& form) {
            frame = placedRect(form);
            // The style flag is what wxWidgets was asked for, and the GTK call tells whether the
            // window is set to be decorated. Both are needed for a title bar.
            titleBar = (form.GetWindowStyleFlag() & wxCAPTION) != 0 &&
                       gtk_window_get_decorated(GTK_WINDOW(form.GetHandle()));
            title = form.GetTitle();
            auto* scrolled = GTK_SCROLLED_WINDOW(form.Details->GetHandle());
            GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scrolled);
            // With overlay scrolling GTK hides the bar until the pointer moves, so it must be off.
            // The bar is mapped only when the window has been laid out, hence the wait.
            barShown = !gtk_scrolled_window_get_overlay_scrolling(scrolled) && bar &&
                       waitFor([&] { return gtk_widget_get_mapped(bar) != 0; });
            GtkAdjustment* down = gtk_scrolled_window_get_vadjustment(scrolled);
            form.Details->ShowPosition(form.Details->GetLastPosition());
            // GTK may move the view later than the call that asks for it, so the position is
            // polled. The end is reached when the top of the view plus its height comes to the
            // full height, less one for rounding: with a height of 1000 and a view of 300, from
            // 699 on.
            lastLineReached = waitFor([&] {
                return gtk_adjustment_get_value(down) + gtk_adjustment_get_page_size(down) >=
                       gtk_adjustment_get_upper(down) - 1;
            });
            // The client area leaves out panels and docks, so a box partly under one of them would
            // fail as well.
            screen = wxDisplay(0u).GetClientArea();
            labelShown = form.Label->IsShown();
            detailsShown = form.Details->IsShown();
            details = form.Details->GetValue();
            // The click comes last because it closes the box, and everything above reads from the
            // open form.
            clickButton(form.OKButton);
        }});
        TASMessageBox box;
        box.Message = c.text;
        box.Buttons = {mbOK};
        EXPECT_EQ(box.Execute(), mrOk);
        EXPECT_FALSE(driver.leftOpen);
        EXPECT_TRUE(screen.Contains(frame))
            << "box " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
        EXPECT_FALSE(labelShown);
        EXPECT_TRUE(detailsShown);
        EXPECT_TRUE(details.StartsWith(wxString::FromUTF8(c.first)));
        EXPECT_TRUE(details.EndsWith(wxString::FromUTF8(c.last)));
        EXPECT_TRUE(titleBar) << "no title bar to move the box by";
        EXPECT_EQ(title, "Tavelon");
        EXPECT_TRUE(barShown) << "the scroll bar shows only under the pointer";
        EXPECT_TRUE(lastLineReached);
    }
}

} // namespace
