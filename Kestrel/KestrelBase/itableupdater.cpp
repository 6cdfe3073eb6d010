#include "itableupdater.h"

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/texception.h"
#include "platform/dynamic_library.h"
#include "platform/guarded_buffer.h"
#include "platform/paths.h"
#include "platform/plugin_library.h"
#include "platform/sql_text.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

namespace tavelon::kestrel {

namespace {

bool inDialog(TUpdaterModifyType type) {
    return type == mtWithDialog || type == mtFromTable;
}

// A field of a stored row into a value. Dates and times keep their kind, so that a time is
// written back as a time.
void assignFromField(TASValue& target, const TField& field, TFieldType type) {
    const odbc::CellType cell = field.value().type();
    const bool temporal = cell == odbc::CellType::Date || cell == odbc::CellType::Time ||
                          cell == odbc::CellType::Timestamp;
    if (temporal && type == ftTime)
        target.setTime(field.AsDateTime());
    else if (temporal && type == ftDate)
        target.setDate(field.AsDateTime());
    else
        target.setVariant(field.AsVariant());
}

// Clears the updater's dialog reference however Dialog is left.
class DialogReference {
public:
    DialogReference(IPropertiesDialog*& reference, IPropertiesDialog* dialog)
        : reference_(reference) {
        reference_ = dialog;
    }
    ~DialogReference() { reference_ = nullptr; }
    DialogReference(const DialogReference&) = delete;
    DialogReference& operator=(const DialogReference&) = delete;

private:
    IPropertiesDialog*& reference_;
};

// Marks a unit as being worked on for the life of the object, unless it was already.
class Applying {
public:
    Applying(std::set<std::string>& units, const std::string& name)
        : units_(units)
        , name_(name)
        , inserted_(units.insert(name).second) {}
    ~Applying() {
        if (inserted_)
            units_.erase(name_);
    }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    std::set<std::string>& units_;
    std::string name_;
    bool inserted_;
};

const char* const kLookupRight = "Uzupełnianie tabel pomocnicznych";

// The first bytes of a UTF-8 text, at most limit of them, without a character cut in two.
std::string cutToBytes(const std::string& text, std::size_t limit) {
    return text.substr(0, platform::utf8PrefixLength(text, limit));
}

using platform::GuardedBuffer;

// The text an outside function left: one without a terminator inside the contract is cut to
// the contract, terminator included, rather than refused.
std::string cutAnswer(const GuardedBuffer& buffer) {
    return cutToBytes(std::string(buffer.written()), buffer.contract() - 1);
}

// Tells the log what an outside function did to its buffer beyond the contract.
void logContainment(const GuardedBuffer& buffer, const std::string& library,
                    const std::string& function) {
    if (!buffer.terminated())
        KESTREL_LOG("Function " + function + " of library " + library +
                    " gave a text without end inside its buffer: the text is cut");
    if (buffer.overrun())
        KESTREL_LOG("Function " + function + " of library " + library +
                    " wrote past the end of its buffer");
}

// Loads a library named in a column description from the plugin folder; the user is told
// when it cannot be.
std::unique_ptr<platform::DynamicLibrary> loadOutsideLibrary(const std::string& name) {
    const std::optional<std::filesystem::path> file = platform::pluginPath(name);
    if (!file) {
        KESTREL_LOG("Library name refused: " + name);
        showInfoBox("Problem z załadowaniem biblioteki " + name +
                    ": biblioteki są wczytywane tylko z folderu plugins programu, po samej "
                    "nazwie pliku.");
        return nullptr;
    }
    try {
        return std::make_unique<platform::DynamicLibrary>(*file);
    } catch (const platform::DynamicLibraryError& e) {
        KESTREL_LOG(e.what());
        showInfoBox("Problem z załadowaniem biblioteki " + name);
        return nullptr;
    }
}

// The function of a loaded library, or null when it has none (the user is told).
void* outsideFunction(const platform::DynamicLibrary& library, const std::string& libraryName,
                      const std::string& function) {
    void* address = library.findSymbol(function);
    if (!address) {
        KESTREL_LOG("Library " + libraryName + " has no function " + function);
        showInfoBox("Biblioteka " + libraryName + " nie zawiera wymaganej funkcji");
    }
    return address;
}

} // namespace

bool tableExists(const std::string& table) {
    IDatabase* database = IDatabase::global();
    if (!database || !isSafeName(table))
        return false;
    return database->openQuery("SELECT * FROM " + Literal(table)) != nullptr;
}

// --- TTableUpdaterUnit ---

TTableUpdaterUnit::TTableUpdaterUnit(TCollection* collection)
    : TASCollectionItem(collection) {}

TTableUpdaterUnit::~TTableUpdaterUnit() {
    KESTREL_LOG("TTableUpdaterUnit::~TTableUpdaterUnit()");
}

void TTableUpdaterUnit::Assign(const TPersistent& source) {
    const auto* definition = dynamic_cast<const TASTableColumnDef*>(&source);
    if (!definition) {
        // Only column definitions make columns; the class library refuses the rest.
        TCollectionItem::Assign(source);
        return;
    }
    setDisplayName(definition->DisplayName());
    setAlias(definition->alias());
    NativeColumn = definition->DisplayName();
    if (definition->calculated())
        ModifyType = mtNone;
    if (definition->type == ftAutoInc)
        ModifyType = mtAutoInc;
}

// --- ITableUpdater ---

ITableUpdater::ITableUpdater(TComponent* owner)
    : TComponent(owner)
    , columns_(std::make_unique<TtASCollection<TTableUpdaterUnit>>(this)) {
    if (IAccessManager* access = IAccessManager::global()) {
        access->registerGroup("System", "Funkcje administracyjne");
        access->registerObject("Funkcje administracyjne", "Uzupełnianie tabel pomocnicznych",
                               nullptr, "");
    }
}

ITableUpdater::~ITableUpdater() {
    KESTREL_LOG("ITableUpdater::~ITableUpdater()");
    SetTableDef(nullptr);
    columns_.reset();
}

void ITableUpdater::SetTableDef(ITableDefinition* definition) {
    tableDef_ = definition;
    if (definition && columns_->Count() == 0)
        columns_->Assign(definition->columns());
}

void ITableUpdater::SetColumns(const TCollection& columns) {
    columns_->Assign(columns);
}

TTableUpdaterUnit* ITableUpdater::column(const std::string& name) const {
    TTableUpdaterUnit* unit = findByAlias(*columns_, name);
    if (!unit)
        KESTREL_LOG("Warning: column " + name + " not exist");
    return unit;
}

void ITableUpdater::setColumnModifyType(const std::string& name, TUpdaterModifyType type) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->ModifyType = type;
}

