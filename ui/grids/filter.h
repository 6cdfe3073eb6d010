#pragma once

// The rules of the filter dialog, apart from any window: which panel a column gets, the items
// of the lookup lists (those that follow another column's choice among them), what OK checks
// and writes into the columns' filter settings and what Clear switches off. The panels are
// reached through FilterPanel, so the rules run without a display.

#include "ui/grids/sql_unit_def.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

class SqlProducer;

enum class FilterPanelKind { None, List, String, Date, Time, Range };

// A lookup column gets a list whatever its type; then the type decides: text and file names
// get masks, dates and times two bounds, numbers a range, and the rest (none, long text,
// binary) no panel.
FilterPanelKind filterPanelKind(const SqlUnitDef& unit);

// One item of a list panel: the lookup value and the label it is shown by.
struct FilterListItem {
    wxString value;
    wxString label;
};
using FilterListItems = std::vector<FilterListItem>;

// The column's lookup values for one suffix, each with its label (the value itself where the
// lookup has no label column or the row no label).
FilterListItems lookupItems(const TableColumnDef& column, const wxString& suffix);

// A label as a list panel that translates shows it: through the translation catalogues.
wxString shownFilterLabel(const wxString& label);

// Appends the column's lookup items for each suffix in turn, leaving out every item whose shown
// label the list already shows, letter case ignored (Polish letters too).
void addDependentItems(FilterListItems& items, const TableColumnDef& column,
                       const wxArrayString& suffixes);

// Whether the column's lookup table is chosen by another column's value.
bool hasDependentList(const TableColumnDef& column);

// The values that choose the lookup tables of a dependent column: the selected items of the
// producer's unit named by the suffix column, else that unit's own lookup values, else the
// lookup values of the table definition's column of that name; none when neither has it.
wxArrayString masterSuffixValues(const SqlProducer& producer, const TableColumnDef& column);

// The items a list panel starts with: the dependent list for the master's values, or every
// lookup value of a plain lookup column.
FilterListItems filterListItems(const SqlProducer& producer, const SqlUnitDef& unit);

// The positions of the items whose value equals one of the selected values, in list order.
std::vector<std::size_t> selectedItemPositions(const FilterListItems& items,
                                               const wxArrayString& selected);

// A filter panel as the rules see it. Reads answer by the panel's kind; what a kind does not
// have answers empty, unticked or unset.
class FilterPanel {
public:
    virtual ~FilterPanel() = default;

    virtual FilterPanelKind kind() const = 0;
    // The display name of the panel's column.
    virtual wxString unitId() const = 0;

    // List panels: the values of the selected items in list order; string panels: every mask
    // in list order.
    virtual wxArrayString values() const { return {}; }
    // Range, date and time panels.
    virtual bool fromChecked() const { return false; }
    virtual bool toChecked() const { return false; }
    // Date and time panels: the shown value, unset when the picker is empty.
    virtual wxDateTime dateFrom() const { return {}; }
    virtual wxDateTime dateTo() const { return {}; }
    // Range panels: the texts of the two number fields.
    virtual wxString fromText() const { return {}; }
    virtual wxString toText() const { return {}; }

    // List panels: every item's value in list order, and the items replaced (none selected,
    // no change reported).
    virtual wxArrayString allValues() const { return {}; }
    virtual void replaceItems(const FilterListItems&) {}
};

// The master list panel's choice changed: every list panel whose column takes its lookup
// tables from the master's column gets the dependent items for the master's selected values,
// or for all its values when none is selected. Rebuilt lists report no change, so a list that
// depends on a rebuilt one stays as it is.
void rebuildDependentLists(const SqlProducer& producer, const FilterPanel& master,
                           const std::vector<FilterPanel*>& panels);

// The number a range field shows: the field's decimals, a decimal comma, no grouping (so that
// the field's own check accepts what it shows); a precision below 0 counts as 0.
wxString filterNumberText(double value, int precision);
// What a range field's text stands for: the number, 0 for an empty text.
double filterNumberValue(const wxString& text);

// The first panel with a ticked bound whose text is no number within its column's
// restrictions; null when every ticked text passes (an empty one passes).
const FilterPanel* firstRefusedPanel(const SqlProducer& producer,
                                     const std::vector<const FilterPanel*>& panels);

// The panel's state into the column's filter settings, by the panel's kind: lists and masks
// replace the selected items, dates and times are stored ticked or not, a number only when its
// box is ticked.
void writeFilterPanel(const FilterPanel& panel, UnitDefFilterSettings& settings);
// OK: each panel into the unit found by its id (alias, then display name); units without a
// panel keep their filters.
void writeFilterPanels(SqlProducer& producer, const std::vector<const FilterPanel*>& panels);
// Clear: no unit filters any more (both bounds off, no selected items); numbers and dates stay
// for next time.
void clearFilters(SqlProducer& producer);

} // namespace tavelon::ui
