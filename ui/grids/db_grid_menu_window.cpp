/*
 * Builds the column menu with its submenus in the constructor and, in prepare, writes a
 * DbGridMenuState onto it. The entries carry identifiers and no handlers, so whoever pops the menu
 * up binds wxEVT_MENU for them. The entries stay for the menu's life except those of the "From
 * Database" submenu, which prepare throws away and appends again from the columns it is given.
 */
#include "ui/grids/db_grid_menu_window.h"

#include <wx/intl.h>

namespace tavelon::ui {

DbGridMenu::DbGridMenu() {
    Append(idMenuTitle, _("Title"));
    AppendSeparator();

    auto* add = new wxMenu;
    // Append hands the submenu to its parent menu, which deletes it; the pointer is kept for
    // prepare to refill and must not be deleted here.
    fromDatabase_ = new wxMenu;
    add->Append(idFromDatabase, _("From &Database"), fromDatabase_);
    add->Append(idConstString, _("Const &String"));
    add->Append(idCountColumn, _("&Count Column"));
    Append(idAddColumn, _("&Add Column"), add);
    AppendCheckItem(idShowMasked, _("Sho&w Masked Columns"));
    AppendCheckItem(idTotalsRow, _("Totals Row"));
    AppendSeparator();

    auto* sort = new wxMenu;
    sort->AppendCheckItem(idSortNone, _("&None"));
    sort->AppendCheckItem(idSortAscending, _("&Ascending"));
    sort->AppendCheckItem(idSortDescending, _("&Descending"));
    Append(idSort, _("&Sort"), sort);

    auto* aggregate = new wxMenu;
    aggregate->Append(idSum, _("&Sum (SUM)"));
    aggregate->Append(idAverage, _("&Average (AVG)"));
    aggregate->Append(idMinimum, _("Mi&nimum (MIN)"));
    aggregate->Append(idMaximum, _("&Maximum (MAX)"));
    Append(idAggregate, _("&Agregate Column"), aggregate);

    auto* function = new wxMenu;
    function->Append(idSubstring, _("Substring"));
    Append(idUseFunction, _("Use &Function"), function);
    Append(idMaskSelected, _("&Mask Selected Column(s)"));
    Append(idShowSelected, _("Sho&w Selected Column(s)"));
    Append(idRename, _("Change &Name..."));
    Append(idSqlSource, _("Column's S&QL Source"));

    auto* link = new wxMenu;
    link->Append(idLinkPlus, _("Numbers with &+ Operator"));
    link->Append(idLinkMinus, _("Numbers with &- Operator"));
    link->Append(idLinkMultiply, _("Numbers with &* Operator"));
    link->Append(idLinkDivide, _("Numbers with &/ Operator"));
    link->Append(idLinkStrings, _("Strings with &|| Operator"));
    Append(idLink, _("&Link Selected Columns"), link);
    AppendSeparator();
    Append(idDeleteSelected, _("&Delete Selected Column(s)"));
}

DbGridMenu::~DbGridMenu() = default;

void DbGridMenu::prepare(const DbGridMenuState& state,
                         const std::vector<TableColumnEntry>& columns) {
    // A title with "&" in a column's name would otherwise lose it to a mnemonic.
    wxString title = state.title;
    title.Replace("&", "&&");
    SetLabel(idMenuTitle, title);
    Enable(idMenuTitle, false);
    Enable(idAddColumn, state.addColumn);
    Enable(idSort, state.sort);
    // These are check items, not radio items, so the other marks must be cleared by hand. With
    // sortChecked 107, 106 and 108 are cleared; with Sort disabled all three are.
    for (int id = idSortNone; id <= idSortDescending; ++id)
        Check(id, state.sort && id == state.sortChecked);
    Enable(idAggregate, state.aggregate);
    Check(idTotalsRow, state.totalsChecked);
    Check(idShowMasked, state.showMaskedChecked);
    Enable(idRename, state.oneColumn);
    Enable(idUseFunction, state.oneColumn);
    Enable(idSqlSource, state.oneColumn);
    Enable(idMaskSelected, state.maskSelected);
    Enable(idShowSelected, state.showSelected);
    Enable(idDeleteSelected, state.deleteSelected);
    Enable(idLink, state.link);
    // Needs the four numeric link identifiers to stay consecutive, 115 to 118.
    for (int id = idLinkPlus; id <= idLinkDivide; ++id)
        Enable(id, state.numericLinks);
    Enable(idLinkStrings, true);

    // Later items move up as one goes, so position 0 is taken until none is left; Destroy also
    // deletes the item.
    while (fromDatabase_->GetMenuItemCount() > 0)
        fromDatabase_->Destroy(fromDatabase_->FindItemByPosition(0));
    for (const TableColumnEntry& column : columns) {
        wxString caption = column.caption;
        caption.Replace("&", "&&");
        // The identifier comes from the entry, not from a running count, since hidden columns
        // leave gaps.
        fromDatabase_->Append(column.id, caption);
    }
}

} // namespace tavelon::ui
