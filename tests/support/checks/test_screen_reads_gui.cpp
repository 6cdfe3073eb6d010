// What the tests read back from the X server: the window manager's stacking and active window,
// the places the server holds, and a part of the screen as it shows. A walk's every look relies
// on them; a fault here would pass a misplaced window or read a picture of the wrong place.

#include "tavelon/test/screen_picture.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_look.h"
#include "tavelon/test/window_stacking.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::test;

namespace {

// A frame of that title and client size; the client painted in two colours (the left half
// and the right), so that a picture shows which part of it stands where.
std::unique_ptr<wxFrame> paintedFrame(const char* title, const wxSize& client, const wxPoint& at) {
    auto frame =
        std::make_unique<wxFrame>(nullptr, wxID_ANY, wxString::FromUTF8(title), at, wxDefaultSize);
    frame->SetClientSize(client);
    frame->Bind(wxEVT_PAINT, [raw = frame.get()](wxPaintEvent&) {
        wxPaintDC dc(raw);
        const wxSize size = raw->GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(200, 30, 60)));
        dc.DrawRectangle(0, 0, size.x / 2, size.y);
        dc.SetBrush(wxBrush(wxColour(20, 90, 210)));
        dc.DrawRectangle(size.x / 2, 0, size.x - size.x / 2, size.y);
    });
    frame->Show();
    return frame;
}

wxRect clientOnScreen(wxWindow& window) {
    return wxRect(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize());
}

std::string text(const wxRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

std::vector<std::string> texts(const std::vector<wxRect>& rects) {
    std::vector<std::string> out;
    for (const wxRect& rect : rects)
        out.push_back(text(rect));
    return out;
}

TEST(ServerReads, StackingActiveWindowAndPlacesFollowTheWindows) {
    ASSERT_TRUE(windowManagerRuns());
    const std::string lowerTitle = "Okno dolne – źródło";
    const std::string upperTitle = "Okno górne – żółć";
    auto lower = paintedFrame(lowerTitle.c_str(), wxSize(300, 200), wxPoint(40, 40));
    ASSERT_TRUE(waitUntilPlaced(*lower));
    auto upper = paintedFrame(upperTitle.c_str(), wxSize(260, 150), wxPoint(400, 300));
    ASSERT_TRUE(waitUntilPlaced(*upper));
    upper->Raise();
    ASSERT_TRUE(waitFor([&] { return activeTitle() == upperTitle; }))
        << "active: \"" << activeTitle() << "\"";
    const wxString upperName = wxString::FromUTF8(upperTitle);
    const wxString lowerName = wxString::FromUTF8(lowerTitle);
    EXPECT_TRUE(stackedAbove(upperName, lowerName)) << ::testing::PrintToString(stackedTitles());
    EXPECT_FALSE(stackedAbove(lowerName, upperName));
    const auto titles = stackedTitles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), upperTitle), 1);

    // The client area where the toolkit has it; the frame around it, its title bar on top.
    for (wxFrame* frame : {lower.get(), upper.get()}) {
        const std::vector<wxRect> inside = serverRects(frame->GetTitle());
        ASSERT_EQ(texts(inside), std::vector<std::string>{text(clientOnScreen(*frame))})
            << frame->GetTitle();
        EXPECT_EQ(serverSizes(frame->GetTitle()), std::vector<wxSize>{frame->GetClientSize()});
        const std::vector<wxRect> framed = serverRects(frame->GetTitle(), true);
        ASSERT_EQ(framed.size(), 1u);
        EXPECT_TRUE(framed.front().Contains(inside.front()));
        EXPECT_GT(inside.front().y - framed.front().y,
                  framed.front().GetBottom() - inside.front().GetBottom());
    }
    EXPECT_TRUE(serverRects("Okno, którego nie ma").empty());

    // Once the upper window is gone, its id names nothing: asked about, it has no title, and
    // the program goes on.
    const std::string id = activeWindowId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(windowTitle(id), upperTitle);
    upper.reset();
    ASSERT_TRUE(waitFor([&] { return letGo(upperTitle); }))
        << ::testing::PrintToString(stackedTitles());
    EXPECT_EQ(windowTitle(id), "");
    EXPECT_EQ(activeTitle(), lowerTitle);
    EXPECT_TRUE(serverRects(upperName).empty());
}

TEST(ScreenPart, ShowsTheWindowsContentsWhereTheyStand) {
    auto frame = paintedFrame("Obraz okna", wxSize(240, 120), wxPoint(100, 80));
    wxImage picture;
    const wxRect area = shoot(*frame, picture);
    ASSERT_FALSE(area.IsEmpty());
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(text(area),
              text(frame->GetScreenRect().Intersect(wxDisplay(frame.get()).GetGeometry())));
    EXPECT_EQ(picture.GetSize(), area.GetSize());
    const wxRect client = clientOnScreen(*frame);
    const auto shown = [&](int x, int y) {
        const wxPoint at = wxPoint(x, y) + client.GetTopLeft() - area.GetTopLeft();
        return wxColour(picture.GetRed(at.x, at.y), picture.GetGreen(at.x, at.y),
                        picture.GetBlue(at.x, at.y))
            .GetAsString(wxC2S_HTML_SYNTAX)
            .utf8_string();
    };
    // Each half where it is painted, up to its edges.
    for (const wxPoint left : {wxPoint(0, 0), wxPoint(119, 0), wxPoint(0, 119), wxPoint(60, 60)})
        EXPECT_EQ(shown(left.x, left.y), "#C81E3C") << left.x << "," << left.y;
    for (const wxPoint right :
         {wxPoint(120, 0), wxPoint(239, 0), wxPoint(239, 119), wxPoint(180, 60)})
        EXPECT_EQ(shown(right.x, right.y), "#145AD2") << right.x << "," << right.y;

    // A part beyond the screen is no picture.
    const wxRect screen = wxDisplay(frame.get()).GetGeometry();
    EXPECT_FALSE(screenPart(wxRect(screen.GetRight() - 10, 0, 40, 40)).IsOk());
    EXPECT_TRUE(screenPart(wxRect(screen.GetRight() - 39, 0, 40, 40)).IsOk());
}

} // namespace
