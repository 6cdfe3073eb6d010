#pragma once

// One column of a grid view: a table column's description with the SQL expression that yields
// it, its sort order, display settings and its filter.

#include "ui/core/hidden_implementation.h"
#include "ui/core/table_definition.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/object.h>
#include <wx/string.h>

#include <functional>

namespace tavelon::ui {

class Database;

// Stored as an integer in saved views.
enum SqlSortType {
    sortNone = 0,
    sortAscending = 1,
    sortDescending = 2,
};

// The filter of one column. For a lookup column the selected items are the accepted values,
// for a text column masks of which any may match; the flags switch the number bounds of a
// number column and the date bounds of a date or time column on.
class UnitDefFilterSettings : public wxObject {
public:
    // The current local date and time; the default reads the system clock.
    using Clock = std::function<wxDateTime()>;

    explicit UnitDefFilterSettings(Clock clock = {});
    UnitDefFilterSettings(const UnitDefFilterSettings& other);
    UnitDefFilterSettings& operator=(const UnitDefFilterSettings& other);
    ~UnitDefFilterSettings() override;

    wxArrayString& listSelected() { return listSelected_; }
    const wxArrayString& listSelected() const { return listSelected_; }
    // Replaces the selected items with a copy of these.
    virtual void setListSelected(const wxArrayString& items);

    bool fromChecked() const { return fromChecked_; }
    void setFromChecked(bool checked) { fromChecked_ = checked; }
    bool toChecked() const { return toChecked_; }
    void setToChecked(bool checked) { toChecked_ = checked; }

    // Doubles, so that every whole number up to 2^53 is kept exactly.
    double rangeFrom() const { return rangeFrom_; }
    void setRangeFrom(double value) { rangeFrom_ = value; }
    double rangeTo() const { return rangeTo_; }
    void setRangeTo(double value) { rangeTo_ = value; }

    // The stored date, or while none is stored today at midnight, worked out at each call.
    wxDateTime dateFrom() const;
    void setDateFrom(const wxDateTime& date) { dateFrom_ = date; }
    wxDateTime dateTo() const;
    void setDateTo(const wxDateTime& date) { dateTo_ = date; }
    // The stored dates themselves, invalid while unset.
    const wxDateTime& storedDateFrom() const { return dateFrom_; }
    const wxDateTime& storedDateTo() const { return dateTo_; }

private:
    wxDateTime orToday(const wxDateTime& date) const;

    wxArrayString listSelected_;
    bool fromChecked_ = false;
    bool toChecked_ = false;
    double rangeFrom_ = 0;
    double rangeTo_ = 0;
    wxDateTime dateFrom_;
    wxDateTime dateTo_;
    Clock clock_;
};

// A column of a grid view. Units are values: copies are deep.
class SqlUnitDef : public TableColumnDef {
public:
    // An empty column on the connection: computed and constant columns start so.
    explicit SqlUnitDef(Database& database);
    // The table column unchanged: native, named after the column, its expression the column's
    // name as a quoted identifier.
    explicit SqlUnitDef(const TableColumnDef& column);
    SqlUnitDef(const SqlUnitDef& other);
    SqlUnitDef& operator=(const SqlUnitDef& other);
    ~SqlUnitDef() override;

    // The unit shows a column of the table unchanged; false for computed columns.
    bool native() const;
    void setNative(bool native);
    // The table column the unit was made from.
    wxString nativeName() const;
    void setNativeName(const wxString& name);
    // The select-list expression, as stored: it may hold placeholders %key%.
    wxString sql() const;
    void setSql(const wxString& sql);

    // The unit's own record: a change through it acts on the unit at once.
    UnitDefFilterSettings* filterSettings();
    const UnitDefFilterSettings* filterSettings() const;
    // Copies every field of the settings into the unit's own record; null changes nothing.
    void setFilterSettings(const UnitDefFilterSettings* settings);

    SqlSortType sortType() const;
    void setSortType(SqlSortType type);
    // Hidden in the grid unless masked columns are shown; never labelled in the totals row.
    bool masked() const;
    void setMasked(bool masked);
    // Width in the grid; 0 when none was set.
    int width() const;
    void setWidth(int width);
    // A constant text column: never grouped by.
    bool isConst() const;
    void setConst(bool isConst);

    // The whole stored expression is one SUM, AVG, MIN, MAX or COUNT call (capitals only).
    bool isAgregatingFunc() const;
    // One of those names occurs anywhere in it outside single quotes, inside a name too.
    bool hasAgregatingFunc() const;

    struct Implementation;

private:
    HiddenImplementation<SqlUnitDef, Implementation> d_;
};

} // namespace tavelon::ui
