#pragma once

// The rules of the filter dialog, apart from any window: which panel a column gets, what OK
// writes into the columns' filter settings and what "&Wyczyść" clears, and the entries of the
// lookup lists that depend on another column.

#include "Kestrel/KestrelBase/ASRestrictions.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"

#include <string>
#include <vector>

namespace tavelon::kestrel {

enum class TFilterPanelKind { None, List, String, Range, Date, Time };

// A lookup column gets a list, whatever its type; then the type decides (boolean, date-time and
// the rest get none).
TFilterPanelKind filterPanelKind(const TASTableColumnDef& unit);

// "&Wyczyść": no unit filters any more (both flags off, no list), while the bounds, dates and
// the filter-as-parameter flag stay for next time.
void clearFilterSettings(ISqlProducer& producer);

// What OK reads of one panel.
class IFilterPanelReading {
public:
    virtual ~IFilterPanelReading() = default;
    virtual TFilterPanelKind kind() const = 0;
    virtual std::string unitName() const = 0;
    // Range, date and time panels.
    virtual bool fromChecked() const { return false; }
    virtual bool toChecked() const { return false; }
    // Range panels: the edits' texts and the restrictions they hold.
    virtual std::string fromText() const { return {}; }
    virtual std::string toText() const { return {}; }
    virtual const TASNumberRestrictions& restrictions() const;
    // Date and time panels.
    virtual TDateTime dateFrom() const { return {}; }
    virtual TDateTime dateTo() const { return {}; }
    // String panels: every entry; list panels: the selected ones, in list order.
    virtual std::vector<std::string> entries() const { return {}; }
};

// The first ticked number edit whose text breaks its restrictions: "Nieprawidłowy format
// liczby: " + the unit's name; "" when every one fits (empty ones included).
std::string checkFilterNumbers(const std::vector<const IFilterPanelReading*>& panels);

// OK once checkFilterNumbers passed: each panel into the filter settings of the unit of its
// name. A ticked, empty number edit gets "Wartość nie określona dla <name>. Filtr nie
// aktywny." (the plain message box) and switches that unit's range off. Dates are stored
// whether ticked or not.
void storeFilterPanels(ISqlProducer& producer,
                       const std::vector<const IFilterPanelReading*>& panels);

enum class TFilterOutcome { Written, Cleared, Cancelled, Refused };

// What the dialog does with its form closed with the modal result: OK checks every number
// first and then writes every panel (Refused, with the message, writes nothing and the form is
// shown again); Abort ("&Wyczyść") clears every unit's filter; anything else cancels.
TFilterOutcome finishFilterDialog(int modalResult, ISqlProducer& producer,
                                  const std::vector<const IFilterPanelReading*>& panels,
                                  std::string& refusal);

// The values that select the lookup tables of a unit whose list depends on another column (the
// master): the master unit's selection, else the master unit's lookup values, else those of
// the table definition's column of that name. Empty with found false when the master is none
// of these.
std::vector<std::string> masterSuffixValues(const ISqlProducer& producer,
                                            const TASTableColumnDef& unit, bool& found);

// The union of the unit's lookup values for each suffix, in order and without duplicates,
// sorted when the producer's table definition sorts its lookups.
std::vector<std::string> dependentLookupValues(const ISqlProducer& producer,
                                               TASTableColumnDef& unit,
                                               const std::vector<std::string>& suffixes);

// The entries a list panel starts with: the lookup values of a plain lookup column, or the
// dependent values for the master's values; when the master names no known column, the values
// of the lookup table itself (without a suffix), which is logged.
std::vector<std::string> filterListEntries(const ISqlProducer& producer, TASTableColumnDef& unit);

} // namespace tavelon::kestrel
