/*
 * Turns the flat item table into a wxWidgets context menu for one pop-up, and turns the id of a
 * chosen item back into a command. build() walks the table once, hangs items under submenus opened
 * earlier in the walk, and records in commands_ which name and tag an id stands for. command()
 * reads that map, so an id has meaning until the next build() replaces it.
 */
#include "Kestrel/KestrelSqlGui/idbgridmenu.h"
#include "platform/wx/wx_utf8.h"

#include <cstring>
#include <set>

namespace tavelon::kestrel {

namespace {

using platform::fromUtf8;

// Items whose check mark the grid sets at each pop-up.
const std::set<std::string> kCheckItems = {
    "mnuShowMasked", "mnuTotalsRow",     "mnuStdApp",         "mnu3DApp",
    "mnuSortNone",   "mnuSortAscending", "mnuSortDescending", "mnuFilterAsParam",
};

} // namespace

std::unique_ptr<wxMenu> IDBGridMenu::build(const TGridMenuState& state) {
    commands_.clear();
    int next = kFirstId;
    auto menu = std::make_unique<wxMenu>();
    std::map<std::string, wxMenu*> submenus;
    const auto& items = gridMenuItems();

    auto hasChildren = [&](const char* name) {
        for (const TGridMenuItem& item : items)
            if (item.parent && std::strcmp(item.parent, name) == 0)
                return true;
        return false;
    };

    for (const TGridMenuItem& item : items) {
        if (!state.isVisible(item.name))
            continue;
        wxMenu* into = menu.get();
        if (item.parent) {
            auto parent = submenus.find(item.parent);
            // A child is also dropped when its parent comes later in the table, so parents have to
            // stand before their children.
            if (parent == submenus.end())
                continue; // its parent is hidden
            into = parent->second;
        }
        if (std::strcmp(item.caption, "-") == 0) {
            into->AppendSeparator();
            continue;
        }
        const std::string name = item.name;
        const bool isTitle = name == "mnuTitle";
        const wxString caption = isTitle ? fromUtf8(state.title) : fromUtf8(item.caption);
        if (hasChildren(item.name) || name == "mnuAddNativeCol") {
            auto* sub = new wxMenu();
            // The map keeps a plain pointer for later children; AppendSubMenu gives the submenu
            // itself to the menu above it.
            submenus[name] = sub;
            into->AppendSubMenu(sub, caption);
            if (name == "mnuAddNativeCol")
                for (const TGridMenuEntry& entry : state.addColumnEntries) {
                    // Ids follow the walk and skip separators and submenus: after two plain items,
                    // kFirstId and kFirstId + 1 are taken and the first entry here gets kFirstId +
                    // 2.
                    const int entryId = next++;
                    commands_[entryId] = Command{kAddColumnEntryName, entry.tag};
                    sub->Append(entryId, wxString::FromUTF8(entry.caption));
                }
            continue;
        }
        const int id = next++;
        commands_[id] = Command{name, 0};
        if (kCheckItems.count(name)) {
            into->AppendCheckItem(id, caption)->Check(state.isChecked(name));
        } else {
            wxMenuItem* added = into->Append(id, caption);
            if (isTitle)
                added->Enable(false);
        }
    }
    return menu;
}

bool IDBGridMenu::command(int id, Command& out) const {
    auto found = commands_.find(id);
    if (found == commands_.end())
        return false;
    out = found->second;
    return true;
}

} // namespace tavelon::kestrel
