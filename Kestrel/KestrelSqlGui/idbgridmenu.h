#pragma once

// The data grid's context menu on the toolkit: made anew from the menu state at each pop-up,
// its commands told apart by item name (and the table column of an "mnuAddColN" entry).

#include "Kestrel/KestrelSqlGui/gridmenustate.h"

#include <wx/menu.h>

#include <map>
#include <memory>
#include <string>

namespace tavelon::kestrel {

class IDBGridMenu {
public:
    struct Command {
        std::string name;
        int tag = 0;
    };

    // The visible items of the state, with its title, check marks and table columns. Command
    // ids are taken from firstId on.
    std::unique_ptr<wxMenu> build(const TGridMenuState& state);
    // The item behind a command id of the last menu built; false for another id.
    bool command(int id, Command& out) const;

    static constexpr int kFirstId = wxID_HIGHEST + 4000;

private:
    std::map<int, Command> commands_;
};

} // namespace tavelon::kestrel
