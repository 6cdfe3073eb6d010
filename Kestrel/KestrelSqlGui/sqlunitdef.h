#pragma once

// One column of a grid view (TSqlUnitDef): a table column's description with the SQL expression
// that yields it, its sort order, display settings and its filter (TUnitDefFilterSettings).

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavelon::kestrel {

enum TSqlSortType : std::uint8_t {
    sortNone,
    sortAscending,
    sortDescending,
};

class TUnitDefFilterSettings : public TPersistent {
public:
    TUnitDefFilterSettings() = default;

    // For a text unit the user's patterns (any of them matches); for a lookup unit the chosen
    // values.
    TStringList& ListSelected() { return listSelected_; }
    const TStringList& ListSelected() const { return listSelected_; }
    // Copies the lines into the list this object keeps.
    virtual void setListSelected(const TStringList& lines);

    bool FromChecked = false;
    bool ToChecked = false;
    // Bounds of a number unit. Doubles: every whole number up to 2^53 stays exact.
    double RangeFrom = 0;
    double RangeTo = 0;
    // Bounds of a date unit, or the times of day of a time unit.
    TDateTime DateFrom = TDateTime(0.0);
    TDateTime DateTo = TDateTime(0.0);

    // From other filter settings: every member; any other source raises EConvertError.
    void Assign(const TPersistent& source) override;

private:
    TStringList listSelected_;
};

class TSqlUnitDef : public TASTableColumnDef {
public:
    explicit TSqlUnitDef(TCollection* collection);

    // What a column description copies; from a column description (a unit included) also
    // NativeName := the source's name and Sql := the unit's name as a quoted identifier.
    // Nothing of the view (filter, sort, mask, width, flags) is copied.
    void Assign(const TPersistent& source) override;

    // The unit stands for the table column NativeName.
    bool Native = true;
    std::string NativeName;
    // The SQL expression of the column, used in the statement exactly as stored.
    std::string Sql;
    TSqlSortType SortType = sortNone;
    bool Masked = false;
    int Width = 0;

    TUnitDefFilterSettings& FilterSettings() { return *filterSettings_; }
    const TUnitDefFilterSettings& FilterSettings() const { return *filterSettings_; }
    // Copies the settings into the unit's own object, which stays.
    virtual void setFilterSettings(const TUnitDefFilterSettings& settings);

    bool filterAsParam() const { return filterAsParam_; }
    void setFilterAsParam(bool on) { filterAsParam_ = on; }
    // A constant column (a fixed text, say): never grouped by.
    bool isConst() const { return const_; }
    void setConst(bool on) { const_ = on; }

    // The whole expression is one SUM, AVG, MIN, MAX or COUNT call (capitals only).
    bool isAgregatingFunc() const;
    // One of those words appears anywhere outside single quotes, inside a quoted name too.
    bool hasAgregatingFunc() const;

private:
    std::unique_ptr<TUnitDefFilterSettings> filterSettings_;
    bool filterAsParam_ = false;
    bool const_ = false;
};

} // namespace tavelon::kestrel
