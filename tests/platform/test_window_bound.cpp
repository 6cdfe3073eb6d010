// A window's continuation of work it started: called while the window lives, dropped after.
#include "platform/wx/window_bound.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <string>

using tavelon::platform::boundTo;

namespace {

TEST(WindowBound, AContinuationRunsOnlyWhileItsWindowExists) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Tavelon");
    std::string got;
    auto done = boundTo(frame, [&](const std::string& result, int count) {
        got = result + " " + std::to_string(count);
    });
    done(std::string("gotowe"), 3);
    EXPECT_EQ(got, "gotowe 3");
    delete frame;
    got.clear();
    done(std::string("za późno"), 1);
    EXPECT_EQ(got, "") << "the window was closed before the work ended";
}

} // namespace
