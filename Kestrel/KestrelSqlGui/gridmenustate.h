#pragma once

// The data grid's context menu as data: its items in order with names and captions, and which
// of them a pop-up shows, checked, under which title, with the table's columns to add.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/gridappearance.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tavelon::kestrel {

struct TGridMenuItem {
    const char* name;
    // "-" for a separator.
    const char* caption;
    // The item it hangs under; null for a top-level item.
    const char* parent;
};

// Every item in the order it is made and shown.
const std::vector<TGridMenuItem>& gridMenuItems();

// The entries under "mnuAddNativeCol" are named so; their tag is the column's index in the
// table definition.
inline constexpr const char* kAddColumnEntryName = "mnuAddColN";

struct TSelectedColumn {
    std::string displayName;
    const TSqlUnitDef* unit;
};

struct TGridMenuInput {
    // The selected columns that have a unit, in grid order.
    std::vector<TSelectedColumn> selected;
    bool adding = true;      // the producer offers pfAdding
    bool deleting = true;    // the producer offers pfDeleting
    bool addAllowed = false; // the user may use "Zapis widoków"
    bool showMasked = false;
    bool totalsRow = false;
    TGridAppearanceType appearance = gaStandard;
    const ITableDefinition* tableDef = nullptr;
};

struct TGridMenuEntry {
    std::string caption;
    int tag;
    bool operator==(const TGridMenuEntry&) const = default;
};

struct TGridMenuState {
    std::string title;
    std::set<std::string> visible;
    std::set<std::string> checked;
    std::vector<TGridMenuEntry> addColumnEntries;

    bool isVisible(const std::string& name) const { return visible.count(name) > 0; }
    bool isChecked(const std::string& name) const { return checked.count(name) > 0; }
};

TGridMenuState gridMenuState(const TGridMenuInput& input);

} // namespace tavelon::kestrel
