// The scrolling tool bar on a real window: scroll buttons, Alt keys through the parent's
// accelerator table, and the settings popup.
#include "tavelon/test/window_keys.h"
#include "tests/ui/widgets/shown_frame.h"
#include "ui/widgets/button.h"
#include "ui/widgets/tool_bar.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <functional>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::KeyReleases;
using tavelon::test::ShownFrame;
using tavelon::test::waitFor;

namespace {

// A bar of seven labelled tools is put in a frame too low for them, so it must scroll. The tests
// click the scroll buttons, type Alt keys and use the settings popup, then read the tools'
// position and the button ids that reached the frame. BrowserBar holds this set-up, and its clicks
// list records each tool event the frame receives. Keys are simulated for the whole desktop, so
// the frame must have the focus, and a test waits for a key's release before it goes on.
const char* const browserLabels[] = {"&Add",     "&Delete", "&Edit", "&Filters", "E&xport / Import",
                                     "&History", "&Print"};
// The tools get ids 100 to 106 in label order, so firstId + 4 is "E&xport / Import".
constexpr int firstId = 100;

wxBitmap picture32() {
    wxBitmap bitmap(32, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    // Takes the bitmap out of the drawing context before it is returned; a bitmap still selected
    // there should not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The table browser's bar: vertical, 32 x 32 pictures, seven buttons, in a frame 300 high.
class BrowserBar {
public:
    BrowserBar()
        : frame(wxSize(240, 300)) {
        frame->SetClientSize(240, 300);
        text = new wxTextCtrl(frame.get(), wxID_ANY);
        bar = new ToolBar(frame.get(), wxVERTICAL);
        // Set before the tools are added and realized, so they are laid out for 32 x 32 pictures.
        bar->toolBar()->SetToolBitmapSize(wxSize(32, 32));
        for (int i = 0; i < 7; ++i)
            bar->addButton(firstId + i, browserLabels[i], picture32(), "pomoc");
        bar->realize();
        frame->GetSizer()->Add(text, 0, wxEXPAND);
        // The text keeps its own height and the bar gets the rest, so the bar has less than 300
        // pixels.
        frame->GetSizer()->Add(bar, 1, wxEXPAND);
        // Tool events travel up from the bar to its parent, which is where an owner would handle
        // them.
        frame->Bind(wxEVT_TOOL, [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
        frame.showWithFocusIn(text);
    }

    wxWindow* back() const { return bar->FindWindow(ToolBar::backButtonId); }
    wxWindow* forward() const { return bar->FindWindow(ToolBar::forwardButtonId); }
    // 0 at the start, and negative once the tools have moved up.
    int toolsAt() const { return bar->toolBar()->GetPosition().y; }
    // Opens the settings popup as a right click does; while it is open, looks at the menu and
    // types the key given (Escape closes it).
    void rightClick(const std::function<void(wxMenu&)>& look, int key) {
        // Counted before the popup opens, so an earlier release of the same key cannot satisfy the
        // wait at the end.
        const int releases = released.of(key);
        bool opened = false;
        auto onOpen = [&](wxMenuEvent& event) {
            event.Skip();
            // The menu is looked at, and the key typed, for the first opening alone.
            if (opened || !event.GetMenu())
                return;
            opened = true;
            look(*event.GetMenu());
            // The key is put off until the event loop runs again, when the menu is open to receive
            // it. Typed right here, it could arrive before the menu does.
            bar->CallAfter([key] { wxUIActionSimulator().Char(key); });
        };
        bar->Bind(wxEVT_MENU_OPEN, onOpen);
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, bar->GetId(),
                                 bar->ClientToScreen(wxPoint(10, 10)));
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
        // onOpen refers to locals of this function, so it must not stay bound after the return.
        bar->Unbind(wxEVT_MENU_OPEN, onOpen);
        EXPECT_TRUE(opened);
        // The popup took the key's press; its release comes to the window once the popup is gone.
        EXPECT_TRUE(waitFor([&] { return released.of(key) > releases; }))
            << "the key never came up in the window after the popup";
    }

    // Declared before the frame, so it exists before the window does and is destroyed after it.
    KeyReleases released;
    ShownFrame frame;
    wxTextCtrl* text = nullptr;
    ToolBar* bar = nullptr;
    std::vector<int> clicks;
};

TEST(ToolBar, ScrollsForwardToTheLastToolAndBack) {
    BrowserBar b;
    const int content = b.bar->toolBar()->GetBestSize().y;
    // The scrolling checks below mean nothing if the tools fit, so the test stops here in that
    // case.
    ASSERT_GT(content, 300) << "seven tools with text should not fit";
    EXPECT_FALSE(b.back()->IsShown());
    EXPECT_TRUE(b.forward()->IsShown());
    EXPECT_EQ(b.toolsAt(), 0);
    // All tools stay in one column, however far it scrolls, and in full breadth.
    EXPECT_GE(b.bar->toolBar()->GetSize().y, content);
    EXPECT_EQ(b.bar->toolBar()->GetSize().x, b.bar->toolBar()->GetBestSize().x);
    EXPECT_GE(b.bar->toolBar()->GetParent()->GetSize().x, b.bar->toolBar()->GetBestSize().x);

    int clicksToEnd = 0;
    // The bound of 30 ends the loop if the forward button never hides; the assertion after it then
    // fails.
    while (b.forward()->IsShown() && clicksToEnd < 30) {
        clickButton(b.forward());
        ++clicksToEnd;
        EXPECT_EQ(b.toolsAt(), -32 * clicksToEnd);
        EXPECT_TRUE(b.back()->IsShown());
    }
    ASSERT_FALSE(b.forward()->IsShown());
    wxWindow* area = b.bar->toolBar()->GetParent();
    // The last tool is in view, and one click earlier it was not.
    EXPECT_LE(content + b.toolsAt(), area->GetSize().y);
    // content plus the position is the lower edge of the tools within the area. Adding 32 takes
    // back the last click, and the forward button's height is subtracted because it still took up
    // room at that point.
    EXPECT_GT(content + b.toolsAt() + 32, area->GetSize().y - b.forward()->GetSize().y - 10);

    b.bar->setStepSize(50);
    clickButton(b.back());
    // A new step applies from the next click, wherever the tools stand: from -192, for example, a
    // step of 50 leads to -142.
    EXPECT_EQ(b.toolsAt(), -32 * clicksToEnd + 50);
    EXPECT_TRUE(b.forward()->IsShown());
    while (b.back()->IsShown())
        clickButton(b.back());
    // The distance need not be a multiple of 50, so the last click has to stop short at 0 and not
    // run past it.
    EXPECT_EQ(b.toolsAt(), 0);
}

TEST(ToolBar, IconsOnlyReturnsToTheStartWithTheBackButtonHidden) {
    BrowserBar b;
    const int withText = b.bar->toolBar()->GetBestSize().y;
    clickButton(b.forward());
    clickButton(b.forward());
    ASSERT_EQ(b.toolsAt(), -64);
    // Both start as the opposite of what is expected, so a menu that was never looked at fails the
    // checks.
    bool textTicked = false, iconsTicked = true;
    // The i typed into the popup chooses "&Icons only" by its marked letter, and the t further
    // down chooses "&Text and icons".
    b.rightClick(
        [&](wxMenu& menu) {
            textTicked = menu.IsChecked(ToolBar::textAndIconsId);
            iconsTicked = menu.IsChecked(ToolBar::iconsOnlyId);
        },
        'i');
    EXPECT_TRUE(textTicked);
    EXPECT_FALSE(iconsTicked);
    EXPECT_FALSE(b.bar->toolBar()->HasFlag(wxTB_TEXT));
    EXPECT_EQ(b.toolsAt(), 0);
    EXPECT_FALSE(b.back()->IsShown());
    const int iconsOnly = b.bar->toolBar()->GetBestSize().y;
    EXPECT_LT(iconsOnly, withText);
    wxWindow* area = b.bar->toolBar()->GetParent();
    // Whether seven bare icons fit depends on the platform's sizes, so the button is compared with
    // the measured heights and not with a fixed answer.
    EXPECT_EQ(b.forward()->IsShown(), iconsOnly > area->GetSize().y);

    // The popup now ticks icons only, and text comes back.
    b.rightClick(
        [&](wxMenu& menu) {
            textTicked = menu.IsChecked(ToolBar::textAndIconsId);
            iconsTicked = menu.IsChecked(ToolBar::iconsOnlyId);
        },
        't');
    EXPECT_FALSE(textTicked);
    EXPECT_TRUE(iconsTicked);
    EXPECT_TRUE(b.bar->toolBar()->HasFlag(wxTB_TEXT));
    EXPECT_TRUE(b.forward()->IsShown());
}

TEST(ToolBar, ARightClickOnANewBarOffersTextAndIconsTicked) {
    BrowserBar b;
    wxString title, first, second;
    bool textTicked = false, iconsTicked = true;
    b.rightClick(
        [&](wxMenu& menu) {
            title = menu.GetTitle();
            first = menu.GetLabel(ToolBar::textAndIconsId);
            second = menu.GetLabel(ToolBar::iconsOnlyId);
            textTicked = menu.IsChecked(ToolBar::textAndIconsId);
            iconsTicked = menu.IsChecked(ToolBar::iconsOnlyId);
        },
        WXK_ESCAPE);
    EXPECT_EQ(title, "Toolbar settings");
    EXPECT_EQ(first, "&Text and icons");
    EXPECT_EQ(second, "&Icons only");
    EXPECT_TRUE(textTicked);
    EXPECT_FALSE(iconsTicked);
    // Closing it changes nothing.
    EXPECT_TRUE(b.bar->toolBar()->HasFlag(wxTB_TEXT));
    // The frame also listens for tool events, and opening and closing the popup must not send it
    // any.
    EXPECT_TRUE(b.clicks.empty());
}

TEST(ToolBar, AltAndTheLetterReachTheOwnerWhileTheButtonIsEnabled) {
    BrowserBar b;
    // The Alt keys work through the accelerator table of the window with the focus, so it has to
    // be inside the frame.
    ASSERT_EQ(wxWindow::FindFocus(), b.text);
    wxUIActionSimulator keys;
    const auto altAnd = [&](char letter) {
        // The result says that the keys went through, not that a button reacted: Alt+A gives true
        // for the disabled button as well. The clicks list is what shows a reaction.
        return b.released.typed([&] { keys.Char(letter, wxMOD_ALT); }, WXK_ALT);
    };
    EXPECT_TRUE(altAnd('a'));
    EXPECT_EQ(b.clicks, std::vector<int>{firstId});

    b.bar->EnableButton(firstId, false);
    EXPECT_FALSE(b.bar->toolBar()->GetToolEnabled(firstId));
    EXPECT_TRUE(altAnd('a'));
    // Still the one click from before, so the disabled button's key did nothing.
    EXPECT_EQ(b.clicks, std::vector<int>{firstId});
    // The other letters still work: "E&xport / Import" is Alt+X.
    EXPECT_TRUE(altAnd('x'));
    EXPECT_EQ(b.clicks, (std::vector<int>{firstId, firstId + 4}));

    b.bar->EnableButton(firstId, true);
    EXPECT_TRUE(altAnd('a'));
    // The key works again after enabling, with no need to add the button or realize the bar anew.
    EXPECT_EQ(b.clicks, (std::vector<int>{firstId, firstId + 4, firstId}));
}

TEST(ToolBar, AToolClickReachesTheOwnersHandlerWithTheButtonsId) {
    BrowserBar b;
    tavelon::test::clickTool(b.bar->toolBar(), firstId + 2);
    EXPECT_EQ(b.clicks, std::vector<int>{firstId + 2});
    // The scroll buttons' clicks stay inside the bar.
    clickButton(b.forward());
    // The list is unchanged by the scroll click, so an owner never has to filter out the ids of
    // the scroll buttons.
    EXPECT_EQ(b.clicks, std::vector<int>{firstId + 2});
}

} // namespace
