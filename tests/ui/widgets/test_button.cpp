// The drawn button on a real window: its faces, the underlined mnemonic, Alt and the letter,
// redrawing when a sizer resizes it, and a missing picture.
#include "platform/mnemonic.h"
#include "tavelon/test/window_drawing.h"
#include "tavelon/test/window_keys.h"
#include "tests/ui/core/library_database_fixture.h"
#include "tests/ui/widgets/shown_frame.h"
#include "ui/widgets/button.h"
#include "ui/widgets/button_faces.h"
#include "ui/windows/picture_file.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

using namespace tavelon::ui;
using tavelon::test::KeyReleases;
using tavelon::test::LogCapture;
using tavelon::test::ShownFrame;

namespace {

// A light picture, so that the only dark pixels of a face are those of its label.
wxBitmap lightPicture(int side) {
    wxBitmap picture(side, side);
    wxMemoryDC dc(picture);
    // The channels add up to 630, well above the 330 below which isDark() counts a pixel as dark.
    dc.SetBackground(wxBrush(wxColour(230, 230, 170)));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return picture;
}

// Dark means a channel average below 110, so the softened edge pixels of a letter count only where
// they are close to the text colour.
bool isDark(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 110;
}

bool rowHasDark(const wxImage& image, int y) {
    for (int x = 0; x < image.GetWidth(); ++x)
        if (isDark(image, x, y))
            return true;
    return false;
}

// Measures with the default GUI font. The one-pixel bitmap is never drawn on; it only gives the
// memory context something to work with while it measures.
int textWidth(const wxString& text) {
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent(text).x;
}

// The sizes are compared first, since the pixel comparison takes its length from the first image
// only. Transparency is not compared.
bool samePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

bool hasColour(const wxImage& image, int x, int y, const wxColour& colour) {
    return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
           image.GetBlue(x, y) == colour.Blue();
}

TEST(Button, AnOkButtonFitsItsPictureAndLabelAndKeepsTheAmpersandLabel) {
    ShownFrame frame;
    Button* ok = new Button(frame.get(), wxID_OK, "&OK", lightPicture(32));
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxSize text = dc.GetTextExtent("OK");
    // The text is measured without its "&", which takes no room on the face. A label of 20 x 13
    // beside the 32 x 32 picture gives 32 + 20 + 6 = 58 wide and max(32, 13) + 4 = 36 high.
    const wxSize expected(32 + text.x + 6, std::max(32, text.y) + 4);
    EXPECT_EQ(ok->GetSize(), expected);
    EXPECT_EQ(ok->normalImage().GetSize(), expected);
    EXPECT_EQ(ok->GetBestSize(), expected);
    EXPECT_EQ(ok->GetLabel(), "&OK");

    // A picture alone: 4 wider and higher than the picture.
    Button* arrow = new Button(frame.get(), wxID_ANY, wxString(), lightPicture(15));
    // With no label the gap between the two parts falls away too: 15 + 4 = 19 on both sides, not
    // 15 + 6 across.
    EXPECT_EQ(arrow->GetSize(), wxSize(19, 19));
    EXPECT_EQ(arrow->GetLabel(), "");
}

TEST(Button, TheWindowShowsTheDrawnFaceAndNoTextOfItsOwn) {
    ShownFrame frame;
    Button* ok = new Button(frame.get(), wxID_OK, "&OK", lightPicture(32));
    frame->GetSizer()->Add(ok, 0, wxALL, 20);
    frame.showWithFocusIn(nullptr);
    // Read back from the screen: the window where the window manager put it, and drawn there.
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(*frame.get()));
    ASSERT_TRUE(tavelon::test::waitUntilDrawn(*frame.get()));
    // The position is asked for only after both waits, because a window manager may still move the
    // frame after it is shown and the copy would then come from the wrong place.
    const wxRect area(ok->GetScreenPosition(), ok->GetSize());
    wxScreenDC screen;
    wxBitmap shot(area.width, area.height);
    {
        // The inner block ends this context, and with it the selection of the bitmap, before the
        // bitmap is converted to an image below.
        wxMemoryDC dc(shot);
        dc.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    // A label drawn by the native button over the picture would change some pixels, so equality
    // also shows that there is none.
    EXPECT_TRUE(samePixels(shot.ConvertToImage(), ok->normalImage().ConvertToImage()));
}

// Each label against the same label without its "&": rows that only the first has dark pixels
// in hold the underline, which must lie under the mnemonic alone.
struct UnderlineCase {
    const char* label;
    bool underlined;
};

TEST(Button, OnlyTheMnemonicIsUnderlined) {
    // The marked letter comes first, last and as a letter of more than one byte in UTF-8; then an
    // "&" with no letter after it, and no "&" at all.
    const UnderlineCase cases[] = {
        {"&OK", true}, {"O&K", true}, {"&Łódź", true}, {"OK&", false}, {"OK", false}};
    for (const UnderlineCase& c : cases) {
        SCOPED_TRACE(c.label);
        const wxString label = wxString::FromUTF8(c.label);
        // The caption is split as UTF-8 text, and each part is converted to a toolkit string
        // before it is measured or drawn. For "O&K" the part before is "O" and the marked one "K".
        const tavelon::platform::CaptionParts split = tavelon::platform::splitCaption(c.label);
        const wxString shown = wxString::FromUTF8(split.shown());
        const wxBitmap picture = lightPicture(32);
        const wxImage marked =
            drawButtonFaces(picture, label, FaceAlignment::PictureLeft, wxDefaultSize, *wxRED)
                .normal.ConvertToImage();
        // The shown text with nothing underlined: "&" last marks no letter.
        const wxImage plain =
            drawButtonFaces(picture, shown + "&", FaceAlignment::PictureLeft, wxDefaultSize, *wxRED)
                .normal.ConvertToImage();
        // Rows and columns are compared by index below, which means something only when both faces
        // have the same size.
        ASSERT_EQ(marked.GetSize(), plain.GetSize());
        const FaceLayout layout =
            buttonFaceLayout(picture, label, FaceAlignment::PictureLeft, wxDefaultSize);
        // The underline should run from the end of the text before the mnemonic to the end of the
        // mnemonic. If the text starts at x 34 and "O" is 10 wide, the range for "O&K" starts at
        // 44.
        const int from = layout.textX + textWidth(wxString::FromUTF8(split.before));
        const int to = from + textWidth(wxString::FromUTF8(split.marked));
        int underlineRows = 0;
        for (int y = 0; y < marked.GetHeight(); ++y) {
            // A row with dark pixels in both faces belongs to the letters, and one with none in
            // the marked face holds nothing to check.
            if (!rowHasDark(marked, y) || rowHasDark(plain, y))
                continue;
            ++underlineRows;
            for (int x = 0; x < marked.GetWidth(); ++x)
                if (isDark(marked, x, y)) {
                    // One pixel to the left is allowed, and the right bound is itself included, so
                    // rounding in the text widths does not fail the case.
                    EXPECT_GE(x, from - 1) << "row " << y;
                    EXPECT_LE(x, to) << "row " << y;
                }
        }
        // A row count of zero could also come from an underline hidden among the letters' rows, so
        // labels without a mnemonic must match the plain face pixel for pixel.
        if (c.underlined)
            EXPECT_GT(underlineRows, 0);
        else
            EXPECT_TRUE(samePixels(marked, plain));
    }
}

TEST(Button, TheToolkitHasTheHoverPressedAndCheckeredDisabledFaces) {
    ShownFrame frame;
    Button* button = new Button(frame.get(), wxID_ANY, "&Zapisz", lightPicture(16));
    // A strong magenta, unlike the picture and the black and white of the frames, makes the
    // background squares of the disabled face easy to tell apart.
    const wxColour background(200, 0, 200);
    button->SetBackgroundColour(background);
    // The faces are drawn at a fixed 90 x 30, without a sizer, so the loops below can use constant
    // edges: 89 is the last column and 29 the last row.
    button->prepareBitmaps(wxSize(90, 30));

    const wxImage normal = button->normalImage().ConvertToImage();
    ASSERT_EQ(normal.GetSize(), wxSize(90, 30));
    EXPECT_TRUE(samePixels(button->GetBitmapLabel().ConvertToImage(), normal));

    const wxImage disabled = button->GetBitmapDisabled().ConvertToImage();
    ASSERT_EQ(disabled.GetSize(), normal.GetSize());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x) {
            // The disabled face is a one-pixel chequerboard: (0, 0) has an even sum and shows the
            // background, while (1, 0) has an odd one and keeps the normal pixel.
            const wxColour expected =
                (x + y) % 2 == 0
                    ? background
                    : wxColour(normal.GetRed(x, y), normal.GetGreen(x, y), normal.GetBlue(x, y));
            // The assertion stops at the first wrong pixel; an expectation could report up to 2700
            // of them.
            ASSERT_TRUE(hasColour(disabled, x, y, expected)) << x << "," << y;
        }