void ITableUpdater::clearColumnValue(const std::string& name) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().clear();
}

void ITableUpdater::setColumnValue(const std::string& name, const std::string& value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setString(value);
}

void ITableUpdater::setColumnValue(const std::string& name, const char* value) {
    setColumnValue(name, std::string(value ? value : ""));
}

void ITableUpdater::setColumnValue(const std::string& name, int value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setInteger(value);
}

void ITableUpdater::setColumnValue(const std::string& name, double value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setFloat(value);
}

void ITableUpdater::setColumnValue(const std::string& name, const TDateTime& value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setDate(value);
}

bool ITableUpdater::columnValueAssigned(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit && unit->Value().isSet();
}

std::string ITableUpdater::columnValueAsString(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asString() : std::string();
}

double ITableUpdater::columnValueAsDouble(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asFloat() : 0.0;
}

TDateTime ITableUpdater::columnValueAsDate(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asDateTime() : TDateTime(0.0);
}

std::string ITableUpdater::keyValueAsString(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->KeyValue().asString() : std::string();
}

// --- Execute and its steps ---

TASTableColumnDef* ITableUpdater::definitionOf(const TTableUpdaterUnit& unit) const {
    return tableDef_ ? findByAlias(tableDef_->columns(), unit.NativeColumn) : nullptr;
}

bool ITableUpdater::hasKeyColumns() const {
    for (int i = 0; i < columns_->Count(); ++i) {
        const TASTableColumnDef* definition = definitionOf(*columns_->Items(i));
        if (definition && definition->PrimaryKey)
            return true;
    }
    return false;
}

