// The About box built by itself on a real display: its two states, its texts and its picture.
#include "ui/dialogs/about.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/about_picture.h"
#include "ui/widgets/static_bitmap_ctrl.h"

#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include <chrono>
#include <map>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;

namespace {

wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

class AboutBox : public ::testing::Test {
protected:
    AboutBox()
        : box(new AboutDialog(nullptr, "Tavelon",
                              utf8("Ewidencja przedmiotów i zarządzanie mieniem"), "1.9.30",
                              wxPoint(5, 7))) {}
    ~AboutBox() override { delete box; }

    wxStaticText* line(const char* name) const {
        return dynamic_cast<wxStaticText*>(box->FindWindow(name));
    }
    wxWindow* ok() const { return box->FindWindow(wxID_OK); }
    StaticBitmapCtrl* picture() const {
        return dynamic_cast<StaticBitmapCtrl*>(box->FindWindow("staticBitmapCtrl"));
    }

    // Where every control of the box stands now.
    std::map<wxWindow*, wxRect> places() const {
        std::map<wxWindow*, wxRect> result;
        for (wxWindow* child : box->GetChildren())
            result[child] = child->GetRect();
        return result;
    }

    AboutDialog* box;
};

TEST_F(AboutBox, IsBuiltCentredOnTheDisplayWithItsTextsAndItsPictureCut) {
    EXPECT_EQ(box->GetWindowStyleFlag() & (wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER), 0);
    EXPECT_TRUE(box->GetTitle().empty());
    const wxSize display = wxGetDisplaySize();
    // The whole window as the toolkit knows it: without a frame before any box was shown,
    // else with the window manager's frame of the last one, which the centring takes in.
    const wxSize size = box->GetSize();
    EXPECT_EQ(box->GetPosition(), wxPoint((display.x - size.x) / 2, (display.y - size.y) / 2));
    ASSERT_NE(line("versionLine"), nullptr);
    EXPECT_EQ(line("versionLine")->GetLabel(), "Application version: 1.9.30");
    EXPECT_EQ(line("copyrightLine")->GetLabel(), copyrightLine(buildCopyrightYears()));
    EXPECT_TRUE(box->copyrightYears().empty());
    // The shipped picture is taller than the box shows it.
    ASSERT_NE(picture(), nullptr);
    ASSERT_TRUE(picture()->bitmap().IsOk());
    EXPECT_EQ(picture()->bitmap().GetHeight(), aboutPictureHeight);
    EXPECT_EQ(picture()->GetSize().y, aboutPictureHeight);
    EXPECT_EQ(picture()->GetMaxSize(), picture()->bitmap().GetSize());
    // Both states have their places from the start.
    EXPECT_TRUE(ok()->IsShown());
    EXPECT_TRUE(line("statusLine")->IsShown());
}

TEST_F(AboutBox, ASecondCallOfSetCopyrightYearsReplacesTheFirst) {
    box->setCopyrightYears("2026-2027");
    EXPECT_EQ(box->copyrightYears(), "2026-2027");
    EXPECT_EQ(line("copyrightLine")->GetLabel(), copyrightLine("2026-2027"));
    box->setCopyrightYears("2026-2031");
    EXPECT_EQ(box->copyrightYears(), "2026-2031");
    EXPECT_EQ(line("copyrightLine")->GetLabel(), copyrightLine("2026-2031"));
    EXPECT_EQ(line("copyrightLine")->GetLabel().Find("2027"), wxNOT_FOUND);
}

TEST_F(AboutBox, TheSplashShowsTheStatusInsteadOfOkAndNothingMoves) {
    const auto before = places();
    // The client area: the window manager frames the box once it is shown.
    const wxSize size = box->GetClientSize();
    // Set while the box is not shown, seen once it is.
    box->setStatus(utf8("Łączenie z bazą danych ..."));
    box->setCopyright(utf8("Autorzy programu"));
    box->openStartup();
    ASSERT_TRUE(waitUntilPlaced(*box));
    EXPECT_FALSE(box->IsModal());
    EXPECT_FALSE(ok()->IsShown());
    EXPECT_TRUE(line("statusLine")->IsShownOnScreen());
    EXPECT_EQ(line("statusLine")->GetLabel(), utf8("Łączenie z bazą danych ..."));
    EXPECT_EQ(line("makerLine")->GetLabel(), utf8("Autorzy programu"));
    EXPECT_EQ(box->GetClientSize(), size);
    EXPECT_EQ(places(), before);

    box->closeStartup();
    EXPECT_FALSE(box->IsShown());
    EXPECT_FALSE(box->IsBeingDeleted());

    // The same box as the About box afterwards: OK back, the status line gone, still in place.
    bool okShown = false, statusShown = true, modal = false;
    std::map<wxWindow*, wxRect> during;
    tavelon::test::WhenShown<AboutDialog> driver({[&](AboutDialog& shown) {
                                                     EXPECT_TRUE(waitUntilPlaced(shown));
                                                     okShown = ok()->IsShownOnScreen();
                                                     statusShown = line("statusLine")->IsShown();
                                                     modal = box->IsModal();
                                                     during = places();
                                                     tavelon::test::clickButton(ok());
                                                 }},
                                                 std::chrono::seconds(10), wxID_CANCEL,
                                                 [this] { return box; });
    box->executeAbout();
    EXPECT_FALSE(driver.timedOut || driver.leftOpen) << "the About box did not close on OK";
    EXPECT_TRUE(modal);
    EXPECT_TRUE(okShown);
    EXPECT_FALSE(statusShown);
    EXPECT_EQ(during, before);
}

TEST_F(AboutBox, APictureGivenLaterIsNeitherCutNorLaidOut) {
    const auto before = places();
    // The client area: the window manager frames the box once it is shown.
    const wxSize size = box->GetClientSize();
    const wxBitmap tall(wxImage(180, 400));
    box->setPicture(tall);
    EXPECT_EQ(picture()->bitmap().GetSize(), wxSize(180, 400));
    EXPECT_EQ(picture()->GetMinSize(), wxSize(180, 400));
    EXPECT_EQ(picture()->GetMaxSize(), wxSize(180, 400));
    box->openStartup();
    ASSERT_TRUE(waitUntilPlaced(*box));
    EXPECT_EQ(places(), before);
    EXPECT_EQ(box->GetClientSize(), size);
    box->closeStartup();
}

} // namespace
