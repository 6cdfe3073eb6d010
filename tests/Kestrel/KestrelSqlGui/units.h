/*
 * Builds grid view units for tests: addUnit appends one to a collection and returns a reference,
 * which select, range and dates take to fill in its filter. The last two write the same pair of
 * checked flags, so the later call on a unit decides both.
 */
#pragma once

// Units of a grid view made in one line each, for the statement tests.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"

#include <initializer_list>
#include <string>

namespace tavelon::test {

using tavelon::kestrel::TFieldType;
using tavelon::kestrel::TSqlUnitDef;
using tavelon::kestrel::TtASCollection;

inline TSqlUnitDef& addUnit(TtASCollection<TSqlUnitDef>& units, const std::string& name,
                            const std::string& sql, TFieldType type, int maxLength = -1) {
    TSqlUnitDef& unit = *units.Add();
    unit.setDisplayName(name);
    unit.Sql = sql;
    unit.type = type;
    unit.stringRestrictions().setMaxLength(maxLength);
    return unit;
}

// Adds to the values already selected, since nothing is cleared first.
inline void select(TSqlUnitDef& unit, std::initializer_list<const char*> values) {
    for (const char* value : values)
        unit.FilterSettings().ListSelected().Add(value);
}

// Both bounds are stored even when unchecked: (true, 5, false, 0) checks only the lower one and
// still writes 0 to RangeTo.
inline void range(TSqlUnitDef& unit, bool from, double low, bool to, double high) {
    auto& filter = unit.FilterSettings();
    filter.FromChecked = from;
    filter.RangeFrom = low;
    filter.ToChecked = to;
    filter.RangeTo = high;
}

inline void dates(TSqlUnitDef& unit, bool from, tavelon::kestrel::TDateTime low, bool to,
                  tavelon::kestrel::TDateTime high) {
    auto& filter = unit.FilterSettings();
    filter.FromChecked = from;
    filter.DateFrom = low;
    filter.ToChecked = to;
    filter.DateTo = high;
}

} // namespace tavelon::test