const TTableUpdaterUnit* ITableUpdater::unsetKeyColumn(bool useCurrentValues) {
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition || !definition->PrimaryKey)
            continue;
        const bool set = (useCurrentValues && unit->Value().isSet()) || unit->KeyValue().isSet();
        if (!set)
            return unit;
    }
    return nullptr;
}

bool ITableUpdater::keyUsable(bool useCurrentValues) {
    const std::string& table = tableDef_->tableName();
    if (!hasKeyColumns()) {
        KESTREL_LOG("Table " + table + " has no primary key: the row cannot be named");
        showInfoBox("Tabela " + table +
                    " nie ma klucza głównego: nie można w niej zmienić, usunąć ani zapisać w "
                    "historii żadnego rekordu.");
        return false;
    }
    if (const TTableUpdaterUnit* unit = unsetKeyColumn(useCurrentValues)) {
        KESTREL_LOG("Key column " + unit->DisplayName() + " of table " + table + " has no value");
        showInfoBox("Nie można zapisać rekordu tabeli " + table +
                    ": brak wartości klucza głównego w kolumnie " + unit->DisplayName() + ".");
        return false;
    }
    return true;
}

int ITableUpdater::Execute(bool run) {
    if (!tableDef_)
        throw Exception("ITableUpdater::Insert: TableDef is NULL");
    if (tableDef_->tableName().empty())
        throw Exception("ITableUpdater::Insert: TableDef->TableName is empty");
    try {
        return executeSteps(run);
    } catch (const platform::NumberNotWritable& e) {
        // Refused while its statement was built: that statement never ran, and what ran before
        // it is the caller's transaction to roll back.
        KESTREL_LOG("ITableUpdater::Execute: " + std::string(e.what()));
        showInfoBox("Nie można zapisać rekordu tabeli " + tableDef_->tableName() +
                    ": serwer bazy danych nie przyjmuje wartości, która nie jest liczbą "
                    "skończoną (NaN, nieskończoność).");
        return 2;
    }
}

int ITableUpdater::executeSteps(bool run) {
    const bool changesStoredRow = UpdateKind == ukModify || UpdateKind == ukDelete;
    const bool copiesHistory =
        UpdateKind != ukDelete && useHistory_ && tableDef_->historyTableDef() != nullptr;
    // Without a key neither the stored row nor the history copy can be found: refuse before
    // anything is written.
    if ((changesStoredRow || copiesHistory) && !hasKeyColumns()) {
        keyUsable(false);
        return 2;
    }

    if (changesStoredRow && KeyDataSource) {
        if (!FillKeyValues()) {
            KESTREL_LOG("Error filling key values");
            return 2;
        }
    }
    if (changesStoredRow && !keyUsable(false))
        return 2;
    if (UpdateKind == ukModify) {
        if (!FillFieldValues()) {
            KESTREL_LOG("Error filling field values");
            return 2;
        }
        KESTREL_EMIT(fieldValuesFilled);
    }

    const bool withDialog = UpdateKind != ukDelete && HasDialogUnits();
    for (;;) {
        if (UpdateKind != ukDelete) {
            if (withDialog && !Dialog())
                return 1;
            InsertCurrDates();
            if (!CalculateAll()) {
                KESTREL_LOG("Error calculating all");
                return 2;
            }
        }
        TUpdaterResult result = 0;
        KESTREL_EMIT_1(beforeModify, result);
        if (result != 0)
            return result;
        if (withDialog && !VerifyValues())
            continue;
        break;
    }
    // The numbers' lock holds every other writer of the table until the transaction ends:
    // taken only for a record that passed its check, never while its dialog is open again.
    if (UpdateKind == ukInsert && !InsertAutoIncValues())
        return 2;
    if (!run)
        return 0;

    // A handler may have changed the key values since they were checked; and the history copy
    // of a new row needs its key before the row is written.
    if (changesStoredRow && !keyUsable(false))
        return 2;
    if (copiesHistory && !keyUsable(true))
        return 2;
    IDatabase* database = IDatabase::global();
    if (!database) {
        KESTREL_LOG("ITableUpdater::Execute: no database");
        return 2;
    }
    std::int64_t rows = -1;
    if (!database->execQuery(statement(), &rows))
        return 2;
    if (changesStoredRow && rows == 0) {
        // Someone else deleted the row, or changed its key, since it was read.
        KESTREL_LOG("The statement touched no row of " + tableDef_->tableName());
        showInfoBox(
            std::string(UpdateKind == ukModify ? "Nie zmieniono rekordu" : "Nie usunięto rekordu") +
            " tabeli " + tableDef_->tableName() +
            ": nie ma go już w tabeli (mógł go zmienić lub usunąć inny użytkownik).");
        return 2;
    }
    if (copiesHistory && !CopyToHistory())
        return 2;
    KESTREL_EMIT(updateCompleted);
    return 0;
}