    // Raised while the mouse is over it: light top and left, dark bottom and right.
    const wxImage hover = button->GetBitmapCurrent().ConvertToImage();
    EXPECT_TRUE(samePixels(hover, button->hoverImage().ConvertToImage()));
    // Sunken while pressed: the other way round.
    const wxImage pressed = button->GetBitmapPressed().ConvertToImage();
    // The corners are left out, because at two of them a light edge meets a dark one and either
    // colour could be there.
    for (int x = 1; x < 89; ++x) {
        EXPECT_TRUE(hasColour(hover, x, 0, *wxWHITE));
        EXPECT_TRUE(hasColour(hover, x, 29, *wxBLACK));
        EXPECT_TRUE(hasColour(pressed, x, 0, *wxBLACK));
        EXPECT_TRUE(hasColour(pressed, x, 29, *wxWHITE));
    }
    for (int y = 1; y < 29; ++y) {
        EXPECT_TRUE(hasColour(hover, 0, y, *wxWHITE));
        EXPECT_TRUE(hasColour(hover, 89, y, *wxBLACK));
        EXPECT_TRUE(hasColour(pressed, 0, y, *wxBLACK));
        EXPECT_TRUE(hasColour(pressed, 89, y, *wxWHITE));
    }
    // Inside the frames the faces are the normal one.
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 89; ++x) {
            // The loops cover x 1 to 88 and y 1 to 28, so the raised and sunken frames may take up
            // just the outermost pixel on each side.
            ASSERT_EQ(hover.GetRed(x, y), normal.GetRed(x, y));
            ASSERT_EQ(pressed.GetRed(x, y), normal.GetRed(x, y));
        }
}

