/*
 * Works out what the grid's column menu offers and carries out the command picked. menuState
 * describes the selection; run takes a command id, and the editing commands ask for what they
 * need, change the producer's list of units and then call update. Columns are held as keys in
 * columnKeys_, and a column number becomes a unit by looking its key up in that list. Unit
 * pointers reach into the list and go stale when a unit is appended or erased, so commands copy
 * what they need first. After such a change the keys must be rebuilt to match the units again.
 */
#include "ui/grids/db_grid_menu.h"

#include "platform/column_name.h"
#include "platform/prompter.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid.h"
#include "ui/grids/sql_producer.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace tavelon::ui {

namespace {

// The decimal text of the bound as a whole number, cut toward zero. Written from the double
// itself: the bounds of a column without Min or Max (the float's extremes) lie far outside any
// integer type. Adding 0.0 turns a negative zero into "0".
int wholeNumberLength(float bound) {
    const double whole = std::trunc(static_cast<double>(bound)) + 0.0;
    // The largest float has 39 digits before the point, 40 characters with a minus sign, so the
    // text fits and the returned length is its real one.
    char text[64];
    return std::snprintf(text, sizeof text, "%.0f", whole);
}

// The catalogue's text for a name; an empty name has none (the catalogue's header is not it).
wxString translated(const wxString& text) {
    return text.empty() ? text : wxGetTranslation(text);
}

bool isText(FieldType type) {
    return type == ftString || type == ftFileName;
}

// Shown at once, so that the next question comes after the message and not before it.
void reportError(const wxString& text) {
    wxLogError("%s", text);
    wxLog::FlushActive();
}

bool askQuestion(const wxString& text) {
    return platform::Prompter::current().question(platform::MessageKind::Question, "", toUtf8(text),
                                                  platform::ButtonYes | platform::ButtonNo,
                                                  platform::Answer::No) == platform::Answer::Yes;
}

} // namespace

// One pass over the selection gathers the flags, and the fields are then derived from them. With
// nothing selected allNumbers stays true, so numericLinks alone does not say that columns can be
// linked; link does.
DbGridMenuState dbGridMenuState(const std::vector<SelectedUnit>& selected, unsigned producerFuncs,
                                bool totalsRow, bool showMasked) {
    DbGridMenuState state;
    const int n = static_cast<int>(selected.size());
    bool allNumbers = true;
    bool anyMasked = false;
    bool anyShown = false;
    bool anyAggregate = false;
    for (const SelectedUnit& s : selected) {
        allNumbers = allNumbers && s.unit->number();
        anyMasked = anyMasked || s.unit->masked();
        anyShown = anyShown || !s.unit->masked();
        anyAggregate = anyAggregate || s.unit->isAgregatingFunc();
    }
    const SqlUnitDef* last = n > 0 ? selected.back().unit : nullptr;
    state.title = n == 1 ? translated(selected.back().key)
                         : wxString::Format("%s%d", _("Selected Columns Number: "), n);
    state.addColumn = (producerFuncs & SqlProducer::pfAddColumns) != 0;
    state.sort = n == 1;
    // The sort ids follow the values of SqlSortType from idSortNone on; run turns an id back by
    // the reverse subtraction, so the two must stay in step.
    if (state.sort)
        state.sortChecked = idSortNone + static_cast<int>(last->sortType());
    // An aggregate is not offered for aggregation again, which would nest one function in another,
    // as in SUM(SUM(x)).
    state.aggregate = n == 1 && last->number() && !last->isAgregatingFunc();
    state.totalsChecked = totalsRow;
    state.showMaskedChecked = showMasked;
    state.oneColumn = n == 1;
    state.maskSelected = anyShown;
    state.showSelected = anyMasked;
    state.deleteSelected = n > 0 && (producerFuncs & SqlProducer::pfDeleteColumns) != 0;
    state.link = n >= 2 && !anyAggregate;
    state.numericLinks = allNumbers;
    return state;
}

