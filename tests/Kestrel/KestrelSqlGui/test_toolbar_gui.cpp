// The scroll area, the toolbar and its buttons, and the dialog form, on the screen.

#include "Kestrel/KestrelSqlGui/ASDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/weakref.h>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

// A shown frame to put controls in; gone at the end of the test.
class ToolbarHost : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tavelon", wxDefaultPosition, wxSize(400, 400));
        frame_->Show();
    }
    void TearDown() override { delete frame_.get(); }

    wxWeakRef<wxFrame> frame_;
};

// The toolkit draws later siblings over earlier ones.
bool drawnOverEveryButton(const TASToolbar& toolbar, const wxWindow* strip) {
    const wxWindowList& children = toolbar.GetChildren();
    const int stripAt = children.IndexOf(const_cast<wxWindow*>(strip));
    for (TASToolbarButton* button : toolbar.Buttons())
        if (children.IndexOf(button) > stripAt)
            return false;
    return true;
}

std::vector<int> tops(const std::vector<TASToolbarButton*>& buttons) {
    std::vector<int> out;
    for (auto* b : buttons)
        out.push_back(b->GetPosition().y);
    return out;
}

TEST_F(ToolbarHost, AnOverflowingToolbarShowsTheDownStripThenAfterOneClickTheUpStrip) {
    auto* toolbar = new TASToolbar(frame_);
    toolbar->SetStyle(tsVert);
    toolbar->SetSize(100, 200);
    toolbar->SetButtonsSize(53);
    const int clientHeight = toolbar->GetClientSize().y;
    ASSERT_LT(30 + 3 * 53, clientHeight);
    ASSERT_GT(30 + 4 * 53, clientHeight);
    // Nothing to scroll yet.
    toolbar->AddButton("&Jeden", true, TBitmap(), mrNone, "", nullptr);
    EXPECT_FALSE(toolbar->ArrowStrip(sdBottom)->IsShown());
    for (const char* caption : {"&Dwa", "&Trzy", "&Cztery"})
        toolbar->AddButton(caption, true, TBitmap(), mrNone, "", nullptr);
    const auto buttons = toolbar->Buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(tops(buttons), (std::vector<int>{30, 83, 136, 189}));
    EXPECT_TRUE(toolbar->ArrowStrip(sdBottom)->IsShown());
    EXPECT_TRUE(toolbar->ArrowButton(sdBottom)->IsEnabled());
    EXPECT_EQ(toolbar->ArrowStrip(sdBottom)->GetRect(),
              wxRect(0, clientHeight - 30, toolbar->GetClientSize().x, 30));
    EXPECT_FALSE(toolbar->ArrowStrip(sdTop)->IsShown());
    EXPECT_FALSE(toolbar->ArrowStrip(sdLeft)->IsShown());
    EXPECT_TRUE(drawnOverEveryButton(*toolbar, toolbar->ArrowStrip(sdBottom)));

    clickButton(toolbar->ArrowButton(sdBottom));
    EXPECT_EQ(toolbar->OriginalY(), -53);
    EXPECT_EQ(tops(buttons), (std::vector<int>{-23, 30, 83, 136}));
    EXPECT_TRUE(toolbar->ArrowStrip(sdTop)->IsShown());
    EXPECT_TRUE(toolbar->ArrowButton(sdTop)->IsEnabled());
    EXPECT_EQ(toolbar->ArrowStrip(sdTop)->GetRect(), wxRect(0, 0, toolbar->GetClientSize().x, 30));

    clickButton(toolbar->ArrowButton(sdTop));
    EXPECT_EQ(tops(buttons), (std::vector<int>{30, 83, 136, 189}));
    EXPECT_FALSE(toolbar->ArrowStrip(sdTop)->IsShown());
}