TEST(Button, ASizerResizeRedrawsTheFacesAndTheSameSizeDoesNot) {
    ShownFrame frame(wxSize(300, 200));
    Button* button = new Button(frame.get(), wxID_ANY, "&Dodaj", lightPicture(32),
                                Button::Alignment::PictureAbove);
    // Taken before the sizer has touched the button, as the size to which it must return at the
    // end.
    const wxSize fitted = button->GetSize();
    frame->GetSizer()->Add(button, 1, wxEXPAND | wxALL, 10);
    frame.showWithFocusIn(nullptr);

    const wxSize given = button->GetSize();
    // If the sizer happened to give the fitted size, the checks below would pass without any
    // redrawing, so the test stops here.
    ASSERT_NE(given, fitted);
    EXPECT_EQ(button->normalImage().GetSize(), given);
    EXPECT_EQ(button->GetBitmapLabel().GetSize(), given);
    EXPECT_EQ(button->GetBitmapDisabled().GetSize(), given);
    EXPECT_EQ(button->GetBitmapPressed().GetSize(), given);
    EXPECT_EQ(button->hoverImage().GetSize(), given);

    // Toolkit bitmaps share their data when copied, and IsSameAs() compares that shared data, not
    // the pixels. A redraw would put new data in place even if it looked the same. This copy also
    // keeps the old data alive, so it cannot be mistaken for a new bitmap.
    const wxBitmap before = button->normalImage();
    button->SetSize(given);
    frame->Layout();
    // A side not given is the current one.
    button->SetSize(-1, -1, -1, -1, wxSIZE_USE_EXISTING);
    // Only the width is given here; the height of -1 stands for the present one, so the result is
    // again the size already drawn.
    button->SetSize(given.x, -1, -1, -1, wxSIZE_USE_EXISTING);
    EXPECT_EQ(button->GetSize(), given);
    EXPECT_TRUE(button->normalImage().IsSameAs(before));

    // Back to its own size when the sizer gives it no more than that.
    frame->GetSizer()->Detach(button);
    // The button is detached before it is added again, since a window may be in one sizer at a
    // time. With proportion 0 and no wxEXPAND the sizer gives it its own size, which must still be
    // the fitted one and not the larger size it was stretched to.
    frame->GetSizer()->Add(button, 0, wxALL, 10);
    frame->Layout();
    EXPECT_EQ(button->GetSize(), fitted);
    EXPECT_EQ(button->normalImage().GetSize(), fitted);
}

