#pragma once

// How the send reads the item base, from what the server tells of the view and the asset
// table: the plan of the view (whether its own columns hold the sent fields, whether it gives
// most of the table's rows) and which sent fields the server can fold into one text.

#include "ui/stocktaking/folded_row.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tavelon::odbc {
class Connection;
}

namespace tavelon::ui::sending {

// What the server's plan of the view tells of it.
struct ViewPlan {
    // The view's own columns holding the sent columns of the asset table (an empty name for a
    // field the table lacks), where the plan shows that it reads the table's rows as they are;
    // none otherwise or where that cannot be read, and the fields are joined by item.
    std::optional<std::vector<wxString>> own;
    // Whether the view's items are whole numbers and it is planned to give at least half as
    // many rows as the table: its items' fields are then read with the whole table rather than
    // joined by item.
    bool large = false;
    // The rows the view is planned to give, where it is large.
    std::size_t rows = 0;
};

// The plan of the view, sent: the sent columns of the asset table (an empty name for a field
// the table lacks); nothing known where the plan cannot be read.
ViewPlan viewPlan(odbc::Connection& connection, const wxString& view,
                  const std::vector<wxString>& sent);

// The sent columns of the asset table (an empty name for a field not in it) as fields of a
// folded row; none where the catalogue lacks one or a column's type is not folded (logged).
std::optional<std::vector<FoldedField>>
foldedFields(odbc::Connection& connection, const std::vector<wxString>& names,
             const std::function<wxString(std::size_t)>& expression);

} // namespace tavelon::ui::sending
