/*
 * Keeps the description of one grid column on top of its TableColumnDef: the SQL expression that
 * yields it, sorting, display settings and a filter record. A SqlUnitDef starts either empty on a
 * connection or filled from a table column, and its setters then change a private Implementation
 * reached through d_. The filter record lives inside that Implementation, so the pointer from
 * filterSettings() edits the unit directly. Aggregate checks read the stored SQL text at each call
 * and keep no result.
 */
#include "ui/grids/sql_unit_def.h"

#include "platform/select_text.h"
#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"

namespace tavelon::ui {

UnitDefFilterSettings::UnitDefFilterSettings(Clock clock)
    : clock_(std::move(clock)) {}

// Memberwise copies take the clock along with the bounds, so a copied filter works out its missing
// dates from the same time source.
UnitDefFilterSettings::UnitDefFilterSettings(const UnitDefFilterSettings& other) = default;
UnitDefFilterSettings&
UnitDefFilterSettings::operator=(const UnitDefFilterSettings& other) = default;
UnitDefFilterSettings::~UnitDefFilterSettings() = default;

void UnitDefFilterSettings::setListSelected(const wxArrayString& items) {
    listSelected_ = items;
}

wxDateTime UnitDefFilterSettings::dateFrom() const {
    return orToday(dateFrom_);
}

wxDateTime UnitDefFilterSettings::dateTo() const {
    return orToday(dateTo_);
}

// An unset date is replaced in the returned value alone and the member stays invalid, so the
// stored dates still tell set from unset. With the clock at 14:35 the result is 00:00 of that day.
wxDateTime UnitDefFilterSettings::orToday(const wxDateTime& date) const {
    if (date.IsValid())
        return date;
    wxDateTime now = clock_ ? clock_() : wxDateTime::Now();
    return now.ResetTime();
}

struct SqlUnitDef::Implementation {
    bool native = true;
    wxString nativeName;
    wxString sql;
    UnitDefFilterSettings filterSettings;
    SqlSortType sortType = sortNone;
    bool masked = false;
    int width = 0;
    bool isConst = false;
};

SqlUnitDef::SqlUnitDef(Database& database)
    : TableColumnDef(database) {
    d_.create();
}

// The base copy brings the column's type and lookup description; what is added here is the part a
// plain column lacks.
SqlUnitDef::SqlUnitDef(const TableColumnDef& column)
    : TableColumnDef(column) {
    // The copy constructor starts at lookup field 0; the unit filters on the column's values.
    setLookupField(column.lookupField());
    Implementation& d = d_.create();
    d.nativeName = column.displayName();
    // Quoted as an identifier, so that a name holding a double quote stays one name.
    d.sql = Literal(column.displayName());
}

// Defaulted here and not in the header, because Implementation is complete only in this file.
SqlUnitDef::SqlUnitDef(const SqlUnitDef& other) = default;
SqlUnitDef& SqlUnitDef::operator=(const SqlUnitDef& other) = default;
SqlUnitDef::~SqlUnitDef() = default;

bool SqlUnitDef::native() const {
    return d_->native;
}
void SqlUnitDef::setNative(bool native) {
    d_->native = native;
}

wxString SqlUnitDef::nativeName() const {
    return d_->nativeName;
}
void SqlUnitDef::setNativeName(const wxString& name) {
    d_->nativeName = name;
}

wxString SqlUnitDef::sql() const {
    return d_->sql;
}
void SqlUnitDef::setSql(const wxString& sql) {
    d_->sql = sql;
}

UnitDefFilterSettings* SqlUnitDef::filterSettings() {
    return &d_->filterSettings;
}
const UnitDefFilterSettings* SqlUnitDef::filterSettings() const {
    return &d_->filterSettings;
}
// Null and the unit's own record are both left alone; otherwise the whole record is assigned,
// clock included.
void SqlUnitDef::setFilterSettings(const UnitDefFilterSettings* settings) {
    if (settings && settings != &d_->filterSettings)
        d_->filterSettings = *settings;
}

SqlSortType SqlUnitDef::sortType() const {
    return d_->sortType;
}
void SqlUnitDef::setSortType(SqlSortType type) {
    d_->sortType = type;
}

bool SqlUnitDef::masked() const {
    return d_->masked;
}
void SqlUnitDef::setMasked(bool masked) {
    d_->masked = masked;
}

int SqlUnitDef::width() const {
    return d_->width;
}
void SqlUnitDef::setWidth(int width) {
    d_->width = width;
}

bool SqlUnitDef::isConst() const {
    return d_->isConst;
}
void SqlUnitDef::setConst(bool isConst) {
    d_->isConst = isConst;
}

// For SUM("Price") both this and hasAgregatingFunc() are true; for SUM("Price") / 2 only the
// latter is, since the call is not the whole expression.
bool SqlUnitDef::isAgregatingFunc() const {
    return platform::isAggregateCall(toUtf8(d_->sql));
}

bool SqlUnitDef::hasAgregatingFunc() const {
    return platform::holdsAggregate(toUtf8(d_->sql));
}

} // namespace tavelon::ui