std::string ITableUpdater::statement() {
    const std::string table = Literal(tableDef_->tableName());
    std::string names;
    std::string values;
    std::string assignments;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->ModifyType == mtNone || (UpdateKind == ukModify && unit->ModifyType == mtAutoInc))
            continue;
        const std::string name = Literal(unit->DisplayName());
        const std::string value = unit->Value().asSqlString();
        if (!names.empty()) {
            names += ",";
            values += ",";
            assignments += ",";
        }
        names += name;
        values += value;
        assignments += name + "=" + value;
    }
    switch (UpdateKind) {
    case ukModify:
        return "UPDATE " + table + " SET " + assignments + " " + KeyWhereClause(false);
    case ukInsert:
        return "INSERT INTO " + table + "(" + names + ") VALUES (" + values + ")";
    case ukDelete:
        return "DELETE FROM " + table + " " + KeyWhereClause(false);
    }
    return {};
}

std::string ITableUpdater::KeyWhereClause(bool useCurrentValues) {
    std::string clause = "WHERE ";
    bool first = true;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition)
            throw Exception("ITableUpdater::CreatePropDialog: Cannot find native column" +
                            unit->NativeColumn);
        if (!definition->PrimaryKey)
            continue;
        const TASValue& value =
            useCurrentValues && unit->Value().isSet() ? unit->Value() : unit->KeyValue();
        if (!first)
            clause += " AND ";
        first = false;
        clause += Literal(unit->DisplayName()) + "=" + value.asSqlString();
    }
    return clause;
}

bool ITableUpdater::FillKeyValues() {
    TDataSet* data = KeyDataSource ? KeyDataSource->DataSet() : nullptr;
    if (!data || data->IsEmpty())
        return false;
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (!unit->UseKeyDataSource)
            continue;
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition)
            throw Exception("ITableUpdater::FillKeyValues(): Cannot find native column" +
                            unit->NativeColumn);
        if (!definition->PrimaryKey)
            continue;
        const TField* field = data->FindField(definition->DisplayName());
        if (!field) {
            KESTREL_LOG("Key field " + definition->DisplayName() +
                        " is missing from the key data set");
            return false;
        }
        assignFromField(unit->KeyValue(), *field, definition->type);
    }
    return true;
}

bool ITableUpdater::FillFieldValues() {
    IDatabase* database = IDatabase::global();
    std::unique_ptr<TmQuery> query;
    bool opened = false;
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->ModifyType != mtFromTable && unit->ModifyType != mtDirectFromTable)
            continue;
        if (!opened) {
            opened = true;
            if (!database) {
                KESTREL_LOG("ITableUpdater::FillFieldValues: no database");
                return false;
            }
            query = database->openQuery("SELECT * FROM " + Literal(tableDef_->tableName()) + " " +
                                        KeyWhereClause(false));
            // Without the stored row the values to keep are unknown.
            if (!query)
                return false;
        }
        if (query->Eof()) {
            unit->Value().setVariant(Variant());
            continue;
        }
        const TField* field = query->FindField(unit->DisplayName());
        if (!field) {
            KESTREL_LOG("Column " + unit->DisplayName() + " is missing from the stored row");
            return false;
        }
        const TASTableColumnDef* definition = definitionOf(*unit);
        assignFromField(unit->Value(), *field, definition ? definition->type : ftUnknown);
    }
    return true;
}

