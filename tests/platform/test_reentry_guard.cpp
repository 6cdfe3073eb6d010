// One start at a time for a handler whose work lets events through, on the toolkit's controls.
#include "platform/wx/reentry_guard.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>

#include <memory>
#include <optional>

using tavelon::platform::ReentryGuard;

namespace {

TEST(ReentryGuard, OneTurnAtATimeWithItsControlDisabledMeanwhile) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Tavelon");
    auto* start = new wxButton(frame, wxID_ANY, "Start");
    auto* off = new wxButton(frame, wxID_ANY, "Wyłączony");
    off->Disable();
    ReentryGuard guard;
    {
        auto turn = guard.enter(start);
        ASSERT_TRUE(turn);
        EXPECT_TRUE(guard.running());
        EXPECT_FALSE(start->IsEnabled());
        EXPECT_FALSE(guard.enter(start)) << "a second start while the first runs";
        // A turn handed on (moved) still ends once.
        std::optional<ReentryGuard::Turn> moved(std::move(*turn));
        turn.reset();
        EXPECT_TRUE(guard.running());
    }
    EXPECT_FALSE(guard.running());
    EXPECT_TRUE(start->IsEnabled());
    // A control disabled before the work stays disabled after it.
    EXPECT_TRUE(guard.enter(off));
    EXPECT_FALSE(off->IsEnabled());
    // The work destroyed its control, then the window holding the guard.
    {
        auto owned = std::make_unique<ReentryGuard>();
        auto turn = owned->enter(start);
        ASSERT_TRUE(turn);
        delete start;
        owned.reset();
    }
    delete frame;
}

} // namespace
