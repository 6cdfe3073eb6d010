// Where a drawn button puts its picture and label, and how big its face is.
#include "ui/widgets/button_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavelon::ui;

namespace {

using A = FaceAlignment;

struct LayoutCase {
    const char* name;
    FaceSize picture;
    FaceSize text;
    FaceAlignment alignment;
    FaceSize target;
    FaceLayout expected; // face, picture x, y, text x, y
};

constexpr FaceSize fit{fitSide, fitSide};
constexpr FaceSize picture32{32, 32};
constexpr FaceSize text20{20, 13};

const LayoutCase layoutCases[] = {
    // Fitted: the content with its margins, the gap 2 wider when both parts are there.
    {"left, fitted", picture32, text20, A::PictureLeft, fit, {{58, 36}, 0, 2, 34, 11}},
    {"right, fitted", picture32, text20, A::PictureRight, fit, {{58, 36}, 22, 2, 0, 11}},
    {"above, fitted", picture32, text20, A::PictureAbove, fit, {{36, 51}, 2, 0, 8, 36}},
    {"below, fitted", picture32, text20, A::PictureBelow, fit, {{36, 51}, 2, 17, 8, 0}},
    // Given sizes centre the content; halvings drop the remainder.
    {"left, given", picture32, text20, A::PictureLeft, {100, 60}, {{100, 60}, 21, 14, 55, 23}},
    {"right, given", picture32, text20, A::PictureRight, {100, 60}, {{100, 60}, 43, 14, 21, 23}},
    // Each part centred across; the label 4 below the picture.
    {"above, given", picture32, text20, A::PictureAbove, {100, 80}, {{100, 80}, 34, 14, 40, 50}},
    {"below, given", picture32, text20, A::PictureBelow, {100, 80}, {{100, 80}, 34, 31, 40, 14}},
    // Smaller than the content: the halving of -7 gives -3, towards zero.
    {"left, too narrow", picture32, text20, A::PictureLeft, {51, 36}, {{51, 36}, -3, 2, 31, 11}},
    // The tool bar's scroll buttons: a picture and no label is bw + 4 wide.
    {"picture only", {15, 15}, {0, 0}, A::PictureLeft, fit, {{19, 19}, 0, 2, 17, 9}},
    {"picture only, above", {15, 15}, {0, 0}, A::PictureAbove, fit, {{19, 19}, 2, 0, 9, 19}},
    {"label only", {0, 0}, text20, A::PictureLeft, fit, {{24, 17}, 0, 8, 0, 2}},
    {"label only, above", {0, 0}, text20, A::PictureAbove, fit, {{24, 17}, 12, 0, 2, 2}},
    // A label taller than the picture sets the height: max(32, th) + 4.
    {"tall label", picture32, {20, 40}, A::PictureLeft, fit, {{58, 44}, 0, 6, 34, 2}},
    // One side given, the other fitted.
    {"width given", picture32, text20, A::PictureLeft, {80, fitSide}, {{80, 36}, 11, 2, 45, 11}},
    {"height given", picture32, text20, A::PictureLeft, {fitSide, 50}, {{58, 50}, 0, 9, 34, 18}},
    // A face has at least one pixel, whatever a sizer hands out.
    {"nothing", {0, 0}, {0, 0}, A::PictureLeft, {0, 0}, {{1, 1}, -1, 0, -1, 0}},
};

TEST(ButtonLayout, PlacesPictureAndLabelForEachAlignmentAndSize) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.name);
        const FaceLayout got = layoutFace(c.picture, c.text, c.alignment, c.target);
        EXPECT_EQ(got.face, c.expected.face);
        EXPECT_EQ(got.pictureX, c.expected.pictureX);
        EXPECT_EQ(got.pictureY, c.expected.pictureY);
        EXPECT_EQ(got.textX, c.expected.textX);
        EXPECT_EQ(got.textY, c.expected.textY);
    }
}

TEST(ButtonLayout, AnOkButtonBesideA32Picture) {
    // "&OK" beside a 32 x 32 picture: 32 + tw + 6 wide and max(32, th) + 4 high.
    for (const FaceSize text : {FaceSize{17, 15}, FaceSize{23, 36}}) {
        const FaceLayout got = layoutFace(picture32, text, A::PictureLeft);
        EXPECT_EQ(got.face.width, 32 + text.width + 6);
        EXPECT_EQ(got.face.height, std::max(32, text.height) + 4);
    }
}

} // namespace
