/*
 * Decides how grid columns are filtered: each column's type or lookup picks a panel kind, the
 * panel edits a copy of the column's filter settings, and OK writes that state back. Columns,
 * panels and settings meet by name: a panel carries its column's display name, and the functions
 * look the unit up in the producer by it. Dependent lists are built from a master column's values,
 * first from the stored filter when a panel is made, later from the live master panel. Checking
 * and writing are separate steps, so firstRefusedPanel has to pass before writeFilterPanels runs.
 */
#include "ui/grids/filter.h"

#include "platform/polish_number.h"
#include "ui/core/collection_item.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/sql_producer.h"
#include "ui/widgets/number_check.h"

#include <wx/translation.h>

#include <algorithm>
#include <string>

namespace tavelon::ui {

namespace {

// Compares what the user would read, so two different stored values whose labels translate to the
// same text count as one entry.
bool showsLabel(const FilterListItems& items, const wxString& shown) {
    return std::any_of(items.begin(), items.end(), [&](const FilterListItem& item) {
        return shownFilterLabel(item.label).IsSameAs(shown, false);
    });
}

// The unit of the producer named so (alias, then display name); null when none is.
const SqlUnitDef* unitNamed(const SqlProducer& producer, const wxString& name) {
    return findByAlias(producer.units(), name);
}

// An unticked bound is never refused, so bad text left beside an empty box does not block OK.
bool textRefused(const NumberRestrictions& restrictions, bool ticked, const wxString& text) {
    return ticked && !numberTextValid(restrictions, text);
}

} // namespace

FilterPanelKind filterPanelKind(const SqlUnitDef& unit) {
    // The lookup is tested before the type: an ftInteger column with a lookup gets a list, not a
    // range.
    if (unit.HasLookup())
        return FilterPanelKind::List;
    switch (unit.type()) {
    case ftString:
    case ftFileName:
        return FilterPanelKind::String;
    case ftDate:
        return FilterPanelKind::Date;
    case ftTime:
        return FilterPanelKind::Time;
    case ftShort:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
        return FilterPanelKind::Range;
    case ftNone:
    case ftText:
    case ftBlob:
        break;
    }
    return FilterPanelKind::None;
}

FilterListItems lookupItems(const TableColumnDef& column, const wxString& suffix) {
    wxArrayString values;
    wxArrayString labels;
    column.GetLookupList(values, labels, suffix);
    // The two arrays pair up by index only when their sizes match. Any other size means there are
    // no usable labels, and labels[i] must not be read.
    const bool labelled = labels.size() == values.size();
    FilterListItems items;
    items.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A row without a label is shown by its value, as a lookup without labels is.
        const wxString label = labelled && !labels[i].empty() ? labels[i] : values[i];
        items.push_back({values[i], label});
    }
    return items;
}

wxString shownFilterLabel(const wxString& label) {
    // The empty text would name the catalogue's header.
    return label.empty() ? label : wxGetTranslation(label);
}

void addDependentItems(FilterListItems& items, const TableColumnDef& column,
                       const wxArrayString& suffixes) {
    // Each appended item takes part in the next check, so repeats are dropped within one suffix as
    // well as between suffixes. The first one wins: with "Open" from the first suffix and "OPEN"
    // from the second, only the first item and its value stay in the list.
    for (const wxString& suffix : suffixes)
        for (FilterListItem& item : lookupItems(column, suffix))
            if (!showsLabel(items, shownFilterLabel(item.label)))
                items.push_back(std::move(item));
}

bool hasDependentList(const TableColumnDef& column) {
    return !column.lookupTable().empty() && !column.lookupTableSuffixField().empty();
}

wxArrayString masterSuffixValues(const SqlProducer& producer, const TableColumnDef& column) {
    const wxString master = column.lookupTableSuffixField();
    wxArrayString values;
    wxArrayString labels;
    // A unit of the producer settles the answer even when its lookup yields nothing; the table
    // definition is asked only when no unit has the name.
    if (const SqlUnitDef* unit = unitNamed(producer, master)) {
        if (!unit->filterSettings()->listSelected().empty())
            return unit->filterSettings()->listSelected();
        unit->GetLookupList(values, labels, wxString());
        return values;
    }
    if (const TableDefinition* definition = producer.tableDef())
        if (const TableColumnDef* own = findByAlias(definition->columns(), master))
            own->GetLookupList(values, labels, wxString());
    return values;
}

FilterListItems filterListItems(const SqlProducer& producer, const SqlUnitDef& unit) {
    if (!hasDependentList(unit))
        return lookupItems(unit, wxString());
    FilterListItems items;
    addDependentItems(items, unit, masterSuffixValues(producer, unit));
    return items;
}