void ITableUpdater::InsertCurrDates() {
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->ModifyType != mtCurrDate)
            continue;
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition)
            throw Exception("ITableUpdater::CreatePropDialog: Cannot find native column" +
                            unit->NativeColumn);
        if (definition->type != ftDate && definition->type != ftTime)
            throw Exception("ITableUpdater::InsertCurrDates: Unit type must be Date or Time for "
                            "mtCurrDate modify type");
        IDatabase* database = IDatabase::global();
        if (!database) {
            KESTREL_LOG("ITableUpdater::InsertCurrDates: no database");
            unit->Value().clear();
            continue;
        }
        if (definition->type == ftDate)
            unit->Value().setDate(database->serverDate());
        else
            unit->Value().setTime(database->serverTime());
    }
}

bool ITableUpdater::InsertAutoIncValues() {
    const std::string& table = tableDef_->tableName();
    bool locked = false;
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->ModifyType != mtAutoInc)
            continue;
        IDatabase* database = IDatabase::global();
        if (!database) {
            KESTREL_LOG("ITableUpdater::InsertAutoIncValues: no database");
            return false;
        }
        const std::string failure = "Nie udało się nadać kolejnego numeru w kolumnie " +
                                    unit->DisplayName() + " tabeli " + table + ".";
        if (!locked) {
            // Two users must never get the same number: the table stays locked for other
            // writers until the caller's transaction ends.
            if (!database->InTransaction())
                throw Exception("ITableUpdater::InsertAutoIncValues: automatic numbers of " +
                                table + " need the caller's transaction");
            const ISqlUnifier* dialect = database->sqlUnifier();
            const std::string lock = dialect ? dialect->lockTable(table) : std::string();
            if (lock.empty()) {
                KESTREL_LOG("No table lock statement for this server: numbers of " + table +
                            " are taken without one");
            } else if (!database->execQuery(lock)) {
                showInfoBox(failure);
                return false;
            }
            locked = true;
        }
        std::unique_ptr<TmQuery> query = database->openQuery(
            "SELECT MAX(" + Literal(unit->DisplayName()) + ") FROM " + Literal(table));
        if (!query || query->FieldCount() == 0) {
            showInfoBox(failure);
            return false;
        }
        int largest = 0;
        try {
            largest = query->Eof() ? 0 : query->Fields(0).AsInteger();
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("The largest number is no whole number: ") + e.what());
            showInfoBox(failure);
            return false;
        }
        query.reset();
        unit->Value().setInteger(largest + 1);
    }
    return true;
}

bool ITableUpdater::CalculateAll() {
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->OnCalculate && !unit->OnCalculate(unit))
            return false;
    }
    return true;
}

bool ITableUpdater::HasDialogUnits() {
    for (int i = 0; i < columns_->Count(); ++i)
        if (inDialog(columns_->Items(i)->ModifyType))
            return true;
    return false;
}

bool ITableUpdater::CopyToHistory() {
    if (UpdateKind != ukInsert && UpdateKind != ukModify)
        assertionFailed(__FILE__, __LINE__, "FUpdateKind==ukInsert||FUpdateKind==ukModify");
    if (!tableDef_)
        assertionFailed(__FILE__, __LINE__, "FTableDef!=NULL");
    if (!tableDef_->historyTableDef())
        assertionFailed(__FILE__, __LINE__, "FTableDef->historyTableDef()!=NULL");
    // The history is the register of documents: a copy that cannot be made fails the whole
    // operation, and the caller rolls it back.
    const std::string history = tableDef_->historyTableDef()->tableName();
    const std::string failure = "Nie udało się zapisać rekordu tabeli " + tableDef_->tableName() +
                                " w tabeli historii " + history + ".";
    if (!keyUsable(true))
        return false;
    IDatabase* database = IDatabase::global();
    std::int64_t rows = -1;
    if (!database ||
        !database->execQuery("INSERT INTO " + Literal(history) + " SELECT * FROM " +
                                 Literal(tableDef_->tableName()) + " " + KeyWhereClause(true),
                             &rows)) {
        showInfoBox(failure);
        return false;
    }
    if (rows == 0) {
        KESTREL_LOG("The history copy found no row in " + tableDef_->tableName());
        showInfoBox(failure);
        return false;
    }
    return true;
}

