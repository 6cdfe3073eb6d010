/*
 * Decides what a filter dialog shows and what it writes back, working on a producer's units and on
 * panels read through an interface. When the dialog closes, finishFilterDialog branches on the
 * modal result; for OK, checkFilterNumbers must pass before storeFilterPanels touches a unit. For
 * list panels, filterListEntries gathers values, going through masterSuffixValues and
 * dependentLookupValues when a column depends on another. The two halves meet in the units' filter
 * settings: a selection stored for a master column later narrows the lists of the columns that
 * depend on it.
 */
#include "filterdialoglogic.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/tdialogs.h"
#include "Kestrel/KestrelSqlGui/restrictedinput.h"
#include "platform/prompter.h"

#include <algorithm>

namespace tavelon::kestrel {

namespace {

std::vector<std::string> linesOf(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

std::vector<std::string> lookupValues(TASTableColumnDef& unit, const std::string& suffix) {
    TStringList values;
    unit.GetLookupList(&values, suffix);
    return linesOf(values);
}

// A producer without a table definition counts as unsorted, so callers need no null check of their
// own.
bool sortsLookups(const ISqlProducer& producer) {
    return producer.TableDef() && producer.TableDef()->sortedLookups();
}

// Goes through a TStringList because sortStrings orders that type; the strings are moved in, as
// the parameter is already the function's own copy.
std::vector<std::string> sorted(std::vector<std::string> values) {
    TStringList list;
    for (std::string& value : values)
        list.Add(std::move(value));
    sortStrings(list);
    return linesOf(list);
}

void plainMessage(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "", text);
}

} // namespace

// One shared object serves every panel that doesn't override this, so the returned reference
// outlives the panel.
const TASNumberRestrictions& IFilterPanelReading::restrictions() const {
    static const TASNumberRestrictions defaults;
    return defaults;
}

TFilterPanelKind filterPanelKind(const TASTableColumnDef& unit) {
    // Must come before the switch: an integer column with a lookup table gets List, not Range.
    if (!unit.LookupTable.empty())
        return TFilterPanelKind::List;
    switch (unit.type) {
    case ftString:
        return TFilterPanelKind::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
        return TFilterPanelKind::Range;
    case ftDate:
        return TFilterPanelKind::Date;
    case ftTime:
        return TFilterPanelKind::Time;
    default:
        return TFilterPanelKind::None;
    }
}

// Walks the producer's units rather than the dialog's panels, so a unit that has no panel is
// cleared too.
void clearFilterSettings(ISqlProducer& producer) {
    for (int i = 0; i < producer.Units().Count(); ++i) {
        TUnitDefFilterSettings& settings = producer.Units().Items(i)->FilterSettings();
        settings.FromChecked = false;
        settings.ToChecked = false;
        settings.ListSelected().Clear();
    }
}

std::string checkFilterNumbers(const std::vector<const IFilterPanelReading*>& panels) {
    for (const IFilterPanelReading* panel : panels) {
        if (panel->kind() != TFilterPanelKind::Range)
            continue;
        // Index 0 is the "from" side and index 1 the "to" side in both arrays, so a fault in
        // "from" is found first. An unticked side is skipped whatever its text, and a ticked empty
        // one passes here because storeFilterPanels handles it.
        const bool sides[] = {panel->fromChecked(), panel->toChecked()};
        const std::string texts[] = {panel->fromText(), panel->toText()};
        for (int side = 0; side < 2; ++side)
            if (sides[side] && !texts[side].empty() &&
                !numberFitsRestrictions(panel->restrictions(), texts[side], true))
                return "Nieprawidłowy format liczby: " + panel->unitName();
    }
    return std::string();
}

void storeFilterPanels(ISqlProducer& producer,
                       const std::vector<const IFilterPanelReading*>& panels) {
    for (const IFilterPanelReading* panel : panels) {
        TSqlUnitDef* unit = findByAlias(producer.Units(), panel->unitName());
        // A panel whose name matches no unit is logged and skipped; the remaining panels are still
        // stored.
        if (!unit) {
            KESTREL_LOG("Filter panel " + panel->unitName() + " has no unit");
            continue;
        }
        TUnitDefFilterSettings& settings = unit->FilterSettings();
        switch (panel->kind()) {
        case TFilterPanelKind::Date:
        case TFilterPanelKind::Time:
            settings.FromChecked = panel->fromChecked();
            settings.DateFrom = panel->dateFrom();
            settings.ToChecked = panel->toChecked();
            settings.DateTo = panel->dateTo();
            break;
        case TFilterPanelKind::Range: {
            settings.FromChecked = panel->fromChecked();
            settings.ToChecked = panel->toChecked();
            // Set by the first ticked side without text. The "to" side is then not looked at, so a
            // unit gives one message even if both edits are empty.
            bool empty = false;
            if (panel->fromChecked()) {
                if (panel->fromText().empty())
                    empty = true;
                else
                    settings.RangeFrom = convertPolishNumber(panel->fromText());
            }
            if (!empty && panel->toChecked()) {
                if (panel->toText().empty())
                    empty = true;
                else
                    settings.RangeTo = convertPolishNumber(panel->toText());
            }
            // Half a range is not kept active: with "from" ticked as 5 and "to" ticked but empty,
            // RangeFrom is already 5, yet both flags go off. An unticked side leaves its stored
            // bound as it was.
            if (empty) {
                plainMessage("Wartość nie określona dla " + panel->unitName() +
                             ". Filtr nie aktywny.");
                settings.FromChecked = false;
                settings.ToChecked = false;
            }
            break;
        }
        case TFilterPanelKind::List:
        case TFilterPanelKind::String: {
            TStringList lines;
            for (const std::string& entry : panel->entries())
                lines.Add(entry);
            // Replaces the whole stored list, so a panel without entries leaves the unit with no
            // selection.
            settings.setListSelected(lines);
            break;
        }
        case TFilterPanelKind::None:
            break;
        }
    }
}

TFilterOutcome finishFilterDialog(int modalResult, ISqlProducer& producer,
                                  const std::vector<const IFilterPanelReading*>& panels,
                                  std::string& refusal) {
    // Emptied first, so that text from an earlier refused attempt can't survive; afterwards it is
    // non-empty only with Refused.
    refusal.clear();
    if (modalResult == mrAbort) {
        clearFilterSettings(producer);
        return TFilterOutcome::Cleared;
    }
    if (modalResult != mrOk)
        return TFilterOutcome::Cancelled;
    // No unit is left half-written: every number is checked before anything is stored.
    refusal = checkFilterNumbers(panels);
    if (!refusal.empty())
        return TFilterOutcome::Refused;
    storeFilterPanels(producer, panels);
    return TFilterOutcome::Written;
}

std::vector<std::string> masterSuffixValues(const ISqlProducer& producer,
                                            const TASTableColumnDef& unit, bool& found) {
    // Stays true even if the master yields no values: the dependent list is then empty, and
    // filterListEntries doesn't fall back to the unsuffixed table.
    found = true;
    const std::string& master = unit.lookupTableSuffixField();
    if (TSqlUnitDef* masterUnit = findByAlias(producer.Units(), master)) {
        // An empty selection means the master doesn't filter, so all its lookup values count. The
        // selection is read from the stored settings, not from an open panel.
        if (masterUnit->FilterSettings().ListSelected().Count() > 0)
            return linesOf(masterUnit->FilterSettings().ListSelected());
        return lookupValues(*masterUnit, "");
    }
    // Reached when the master is not among the view's units but may still be a column of the
    // table.
    if (ITableDefinition* definition = producer.TableDef())
        if (TASTableColumnDef* column = findByAlias(definition->columns(), master))
            return lookupValues(*column, "");
    found = false;
    return {};
}

std::vector<std::string> dependentLookupValues(const ISqlProducer& producer,
                                               TASTableColumnDef& unit,
                                               const std::vector<std::string>& suffixes) {
    // Keeps the first occurrence of a value: if suffix A gives x, y and suffix B gives y, z, the
    // result is x, y, z. Sorting waits until the lists are merged, since joining lists that are
    // each sorted need not give a sorted whole.
    std::vector<std::string> out;
    for (const std::string& suffix : suffixes)
        for (const std::string& value : lookupValues(unit, suffix))
            if (std::find(out.begin(), out.end(), value) == out.end())
                out.push_back(value);
    return sortsLookups(producer) ? sorted(std::move(out)) : out;
}

std::vector<std::string> filterListEntries(const ISqlProducer& producer, TASTableColumnDef& unit) {
    if (unit.lookupTableSuffixField().empty())
        return lookupValues(unit, "");
    bool found = false;
    const std::vector<std::string> suffixes = masterSuffixValues(producer, unit, found);
    if (found)
        return dependentLookupValues(producer, unit, suffixes);
    // A fault of the table description: offer the lookup table itself.
    KESTREL_LOG("Lookup suffix field " + unit.lookupTableSuffixField() + " of " +
                unit.DisplayName() + " is no known column: values of " + unit.LookupTable +
                " without a suffix");
    // The name is copied because the unit's own field is blanked for the next lookup. Until it is
    // put back, the unit looks like a plain lookup column to anyone reading it.
    const std::string field = unit.lookupTableSuffixField();
    unit.setLookupTableSuffixField("");
    std::vector<std::string> plain;
    try {
        plain = lookupValues(unit, "");
    } catch (...) {
        // Restored on failure as well; otherwise the column would stay cut off from its master
        // after the exception.
        unit.setLookupTableSuffixField(field);
        throw;
    }
    unit.setLookupTableSuffixField(field);
    return sortsLookups(producer) ? sorted(std::move(plain)) : plain;
}

} // namespace tavelon::kestrel
