/*
 * Builds a table's column objects from the server's column list and the settings table that
 * describes them, then uses the columns marked as primary key to open or find single rows. Setting
 * the table name or calling update drops the old columns, reads the description through a cached
 * ITableIni and repeats this for the history table, a definition owned by this one. Each column
 * makes its lookup lists on demand and reaches its sibling columns through the definition that
 * owns the collection. Lookups and the opening of rows go through the global connection, and
 * without one they give an empty list or null.
 */
#include "itabledefinition.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "platform/sql_text.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace tavelon::kestrel {

namespace {

struct TypeWord {
    const char* word;
    TFieldType type;
};

// "filename" and "blob" are words of the dialog library only: here they name no type.
const TypeWord kTypeWords[] = {
    {"string", ftString}, {"short", ftSmallint},    {"integer", ftInteger},
    {"float", ftFloat},   {"currency", ftCurrency}, {"date", ftDate},
    {"time", ftTime},     {"autoinc", ftAutoInc},   {"text", ftMemo},
};

// The comma-separated values as lines, each translated.
void setTranslatedValues(TStringList& list, std::string values) {
    // Splitting comes before translating, so a comma inside a translation does not split a value.
    // "1,,2," gives the three values "1", "" and "2", and an empty text gives an empty list.
    replaceAll(values, ",", "\n");
    list.Clear();
    std::size_t start = 0;
    while (start < values.size()) {
        const std::size_t end = values.find('\n', start);
        // The last value has no separator behind it. After a final separator start equals the
        // size, so the loop ends without adding an empty value.
        if (end == std::string::npos) {
            list.Add(values.substr(start));
            break;
        }
        list.Add(values.substr(start, end - start));
        start = end + 1;
    }
    for (int i = 0; i < list.Count(); ++i)
        list.setString(i, translate(list[i]));
}

// Whether the server lists a table (or view) of exactly this name.
bool tableExists(IDatabase& database, const std::string& table) {
    // A failed look-up counts as no such table, so the caller goes on to its fallback table
    // instead of failing.
    try {
        // A read of the catalogue: no liveness question first, run again on a new connection
        // when the old one is gone.
        return !database.tableColumns(table).empty();
    } catch (const std::exception& e) {
        KESTREL_LOG("Cannot look up table " + table + ": " + e.what());
        return false;
    }
}

std::string missingKeyText(const std::string& column) {
    return "Brak wymaganej kolumny <" + column +
           "> wchodzących w skład klucza głównego tabeli.\nObiekt na ktorym chcesz wykonac "
           "operacje jest identyfikowany po wartosciach pol \nwchodzacych w sklad klucza "
           "glownego, kolumny te musza wystepowac w widoku aby\ndokonac jakiejkolwiek operacji "
           "zwiazacych z wyborem konkretnego obiektu.";
}

// Holds a flag true for the life of a scope and clears it on every way out, an exception included.
// It sets the flag to false and not to its former value, so two guards must not be nested on one
// flag.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag)
        : flag_(flag) {
        flag_ = true;
    }
    ~FlagGuard() { flag_ = false; }
    // A copy would clear the flag while the first guard still needs it.
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

// The comparison is exact: "Date" or an empty word matches no entry. A column without a
// description therefore ends up as ftUnknown.
TFieldType fieldTypeOfWord(const std::string& word) {
    for (const TypeWord& t : kTypeWords)
        if (word == t.word)
            return t.type;
    return ftUnknown;
}

// The name goes in as a quoted identifier, so letter case and blanks survive: Order items gives
// SELECT * FROM "Order items".
std::string tableStatement(const std::string& table) {
    return "SELECT * FROM " + Literal(table);
}

// --- TASTableColumnDef ---

TASTableColumnDef::TASTableColumnDef(TCollection* collection)
    : TASUnitDef(collection) {}

// A source of another class passes on only what TASUnitDef copies. The listing flag is left out
// because it belongs to a call running on the source.
void TASTableColumnDef::Assign(const TPersistent& source) {
    TASUnitDef::Assign(source);
    if (const auto* other = dynamic_cast<const TASTableColumnDef*>(&source)) {
        PrimaryKey = other->PrimaryKey;
        LookupTable = other->LookupTable;
        lookupTableSuffixField_ = other->lookupTableSuffixField_;
        lookupFallbackTable_ = other->lookupFallbackTable_;
        lookupIndex_ = other->lookupIndex_;
        DefaultValue.Assign(other->DefaultValue);
    }
}

void TASTableColumnDef::setCondEnblVal(const std::string& values) {
    setTranslatedValues(condEnblVal_, values);
}

void TASTableColumnDef::setCondReqVal(const std::string& values) {
    setTranslatedValues(condReqVal_, values);
}

// Works because ITableDefinition passes itself as the owner when it creates the collection. Either
// cast gives null for a column held elsewhere, so callers check the result.
ITableDefinition* TASTableColumnDef::tableDefinition() const {
    const auto* owned = dynamic_cast<const TOwnedCollection*>(Collection());
    return owned ? dynamic_cast<ITableDefinition*>(owned->Owner()) : nullptr;
}

// Chooses the table first, then reads the one column of it that lookupIndex_ names. The list is
// cleared before any check, so every early return leaves it empty. Without a suffix field the
// suffix is ignored.
void TASTableColumnDef::GetLookupList(TStringList* list, const std::string& suffix) {
    KESTREL_LOG("Getting lookup values: lookup table=" + LookupTable +
                ", lookup table suffix field: " + lookupTableSuffixField_ +
                ", table suffix: " + suffix + "\n");
    list->Clear();
    IDatabase* database = IDatabase::global();
    if (LookupTable.empty() || !database)
        return;

    // Every value goes into the list: the table is read whole as the statement runs, with no
    // cursor on the server to close afterwards.
    std::unique_ptr<TmQuery> query;
    if (lookupTableSuffixField_.empty()) {
        query = database->openRowQuery(tableStatement(LookupTable));
    } else {
        if (suffix.empty())
            return;
        // With the lookup table Towns and the suffix "St. Anne" the dot and the blank each become
        // "_", which gives the table Towns_St__Anne.
        std::string changed = suffix;
        replaceAll(changed, " ", "_");
        replaceAll(changed, ".", "_");
        // The suffix is a value someone typed: it names a table only when the name is plain
        // and the table is there.
        const std::string table = LookupTable + "_" + changed;
        // The name check stands first, so the server is asked only about plain names.
        if (platform::isSafeName(table) && tableExists(*database, table))
            query = database->openRowQuery(tableStatement(table));
        else
            KESTREL_LOG("No lookup table " + table);
        // There is no query here when the name was refused, the table was not found or its
        // statement failed; all three cases lead to the fallback table.
        if (!query) {
            if (lookupFallbackTable_.empty())
                return;
            query = database->openRowQuery(tableStatement(lookupFallbackTable_));
        }
    }
    if (!query)
        return;

    // An index outside the columns of the result leaves the list empty.
    if (lookupIndex_ >= 0 && lookupIndex_ < query->FieldCount()) {
        // The field is fetched once and gives the value of whichever row the query stands on.
        const TField& field = query->Fields(lookupIndex_);
        for (; !query->Eof(); query->Next()) {
            const std::string value = field.AsString();
            if (list->IndexOf(value) < 0)
                list->Add(value);
        }
    }
    // The values are copied by now, so the result can be freed before the sorting.
    query.reset();
    const ITableDefinition* definition = tableDefinition();
    if (definition && definition->sortedLookups())
        sortStrings(*list);
}

// The suffixes are the values of another column of the same definition. That column may have a
// suffix field of its own, so this method and GetFullLookupList can call each other through
// several columns.
void TASTableColumnDef::getAllLookupTableSuffixes(TStringList* list) {
    list->Clear();
    if (lookupTableSuffixField_.empty())
        return;
    ITableDefinition* definition = tableDefinition();
    TASTableColumnDef* suffixColumn =
        definition ? findByAlias(definition->columns(), lookupTableSuffixField_) : nullptr;
    if (!suffixColumn) {
        KESTREL_LOG("Lookup suffix field " + lookupTableSuffixField_ + " of column " +
                    DisplayName() + " is no column of the table");
        return;
    }
    suffixColumn->GetFullLookupList(list);
}

// If column A takes its suffixes from B and B takes them from A, the call for A comes back to A
// through B. The flag is set by then, so B gets no suffixes and both lists end up empty.
void TASTableColumnDef::GetFullLookupList(TStringList* list) {
    if (listingFull_) {
        KESTREL_LOG("Lookup suffix fields of column " + DisplayName() +
                    " lead back to it: no suffixes");
        list->Clear();
        return;
    }
    // Set before the suffixes are fetched, since that is where the recursion starts.
    FlagGuard listing(listingFull_);
    if (lookupTableSuffixField_.empty()) {
        GetLookupList(list, "");
        return;
    }
    TStringList suffixes;
    getAllLookupTableSuffixes(&suffixes);
    list->Clear();
    for (int i = 0; i < suffixes.Count(); ++i) {
        // Each suffix needs a list of its own, because GetLookupList clears the list it is given.
        TStringList values;
        GetLookupList(&values, suffixes[i]);
        for (int v = 0; v < values.Count(); ++v)
            if (list->IndexOf(values[v]) < 0)
                list->Add(values[v]);
    }
    // The partial lists may be sorted already, but joining them breaks the order: "b", "d"
    // followed by "a" has to be sorted again.
    const ITableDefinition* definition = tableDefinition();
    if (definition && definition->sortedLookups())
        sortStrings(*list);
}

// --- ITableDefinition ---

ITableDefinition::ITableDefinition(TComponent* owner)
    : TComponent(owner)
    , columns_(std::make_unique<TtASCollection<TASTableColumnDef>>(this)) {}

// OnDestroy is emitted while the columns still exist; they are freed only afterwards.
ITableDefinition::~ITableDefinition() {
    KESTREL_LOG("ITableDefinition::~ITableDefinition()");
    KESTREL_EMIT(OnDestroy);
    KESTREL_LOG("ITableDefinition::~ITableDefinition() END");
    columns_.reset();
    // The history definition goes with the components this one owns.
}

// Reads the description again even when the name has not changed.
void ITableDefinition::setTableName(const std::string& name) {
    tableName_ = name;
    update();
}

// Clearing destroys the old column objects, so pointers to them must not be kept across this call.
// Without a connection or a table name the definition has no columns, yet OnUpdate is still
// emitted.
void ITableDefinition::update() {
    columns_->Clear();
    IDatabase* database = IDatabase::global();
    if (database && !tableName_.empty())
        readDescription(*database);
    KESTREL_EMIT(OnUpdate);
}

// The server's list decides which columns exist, and the description only adds to it. An entry for
// a column the server does not list is ignored, and a listed column without an entry gets the
// defaults. For the table Orders the description is read from _OrdersD.
void ITableDefinition::readDescription(IDatabase& database) {
    // One statement loads the whole description.
    ITableIni ini(&database, "_" + tableName_ + "D");
    ini.setLocalCached(true);

    std::vector<std::string> names;
    try {
        for (const auto& column : database.tableColumns(tableName_))
            names.push_back(column.name);
    } catch (const std::exception& e) {
        KESTREL_LOG("Cannot list the columns of " + tableName_ + ": " + e.what());
        // After a failure no column is taken over, so a partly read list cannot pass for the whole
        // table.
        names.clear();
    }
    KESTREL_LOG("Reading fields description");
    for (const std::string& name : names)
        readColumn(ini, name);
    // This may read a whole further definition. That one opens its own ITableIni, so the values
    // cached here stay as they are for the read that follows.
    readHistory(ini);
    // A table without a readable description counts as editable.
    editable_ = ini.ReadBool("#", "EditableTable", true);
}

// Every setting missing from the column's section gets the default given here, so a column without
// a description still appears under its server name, with the type ftUnknown.
void ITableDefinition::readColumn(ITableIni& ini, const std::string& name) {
    TASTableColumnDef* column = columns_->Add();
    column->setDisplayName(name);
    KESTREL_LOG("Field: " + name);
    const std::string alias = ini.ReadString(name, "Alias", "");
    KESTREL_LOG("Alias: " + alias);
    column->setAlias(alias);

    // Stored before the number limits below, whose precision depends on it: 2 by default for float
    // and currency, always 0 for other numbers.
    column->type = fieldTypeOfWord(ini.ReadString(name, "Type", ""));
    column->required = ini.ReadBool(name, "Required", false);
    column->PrimaryKey = ini.ReadBool(name, "PrimaryKey", false);

    if (column->number()) {
        // Kept in single precision: the defaults become -1000000000 and 1000000000.
        TASNumberRestrictions& limits = column->numberRestrictions();
        limits.Min = static_cast<float>(ini.ReadFloat(name, "Min", -999999999.0));
        limits.Max = static_cast<float>(ini.ReadFloat(name, "Max", 999999999.0));
        limits.Precision = column->type == ftFloat || column->type == ftCurrency
                               ? ini.ReadInteger(name, "Precision", 2)
                               : 0;
    }

    // "Min" and "Max" are text lengths as well; a fractional one is no length.
    TASStringRestrictions lengths;
    // A missing length is stored as -1, which keeps it apart from a given length of 0.
    lengths.setMinLength(ini.ReadInteger(name, "Min", -1));
    lengths.setMaxLength(ini.ReadInteger(name, "Max", -1));
    // Any other word, or one of these in another letter case, leaves the character restriction as
    // a new TASStringRestrictions has it.
    const std::string characters = ini.ReadString(name, "CharRestr", "");
    if (characters == "alpha")
        lengths.setCharRestrictions(crLetters);
    else if (characters == "digit")
        lengths.setCharRestrictions(crDigits);
    else if (characters == "alnum")
        lengths.setCharRestrictions(crLettersAndDigits);
    column->setStringRestrictions(lengths);

    // A missing default and an empty one both read as "", so neither sets a value.
    const std::string defaultValue = ini.ReadString(name, "Default", "");
    if (!defaultValue.empty())
        column->DefaultValue.setString(defaultValue);
    // Only the names are kept here; the lookup tables are read when a list is asked for.
    column->LookupTable = ini.ReadString(name, "LookupTable", "");
    column->setLookupTableSuffixField(ini.ReadString(name, "LookupTableSuffixField", ""));
    column->setLookupFallbackTable(ini.ReadString(name, "LookupFallbackTable", ""));
    column->Attributes = ini.ReadString(name, "Attributes", "");
    column->setCalculated(ini.ReadBool(name, "Calculated", false));
    column->setCondEnblField(ini.ReadString(name, "CondEnblField", ""));
    column->setCondEnblVal(ini.ReadString(name, "CondEnblVal", ""));
    column->setCondReqField(ini.ReadString(name, "CondReqField", ""));
    column->setCondReqVal(ini.ReadString(name, "CondReqVal", ""));
    column->setChooseDllFile(ini.ReadString(name, "ChooseDllFile", ""));
    column->setChooseDllFunc(ini.ReadString(name, "ChooseDllFunc", ""));
    column->setVerifyDllFile(ini.ReadString(name, "VerifyDllFile", ""));
    column->setVerifyDllFunc(ini.ReadString(name, "VerifyDllFunc", ""));
}

// Being owned by another definition is not enough: the owner must also hold this one as its
// history definition.
const ITableDefinition* ITableDefinition::historyParent() const {
    const auto* parent = dynamic_cast<const ITableDefinition*>(Owner());
    return parent && parent->historyDef_ == this ? parent : nullptr;
}

// Each definition reads one link of the chain, and setTableName on the history definition reads
// the next. First the name is compared with this table and with those above it. If A names B and B
// names A, reading B finds A above it and stops; without this check the reading would never end.
void ITableDefinition::readHistory(ITableIni& ini) {
    historyTable_ = ini.ReadString("#", "HistoryTable", "");
    bool loops = false;
    for (const ITableDefinition* d = this; d && !historyTable_.empty(); d = d->historyParent()) {
        if (d->tableName_ == historyTable_) {
            loops = true;
            break;
        }
    }
    if (loops)
        KESTREL_LOG("History table " + historyTable_ + " of " + tableName_ +
                    " is already in the chain of history tables: not followed");
    // After a loop the name is still given by historyTable(); only the definition is dropped.
    if (historyTable_.empty() || loops) {
        delete historyDef_;
        historyDef_ = nullptr;
        return;
    }
    // An existing definition is kept and given the new name, so pointers to it survive an update.
    // A new one is stored in historyDef_ before its name is set, because the reading started by
    // setTableName finds its parent through that member.
    if (!historyDef_)
        historyDef_ = new ITableDefinition(this); // owned: deleted with this component
    historyDef_->setTableName(historyTable_);
}

bool ITableDefinition::hasPrimaryKey() const {
    for (int i = 0; i < columns_->Count(); ++i)
        if (columns_->Items(i)->PrimaryKey)
            return true;
    return false;
}

std::string ITableDefinition::resolveAlias(const std::string& text) const {
    const TASTableColumnDef* column = findByAlias(*columns_, text);
    return column ? column->DisplayName() : text;
}

std::unique_ptr<TmQuery> ITableDefinition::openTable(std::unique_ptr<TmQuery> query) {
    IDatabase* database = IDatabase::global();
    if (!database) {
        KESTREL_LOG("ITableDefinition::openTable: no database");
        return nullptr;
    }
    return database->openQuery(tableStatement(tableName_), std::move(query));
}

// Joins one comparison per key column with AND. A key Id with the text 5 and a key Code with the
// text O'K give WHERE "Id"='5' AND "Code"='O''K'. With no key column there is no condition and the
// whole table is opened.
std::unique_ptr<TmQuery> ITableDefinition::openCurrentRow(TDataSet* dataSet,
                                                          std::unique_ptr<TmQuery> query) {
    if (!dataSet || dataSet->IsEmpty())
        return nullptr;
    std::string condition;
    // Declared outside the try block so that the handler can name the column it stopped at.
    std::string column;
    try {
        for (int i = 0; i < columns_->Count(); ++i) {
            const TASTableColumnDef* key = columns_->Items(i);
            if (!key->PrimaryKey)
                continue;
            column = key->DisplayName();
            // FieldByName throws for a field the data set lacks, which ends the loop and leads to
            // the message below.
            const TField& field = dataSet->FieldByName(column);
            std::string value;
            // Dates and times go through the SQL formats, because the text of AsString need not be
            // one the server reads. Numbers are sent as quoted text like any other value.
            if (field.IsNull())
                value = "null";
            else if (key->type == ftDate)
                value = sqlDateLiteral(field.AsDateTime());
            else if (key->type == ftTime)
                value = sqlTimeLiteral(field.AsDateTime());
            else
                value = sqlLiteral(field.AsString());
            if (!condition.empty())
                condition += " AND ";
            condition += Literal(column) + "=" + value;
        }
    } catch (const std::exception&) {
        showInfoBox(missingKeyText(column));
        return nullptr;
    }
    IDatabase* database = IDatabase::global();
    if (!database) {
        KESTREL_LOG("ITableDefinition::openCurrentRow: no database");
        return nullptr;
    }
    std::string sql = tableStatement(tableName_);
    if (!condition.empty())
        sql += " WHERE " + condition;
    return database->openQuery(sql, std::move(query));
}

// The texts come from AsString in column order, the same form and order in which locateFrom
// compares them.
void ITableDefinition::getIdent(TDataSet* dataSet, TStringList* ident) {
    if (!dataSet)
        assertionFailed(__FILE__, __LINE__, "query!=NULL");
    if (!ident)
        assertionFailed(__FILE__, __LINE__, "ident!=NULL");
    ident->Clear();
    try {
        for (int i = 0; i < columns_->Count(); ++i) {
            const TASTableColumnDef* key = columns_->Items(i);
            if (key->PrimaryKey)
                ident->Add(dataSet->FieldByName(key->DisplayName()).AsString());
        }
    } catch (const std::exception&) {
        // A list with some parts missing could be taken for another key, so none of it is kept.
        ident->Clear();
    }
}

void ITableDefinition::locate(TDataSet* dataSet, TStringList* ident) {
    if (!dataSet)
        assertionFailed(__FILE__, __LINE__, "query!=NULL");
    if (!ident)
        assertionFailed(__FILE__, __LINE__, "ident!=NULL");
    // Moving first means that a search which gives up before it starts also ends on the first row.
    dataSet->First();
    if (!locateFrom(*dataSet, *ident, 0))
        dataSet->First();
}

// Compares texts from the given row on, counted from 0. With no key column nothing can differ, so
// the row at from matches at once.
bool ITableDefinition::locateFrom(TDataSet& dataSet, const TStringList& ident, int from) {
    // The key fields are found once: a long result is scanned row by row.
    std::vector<const TField*> keys;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TASTableColumnDef* key = columns_->Items(i);
        if (!key->PrimaryKey)
            continue;
        // A missing field, or too few values to compare: the search ends where it stands.
        const TField* field = dataSet.FindField(key->DisplayName());
        // With two key columns and one text in ident, the second key finds no text left and the
        // search gives up before moving. Surplus texts are ignored.
        if (!field || static_cast<int>(keys.size()) >= ident.Count())
            return false;
        keys.push_back(field);
    }
    if (from >= dataSet.RecordCount())
        return false;
    const int was = dataSet.RecNo();
    // Lives to the end of the method, so it also covers the move back after a failed search.
    TDisabledControls disabled(dataSet);
    for (dataSet.setRecNo(from); !dataSet.Eof(); dataSet.Next()) {
        bool matches = true;
        // Stops at the first key that differs, so most rows of a long result cost one comparison.
        for (std::size_t k = 0; k < keys.size() && matches; ++k)
            matches = keys[k]->AsString() == ident[static_cast<int>(k)];
        if (matches)
            return true;
    }
    // A negative old position becomes 0, the first row.
    dataSet.setRecNo(std::max(was, 0));
    return false;
}

} // namespace tavelon::kestrel