bool ITableUpdater::VerifyValues() {
    if (!verifyWithDynLibs_)
        return true;
    std::string file;
    std::string function;
    std::string values;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition || definition->verifyDllFile().empty())
            continue;
        file = definition->verifyDllFile();
        function = definition->verifyDllFunc();
        if (!values.empty())
            values += "\n";
        values += untranslate(unit->Value().asString());
    }
    if (file.empty() || function.empty())
        return true;
    std::string shown = values;
    replaceAll(shown, "\n", ";");
    KESTREL_LOG("Verify function: file=" + file + ",func=" + function + ",args=" + shown);

    std::unique_ptr<platform::DynamicLibrary> library = loadOutsideLibrary(file);
    if (!library)
        return false;
    const auto verify =
        reinterpret_cast<TVerifyFunction>(outsideFunction(*library, file, function));
    if (!verify)
        return false;
    GuardedBuffer answer(verifyBufferSize);
    verify(answer.data(), values.c_str());
    const std::string result = cutAnswer(answer);
    logContainment(answer, file, function);
    KESTREL_LOG("Verify function: result=" + result);
    library.reset();
    if (result.empty())
        return true;
    showInfoBox(result);
    return false;
}

void ITableUpdater::ChooseDialog(const std::string& name) {
    if (!dialog_ || !dialog_->executing() || !tableDef_)
        return;
    const TASTableColumnDef* pressed = findByAlias(tableDef_->columns(), name);
    if (!pressed)
        return;
    const std::string file = pressed->chooseDllFile();
    const std::string function = pressed->chooseDllFunc();

    // The columns that share the function: the first is the text, the second the amount.
    std::vector<const TTableUpdaterUnit*> pair;
    std::vector<const TASTableColumnDef*> definitions;
    for (int i = 0; i < columns_->Count() && pair.size() < 2; ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (definition && definition->chooseDllFile() == file &&
            definition->chooseDllFunc() == function) {
            pair.push_back(unit);
            definitions.push_back(definition);
        }
    }
    if (pair.size() < 2 || definitions[0]->type != ftString || definitions[1]->type != ftCurrency)
        return;
    const std::string textField = definitions[0]->DisplayName();
    const std::string amountField = definitions[1]->DisplayName();
    if (!isDialogUnit(textField) || !isDialogUnit(amountField)) {
        KESTREL_LOG("Choice pair " + textField + ", " + amountField +
                    " is not in the dialog: nothing to choose");
        return;
    }

    const std::string current = dialog_->getValue(textField);
    const std::string fits = cutToBytes(current, chooseBufferSize - 1);
    if (fits.size() < current.size())
        KESTREL_LOG("Text of " + textField + " is cut to the choice buffer");
    double amount = 0.0;
    const std::string amountText = dialog_->getValue(amountField);
    if (!amountText.empty()) {
        const std::optional<double> number = platform::readNumber(amountText);
        if (!number) {
            showInfoBox("'" + amountText + "' is not a valid floating point value");
            return;
        }
        amount = *number;
    }

    std::unique_ptr<platform::DynamicLibrary> library = loadOutsideLibrary(file);
    if (!library)
        return;
    const auto choose =
        reinterpret_cast<TChooseFunction>(outsideFunction(*library, file, function));
    if (!choose)
        return;
    GuardedBuffer buffer(chooseBufferSize, fits);
    const int result = choose(&amount, buffer.data());
    const std::string chosen = cutAnswer(buffer);
    logContainment(buffer, file, function);
    KESTREL_LOG("ChooseDialog: result: " + std::to_string(result) + "," + textField + ": " +
                chosen + "," + amountField + ": " + FloatToStr(amount));
    if (result == 0)
        return;
    if (dialog_->isEnabled(textField))
        dialog_->setValue(textField, chosen);
    if (dialog_->isEnabled(amountField)) {
        if (std::isfinite(amount))
            dialog_->setValue(amountField, FloatToStr(amount));
        else
            KESTREL_LOG("The chosen amount is no number: the field stays");
    }
}

