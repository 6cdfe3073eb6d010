// The box layouts and the grid aligner on the screen: they place their children when they are
// resized or get a child.

#include "Kestrel/KestrelSqlGui/ibox.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"

#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

using namespace tavelon::kestrel;

using tavelon::test::processPending;

namespace {

// Gives the tests a shown frame as parent for their boxes. The children are plain panels owned by
// their box, and the box by the frame, so the tests delete nothing else at their end.
class BoxHost : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tavelon", wxDefaultPosition, wxSize(600, 600));
        frame_->Show();
    }
    void TearDown() override { delete frame_.get(); }

    // A weak reference turns null when the frame is destroyed, so the delete in TearDown does
    // nothing if the frame has already gone.
    wxWeakRef<wxFrame> frame_;
};

TEST_F(BoxHost, AVerticalBoxSharesItsHeightAndFollowsItsSize) {
    auto* box = new IVBox(frame_);
    box->SetSize(100, 400);
    auto* first = new wxPanel(box);
    auto* second = new wxPanel(box);
    // The toolkit runs what it has queued (the realignment after a new child).
    processPending(1);
    // 400 less three gaps of 5 is 385, so each half is 192.5, truncated to 192; the second starts
    // at 5 + 192 + 5 = 202.
    EXPECT_EQ(first->GetRect(), wxRect(5, 5, 90, 192));
    EXPECT_EQ(second->GetRect(), wxRect(5, 202, 90, 192));

    box->setStretch(first, 2.0f);
    // No events are processed before the next check, so the box has to place its children inside
    // the resize itself.
    box->SetSize(100, 300);
    // unit = 285 / 3 = 95
    EXPECT_EQ(first->GetRect(), wxRect(5, 5, 90, 190));
    EXPECT_EQ(second->GetRect(), wxRect(5, 200, 90, 95));

    box->setFixedHeight(second, 50);
    box->setKeepWidth(second, true);
    second->SetSize(40, 10);
    box->Realign();
    // The fixed 50 comes off first: 300 - 15 - 50 = 235 for the stretching panel. The kept width
    // of 40 is centred in the slot of 90, at 5 + 25 = 30.
    EXPECT_EQ(first->GetRect(), wxRect(5, 5, 90, 235));
    EXPECT_EQ(second->GetRect(), wxRect(30, 245, 40, 50));
}

TEST_F(BoxHost, AHorizontalBoxWithAlignmentDisabledPlacesEverythingOnceAtTheEnd) {
    auto* box = new IHBox(frame_);
    box->SetSize(320, 60);
    box->DisableAlign();
    std::vector<wxPanel*> panels;
    for (int i = 0; i < 3; ++i)
        panels.push_back(new wxPanel(box, wxID_ANY, wxDefaultPosition, wxSize(1, 1)));
    // Gives a queued realignment its chance to run; the panels must still be 1 by 1 because
    // alignment is disabled.
    processPending(1);
    EXPECT_EQ(panels[0]->GetSize(), wxSize(1, 1));
    box->EnableAlign();
    EXPECT_EQ(panels[0]->GetRect(), wxRect(5, 5, 100, 50));
    EXPECT_EQ(panels[1]->GetRect(), wxRect(110, 5, 100, 50));
    EXPECT_EQ(panels[2]->GetRect(), wxRect(215, 5, 100, 50));
}

TEST_F(BoxHost, AChildThatLeavesTheBoxTakesItsSettingsWithIt) {
    auto* box = new IVBox(frame_);
    box->SetSize(100, 400);
    auto* kept = new wxPanel(box);
    auto* gone = new wxPanel(box);
    box->setFixedHeight(gone, 100);
    box->setStretch(gone, 3.0f);
    // The address is kept for comparison alone and never followed, since the panel behind it is
    // about to be deleted.
    const void* address = gone;
    delete gone;
    // A window made next often lands where the last one was.
    auto* next = new wxPanel(box);
    if (static_cast<const void*>(next) != address)
        GTEST_SKIP() << "the new window got another address";
    box->Realign();
    // Leftover settings would give the new panel a fixed 100 and this one 285; equal halves of 192
    // show they were dropped.
    EXPECT_EQ(kept->GetRect(), wxRect(5, 5, 90, 192));
    EXPECT_EQ(next->GetRect(), wxRect(5, 202, 90, 192));
}

TEST_F(BoxHost, TheGridAlignerFlowsItsPanelsAndScrollsThem) {
    auto* aligner = new IVGridAligner(frame_);
    aligner->SetSize(300, 60);
    const int width = aligner->GetClientSize().x;
    // The rows below need room for two panels of 120 but not for three, whatever width a scroll
    // bar takes.
    ASSERT_GE(width, 240);
    ASSERT_LT(width, 360);
    std::vector<wxPanel*> panels;
    for (int i = 0; i < 3; ++i)
        panels.push_back(new wxPanel(aligner, wxID_ANY, wxDefaultPosition, wxSize(120, 50)));
    processPending(1);
    EXPECT_EQ(panels[0]->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(panels[1]->GetPosition(), wxPoint(120, 0));
    EXPECT_EQ(panels[2]->GetPosition(), wxPoint(0, 50));

    aligner->Scroll(0, 4);
    // Four scroll steps are 40 pixels. Realign has to take them off each top, or the panels would
    // jump back to the unscrolled place.
    ASSERT_EQ(aligner->scrollPosition(), 40);
    aligner->Realign();
    EXPECT_EQ(panels[0]->GetPosition(), wxPoint(0, -40));
    EXPECT_EQ(panels[1]->GetPosition(), wxPoint(120, -40));
    EXPECT_EQ(panels[2]->GetPosition(), wxPoint(0, 10));
}

} // namespace
