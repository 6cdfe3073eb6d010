/*
 * Checks how cutPicture brings a picture to aboutPictureHeight rows: extra rows are dropped from
 * the bottom, lacking ones are added transparent, and an invalid image stays invalid. The test
 * pictures carry their coordinates in their colours, so a shifted or scaled pixel shows.
 */
#include "ui/dialogs/about_picture.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;

namespace {

// A picture of the given size whose every row has its own colour.
wxImage rowsPicture(int width, int height) {
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(y % 256), 40,
                         static_cast<unsigned char>(x % 256));
    return image;
}

TEST(CutPicture, KeepsTheWidthAndTheTopRowsUnscaled) {
    const wxImage tall = rowsPicture(300, 340);
    const wxImage cut = cutPicture(tall);
    ASSERT_TRUE(cut.IsOk());
    EXPECT_EQ(cut.GetSize(), wxSize(300, aboutPictureHeight));
    // Red holds the row and blue the column, both modulo 256: at x = 299 blue is 43.
    for (int y : {0, 100, aboutPictureHeight - 1})
        for (int x : {0, 299}) {
            EXPECT_EQ(cut.GetRed(x, y), tall.GetRed(x, y)) << x << "," << y;
            EXPECT_EQ(cut.GetBlue(x, y), tall.GetBlue(x, y)) << x << "," << y;
        }
}

TEST(CutPicture, AShorterPictureGetsTransparentRowsBelow) {
    const wxImage shorter = rowsPicture(120, 200);
    const wxImage cut = cutPicture(shorter);
    ASSERT_TRUE(cut.IsOk());
    EXPECT_EQ(cut.GetSize(), wxSize(120, aboutPictureHeight));
    // Row 199 is the last of the 200 source rows, row 200 the first one added.
    EXPECT_FALSE(cut.IsTransparent(10, 199));
    EXPECT_EQ(cut.GetRed(10, 199), 199);
    EXPECT_TRUE(cut.IsTransparent(10, 200));
    EXPECT_TRUE(cut.IsTransparent(119, aboutPictureHeight - 1));
}

TEST(CutPicture, LeavesAMissingPictureMissing) {
    EXPECT_FALSE(cutPicture(wxImage()).IsOk());
}

} // namespace
