#pragma once

// The data grid's column menu: its entries, built once with the grid; their enabled states,
// check marks, title and table column entries set before every popup from DbGridMenuState.

#include "ui/grids/db_grid_menu.h"

#include <wx/menu.h>

#include <vector>

namespace tavelon::ui {

class DbGridMenu : public wxMenu {
public:
    DbGridMenu();
    ~DbGridMenu() override;

    // Sets the title, the enabled states and check marks, and refills "From Database".
    void prepare(const DbGridMenuState& state, const std::vector<TableColumnEntry>& columns);

    wxMenu* fromDatabase() const { return fromDatabase_; }

private:
    wxMenu* fromDatabase_;
};

} // namespace tavelon::ui
