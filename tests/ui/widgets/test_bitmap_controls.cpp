// The picture panel, the lamp and the bold heading on a real window.
#include "tests/ui/widgets/shown_frame.h"
#include "ui/core/file_helpers.h"
#include "ui/widgets/bold_static_text.h"
#include "ui/widgets/led.h"
#include "ui/widgets/static_bitmap_ctrl.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

using namespace tavelon::ui;
using tavelon::test::ShownFrame;

namespace {

// Returns a plain blue bitmap, so the tests below depend on its size alone.
wxBitmap filled(int width, int height) {
    wxBitmap bitmap(width, height);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    // The bitmap is taken out of the device context before it is returned: the toolkit does not
    // allow a bitmap still selected in one to be used freely elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Whether the bitmap shows exactly the picture file (colours and transparency).
bool showsFile(const wxBitmap& bitmap, const wxString& file) {
    // A picture that is invalid or a file that will not load counts as a mismatch, so a missing
    // file fails the expectation instead of comparing two empty images.
    wxImage expected;
    if (!bitmap.IsOk() || !expected.LoadFile(imagePath(file), wxBITMAP_TYPE_PNG))
        return false;
    const wxImage shown = bitmap.ConvertToImage();
    // Size and transparency are settled first because the comparisons below take their length from
    // the shown image alone; a smaller expected image would be read past its end.
    if (shown.GetSize() != expected.GetSize() || shown.HasAlpha() != expected.HasAlpha())
        return false;
    // The colour data holds three bytes a pixel, so a 16 x 16 picture compares 768 bytes. The
    // transparency is a separate array with one byte a pixel, 256 for the same picture.
    const int pixels = shown.GetWidth() * shown.GetHeight();
    if (!std::equal(shown.GetData(), shown.GetData() + 3 * pixels, expected.GetData()))
        return false;
    return !shown.HasAlpha() ||
           std::equal(shown.GetAlpha(), shown.GetAlpha() + pixels, expected.GetAlpha());
}

TEST(StaticBitmapCtrl, APictureFixesTheSizeLimitsAndANullOneKeepsThem) {
    ShownFrame frame;
    auto* control = new StaticBitmapCtrl(frame.get(), wxID_ANY, filled(20, 10));
    EXPECT_EQ(control->GetMinSize(), wxSize(20, 10));
    EXPECT_EQ(control->GetMaxSize(), wxSize(20, 10));

    // An invalid bitmap removes the picture but leaves both limits at 20 x 10, so the layout does
    // not collapse while there is nothing to show.
    control->setBitmap(wxNullBitmap);
    EXPECT_FALSE(control->bitmap().IsOk());
    EXPECT_EQ(control->GetMinSize(), wxSize(20, 10));
    EXPECT_EQ(control->GetMaxSize(), wxSize(20, 10));

    // The new picture is smaller than the old one both ways, so the minimum has to follow it down
    // and not just grow.
    control->setBitmap(filled(7, 9));
    EXPECT_EQ(control->GetMinSize(), wxSize(7, 9));
    // Its own picture given back changes nothing.
    control->setBitmap(control->bitmap());
    EXPECT_EQ(control->bitmap().GetSize(), wxSize(7, 9));
    frame.showWithFocusIn(nullptr);
}

TEST(StaticBitmapCtrl, TwoStepCreationSetsThePictureOnlyOnceTheWindowExists) {
    ShownFrame frame;
    // The default constructor has no parent and so no window yet; Create() must take the picture
    // and set the minimum size as the one-step constructor does.
    auto* control = new StaticBitmapCtrl;
    EXPECT_TRUE(control->Create(frame.get(), wxID_ANY, filled(12, 12)));
    EXPECT_EQ(control->bitmap().GetSize(), wxSize(12, 12));
    EXPECT_EQ(control->GetMinSize(), wxSize(12, 12));
}

TEST(Led, StartsGreenAndOffAndShowsANewColourAtOnce) {
    ShownFrame frame;
    auto* led = new Led(frame.get());
    EXPECT_EQ(led->GetSize(), wxSize(16, 16));
    // The name is the one of the bitmap control, not one of the lamp's own.
    EXPECT_EQ(led->GetName(), "staticBitmapCtrl");
    EXPECT_EQ(led->color(), Led::Green);
    EXPECT_FALSE(led->getActive());
    EXPECT_TRUE(showsFile(led->bitmap(), "led_green_off_15.png"));

    // Colour and state are changed in turn, and each setter must keep what the other has set: red
    // after "on" gives led_red_on_15.png, and "off" after that gives led_red_off_15.png.
    led->setActive(true);
    EXPECT_TRUE(showsFile(led->bitmap(), "led_green_on_15.png"));
    led->setColor(Led::Red);
    EXPECT_EQ(led->color(), Led::Red);
    EXPECT_TRUE(led->getActive());
    EXPECT_TRUE(showsFile(led->bitmap(), "led_red_on_15.png"));
    led->setActive(false);
    EXPECT_TRUE(showsFile(led->bitmap(), "led_red_off_15.png"));
    led->setColor(Led::Yellow);
    EXPECT_TRUE(showsFile(led->bitmap(), "led_yellow_off_15.png"));
    frame.showWithFocusIn(nullptr);
}

TEST(BoldStaticText, IsItsOwnFontInBold) {
    ShownFrame frame;
    // An ordinary label under the same parent supplies the face name and point size to expect, so
    // the test holds with any desktop font.
    auto* plain = new wxStaticText(frame.get(), wxID_ANY, "Nagłówek");
    auto* heading = new BoldStaticText(frame.get(), wxString::FromUTF8("Nagłówek"));
    EXPECT_EQ(heading->GetLabel(), wxString::FromUTF8("Nagłówek"));
    EXPECT_EQ(heading->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(heading->GetFont().GetFaceName(), plain->GetFont().GetFaceName());
    EXPECT_EQ(heading->GetFont().GetPointSize(), plain->GetFont().GetPointSize());
    EXPECT_EQ(heading->GetName(), wxString(wxStaticTextNameStr));
}

} // namespace
