#pragma once

// Where the filter panels put their controls, apart from any toolkit. W and H are the panel's
// size; the caption's, check boxes' and editors' heights are what the toolkit gives them.

#include "Kestrel/KestrelSqlGui/layoutgeometry.h"

namespace tavelon::kestrel {

struct TFilterStringLayout {
    TLayoutRect caption;
    TLayoutRect list;
    TLayoutRect add;    // "Dodaj"
    TLayoutRect remove; // "Usuń"
    TLayoutRect change; // "Zmień"
    TLayoutRect edit;
};
// The buttons share one row under the list, the edit below them, each as tall as the toolkit
// draws it; when three buttons of the width they need do not fit the row, "Zmień" takes a row of
// its own under the other two.
TFilterStringLayout filterStringLayout(TLayoutSize panel, int captionHeight, TLayoutSize button,
                                       int editHeight);

// The range, date and time panels: a check box and its editor for each side.
struct TFilterRangeLayout {
    TLayoutRect caption;
    TLayoutRect fromCheck;
    TLayoutRect fromEditor;
    TLayoutRect toCheck;
    TLayoutRect toEditor;
};
// The editors are 120 wide, or as wide as they ask (editorWidth).
TFilterRangeLayout filterRangeLayout(TLayoutSize panel, int captionHeight, int checkHeight,
                                     int editorHeight, int editorWidth = 0);
// The width of a range, date or time panel whose check boxes or editors need checkWidth: the
// given one, or more when one would be cut.
int filterRangeWidth(int width, int checkWidth);

struct TFilterListLayout {
    TLayoutRect caption;
    TLayoutRect list;
};
TFilterListLayout filterListLayout(TLayoutSize panel, int captionHeight);

} // namespace tavelon::kestrel