// The id carries the position in the definition, not in the menu: with the second of three columns
// hidden, the entries get kFirstTableColumnId + 0 and + 2. run takes off the base, and
// addTableColumn indexes the definition with the rest.
std::vector<TableColumnEntry> fromDatabaseEntries(const TableDefinition* definition) {
    std::vector<TableColumnEntry> entries;
    if (!definition)
        return entries;
    const auto& columns = definition->columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!columns[i].hiddenForUser())
            entries.push_back(
                {kFirstTableColumnId + static_cast<int>(i), translated(columns[i].displayName())});
    return entries;
}

// An empty result means the name can be used. The form of the name is checked before its
// uniqueness, and a name clashes if it equals either a unit's stored name or its translation.
wxString columnNameProblem(const wxString& name, const std::vector<SqlUnitDef>& units) {
    switch (platform::columnNameFault(toUtf8(name))) {
    case platform::ColumnNameFault::Empty:
        return _("Column name must not be empty!");
    case platform::ColumnNameFault::FirstNotLetter:
        return _("The first character of the table name must be a letter!");
    case platform::ColumnNameFault::TooLong:
        return _("Length of the column name must not exceed 30 characters");
    case platform::ColumnNameFault::None:
        break;
    }
    // Masked units too: two units of one name would let saved views and commands reach the
    // wrong one.
    for (const SqlUnitDef& unit : units)
        if (unit.displayName() == name || translated(unit.displayName()) == name)
            return _("Column with this name already exists!");
    return {};
}

wxString aggregateExpression(const wxString& op, const SqlUnitDef& source) {
    return op + "(" + source.sql() + ")";
}

int linkedTextLength(const SqlUnitDef& unit) {
    if (isText(unit.type()))
        return unit.stringRestrictions().maxLength();
    if (unit.type() == ftDate || unit.type() == ftTime)
        return 10;
    const NumberRestrictions& numbers = unit.numberRestrictions();
    // The minimum can be the longer bound through its sign: precision 2 with bounds -100 and 99.5
    // gives 2 + max(4, 2) + 1 = 7.
    return numbers.precision() +
           std::max(wholeNumberLength(numbers.min()), wholeNumberLength(numbers.max())) + 1;
}

// Folds the units from left to right. Numbers a, b and c with "-" give "(a) - (b) - (c)"; the
// brackets keep a unit that is itself an expression whole. For "||" the dialect does the joining,
// the lengths add up, and one unit that is not constant makes the result not constant.
LinkedExpression linkExpression(const std::vector<const SqlUnitDef*>& units, const wxString& op,
                                const SqlUnifier& dialect) {
    const bool strings = op == "||";
    LinkedExpression linked;
    linked.type = strings ? ftString : ftFloat;
    bool first = true;
    for (const SqlUnitDef* unit : units) {
        wxString term = "(" + unit->sql() + ")";
        if (strings) {
            const int length = linkedTextLength(*unit);
            linked.maxLength += length;
            linked.isConst = linked.isConst && unit->isConst();
            // Units that are not text are cast before joining, with the same length that was added
            // to maxLength, so the cast and the column's limit agree.
            if (!isText(unit->type()))
                term = wxString::Format("CAST((%s) AS VARCHAR(%d))", unit->sql(), length);
        }
        if (first)
            linked.sql = term;
        else
            linked.sql = strings ? dialect.mergeStrings(linked.sql, term)
                                 : linked.sql + " " + op + " " + term;
        first = false;
    }
    return linked;
}

int substringLimit(const SqlUnitDef& unit) {
    const int max = unit.stringRestrictions().maxLength();
    return isText(unit.type()) && max >= 1 ? max : 21;
}

wxString constantTextExpression(const wxString& text, const SqlUnifier& dialect) {
    // The typed text is a value, never SQL.
    return dialect.constString(sqlLiteral(text));
}

DbGridCommands::DbGridCommands(TextEntry& entry)
    : entry_(entry) {}

// selected_ holds positions in the old key list, which need not fit the new one, so the selection
// is dropped with it.
void DbGridCommands::rebuildColumnKeys() {
    columnKeys_ =
        producer_ ? gridColumnKeys(producer_->units(), showMasked_) : std::vector<wxString>();
    selected_.clear();
}