TEST_F(ToolbarHost, ToolbarStyleButtonsAndSeparators) {
    auto* toolbar = new TASToolbar(frame_);
    EXPECT_EQ(toolbar->GetSize(), wxSize(200, 25));
    EXPECT_EQ(toolbar->Style(), tsHoriz);
    TASToolbarButton* first = toolbar->AddButton("&A", true, TBitmap(), mrNone, "", nullptr);
    TASToolbarButton* second =
        toolbar->AddButton("&B", false, TBitmap(), mrNone, "Podpowiedź", nullptr);
    // On the toolbar: its size, its flat look; hints only where given.
    EXPECT_EQ(first->GetSize(), wxSize(25, toolbar->GetClientSize().y));
    EXPECT_TRUE(first->Flat());
    EXPECT_TRUE(first->Face().HasFlag(wxBORDER_NONE));
    EXPECT_EQ(first->Face().GetToolTip(), nullptr);
    EXPECT_EQ(second->Face().GetToolTipText(), wxString::FromUTF8("Podpowiedź"));
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_EQ(first->GetPosition().x, 30);
    EXPECT_EQ(second->GetPosition().x, 55);

    toolbar->SetStyle(tsVert);
    EXPECT_EQ(toolbar->GetSize(), wxSize(25, 200));

    auto* separator = new TASToolbarButton(toolbar);
    separator->SetSeparator(true);
    separator->SetSize(25, 8);
    separator->Move(0, 1000);
    toolbar->Realign();
    EXPECT_FALSE(separator->Face().IsShown());
    toolbar->SetButtonsSize(40);
    EXPECT_EQ(toolbar->Step(), 40);
    // The separator keeps its height and still takes its place in the column.
    EXPECT_EQ(separator->GetSize().y, 8);
    EXPECT_EQ(first->GetSize().y, 40);
    EXPECT_EQ(separator->GetPosition().y, 110);

    toolbar->SetButtonsFlat(false);
    EXPECT_FALSE(first->Flat());
    EXPECT_FALSE(first->Face().HasFlag(wxBORDER_NONE));
}

TEST(DialogForm, FixedCentredWithTheButtonBarDownTheLeft) {
    TASDialogForm form(nullptr, "Przedmioty");
    const long style = form.GetWindowStyleFlag();
    EXPECT_TRUE(style & wxCAPTION);
    for (long icon : {wxSYSTEM_MENU, wxCLOSE_BOX, wxMINIMIZE_BOX, wxMAXIMIZE_BOX, wxRESIZE_BORDER})
        EXPECT_FALSE(style & icon) << icon;

    form.SetClientSize(500, 320);
    TASToolbar& bar = form.ButtonBar();
    EXPECT_EQ(bar.Style(), tsVert);
    EXPECT_EQ(bar.ButtonsSize(), 53);
    EXPECT_EQ(bar.Step(), 53);
    EXPECT_EQ(bar.GetRect(), wxRect(0, 0, 100, 320));

    // The form's own button, then one added as a dialog adds its user buttons.
    auto* own = new TASToolbarButton(&bar);
    own->SetCaption("&OK");
    own->Move(0, 1);
    TASToolbarButton* added = bar.AddButton("&Anuluj", true, TBitmap(), mrCancel, "", nullptr);
    EXPECT_EQ(own->GetRect(), wxRect(0, 30, bar.GetClientSize().x, 53));
    EXPECT_EQ(added->GetRect(), wxRect(0, 83, bar.GetClientSize().x, 53));

    // A subclass may move the bar.
    form.SetAlign(&bar, alRight);
    EXPECT_EQ(bar.GetRect(), wxRect(400, 0, 100, 320));

    wxPoint offCentre(-1000, -1000);
    wxSize frame;
    WhenShown<TASDialogForm> driver({[&](TASDialogForm& shown) {
        const wxRect rect = placedRect(shown);
        const wxRect screen = wxDisplay(&shown).GetGeometry();
        offCentre = wxPoint(rect.x + rect.width / 2 - (screen.x + screen.width / 2),
                            rect.y + rect.height / 2 - (screen.y + screen.height / 2));
        frame = rect.GetSize() - shown.GetClientSize();
        shown.EndModal(mrOk);
    }});
    EXPECT_EQ(form.ShowModal(), mrOk);
    // Centred by the toolkit before the window manager has told it the frame it adds (the first
    // window of a process, on a busy machine): off by half that frame, and by as much again when
    // the window then grows back, downwards, to the client size the frame had taken from it.
    EXPECT_LE(std::abs(offCentre.x), frame.x + 1) << offCentre.y;
    EXPECT_LE(std::abs(offCentre.y), frame.y + 1) << offCentre.x;
}

