#include "filterpanellayout.h"

namespace tavelon::kestrel {

namespace {

constexpr int kMargin = 10;
constexpr int kButtonHeight = 20;
constexpr int kEditHeight = 20;
constexpr int kSideLeft = 15;
constexpr int kEditorWidth = 120;

TLayoutRect captionRect(TLayoutSize panel, int captionHeight) {
    return {kMargin, 5, panel.width - 2 * kMargin, captionHeight};
}

} // namespace

TFilterStringLayout filterStringLayout(TLayoutSize panel, int captionHeight) {
    TFilterStringLayout layout;
    layout.caption = captionRect(panel, captionHeight);
    layout.list = {kMargin, captionHeight + kMargin, panel.width - 2 * kMargin,
                   panel.height - captionHeight - 60};
    const int buttonWidth = (panel.width - 2 * kMargin) / 3;
    const int buttonsTop = layout.list.bottom();
    layout.add = {kMargin, buttonsTop, buttonWidth, kButtonHeight};
    layout.remove = {buttonWidth + kMargin, buttonsTop, buttonWidth, kButtonHeight};
    layout.change = {2 * buttonWidth + kMargin, buttonsTop, buttonWidth, kButtonHeight};
    layout.edit = {kMargin, layout.add.bottom(), panel.width - 2 * kMargin, kEditHeight};
    return layout;
}

TFilterRangeLayout filterRangeLayout(TLayoutSize panel, int captionHeight, int checkHeight,
                                     int editorHeight) {
    TFilterRangeLayout layout;
    layout.caption = captionRect(panel, captionHeight);
    const int checkWidth = panel.width - 2 * kMargin;
    layout.fromCheck = {kSideLeft, captionHeight + 25, checkWidth, checkHeight};
    layout.fromEditor = {kSideLeft, layout.fromCheck.bottom() + 15, kEditorWidth, editorHeight};
    layout.toCheck = {kSideLeft, layout.fromEditor.bottom() + 20, checkWidth, checkHeight};
    layout.toEditor = {kSideLeft, layout.toCheck.bottom() + 15, kEditorWidth, editorHeight};
    return layout;
}

TFilterListLayout filterListLayout(TLayoutSize panel, int captionHeight) {
    TFilterListLayout layout;
    layout.caption = captionRect(panel, captionHeight);
    layout.list = {kMargin, captionHeight + kMargin, panel.width - 2 * kMargin,
                   panel.height - captionHeight - 20};
    return layout;
}

} // namespace tavelon::kestrel