// Null for a column outside the keys or without a producer. The pointer leads into the producer's
// list and holds until a unit is added or erased.
SqlUnitDef* DbGridCommands::unitOfColumn(int column) const {
    if (!producer_ || column < 0 || column >= static_cast<int>(columnKeys_.size()))
        return nullptr;
    return unitOfKey(producer_->units(), columnKeys_[static_cast<std::size_t>(column)]);
}

std::vector<SelectedUnit> DbGridCommands::selectedUnits() const {
    // Sorted by position in a copy, so the order of clicking does not matter: columns 3 and then 1
    // linked with "-" give column 1 minus column 3.
    std::vector<int> columns = selected_;
    std::sort(columns.begin(), columns.end());
    std::vector<SelectedUnit> units;
    for (const int column : columns)
        if (const SqlUnitDef* unit = unitOfColumn(column))
            units.push_back({columnKeys_[static_cast<std::size_t>(column)], unit});
    return units;
}

SqlUnitDef* DbGridCommands::clickedUnit() const {
    return unitOfColumn(clicked_);
}

DbGridMenuState DbGridCommands::menuState() const {
    if (!producer_)
        return {};
    return dbGridMenuState(selectedUnits(), producer_->getProducerFuncs(),
                           producer_->totalsRowEnabled(), showMasked_);
}

SqlUnifier DbGridCommands::dialect() const {
    return producer_ ? producer_->sqlDialect() : SqlUnifier(wxString());
}

Database& DbGridCommands::database() const {
    if (Database* database = Database::get())
        return *database;
    return producer_->tableDef()->database();
}

void DbGridCommands::update() {
    if (producer_)
        producer_->update();
}

bool DbGridCommands::checkColumnName(const wxString& name) const {
    static const std::vector<SqlUnitDef> none;
    const wxString problem = columnNameProblem(name, producer_ ? producer_->units() : none);
    if (problem.empty())
        return true;
    reportError(problem);
    return false;
}

// Asks until the name passes or the user gives up by cancelling or clearing the field. name
// changes on success alone, and after a refused answer the next round offers the original proposal
// again.
bool DbGridCommands::askColumnName(const wxString& message, const wxString& caption,
                                   wxString& name) {
    for (;;) {
        wxString answer = name;
        if (!entry_.ask(message, caption, answer) || answer.empty())
            return false;
        if (checkColumnName(answer)) {
            name = answer;
            return true;
        }
    }
}

// Asks for a name and appends a unit under it; the caller fills in the SQL and the type. Appending
// may move the list, so unit pointers taken earlier are not to be used after this call. Null means
// that nothing was added.
SqlUnitDef* DbGridCommands::addColumn(const wxString& message, const wxString& defaultName) {
    if (!producer_)
        return nullptr;
    wxString name = defaultName;
    if (!askColumnName(message, _("Enter new column's name:"), name))
        return nullptr;
    SqlUnitDef unit(database());
    unit.setDisplayName(name);
    unit.setNative(false);
    return &producer_->units().emplace_back(std::move(unit));
}

bool DbGridCommands::askNumber(const wxString& caption, const wxString& message, int& value) {
    for (;;) {
        wxString answer = wxString::Format("%d", value);
        if (!entry_.ask(message, caption, answer) || answer.empty())
            return false;
        long number = 0;
        // Where long is wider than int, a number such as 3000000000 parses but would not survive
        // the cast, so the range is tested first.
        if (answer.ToLong(&number, 10) && number >= INT_MIN && number <= INT_MAX) {
            value = static_cast<int>(number);
            return true;
        }
        reportError(_("You must enter correct numeric expression."));
    }
}

void DbGridCommands::offerSourceDeletion(const wxString& question) {
    if (askQuestion(question))
        deleteSelectedColumns();
}

