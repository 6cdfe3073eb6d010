/*
 * Works out by integer arithmetic alone how large a face is and where its two parts stand. The
 * fitted size fills in the target sides left open, then the content is centred in the resulting
 * face, with one part placed first and the other set off from it along the axis.
 */
#include "ui/widgets/button_layout.h"

#include <algorithm>

namespace tavelon::ui {

namespace {

bool sideBySide(FaceAlignment alignment) {
    return alignment == FaceAlignment::PictureLeft || alignment == FaceAlignment::PictureRight;
}

// The content's length along one axis: both parts, with a wider gap when both are there.
int contentLength(int picture, int text) {
    return picture + text + (picture > 0 && text > 0 ? 6 : 4);
}

// The content's extent across the axis: the larger part with a margin.
int contentBreadth(int picture, int text) {
    return (picture < text ? text : picture) + 4;
}

FaceSize fittedFace(FaceSize picture, FaceSize text, FaceAlignment alignment) {
    if (sideBySide(alignment))
        return {contentLength(picture.width, text.width),
                contentBreadth(picture.height, text.height)};
    return {contentBreadth(picture.width, text.width), contentLength(picture.height, text.height)};
}

} // namespace

FaceLayout layoutFace(FaceSize picture, FaceSize text, FaceAlignment alignment, FaceSize target) {
    const FaceSize fitted = fittedFace(picture, text, alignment);
    FaceLayout layout;
    // Even with no picture and no label the fitted face is 4 x 4, so the floor of 1 matters for
    // explicit sides such as 0.
    layout.face.width = std::max(1, target.width == fitSide ? fitted.width : target.width);
    layout.face.height = std::max(1, target.height == fitSide ? fitted.height : target.height);
    const int w = layout.face.width;
    const int h = layout.face.height;
    const int sw = contentLength(picture.width, text.width);
    const int sh = contentLength(picture.height, text.height);
    const int bw = picture.width, bh = picture.height, tw = text.width, th = text.height;
    switch (alignment) {
    case FaceAlignment::PictureLeft:
        // A 16 x 16 picture with a 30 x 13 label fits a 52 x 20 face: the picture stands at (0,
        // 2), the text at x = 0 + 16 + 2 = 18 and y = 7 / 2 = 3.
        layout.pictureX = (w - sw) / 2;
        layout.pictureY = (h - bh) / 2;
        layout.textX = layout.pictureX + bw + (bw > 0 ? 2 : 0);
        layout.textY = (h - th) / 2;
        break;
    case FaceAlignment::PictureRight:
        layout.textX = (w - sw) / 2;
        layout.pictureX = layout.textX + tw + (tw > 0 ? 2 : 0);
        layout.textY = (h - th) / 2;
        layout.pictureY = (h - bh) / 2;
        break;
    case FaceAlignment::PictureAbove:
        layout.pictureX = (w - bw) / 2;
        layout.pictureY = (h - sh) / 2;
        layout.textX = (w - tw) / 2;
        // The first 2 is added even without a picture: a label 13 high on its own fits a face 17
        // high and starts at 2.
        layout.textY = layout.pictureY + bh + 2 + (bh > 0 ? 2 : 0);
        break;
    case FaceAlignment::PictureBelow:
        layout.textX = (w - tw) / 2;
        layout.textY = (h - sh) / 2;
        layout.pictureX = (w - bw) / 2;
        layout.pictureY = layout.textY + th + 2 + (th > 0 ? 2 : 0);
        break;
    }
    return layout;
}

} // namespace tavelon::ui
