#pragma once

// The grid window's details view without its window: a value as the view lists it, and which
// record buttons lead anywhere.

#include "ui/core/field_type.h"

#include <wx/string.h>
#include <wx/variant.h>

namespace tavelon::ui {

// A value as the details view lists it: as the grid's cell shows it, but a number in its
// plain Polish form, without fixed decimals or grouping (3 gives "3", 1234.5 "1234,5"); an
// exact decimal keeps every digit it has but the trailing zeros of its fraction.
wxString detailsValueText(const wxVariant& value, FieldType type, bool number);

// The record buttons with `current` the current row (from 0) of `rows` rows.
struct DetailsSteps {
    bool previous = false;
    bool next = false;
};
DetailsSteps detailsSteps(int current, int rows);

} // namespace tavelon::ui
