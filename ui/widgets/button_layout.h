#pragma once

// Where a drawn button's picture and label stand on its face, and how big the face is.

namespace tavelon::ui {

// Where the picture stands against the label.
enum class FaceAlignment {
    PictureLeft = 0,
    PictureRight = 1,
    PictureAbove = 2,
    PictureBelow = 3,
};

struct FaceSize {
    int width = 0;
    int height = 0;
    bool operator==(const FaceSize&) const = default;
};

struct FaceLayout {
    FaceSize face;
    int pictureX = 0;
    int pictureY = 0;
    int textX = 0;
    int textY = 0;
    bool operator==(const FaceLayout&) const = default;
};

// The side meaning "fit the content".
constexpr int fitSide = -1;

// The face for a picture and a measured label (both 0 x 0 when absent) at the target size:
// fitted to the content when both sides are fitSide, one fitSide side taken from the fitted
// size. Halvings drop the remainder towards zero, so content larger than the face starts
// before its edge. A face is never smaller than 1 x 1.
FaceLayout layoutFace(FaceSize picture, FaceSize text, FaceAlignment alignment,
                      FaceSize target = {fitSide, fitSide});

} // namespace tavelon::ui
