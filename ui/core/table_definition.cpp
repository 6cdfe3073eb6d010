/*
 * Describes a database table by joining the columns the database reports with the settings stored
 * for them in a TableIni named after the table. TableDefinition::update does the work: run by the
 * constructors and by setTableName, it rebuilds the columns, then opens the history table, if one
 * is set, as a further TableDefinition that updates itself in the same way. Each history
 * definition points back to the one that named it, which is how loops are found. Listeners follow
 * changes through onUpdate and onDestroy.
 */
#include "ui/core/table_definition.h"

#include "ui/core/database.h"
#include "ui/core/table_ini.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/translation.h>

#include <algorithm>
#include <cfloat>

namespace tavelon::ui {

struct TableColumnDef::Implementation {
    // Not owned: the Database must outlive the column and its copies.
    Database* database = nullptr;
    bool key = false;
    wxString lookupSQL;
    wxString lookupTable;
    wxString lookupTableSuffixField;
    wxString lookupFallbackTable;
    // Copy construction sets this and hiddenForUser back to their initial values; assignment
    // carries both over.
    unsigned lookupField = 0;
    wxVariant defaultValue;
    wxString attributes;
    bool hiddenForUser = false;
    bool calculated = false;
    wxString condEnblField;
    wxArrayString condEnblVal;
    wxString condReqField;
    wxArrayString condReqVal;
    wxString chooseDllFile;
    wxString chooseDllFunc;
    wxString verifyDllFile;
    wxString verifyDllFunc;
};

namespace {

// Pieces between commas; empty pieces at the end are left out, except that a text of commas
// only gives one empty value.
void appendValues(wxArrayString& to, const wxString& text) {
    // Empty pieces between others are kept and spaces are not trimmed: "a,,b" gives three values,
    // "a,b," gives two, and "1, 2" gives "1" and " 2".
    wxStringTokenizer tokens(text, ",");
    while (tokens.HasMoreTokens())
        to.Add(tokens.GetNextToken());
}

// The match is exact and case-sensitive: "Integer" gives ftNone, as does a column without a "Type"
// setting.
FieldType typeOfWord(const wxString& word) {
    static const struct {
        const char* word;
        FieldType type;
    } words[] = {
        {"string", ftString},   {"filename", ftFileName}, {"short", ftShort},
        {"integer", ftInteger}, {"float", ftFloat},       {"currency", ftCurrency},
        {"date", ftDate},       {"time", ftTime},         {"autoinc", ftAutoInc},
        {"text", ftText},       {"blob", ftBlob},
    };
    for (const auto& entry : words)
        if (word == entry.word)
            return entry.type;
    return ftNone;
}

CharRestrictions charRestrictionsOf(const wxString& word) {
    if (word == "alpha")
        return crLetters;
    if (word == "digit")
        return crDigits;
    if (word == "alnum")
        return crLettersAndDigits;
    return crNone;
}

// In single precision, without running past its range.
float toFloat(double value) {
    // Converting a double beyond the range of float is undefined in C++, so it is clamped first:
    // 1e39 becomes FLT_MAX, about 3.4e38.
    return static_cast<float>(
        std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

} // namespace

TableColumnDef::TableColumnDef(Database& database) {
    // The accessors use d_ without a test, so the Implementation has to be created here.
    d_.create().database = &database;
}

// A copy starts visible and with lookupField 0, whatever the source holds. This also applies to
// columns put into a vector with push_back, so set these two on the stored column, not before
// storing it.
TableColumnDef::TableColumnDef(const TableColumnDef& other)
    : UnitDef(other)
    , d_(other.d_) {
    d_->lookupField = 0;
    d_->hiddenForUser = false;
}

TableColumnDef& TableColumnDef::operator=(const TableColumnDef& other) {
    UnitDef::operator=(other);
    d_ = other.d_;
    return *this;
}

TableColumnDef::~TableColumnDef() = default;

Database& TableColumnDef::database() const {
    return *d_->database;
}

bool TableColumnDef::key() const {
    return d_->key;
}
void TableColumnDef::setKey(bool key) {
    d_->key = key;
}
wxString TableColumnDef::GetLookupSQL() const {
    return d_->lookupSQL;
}
void TableColumnDef::SetLookupSQL(const wxString& sql) {
    d_->lookupSQL = sql;
}
wxString TableColumnDef::lookupTable() const {
    return d_->lookupTable;
}
void TableColumnDef::setLookupTable(const wxString& table) {
    d_->lookupTable = table;
}
wxString TableColumnDef::lookupTableSuffixField() const {
    return d_->lookupTableSuffixField;
}
void TableColumnDef::setLookupTableSuffixField(const wxString& field) {
    d_->lookupTableSuffixField = field;
}
wxString TableColumnDef::lookupFallbackTable() const {
    return d_->lookupFallbackTable;
}
void TableColumnDef::setLookupFallbackTable(const wxString& table) {
    d_->lookupFallbackTable = table;
}
unsigned TableColumnDef::lookupField() const {
    return d_->lookupField;
}
void TableColumnDef::setLookupField(unsigned field) {
    d_->lookupField = field;
}
wxVariant TableColumnDef::defaultValue() const {
    return d_->defaultValue;
}
void TableColumnDef::setDefault(const wxVariant& value) {
    d_->defaultValue = value;
}
wxString TableColumnDef::attribs() const {
    return d_->attributes;
}
void TableColumnDef::setAttribs(const wxString& attributes) {
    d_->attributes = attributes;
}
bool TableColumnDef::hiddenForUser() const {
    return d_->hiddenForUser;
}
void TableColumnDef::setHiddenForUser(bool hidden) {
    d_->hiddenForUser = hidden;
}
bool TableColumnDef::calculated() const {
    return d_->calculated;
}
void TableColumnDef::setCalculated(bool calculated) {
    d_->calculated = calculated;
}
wxString TableColumnDef::condEnblField() const {
    return d_->condEnblField;
}
void TableColumnDef::setCondEnblField(const wxString& field) {
    d_->condEnblField = field;
}
// Refers to the list inside the column, so changes take effect at once and the reference must not
// outlive the column.
wxArrayString& TableColumnDef::condEnblVal() {
    return d_->condEnblVal;
}
const wxArrayString& TableColumnDef::condEnblVal() const {
    return d_->condEnblVal;
}
// Adds to the values already held: "a,b" and then "c" leaves a, b and c. To replace them, clear
// condEnblVal() first.
void TableColumnDef::setCondEnblVal(const wxString& values) {
    appendValues(d_->condEnblVal, values);
}
wxString TableColumnDef::condReqField() const {
    return d_->condReqField;
}
void TableColumnDef::setCondReqField(const wxString& field) {
    d_->condReqField = field;
}
wxArrayString& TableColumnDef::condReqVal() {
    return d_->condReqVal;
}
const wxArrayString& TableColumnDef::condReqVal() const {
    return d_->condReqVal;
}
// Adds to the list, as setCondEnblVal does.
void TableColumnDef::setCondReqVal(const wxString& values) {
    appendValues(d_->condReqVal, values);
}
wxString TableColumnDef::chooseDynLibFile() const {
    return d_->chooseDllFile;
}
void TableColumnDef::setChooseDynLibFile(const wxString& file) {
    d_->chooseDllFile = file;
}
wxString TableColumnDef::chooseDynLibFunc() const {
    return d_->chooseDllFunc;
}
void TableColumnDef::setChooseDynLibFunc(const wxString& function) {
    d_->chooseDllFunc = function;
}
wxString TableColumnDef::verifyDynLibFile() const {
    return d_->verifyDllFile;
}
void TableColumnDef::setVerifyDynLibFile(const wxString& file) {
    d_->verifyDllFile = file;
}
wxString TableColumnDef::verifyDynLibFunc() const {
    return d_->verifyDllFunc;
}
void TableColumnDef::setVerifyDynLibFunc(const wxString& function) {
    d_->verifyDllFunc = function;
}

// A suffix field or fallback table alone does not make a lookup.
bool TableColumnDef::HasLookup() const {
    return !d_->lookupSQL.empty() || !d_->lookupTable.empty();
}

// nullptr selects the overload that takes the naming definition, so this one is the start of its
// history chain.
TableDefinition::TableDefinition(Database& database, const wxString& tableName)
    : TableDefinition(database, tableName, nullptr) {}

TableDefinition::TableDefinition(Database& database, const wxString& tableName, HistoryRead history)
    : database_(database)
    , tableName_(tableName)
    , lastModification_(wxDateTime::UNow())
    , history_(history) {
    // update reads history_, so it can run only after the initialisers have set it.
    update();
}

// Makes the definition of a history table. named is not owned and must outlive this object; update
// sees to that by keeping the new definition in its own historyDef_.
TableDefinition::TableDefinition(Database& database, const wxString& tableName,
                                 const TableDefinition* named)
    : database_(database)
    , tableName_(tableName)
    , lastModification_(wxDateTime::UNow())
    , namedBy_(named) {
    update();
}

TableDefinition::~TableDefinition() {
    // Emitted in the destructor's body, while the members still exist and listeners can read them.
    onDestroy.emit();
}

// Reads everything again at once, even if the name is the same.
void TableDefinition::setTableName(const wxString& name) {
    tableName_ = name;
    update();
}

// Walks from this definition back through those that named it. If A has the history table B and B
// names A again, the update of B finds A here and stops. A table that names itself is found at the
// first step.
bool TableDefinition::inHistoryChain(const wxString& table) const {
    for (const TableDefinition* definition = this; definition; definition = definition->namedBy_)
        if (definition->tableName_ == table)
            return true;
    return false;
}

// Discards the present columns, including those given by setColumns, so references to them are
// invalid afterwards.
void TableDefinition::update() {
    columns_.clear();
    if (tableName_.empty()) {
        onUpdate.emit();
        return;
    }

    // The settings of the table "orders" are read under the name "_ordersD".
    TableIni ini(database_, "_" + tableName_ + "D");
    ini.setLocalCached(true);
    std::vector<Database::Column> tableColumns;
    database_.tableColumns(tableName_, tableColumns);
    // With the room reserved, push_back does not move the columns, so none is copied a second
    // time.
    columns_.reserve(tableColumns.size());

    for (const Database::Column& tableColumn : tableColumns) {
        const wxString& name = tableColumn.name;
        auto path = [&](const char* key) { return makePath(name, key); };
        auto text = [&](const char* key) { return ini.Read(path(key), wxString()); };
        auto flag = [&](const char* key) {
            bool value = false;
            ini.Read(path(key), &value, false);
            return value;
        };

        TableColumnDef column(database_);
        // The display name is the column's name in the database; resolveAlias relies on this.
        column.setDisplayName(name);
        column.setAlias(text("Alias"));
        // The type must be set before the limits below, which depend on it.
        column.setType(typeOfWord(text("Type")));
        column.setRequired(flag("Required"));
        column.setKey(flag("PrimaryKey"));

        if (column.number()) {
            double min = 0;
            double max = 0;
            // Without "Min" a column has no lower limit.
            ini.Read(path("Min"), &min, -static_cast<double>(FLT_MAX));
            ini.Read(path("Max"), &max, static_cast<double>(FLT_MAX));
            NumberRestrictions& numbers = column.numberRestrictions();
            numbers.setMin(toFloat(min));
            numbers.setMax(toFloat(max));
            long precision = 0;
            if (column.type() == ftFloat || column.type() == ftCurrency)
                ini.Read(path("Precision"), &precision, 2L);
            // Stays 0 for number types other than float and currency; those two default to 2
            // decimals.
            numbers.setPrecision(static_cast<int>(precision));
        }

        // The keys "Min" and "Max" are read again, this time as text lengths, with -1 standing for
        // a limit that is not set.
        StringRestrictions strings;
        long minLength = -1;
        long maxLength = -1;
        ini.Read(path("Min"), &minLength, -1L);
        ini.Read(path("Max"), &maxLength, -1L);
        strings.setMinLength(static_cast<int>(minLength));
        strings.setMaxLength(static_cast<int>(maxLength));
        strings.setCharRestrictions(charRestrictionsOf(text("CharRestr")));
        column.setStringRestrictions(strings);

        const wxString defaultText = text("Default");
        // Kept as text whatever the column's type; asSqlConst can convert such a text when it
        // writes the constant. Without a setting the variant stays null.
        if (!defaultText.empty())
            column.setDefault(wxVariant(defaultText, wxString()));

        const wxString lookup = text("LookupTable");
        // One setting holds either a query or a table name. Only capitals followed by a space mark
        // a query, so a table called "SELECTION" is still taken as a table. The suffix field and
        // fallback table are read only for a table name.
        if (lookup.StartsWith("SELECT ")) {
            column.SetLookupSQL(lookup);
        } else {
            column.setLookupTable(lookup);
            column.setLookupTableSuffixField(text("LookupTableSuffixField"));
            column.setLookupFallbackTable(text("LookupFallbackTable"));
        }

        column.setAttribs(text("Attributes"));
        column.setCalculated(flag("Calculated"));
        column.setCondEnblField(text("CondEnblField"));
        column.setCondEnblVal(text("CondEnblVal"));
        column.setCondReqField(text("CondReqField"));
        column.setCondReqVal(text("CondReqVal"));
        column.setChooseDynLibFile(text("ChooseDllFile"));
        column.setChooseDynLibFunc(text("ChooseDllFunc"));
        column.setVerifyDynLibFile(text("VerifyDllFile"));
        column.setVerifyDynLibFunc(text("VerifyDllFunc"));
        columns_.push_back(column);
    }

    // The section "#" holds the settings of the table as a whole, beside one section for each
    // column.
    historyTable_ = ini.Read(makePath("#", "HistoryTable"), wxString());
    // With nameOnly the name is still stored in historyTable_, but the table itself is not opened.
    if (historyTable_.empty() || history_ == HistoryRead::nameOnly) {
        historyDef_.reset();
    } else if (inHistoryChain(historyTable_)) {
        // Following it would never end.
        historyDef_.reset();
        wxLogWarning(_("The history table \"%s\" of table \"%s\" leads back into its own chain "
                       "of history tables; the chain is not followed further."),
                     historyTable_, tableName_);
    } else if (historyDef_) {
        // Reusing the object keeps pointers to it and its listeners valid, and its namedBy_
        // already leads here.
        historyDef_->setTableName(historyTable_);
    } else {
        // The constructor runs update for the history table, which may open the next one in turn,
        // until a table names none or the chain would close.
        historyDef_.reset(new TableDefinition(database_, historyTable_, this));
    }
    ini.Read(makePath("#", "EditableTable"), &editable_, true);

    // Comes last, so that listeners find the columns, history and editable flag already renewed.
    onUpdate.emit();
}

bool TableDefinition::keyExists() const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [](const TableColumnDef& column) { return column.key(); });
}

// Replaces the columns in memory only, without onUpdate; the next update discards them. The list
// passed must not be columns_ itself, which is emptied before the copying starts. The copies lose
// lookupField and hiddenForUser.
void TableDefinition::setColumns(const std::vector<TableColumnDef>& columns) {
    columns_.clear();
    columns_.reserve(columns.size());
    for (const TableColumnDef& column : columns)
        columns_.push_back(column);
}

void TableDefinition::updateLastModificationTime() {
    lastModification_ = wxDateTime::UNow();
}

// A name that is no alias comes back unchanged, so callers may pass an alias or a column name.
wxString TableDefinition::resolveAlias(const wxString& name) const {
    const TableColumnDef* column = findByAlias(columns_, name);
    return column ? column->displayName() : name;
}

// For "price" and "Min" this gives "/price/Min".
wxString TableDefinition::makePath(const wxString& section, const wxString& key) {
    return "/" + section + "/" + key;
}

wxString TableDefinition::description(const wxString& name) {
    // Without a translations object the name is only split into words. wxGetTranslation returns
    // the name itself when it finds no entry, so an equal text counts as no translation.
    if (wxTranslations::Get()) {
        const wxString translated = wxGetTranslation(name);
        if (translated != name)
            return translated;
    }
    // Also keeps an empty name away from name[0] below.
    if (name.length() < 2)
        return name;
    // The first character is kept as it is and gets no space before it: "OrderDate" gives "Order
    // date" and "unit_price" gives "unit price".
    wxString readable(name[0]);
    for (auto it = std::next(name.begin()); it != name.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '_') {
            readable += ' ';
        } else if (wxIsupper(c)) {
            // Polish capitals too: Ś starts a word as S does.
            readable += ' ';
            readable += static_cast<wxChar>(wxTolower(c));
        } else {
            readable += c;
        }
    }
    return readable;
}

wxString TableDefinition::description() const {
    return description(tableName_);
}

} // namespace tavelon::ui