// --- The properties dialog ---

bool ITableUpdater::Dialog() {
    if (!tableDef_)
        throw Exception("ITableUpdater::Dialog: TableDef is NULL");
    std::unique_ptr<IPropertiesDialog> built = CreatePropDialog(true);
    if (!built)
        return false;
    DialogReference reference(dialog_, built.get());
    const bool confirmed = built->Execute();
    if (confirmed)
        GetDialogValues(built.get());
    return confirmed;
}

std::unique_ptr<IPropertiesDialog> ITableUpdater::CreatePropDialog(bool useCurrentValues) {
    IPropertiesDialogFactory* factory = IPropertiesDialogFactory::current();
    std::unique_ptr<IPropertiesDialog> built = factory ? factory->create() : nullptr;
    if (!built) {
        KESTREL_LOG("No properties dialog can be made");
        return nullptr;
    }
    dialog_ = built.get();
    built->Caption = caption_;
    built->dialogCreated.connect(this, &ITableUpdater::RefreshDialogUnits);
    // Rights fail closed: without an access manager nobody may add lookup values.
    const bool mayAddValues = IAccessManager::allowed(kLookupRight);
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* column = columns_->Items(i);
        if (!inDialog(column->ModifyType))
            continue;
        TASTableColumnDef* du = definitionOf(*column);
        if (!du)
            assertionFailed(__FILE__, __LINE__, "du!=NULL");
        IPropertiesDialogUnit* unit = built->Units().Add();
        unit->setDisplayName(column->DisplayName());
        unit->type = du->type;
        unit->required = du->required;
        unit->setNumberRestrictions(du->numberRestrictions());
        unit->setStringRestrictions(du->stringRestrictions());
        unit->valueChanged.connect(this, &ITableUpdater::DialogValueChanged);
        if (!du->chooseDllFile().empty() && !du->chooseDllFunc().empty())
            unit->chooseClicked.connect(this, &ITableUpdater::ChooseDialog);
        if (!du->LookupTable.empty()) {
            unit->setList(true);
            std::string suffix;
            if (!du->lookupTableSuffixField().empty()) {
                const TTableUpdaterUnit* suffixColumn =
                    findByAlias(*columns_, du->lookupTableSuffixField());
                if (suffixColumn)
                    suffix = suffixColumn->Value().asString();
                else
                    KESTREL_LOG("Lookup suffix field " + du->lookupTableSuffixField() +
                                " is no column of the updater");
            }
            du->GetLookupList(&unit->Items, suffix);
            if (mayAddValues)
                unit->newValueClicked.connect(this, &ITableUpdater::AddLookupValue);
        }
        unit->SetVal(useCurrentValues && column->Value().isSet() ? column->Value()
                                                                 : du->DefaultValue);
    }
    return built;
}

void ITableUpdater::GetDialogValues(IPropertiesDialog* dialog) {
    for (int i = 0; i < dialog->Units().Count(); ++i) {
        const IPropertiesDialogUnit* unit = dialog->Units().Items(i);
        if (TTableUpdaterUnit* column = findByAlias(*columns_, unit->DisplayName()))
            column->SetValue(unit->Val());
    }
}

bool ITableUpdater::isDialogUnit(const std::string& name) const {
    if (!dialog_)
        return false;
    for (int i = 0; i < dialog_->Units().Count(); ++i)
        if (dialog_->Units().Items(i)->DisplayName() == name)
            return true;
    return false;
}

void ITableUpdater::RefreshDialogUnits() {
    if (!dialog_ || !dialog_->executing())
        return;
    std::vector<std::string> names;
    for (int i = 0; i < dialog_->Units().Count(); ++i)
        names.push_back(dialog_->Units().Items(i)->DisplayName());
    for (const std::string& name : names)
        DialogValueChanged(name);
}

