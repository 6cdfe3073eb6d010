/*
 * Keeps the units, named filters, substitutions and dialect of a view and turns them into SQL.
 * Each generate method has statement() gather that state into a platform::SelectText and takes one
 * part of it, so nothing is cached and a change shows in the next call. On the way a unit's
 * expression goes through substituted(), and addConditions writes its filter from the result.
 * Units come from a table definition whose signals the producer follows; setTableDefSignals must
 * be undone before the pointer to the definition is changed or dropped.
 */
#include "ui/grids/sql_producer.h"

#include "platform/select_text.h"
#include "platform/sql_text.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/sql_producer_thread.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <cmath>

namespace tavelon::ui {

namespace {

// The label of the totals row without its quotes. The catalogue's key is the quoted text; a
// translation is quoted again by sqlLiteral, so a quote inside it cannot end the literal.
wxString totalsLabel() {
    wxString label = wxGetTranslation("'TOTAL'");
    // Only a pair of quotes is cut off: 'TOTAL' has 7 characters, and Mid(1, 5) leaves TOTAL. A
    // translation without quotes is used as it is, and the length test keeps a lone quote from
    // counting as both ends.
    if (label.length() >= 2 && label.StartsWith("'") && label.EndsWith("'"))
        label = label.Mid(1, label.length() - 2);
    return label;
}

// A string length below 1 limits nothing.
bool unlimitedText(const SqlUnitDef& unit) {
    return unit.stringRestrictions().maxLength() < 1;
}

// ftText is left out on purpose of the callers here: only these two types are checked against a
// maximum length.
bool textType(FieldType type) {
    return type == ftString || type == ftFileName;
}

// Whether the label may stand in the unit: a visible text column that holds it whole, and
// never one of fewer than 6 characters. Lengths count characters.
bool takesLabel(const SqlUnitDef& unit, std::size_t labelLength) {
    // TOTAL has 5 characters, yet 6 are needed; a translation of 10 needs 10. A column limited to
    // 8 thus takes the first label and not the second.
    const int needed = std::max(6, static_cast<int>(labelLength));
    return textType(unit.type()) && !unit.masked() &&
           (unlimitedText(unit) || unit.stringRestrictions().maxLength() >= needed);
}

} // namespace

SqlProducer::SqlProducer() = default;

SqlProducer::~SqlProducer() {
    // Comes first so that handlers still find the units and the definition in place.
    destroyed.emit();
    units_.clear();
    setTableDefSignals(false);
    // The worker writes to members of this object, so it has to be gone before the members are
    // destroyed after this body.
    stopWorker();
}

// Connects or removes both handlers together, on the definition held at the moment. Without a
// definition it does nothing, so callers need no check.
void SqlProducer::setTableDefSignals(bool connected) {
    if (!tableDef_)
        return;
    if (connected) {
        tableDef_->onUpdate.connect(this, &SqlProducer::tableDefUpdate);
        tableDef_->onDestroy.connect(this, &SqlProducer::tableDefDestroy);
    } else {
        tableDef_->onUpdate.disconnect(this, &SqlProducer::tableDefUpdate);
        tableDef_->onDestroy.disconnect(this, &SqlProducer::tableDefDestroy);
    }
}

void SqlProducer::setTableDef(TableDefinition* definition) {
    // Has to run while tableDef_ still points to the old definition, or that one would go on
    // calling this producer.
    setTableDefSignals(false);
    tableDef_ = definition;
    setTableDefSignals(true);
    // With a null definition this call empties the units. With a new one the units already there
    // stay, and its columns are appended after them.
    tableDefUpdate();
}

void SqlProducer::tableDefUpdate() {
    if (!tableDef_) {
        units_.clear();
        return;
    }
    const std::vector<TableColumnDef>& columns = tableDef_->columns();
    // Room for every column, hidden ones included, so the loop does not reallocate. Growing the
    // vector here still invalidates pointers and references to units taken earlier.
    units_.reserve(units_.size() + columns.size());
    for (const TableColumnDef& column : columns)
        if (!column.hiddenForUser())
            units_.emplace_back(column);
    unitsChanged.emit();
}

// Once the pointer is null, neither setTableDef nor the destructor touches the dying definition.
// Unlike setTableDef(nullptr), this keeps the units.
void SqlProducer::tableDefDestroy() {
    setTableDefSignals(false);
    tableDef_ = nullptr;
}

// The pointer returned leads into units_ and holds only until units are added, removed or
// reordered. Unlike tableDefUpdate, a column hidden for users is not passed over, and unitsChanged
// is not emitted.
SqlUnitDef* SqlProducer::addColFromTableDef(const wxString& name, const wxString& displayName) {
    const TableColumnDef* column = tableDef_ ? findByAlias(tableDef_->columns(), name) : nullptr;
    if (!column) {
        wxLogDebug("No column \"%s\" to add to the view: the table does not have it.", name);
        return nullptr;
    }
    SqlUnitDef& unit = units_.emplace_back(*column);
    unit.setDisplayName(displayName);
    return &unit;
}

// Passing the producer's own units changes nothing. Otherwise the whole list is replaced, and
// pointers to earlier units no longer hold.
void SqlProducer::setUnits(const std::vector<SqlUnitDef>* units) {
    if (units && units != &units_)
        units_ = *units;
}

// Without units both forms give false.
bool SqlProducer::hasActiveUnits(bool withMasked) const {
    if (withMasked)
        return !units_.empty();
    return std::any_of(units_.begin(), units_.end(),
                       [](const SqlUnitDef& unit) { return !unit.masked(); });
}

// The key is given without its percent signs. Setting a key again replaces its value.
void SqlProducer::setSqlSubstitution(const wxString& key, const wxString& value) {
    sqlSubstitutions_[key] = value;
}

void SqlProducer::setFilter(const wxString& name, const wxString& condition) {
    if (condition.empty())
        filters_.erase(name);
    else
        filters_[name] = condition;
}

wxString SqlProducer::filter(const wxString& name) const {
    const auto found = filters_.find(name);
    return found == filters_.end() ? wxString() : found->second;
}

// Keeps a copy, so the caller's dialect need not outlive the call.
void SqlProducer::setSqlUnifier(const SqlUnifier* dialect) {
    if (dialect)
        dialect_ = *dialect;
    else
        dialect_.reset();
}

// Looked up afresh on each call: the producer's own dialect first, then the connected database's.
// A connection made between two calls can therefore change the SQL produced.
SqlUnifier SqlProducer::dialect() const {
    if (dialect_)
        return *dialect_;
    if (const Database* database = Database::get())
        if (const SqlUnifier* connected = database->sqlUnifier())
            return *connected;
    // Before any connection a server not recognised is taken as MS SQL Server.
    return SqlUnifier(wxString());
}

wxString SqlProducer::substituted(const wxString& expression) const {
    wxString result = expression;
    // The map runs in key order. With A standing for %B% and B for x, %A% becomes %B% and then x;
    // with B standing for %A%, the %A% it brings in stays, since A has had its turn.
    for (const auto& [key, value] : sqlSubstitutions_)
        result.Replace("%" + key + "%", value);
    return result;
}

void SqlProducer::addConditions(const SqlUnitDef& unit, const wxString& expression,
                                const SqlUnifier& dialect,
                                std::vector<std::string>& conditions) const {
    // The unit must have filter settings; the pointer is not checked. Conditions are appended to
    // the caller's vector, and a filter with nothing chosen or ticked appends none.
    const UnitDefFilterSettings& filter = *unit.filterSettings();
    const wxArrayString& items = filter.listSelected();
    const std::string e = toUtf8(expression);

    // A lookup column filters on its selected values whatever its type, so any range or date
    // bounds are passed over by the return below.
    if (unit.HasLookup()) {
        if (!items.empty())
            conditions.push_back(platform::inListCondition(e, toUtf8(sqlLiteralList(items))));
        return;
    }

    switch (unit.type()) {
    case ftString:
    case ftFileName: {
        // All masks of the column go into a single condition. Each is turned into a LIKE pattern
        // first and quoted afterwards, so the quotes of the literal are not taken for part of the
        // mask.
        std::vector<std::string> patterns;
        for (const wxString& item : items)
            patterns.push_back(toUtf8(sqlLiteral(convertMask(item))));
        if (!patterns.empty())
            conditions.push_back(platform::likeAnyCondition(e, patterns));
        break;
    }
    case ftShort:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc: {
        // Each ticked bound becomes a condition of its own, with the limit included. With the
        // lower bound ticked at 5 and the upper one unticked, only the >= condition is added.
        const auto bound = [&](bool checked, double value, const char* op) {
            if (!checked)
                return;
            // An infinite or undefined bound would filter on a word, or fail the statement.
            if (!std::isfinite(value)) {
                wxLogDebug("Filter bound of \"%s\" is not a number: left out.", unit.displayName());
                return;
            }
            conditions.push_back(e + op + toUtf8(sqlNumber(value, &dialect)));
        };
        bound(filter.fromChecked(), filter.rangeFrom(), " >= ");
        bound(filter.toChecked(), filter.rangeTo(), " <= ");
        break;
    }
    case ftDate:
    case ftTime: {
        // Dates are written in the dialect's format, while times take the same form for every
        // dialect.
        const auto text = [&](const wxDateTime& value) {
            return toUtf8(sqlLiteral(unit.type() == ftDate ? sqlDate(value, sqlDateFormat(&dialect))
                                                           : sqlTime(value)));
        };
        if (filter.fromChecked())
            conditions.push_back(e + " >= " + text(filter.dateFrom()));
        if (filter.toChecked())
            conditions.push_back(e + " <= " + text(filter.dateTo()));
        break;
    }
    // These types have no filter of their own. They are listed instead of using a default, so a
    // compiler that checks switches can point out a new FieldType.
    case ftNone:
    case ftText:
    case ftBlob:
        break;
    }
}

// Names the type for the column's NULL in the totals row. A text column limited to 30 passes 30 to
// typeName, one limited to 0 takes the unlimited text type, and the other types pass 0 as they
// have no length here.
std::optional<std::string> SqlProducer::totalsType(const SqlUnitDef& unit,
                                                   const SqlUnifier& dialect) const {
    switch (unit.type()) {
    case ftString:
    case ftFileName:
        if (unlimitedText(unit))
            return toUtf8(dialect.unlimitedTextType());
        return toUtf8(dialect.typeName(unit.type(), unit.stringRestrictions().maxLength()));
    case ftShort:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftAutoInc:
    case ftText:
    case ftBlob:
        return toUtf8(dialect.typeName(unit.type(), 0));
    case ftNone:
        break;
    }
    // No type the server knows: an untyped NULL takes the type of the data column.
    return std::nullopt;
}

platform::SelectText SqlProducer::statement() const {
    // Fetched once, so every part of this statement is written in the same dialect.
    const SqlUnifier current = dialect();
    platform::SelectText text;
    if (tableDef_)
        text.table = toUtf8(tableDef_->tableName());
    text.totalsRow = totalsRow_;
    // The map gives the filters in name order, so the text does not depend on the order in which
    // they were set. The brackets keep an OR inside a condition from reaching its neighbours.
    for (const auto& [name, condition] : filters_) {
        // Appended to, not "(" + text: GCC 12 at -O3 warns of a copy beyond any object's size
        // where a literal is put before a temporary string.
        std::string bracketed = "(";
        bracketed += toUtf8(condition);
        bracketed += ')';
        text.whereBefore.push_back(std::move(bracketed));
    }
    const wxString label = totalsLabel();
    // Measured before quoting, since the column has to hold the bare text: TOTAL counts 5, not 7.
    const std::size_t labelLength = platform::characterCount(toUtf8(label));
    text.totalsLabel = toUtf8(sqlLiteral(label));
    text.noTable = toUtf8(current.noTable());
    // Captures the dialect by value, because the function travels in the returned SelectText and
    // outlives the local variable.
    text.groupByColumn = [current](int position, const std::string& expression) {
        return toUtf8(current.groupByCol(position, fromUtf8(expression)));
    };
    text.columns.reserve(units_.size());
    for (const SqlUnitDef& unit : units_) {
        platform::SelectColumn column;
        // The select expression and the conditions use the substituted text, so both speak of the
        // same thing; storedExpression keeps the unit's text with its %key% marks.
        const wxString expression = substituted(unit.sql());
        column.expression = toUtf8(expression);
        column.storedExpression = toUtf8(unit.sql());
        column.name = toUtf8(unit.displayName());
        addConditions(unit, expression, current, column.conditions);
        column.isConst = unit.isConst();
        column.sort = unit.sortType() == sortAscending    ? platform::SortOrder::Ascending
                      : unit.sortType() == sortDescending ? platform::SortOrder::Descending
                                                          : platform::SortOrder::None;
        column.totalsType = totalsType(unit, current);
        column.takesLabel = takesLabel(unit, labelLength);
        // Every unit yields a column, masked ones too, in the order of units_.
        text.columns.push_back(std::move(column));
    }
    return text;
}

// Gathers the whole state again, as do the methods below, so parts taken before and after a change
// to the units may not fit together.
wxString SqlProducer::generateSelectCommand() const {
    return fromUtf8(statement().command());
}

wxString SqlProducer::generateSelectParams() const {
    return fromUtf8(statement().selectList());
}

wxString SqlProducer::generateWhereOrHavingParams(bool having) const {
    return fromUtf8(statement().whereOrHaving(having));
}

wxString SqlProducer::generateWhereParams() const {
    return generateWhereOrHavingParams(false);
}

wxString SqlProducer::generateGroupByParams() const {
    return fromUtf8(statement().groupBy());
}

// Asks for the totals part directly; totalsRow_ is handed on inside the SelectText and not tested
// here.
wxString SqlProducer::generateUnionStatement() const {
    return fromUtf8(statement().totals());
}

wxString SqlProducer::generateOrderByParams() const {
    return fromUtf8(statement().orderBy());
}

// Works on UTF-8 and converts both ways. The result is a bare pattern that still has to be quoted,
// as addConditions does.
wxString SqlProducer::convertMask(const wxString& mask) {
    return fromUtf8(platform::convertMask(toUtf8(mask)));
}

} // namespace tavelon::ui