TEST(Button, AltAndTheMnemonicPressTheEnabledButtonOnly) {
    ShownFrame frame;
    wxTextCtrl* text = new wxTextCtrl(frame.get(), wxID_ANY);
    Button* ok = new Button(frame.get(), wxID_OK, "&OK", lightPicture(16));
    Button* cancel =
        new Button(frame.get(), wxID_CANCEL, wxString::FromUTF8("&Łącz"), lightPicture(16));
    frame->GetSizer()->Add(text);
    frame->GetSizer()->Add(ok);
    frame->GetSizer()->Add(cancel);
    std::vector<int> clicks;
    // Button clicks are command events and travel up to the parent, so one handler on the frame
    // records the clicks of both buttons in order.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
    frame.showWithFocusIn(text);
    // Simulated keys go to whichever window has the focus, so nothing below would mean anything
    // without it in the text field.
    ASSERT_EQ(wxWindow::FindFocus(), text);

    wxUIActionSimulator keys;
    KeyReleases released;
    EXPECT_TRUE(released.typed([&] { keys.Char('o', wxMOD_ALT); }, WXK_ALT));
    EXPECT_EQ(clicks, std::vector<int>{wxID_OK});
    // The letter alone is typed, not pressed.
    EXPECT_TRUE(released.typed([&] { keys.Char('o'); }, 'o'));
    EXPECT_EQ(clicks, std::vector<int>{wxID_OK});
    EXPECT_EQ(text->GetValue(), "o");

    // The same keys again must add no second click: the list still holds the one from before.
    ok->Disable();
    EXPECT_TRUE(released.typed([&] { keys.Char('o', wxMOD_ALT); }, WXK_ALT));
    EXPECT_EQ(clicks, std::vector<int>{wxID_OK});
    // The window's accelerators are left to their owner.
    EXPECT_FALSE(frame->GetAcceleratorTable()->IsOk());

    // A letter the simulator cannot type reaches the button as the toolkit reports it.
    wxKeyEvent polish(wxEVT_CHAR_HOOK);
    // The event is sent to the text field that has the focus, not to the button, so it has to find
    // its way to the button from there.
    polish.SetEventObject(text);
    polish.SetAltDown(true);
    // There is no key code for this letter, so only the Unicode value identifies it. It is the
    // small letter while the label has the capital one, so the match must ignore case beyond ASCII
    // as well.
    polish.m_keyCode = WXK_NONE;
    polish.m_uniChar = 0x142; // ł
    text->GetEventHandler()->ProcessEvent(polish);
    EXPECT_EQ(clicks, (std::vector<int>{wxID_OK, wxID_CANCEL}));
}

TEST(Button, AMissingPictureLeavesALabelOnlyButtonAndOneLogLine) {
    ShownFrame frame;
    // The capture has to exist before the picture is loaded, or the line logged for the missing
    // file would go unseen.
    LogCapture log;
    const wxBitmap missing = loadPicture("nie_ma_takiego_15.png");
    EXPECT_FALSE(missing.IsOk());
    Button* button = new Button(frame.get(), wxID_ANY, "&Brak", missing);
    // The expected size comes from the layout of the label with no picture at all, so an invalid
    // bitmap must take no room on the face.
    const FaceLayout layout =
        buttonFaceLayout(wxNullBitmap, "&Brak", FaceAlignment::PictureLeft, wxDefaultSize);
    EXPECT_EQ(button->GetSize(), wxSize(layout.face.width, layout.face.height));
    EXPECT_TRUE(button->normalImage().IsOk());
    int lines = 0;
    // Contains() adds 1 for each record naming the file. A total of 1 means that loading reported
    // it and that building the button with the invalid picture did not report it again.
    for (const auto& record : log.records())
        lines += record.second.Contains("nie_ma_takiego_15.png");
    EXPECT_EQ(lines, 1);
}

} // namespace