// A form given a default size too short for its bar, as the record browsers are, shows every
// button once on screen: taller, or the bar in two columns, never behind an arrow.
TEST(DialogForm, ShowsEveryButtonOfItsBarWithoutArrows) {
    for (int count : {10, 16}) {
        TASDialogForm form(nullptr, "Spisy");
        for (int i = 0; i < count; ++i)
            form.ButtonBar().AddButton("&Przycisk " + std::to_string(i + 1), true, TBitmap(),
                                       mrNone, "", nullptr);
        form.SetSize(748, 500);
        std::vector<std::string> hidden;
        WhenShown<TASDialogForm> driver({[&](TASDialogForm& shown) {
            EXPECT_TRUE(waitUntilPlaced(shown));
            TASToolbar& bar = shown.ButtonBar();
            const auto hiddenNow = [&bar] {
                std::vector<std::string> out;
                const wxRect inside(wxPoint(0, 0), bar.GetClientSize());
                for (auto side : {sdLeft, sdRight, sdTop, sdBottom})
                    if (bar.ArrowStrip(side)->IsShown())
                        out.push_back("arrow strip " + std::to_string(side));
                for (TASToolbarButton* button : bar.Buttons())
                    if (!inside.Contains(button->GetRect()))
                        out.push_back(button->Caption() + " at " +
                                      std::to_string(button->GetRect().y) + " in " +
                                      std::to_string(inside.height));
                return out;
            };
            // The bar is laid out again at the size the window was placed at.
            waitFor([&] { return hiddenNow().empty(); });
            hidden = hiddenNow();
            shown.EndModal(mrOk);
        }});
        form.ShowModal();
        EXPECT_EQ(hidden, std::vector<std::string>{}) << count << " buttons";
    }
}

TEST(ToolbarButton, ClosesItsModalFormWithItsResultAfterItsHandlerRan) {
    TASDialogForm form(nullptr);
    std::vector<std::string> events;
    auto* keepOpen = new TASToolbarButton(&form.ButtonBar());
    keepOpen->SetCaption("&Odśwież");
    keepOpen->OnClick = [&](TObject*) { events.push_back("odśwież"); };
    auto* ok = new TASToolbarButton(&form.ButtonBar());
    ok->SetCaption("&OK");
    ok->SetModalResult(mrOk);
    ok->Move(0, 500);
    TObject* sender = nullptr;
    ok->OnClick = [&](TObject* s) {
        sender = s;
        events.push_back(form.IsModal() ? "ok while open" : "ok after close");
    };
    // Parented on the bar: its size and look.
    EXPECT_EQ(ok->GetSize().y, 53);
    EXPECT_TRUE(ok->Flat());

    WhenShown<TASDialogForm> driver({[&](TASDialogForm&) { clickButton(&keepOpen->Face()); },
                                     [&](TASDialogForm& shown) {
                                         EXPECT_TRUE(shown.IsModal());
                                         clickButton(&ok->Face());
                                     }});
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(events, (std::vector<std::string>{"odśwież", "ok while open"}));
    EXPECT_EQ(sender, static_cast<IToolbarButton*>(ok));
    EXPECT_FALSE(driver.leftOpen);
}

TEST(ToolbarButton, AHandlerThatClearsTheResultKeepsTheFormOpen) {
    TASDialogForm form(nullptr);
    auto* save = form.ButtonBar().AddButton("&Zapisz", true, TBitmap(), mrOk, "",
                                            [&](TObject*) { form.SetReturnCode(mrNone); });
    WhenShown<TASDialogForm> driver({[&](TASDialogForm&) { clickButton(&save->Face()); }});
    EXPECT_EQ(form.ShowModal(), wxID_ABORT);
    EXPECT_TRUE(driver.leftOpen);
}

// The work a press starts lets events through (its progress or message box runs a modal loop):
// a second press of the same button then starts nothing, and once the work is over the button
// starts it again. A handler that closes the form with its button is no trouble either.
TEST(ToolbarButton, APressWhileItsWorkRunsStartsNothing) {
    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "Tavelon");
    auto* button = new TASToolbarButton(owner);
    button->SetCaption("&Przelicz");
    int started = 0;
    button->OnClick = [&](TObject*) {
        ++started;
        // Pressed again from inside the work, as a second Enter reaches it.
        if (started == 1)
            button->Click();
    };
    button->Click();
    EXPECT_EQ(started, 1);
    button->Click();
    EXPECT_EQ(started, 2) << "the button starts its work again once the first run is over";

    auto* closing = new TASToolbarButton(owner);
    closing->SetCaption("&Zamknij");
    closing->OnClick = [&](TObject*) { delete closing; };
    closing->Click();
    delete owner;
}

} // namespace