void DbGridCommands::aggregateColumn(const wxString& op) {
    const SqlUnitDef* source = clickedUnit();
    if (!source)
        return;
    // Copied before the new unit is appended: that may move the units.
    const wxString expression = aggregateExpression(op, *source);
    const FieldType type = source->type();
    const wxString sourceName = translated(source->displayName());
    SqlUnitDef* unit = addColumn(_("Agregate Column - operator ") + op, op + ": " + sourceName);
    if (!unit)
        return;
    // The new unit is completed before the deletion is offered: erasing the source moves the units
    // behind it, and the pointer then no longer leads to this one.
    unit->setSql(expression);
    unit->setType(type);
    offerSourceDeletion(_("Delete source column?"));
    update();
}

void DbGridCommands::linkColumns(const wxString& op) {
    std::vector<const SqlUnitDef*> units;
    for (const SelectedUnit& s : selectedUnits())
        units.push_back(s.unit);
    if (units.empty())
        return;
    // The expression is built while the unit pointers still hold; addColumn may move the units
    // they point to.
    const LinkedExpression linked = linkExpression(units, op, dialect());
    SqlUnitDef* unit =
        addColumn(wxString::Format(_("Merge columns with operator %s"), op), wxString());
    if (!unit)
        return;
    unit->setSql(linked.sql);
    unit->setNative(false);
    unit->setType(linked.type);
    if (linked.type == ftString) {
        unit->stringRestrictions().setMaxLength(linked.maxLength);
        unit->setConst(linked.isConst);
    }
    offerSourceDeletion(_("Delete source columns?"));
    update();
}

void DbGridCommands::deleteSelectedColumns() {
    if (!producer_)
        return;
    // Keys are collected first because an erasure shifts the units behind it. Each key is then
    // looked up afresh, and the distance from the start of the vector gives the element to erase.
    // columnKeys_ is left as it is, so column numbers still map to their old keys until the
    // rebuild.
    std::vector<wxString> keys;
    for (const SelectedUnit& s : selectedUnits())
        keys.push_back(s.key);
    auto& units = producer_->units();
    for (const wxString& key : keys)
        if (const SqlUnitDef* unit = unitOfKey(units, key))
            units.erase(units.begin() + (unit - units.data()));
}

void DbGridCommands::showSelectedColumns() {
    for (const int column : selected_)
        if (SqlUnitDef* unit = unitOfColumn(column))
            unit->setMasked(false);
}

void DbGridCommands::maskSelectedColumns() {
    for (const int column : selected_)
        if (SqlUnitDef* unit = unitOfColumn(column))
            unit->setMasked(true);
}

void DbGridCommands::addTableColumn(int index) {
    const TableDefinition* definition = producer_->tableDef();
    if (!definition || index < 0 || index >= static_cast<int>(definition->columns().size()))
        return;
    // The stored name tells the producer which column to take, while the translated one is just
    // the proposal for the new name.
    const wxString columnName =
        definition->columns()[static_cast<std::size_t>(index)].displayName();
    wxString name = translated(columnName);
    if (!askColumnName(_("Add Column from Database"), _("Enter new column name"), name))
        return;
    producer_->addColFromTableDef(columnName, name);
    update();
}

// The text is asked for before the name, so giving up at either question leaves the units
// unchanged.
void DbGridCommands::addConstantText() {
    wxString text;
    if (!entry_.ask(_("Enter const text for the column:"), _("Add Column"), text) || text.empty())
        return;
    SqlUnitDef* unit = addColumn(_("Add Column with Const Text"), wxString());
    if (!unit)
        return;
    unit->setType(ftString);
    unit->setSql(constantTextExpression(text, dialect()));
    // Characters as typed, not bytes: Polish letters count once.
    unit->stringRestrictions().setMaxLength(static_cast<int>(text.length()));
    unit->setConst(true);
    update();
}

void DbGridCommands::addCountColumn() {
    SqlUnitDef* unit = addColumn(_("Add Count Column"), _("Count"));
    if (!unit)
        return;
    unit->setType(ftInteger);
    unit->setSql("COUNT(*)");
    update();
}

