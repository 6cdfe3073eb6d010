// The lamp on the screen: its pictures by colour and state, its size, a missing picture.

#include "../KestrelBase/log_text.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/iimages.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelSqlGui/ASLed.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>

using namespace tavelon::kestrel;
namespace fs = std::filesystem;

namespace {

// The colour of the lamp's middle as it draws itself on white.
wxColour drawnMiddle(const TASLed& led) {
    // The bitmap is larger than the 15 by 15 lamp on each side. Pixel (7, 7) is the centre of such
    // a picture, with seven pixels before it and seven after it.
    wxBitmap canvas(20, 20, 24);
    {
        // The drawing context has to be gone before the bitmap is read, since it keeps the bitmap
        // selected into it. The inner block ends its life in time.
        wxMemoryDC dc(canvas);
        // A lamp that draws nothing reads back as this white, which is how a blank lamp is
        // recognised.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        led.DrawOn(dc);
    }
    const wxImage image = canvas.ConvertToImage();
    return wxColour(image.GetRed(7, 7), image.GetGreen(7, 7), image.GetBlue(7, 7));
}

// The middle of a shipped picture (opaque there).
wxColour fileMiddle(const std::string& name) {
    wxImage image;
    // wxImage cannot read a PNG until its handler is registered. The handler list is global and
    // owns what is added, so a second call must not add another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(imageFile(name))));
    return wxColour(image.GetRed(7, 7), image.GetGreen(7, 7), image.GetBlue(7, 7));
}

class Lamp : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tavelon");
        frame_->Show();
    }
    void TearDown() override { delete frame_.get(); }

    // Lamps made with new are children of this frame and go with it, so no test deletes one. The
    // weak reference turns null if the frame is destroyed earlier, and deleting null does nothing.
    wxWeakRef<wxFrame> frame_;
};

TEST_F(Lamp, ShowsThePictureOfItsColourAndStateAtThePicturesSize) {
    TASLed* led = new TASLed(frame_);
    EXPECT_EQ(led->Color(), lcGreen);
    EXPECT_FALSE(led->Active());
    EXPECT_EQ(led->GetSize(), wxSize(15, 15));
    EXPECT_EQ(drawnMiddle(*led), fileMiddle("kestrel/led_green_off_15.bmp"));

    led->SetActive(true);
    EXPECT_EQ(drawnMiddle(*led), fileMiddle("kestrel/led_green_on_15.bmp"));
    // A new colour while on shows its on picture at once.
    led->SetColor(lcYellow);
    EXPECT_EQ(drawnMiddle(*led), fileMiddle("kestrel/led_yellow_on_15.bmp"));
    led->SetColor(lcRed);
    led->SetActive(false);
    EXPECT_EQ(drawnMiddle(*led), fileMiddle("kestrel/led_red_off_15.bmp"));
    // Shows that the two red pictures differ in the middle; if they matched, the comparison above
    // could pass with the wrong state.
    EXPECT_NE(fileMiddle("kestrel/led_red_off_15.bmp"), fileMiddle("kestrel/led_red_on_15.bmp"));
}

TEST_F(Lamp, AMissingPictureIsLoggedAndLeavesTheLampBlank) {
    const tavelon::test::TemporaryFolder temporary("kestrel-lamp");
    const fs::path& folder = temporary.path();
    // Only the green pictures are there.
    fs::create_directories(folder / "kestrel");
    // The copy keeps the file name that imageFile gives, so the loader finds it in the temporary
    // folder just as in the shipped one.
    for (const char* name : {"kestrel/led_green_on_15.bmp", "kestrel/led_green_off_15.bmp"})
        fs::copy_file(imageFile(name), folder / "kestrel" / fs::path(imageFile(name)).filename());
    const std::string images = folder.string() + "/";

    tavelon::test::LogMark log;
    TASLed* led =
        new TASLed(frame_, [&](const std::string& name) { return loadImageFrom(images, name); });
    EXPECT_EQ(drawnMiddle(*led), fileMiddle("kestrel/led_green_off_15.bmp"));
    EXPECT_TRUE(log.messages().empty());

    led->SetColor(lcRed);
    EXPECT_FALSE(led->Picture().IsOk());
    EXPECT_EQ(drawnMiddle(*led), *wxWHITE);
    // The lamp is off, yet the on picture is reported too: a change of colour looks for both
    // pictures of the new colour.
    EXPECT_TRUE(log.saw("Image not found: kestrel/led_red_on_15.bmp"));
    EXPECT_TRUE(log.saw("Image not found: kestrel/led_red_off_15.bmp"));
    // The size of the last picture it had.
    EXPECT_EQ(led->GetSize(), wxSize(15, 15));
}

TEST(ImageLoader, ADamagedFileIsLoggedAndGivesNoPicture) {
    const tavelon::test::TemporaryFolder temporary("kestrel-images");
    const fs::path& folder = temporary.path();
    fs::create_directories(folder / "kestrel");
    // The file exists under the name the loader looks for, .png for a requested .bmp, so the
    // lookup succeeds and the decoding fails. That gives a different message from a picture that
    // is not found.
    std::ofstream(folder / "kestrel" / "ok_16.png") << "not a picture";
    tavelon::test::LogMark log;
    EXPECT_FALSE(loadImageFrom(folder.string(), "kestrel/ok_16.bmp").IsOk());
    EXPECT_TRUE(log.saw("Image cannot be read: " + (folder / "kestrel" / "ok_16.png").string()));
    // The same name loads from the program's own images, so the failure above comes from the
    // damaged file and not from the name.
    EXPECT_TRUE(loadImage("kestrel/ok_16.bmp").IsOk());
    EXPECT_TRUE(loadGlyph("kestrel/ok_32.bmp").Handle());
    EXPECT_TRUE(loadGlyph("kestrel/brak_32.bmp").Empty());
}

} // namespace