void ITableUpdater::DialogValueChanged(const std::string& name) {
    if (!dialog_ || !dialog_->executing())
        return;
    if (applying_.count(name)) {
        // A list that one of its own rules refilled, or fields that depend on each other.
        KESTREL_LOG("Rules of property " + name + " are running already");
        return;
    }
    Applying applying(applying_, name);
    KESTREL_LOG("Properties dialog value changed: " + name);
    const std::string value = dialog_->getValue(name);
    KESTREL_LOG("New property value: " + value);

    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* column = columns_->Items(i);
        if (!inDialog(column->ModifyType))
            continue;
        TASTableColumnDef* definition = definitionOf(*column);
        if (!definition)
            continue;
        const std::string target = definition->DisplayName();
        if (definition->condEnblField() == name) {
            const bool enabled = definition->condEnblVal().IndexOf(value) >= 0;
            dialog_->setEnabled(target, enabled);
            if (!enabled)
                dialog_->setValue(target, "");
        }
        if (definition->condReqField() == name)
            dialog_->setRequired(target, definition->condReqVal().IndexOf(value) >= 0);
        if (!definition->LookupTable.empty() && definition->lookupTableSuffixField() == name) {
            KESTREL_LOG("Property " + target +
                        " has conditional lookup list depending on changed field");
            TStringList list;
            definition->GetLookupList(&list, value);
            relist(target, list);
        }
    }
    KESTREL_EMIT_1(dialogUnitValueChanged, dialog_);
}

void ITableUpdater::relist(const std::string& name, const TStringList& items) {
    const std::string kept = dialog_->getValue(name);
    const bool quiet = applying_.count(name) == 0;
    {
        // The refilled list reports its own changes; its rules wait for the outcome.
        Applying applying(applying_, name);
        dialog_->setItems(name, items);
        dialog_->setValue(name, kept);
    }
    if (quiet && dialog_->getValue(name) != kept)
        DialogValueChanged(name);
}

void ITableUpdater::AddLookupValue(const std::string& name) {
    if (!dialog_ || !dialog_->executing() || !tableDef_)
        return;
    TASTableColumnDef* definition = findByAlias(tableDef_->columns(), name);
    if (!definition || definition->LookupTable.empty())
        return;

    std::string table = definition->LookupTable;
    std::string suffix;
    const std::string& suffixField = definition->lookupTableSuffixField();
    if (!suffixField.empty()) {
        if (!isDialogUnit(suffixField)) {
            KESTREL_LOG("Lookup suffix field " + suffixField + " is no field of the dialog");
            dialog_->setValue(name, "");
            return;
        }
        suffix = dialog_->getValue(suffixField);
        std::string changed = suffix;
        replaceAll(changed, " ", "_");
        replaceAll(changed, ".", "_");
        table = definition->LookupTable + "_" + changed;
        if (!tableExists(table)) {
            if (definition->lookupFallbackTable().empty()) {
                dialog_->setValue(name, "");
                return;
            }
            table = definition->lookupFallbackTable();
        }
    }

    // The nested updater refers to the definition: it goes first.
    auto lookup = std::make_unique<ITableDefinition>(nullptr);
    lookup->setTableName(table);
    if (!lookup->editable()) {
        lookup.reset();
        dialog_->setValue(name, "");
        showInfoBox("Powiązana tabela z wartościami nie może być modyfikowana przez użytkownika.");
        return;
    }
    auto nested = std::make_unique<ITableUpdater>(nullptr);
    nested->SetTableDef(lookup.get());
    nested->UpdateKind = ukInsert;
    nested->setCaption(name + " - nowa wartość");
    int result = 2;
    try {
        result = nested->Execute(true);
    } catch (const std::exception& e) {
        // Raised inside a dialog's event: it ends here, with the value not added.
        KESTREL_LOG(std::string("Adding a lookup value failed: ") + e.what());
        showInfoBox(e.what());
    }
    if (result != 0) {
        dialog_->setValue(name, "");
        return;
    }
    TStringList list;
    definition->GetLookupList(&list, suffixField.empty() ? std::string() : suffix);
    dialog_->setItems(name, list);
    const int index = definition->lookupIndex();
    const std::string added = index >= 0 && index < nested->Columns().Count()
                                  ? nested->Columns().Items(index)->Value().asString()
                                  : std::string();
    dialog_->setValue(name, added);
}

} // namespace tavelon::kestrel