void DbGridCommands::rename() {
    SqlUnitDef* unit = clickedUnit();
    if (!unit)
        return;
    // The unit's own name is taken too, so the unchanged name is refused.
    wxString name = translated(unit->displayName());
    if (!askColumnName(_("Change Columns Name"), _("Enter new name:"), name))
        return;
    unit->setDisplayName(name);
    update();
}

void DbGridCommands::showSource() {
    if (const SqlUnitDef* unit = clickedUnit())
        platform::Prompter::current().message(platform::MessageKind::Information,
                                              toUtf8(_("Message")), toUtf8(unit->sql()));
}

void DbGridCommands::addSubstring() {
    const SqlUnitDef* source = clickedUnit();
    if (!source)
        return;
    const int m = substringLimit(*source);
    const wxString sourceSql = source->sql();
    const bool sourceConst = source->isConst();
    const wxString sourceName = translated(source->displayName());
    int start = 1;
    if (!askNumber(_("Substring"), wxString::Format(_("Start index (1-%d):"), m), start))
        return;
    if (start < 1 || start > m) {
        reportError(_("Start index must be in the given range."));
        return;
    }
    // With a limit of 10 and a start of 4 the longest piece is 10 - 4 + 1 = 7, characters 4 to 10.
    // A value out of range ends the command, whereas askNumber asks again for text that is no
    // number.
    const int longest = m - start + 1;
    int length = 1;
    if (!askNumber(_("Substring"), wxString::Format(_("Substring length (1-%d):"), longest),
                   length))
        return;
    if (length < 1 || length > longest) {
        reportError(_("Length must be in the given range."));
        return;
    }
    SqlUnitDef* unit = addColumn(_("Substring"), "SUBSTR: " + sourceName);
    if (!unit)
        return;
    unit->setSql(dialect().subString(sourceSql, start, length));
    unit->setType(ftString);
    unit->stringRestrictions().setMaxLength(length);
    unit->setConst(sourceConst);
    offerSourceDeletion(_("Delete source column?"));
    update();
}

// Table columns have open-ended ids from kFirstTableColumnId up, so they are taken off before the
// switch. An id that no case names does nothing. The commands that ask questions call update
// themselves, and just when something was changed; for the mask, show and delete helpers it is
// called here.
void DbGridCommands::run(int id) {
    if (!producer_)
        return;
    if (id >= kFirstTableColumnId) {
        addTableColumn(id - kFirstTableColumnId);
        return;
    }
    switch (id) {
    case idSortNone:
    case idSortAscending:
    case idSortDescending:
        if (SqlUnitDef* unit = clickedUnit()) {
            unit->setSortType(static_cast<SqlSortType>(id - idSortNone));
            update();
        }
        break;
    case idConstString:
        addConstantText();
        break;
    case idCountColumn:
        addCountColumn();
        break;
    case idShowMasked:
        showMasked_ = !showMasked_;
        update();
        break;
    case idTotalsRow:
        producer_->setTotalsRowEnabled(!producer_->totalsRowEnabled());
        update();
        break;
    case idSum:
        aggregateColumn("SUM");
        break;
    case idAverage:
        aggregateColumn("AVG");
        break;
    case idMinimum:
        aggregateColumn("MIN");
        break;
    case idMaximum:
        aggregateColumn("MAX");
        break;
    case idLinkPlus:
        linkColumns("+");
        break;
    case idLinkMinus:
        linkColumns("-");
        break;
    case idLinkMultiply:
        linkColumns("*");
        break;
    case idLinkDivide:
        linkColumns("/");
        break;
    case idLinkStrings:
        linkColumns("||");
        break;
    case idRename:
        rename();
        break;
    case idSqlSource:
        showSource();
        break;
    case idSubstring:
        addSubstring();
        break;
    case idMaskSelected:
        maskSelectedColumns();
        update();
        break;
    case idShowSelected:
        showSelectedColumns();
        update();
        break;
    case idDeleteSelected:
        deleteSelectedColumns();
        update();
        break;
    default:
        break;
    }
}

} // namespace tavelon::ui
