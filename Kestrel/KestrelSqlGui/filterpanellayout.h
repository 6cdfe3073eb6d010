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
TFilterStringLayout filterStringLayout(TLayoutSize panel, int captionHeight);

// The range, date and time panels: a check box and its editor for each side.
struct TFilterRangeLayout {
    TLayoutRect caption;
    TLayoutRect fromCheck;
    TLayoutRect fromEditor;
    TLayoutRect toCheck;
    TLayoutRect toEditor;
};
TFilterRangeLayout filterRangeLayout(TLayoutSize panel, int captionHeight, int checkHeight,
                                     int editorHeight);

struct TFilterListLayout {
    TLayoutRect caption;
    TLayoutRect list;
};
TFilterListLayout filterListLayout(TLayoutSize panel, int captionHeight);

} // namespace tavelon::kestrel