// Values are matched with letter case, unlike the labels above. Items A, B, C with C and A
// selected give 0 and 2; a selected value that the list does not hold gives no position.
std::vector<std::size_t> selectedItemPositions(const FilterListItems& items,
                                               const wxArrayString& selected) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (selected.Index(items[i].value, true) != wxNOT_FOUND)
            positions.push_back(i);
    return positions;
}

void rebuildDependentLists(const SqlProducer& producer, const FilterPanel& master,
                           const std::vector<FilterPanel*>& panels) {
    // Reads the master panel rather than its stored filter, because the user's new choice is not
    // written until OK.
    wxArrayString suffixes = master.values();
    if (suffixes.empty())
        suffixes = master.allValues();
    for (FilterPanel* panel : panels) {
        if (panel->kind() != FilterPanelKind::List)
            continue;
        const SqlUnitDef* unit = unitNamed(producer, panel->unitId());
        // Only direct dependents pass: the column's suffix field has to equal the master's display
        // name, letter case included.
        if (!unit || unit->lookupTableSuffixField() != master.unitId())
            continue;
        FilterListItems items;
        addDependentItems(items, *unit, suffixes);
        panel->replaceItems(items);
    }
}

wxString filterNumberText(double value, int precision) {
    // Precision 2 builds the format "0.00"; 0 or less leaves "0", without a separator.
    std::string format = "0";
    if (precision > 0) {
        format += '.';
        format.append(static_cast<std::size_t>(precision), '0');
    }
    return fromUtf8(platform::FormatFloat(format, value));
}

double filterNumberValue(const wxString& text) {
    const NumberReading reading = readNumberText(text);
    // Text that does not read as a number gives 0 as well, so a caller that must tell it from a
    // real zero checks the text first, as firstRefusedPanel does.
    return reading.kind == NumberReading::Number ? reading.value : 0;
}

const FilterPanel* firstRefusedPanel(const SqlProducer& producer,
                                     const std::vector<const FilterPanel*>& panels) {
    for (const FilterPanel* panel : panels) {
        if (panel->kind() != FilterPanelKind::Range)
            continue;
        const SqlUnitDef* unit = unitNamed(producer, panel->unitId());
        // A panel whose column is not found is still checked, against default restrictions.
        const NumberRestrictions restrictions =
            unit ? unit->numberRestrictions() : NumberRestrictions();
        if (textRefused(restrictions, panel->fromChecked(), panel->fromText()) ||
            textRefused(restrictions, panel->toChecked(), panel->toText()))
            return panel;
    }
    return nullptr;
}

// Only the settings that belong to the panel's kind are touched, so a list panel leaves the bounds
// alone and a range panel leaves the selected items alone.
void writeFilterPanel(const FilterPanel& panel, UnitDefFilterSettings& settings) {
    switch (panel.kind()) {
    case FilterPanelKind::List:
    case FilterPanelKind::String:
        settings.setListSelected(panel.values());
        break;
    case FilterPanelKind::Date:
    case FilterPanelKind::Time:
        settings.setFromChecked(panel.fromChecked());
        settings.setDateFrom(panel.dateFrom());
        settings.setToChecked(panel.toChecked());
        settings.setDateTo(panel.dateTo());
        break;
    case FilterPanelKind::Range:
        // The flag is stored either way, but an unticked bound keeps its earlier number: with 5
        // stored, unticking the box and typing 8 leaves 5.
        settings.setFromChecked(panel.fromChecked());
        if (panel.fromChecked())
            settings.setRangeFrom(filterNumberValue(panel.fromText()));
        settings.setToChecked(panel.toChecked());
        if (panel.toChecked())
            settings.setRangeTo(filterNumberValue(panel.toText()));
        break;
    case FilterPanelKind::None:
        break;
    }
}

void writeFilterPanels(SqlProducer& producer, const std::vector<const FilterPanel*>& panels) {
    // A panel whose id matches no unit is passed over without an error.
    for (const FilterPanel* panel : panels)
        if (SqlUnitDef* unit = findByAlias(producer.units(), panel->unitId()))
            writeFilterPanel(*panel, *unit->filterSettings());
}

void clearFilters(SqlProducer& producer) {
    // Walks the units, not the panels, so filters on columns that have no panel are switched off
    // too.
    for (SqlUnitDef& unit : producer.units()) {
        UnitDefFilterSettings& settings = *unit.filterSettings();
        settings.setFromChecked(false);
        settings.setToChecked(false);
        settings.listSelected().Clear();
    }
}

} // namespace tavelon::ui
